/*
 * Tests the JSON form of subshape names and profile references. A name is an object with exactly
 * one of the keys face, edge or vertex, holding a list of tag lists, plus an optional body id and
 * an optional three-number near point. Every other form is refused with one message. A profile
 * reference holds a sketch id, a list of [entity id, reversed] sides and an inside point, and any
 * fault in it is reported as damaged rather than refused.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "json_fixtures.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::model {
namespace {

using testing::compact;
using testing::dq;
using testing::expectRefusal;
using testing::ok;
using testing::parsed;

TEST(SubshapeNameJson, AnEdgeReadsAndIsWrittenBackInTheSameOrder) {
  const std::string text = dq("{'edge':[['a','b'],['c']],'body':12}");
  const SubshapeName name = ok(subshapeNameFromJson(parsed(text)));
  EXPECT_EQ(name.kind, 1);
  EXPECT_EQ(name.body, BodyId(12));
  EXPECT_EQ(name.tags, (std::vector<TagList>{{"a", "b"}, {"c"}}));
  EXPECT_FALSE(name.near.has_value());
  // Written back, the text matches the input, key order included.
  EXPECT_EQ(compact(subshapeNameToJson(name)), text);
}

TEST(SubshapeNameJson, KindFirstThenBodyOnlyWhenSetThenNear) {
  SubshapeName name;
  name.kind = 2;
  name.tags = {{"t"}};
  name.near = math::Vector3{1, 0.5, -2};
  // An unset body is left out. Once set, it sits between the kind and near, and near's numbers are
  // written as floats.
  EXPECT_EQ(compact(subshapeNameToJson(name)), dq("{'vertex':[['t']],'near':[1.0,0.5,-2.0]}"));
  name.body = BodyId(4);
  EXPECT_EQ(compact(subshapeNameToJson(name)), dq("{'vertex':[['t']],'body':4,'near':[1.0,0.5,-2.0]}"));
  // Any kind past edge is a vertex.
  name.kind = 7;
  EXPECT_EQ(subshapeKindKey(name.kind), "vertex");
  const SubshapeName back = ok(subshapeNameFromJson(subshapeNameToJson(name)));
  // Reading the vertex form back gives kind 2, not 7.
  EXPECT_EQ(back.kind, 2);
  EXPECT_EQ(back.near, name.near);
}

TEST(SubshapeNameJson, FormsThatRead) {
  const SubshapeName face = ok(subshapeNameFromJson(parsed(dq("{'face':[]}"))));
  EXPECT_EQ(face.kind, 0);
  EXPECT_TRUE(face.tags.empty());
  EXPECT_FALSE(face.body);
  // JSON made in code holds a small body id as a signed number.
  testing::Json built = testing::Json::object();
  built["body"] = 3;
  built["face"] = testing::Json::array({testing::Json::array({"x"})});
  // Checks that the built body really is signed, so reading must accept signed integers as well as
  // unsigned ones.
  ASSERT_TRUE(built["body"].is_number_integer() && !built["body"].is_number_unsigned());
  EXPECT_EQ(ok(subshapeNameFromJson(built)).body, BodyId(3));
  // A body of 0 and a single empty tag list both read.
  EXPECT_EQ(ok(subshapeNameFromJson(parsed(dq("{'body':0,'edge':[[]]}")))).kind, 1);
}

TEST(SubshapeNameJson, EveryOtherFormIsRefusedWithOneMessage) {
  // Covered: not an object, no kind, two kinds, an extra key on either side of the kind, a body
  // that is negative, fractional or text, a near of two numbers or with text, tags that are not
  // text or not in lists, a kind holding an object, and a kind key in the wrong case.
  const char* texts[] = {
      "[]",
      "{'body':3}",
      "{'face':[],'edge':[]}",
      "{'vertex':[['t']],'colour':1}",
      "{'colour':1,'vertex':[['t']]}",
      "{'face':[],'body':-1}",
      "{'face':[],'body':1.5}",
      "{'face':[],'body':'7'}",
      "{'face':[],'near':[1,2]}",
      "{'face':[],'near':[1,2,'x']}",
      "{'face':[['a',1]]}",
      "{'face':['a']}",
      "{'face':{}}",
      "{'Face':[]}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    expectRefusal(subshapeNameFromJson(parsed(dq(text))), core::code::refused,
                  "a name must be {\"face\" | \"edge\" | \"vertex\": [[tags], ...]} with an optional \"body\" and "
                  "\"near\"");
  }
}

TEST(ProfileRefJson, SidesAreSortedByEntityUnreversedFirstAndRepeatsStay) {
  const ProfileRef ref = ok(profileRefFromJson(
      parsed(dq("{'sketch':5,'sides':[[9,true],[4,true],[4,false],[9,true]],'inside':[1.5,-2]}"))));
  EXPECT_EQ(ref.sketch, FeatureId(5));
  using Side = sketch::ProfileKey::Side;
  // Sides sort by entity id, then false before true. The repeated [9, true] stays, and inside is
  // written with floats.
  EXPECT_EQ(ref.key.sides, (std::vector<Side>{{4, false}, {4, true}, {9, true}, {9, true}}));
  EXPECT_EQ(ref.key.inside, (math::Vector2{1.5, -2}));
  EXPECT_EQ(compact(profileRefToJson(ref)),
            dq("{'sketch':5,'sides':[[4,false],[4,true],[9,true],[9,true]],'inside':[1.5,-2.0]}"));
  EXPECT_EQ(ok(profileRefFromJson(profileRefToJson(ref))).key.sides, ref.key.sides);
}

TEST(ProfileRefJson, EveryFaultIsRefusedAsDamaged) {
  // Covered: not an object, no sketch, sketch 0 or text, sides missing, empty or not a list, a
  // side of one or three items, 1 in place of the flag, entity 0, and inside missing or of one
  // number.
  const char* texts[] = {
      "[]",
      "{'sides':[[4,true]],'inside':[0,0]}",
      "{'sketch':0,'sides':[[4,true]],'inside':[0,0]}",
      "{'sketch':'5','sides':[[4,true]],'inside':[0,0]}",
      "{'sketch':5,'inside':[0,0]}",
      "{'sketch':5,'sides':[],'inside':[0,0]}",
      "{'sketch':5,'sides':{},'inside':[0,0]}",
      "{'sketch':5,'sides':[[4]],'inside':[0,0]}",
      "{'sketch':5,'sides':[[4,1]],'inside':[0,0]}",
      "{'sketch':5,'sides':[[0,true]],'inside':[0,0]}",
      "{'sketch':5,'sides':[[4,true,1]],'inside':[0,0]}",
      "{'sketch':5,'sides':[[4,true]]}",
      "{'sketch':5,'sides':[[4,true]],'inside':[0]}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    expectRefusal(profileRefFromJson(parsed(dq(text))), core::code::damaged,
                  "a profile must be {\"sketch\": id, \"sides\": [[entity id, true or false], ...], \"inside\": [x, "
                  "y]}");
  }
}

}  // namespace
}  // namespace torv::kest::model
