/*
 * Checks the JSON that describes feature types. A hand-built type with one input of each kind is
 * written out and compared with the exact expected document, in compact form, written with single
 * quotes and passed through `dq`. Dimension members and their phrases are checked on their own. A
 * registry's whole list is checked for order, and for giving the same text when written twice.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "json_fixtures.hpp"
#include "torv/model/dimension_json.hpp"
#include "torv/model/feature_types_json.hpp"

namespace torv::kest::model {
namespace {

using testing::compact;
using testing::dq;

// Uses every input kind once, plus variations: a value with help text, a value and a choice with
// empty defaults, many and optional markers, and two applyWhen conditions.
FeatureType describedType() {
  FeatureType t;
  t.key = "boss";
  t.label = "Boss";
  t.description = "A raised pad.";
  t.inputs = {
      valueInput("height", "Height", params::kLength, "5 mm").withHelp("How far it stands out."),
      valueInput("count", "Count", params::kNumber, ""),
      objectInput("bodies", "Bodies", {ObjectKind::body, ObjectKind::planeFeature}).asMany(),
      subshapeInput("edge", "Edge", {SubshapeKind::edge, SubshapeKind::vertex}).asOptional(),
      choiceInput("side", "Side", {{"inner", "Inner"}, {"outer", "Outer"}}, "outer"),
      choiceInput("end", "End", {{"flat", "Flat"}, {"round", "Round"}}, ""),
      flagInput("both", "Both ways", true),
      profileInput("profiles", "Profiles").asMany(),
  };
  // Each applyWhen adds one condition to every listed input, in call order. `height` ends with
  // side then both, and `profiles` only with both.
  t.applyWhen({"height"}, "side", {"inner", "outer"});
  t.applyWhen({"height", "profiles"}, "both", {"false"});
  return t;
}

TEST(FeatureTypesJson, EveryKindOfInputIsDescribedWithItsOwnMembers) {
  const testing::Json d = featureTypeJson(describedType());
  // Per input, members come as key, label and kind, then the kind's own members, then default,
  // optional, when and help. `count`, whose default is empty, has no `default` at all, while
  // `end`'s empty default is written as its first option, `flat`. ObjectKind::planeFeature is
  // listed in `takes` as `work_plane`.
  EXPECT_EQ(compact(d), dq("{'key':'boss','label':'Boss','description':'A raised pad.','inputs':["
                           "{'key':'height','label':'Height','kind':'value','measures':'a length',"
                           "'dimension':{'length':1},'default':'5 mm','optional':false,"
                           "'when':[{'input':'side','options':['inner','outer']},{'input':'both','options':['false']}],"
                           "'help':'How far it stands out.'},"
                           "{'key':'count','label':'Count','kind':'value','measures':'a number','dimension':{},"
                           "'optional':false},"
                           "{'key':'bodies','label':'Bodies','kind':'object','takes':['body','work_plane'],'many':true,"
                           "'optional':false},"
                           "{'key':'edge','label':'Edge','kind':'subshape','takes':['edge','vertex'],'many':false,"
                           "'optional':true},"
                           "{'key':'side','label':'Side','kind':'choice','options':[{'key':'inner','label':'Inner'},"
                           "{'key':'outer','label':'Outer'}],'default':'outer','optional':false},"
                           "{'key':'end','label':'End','kind':'choice','options':[{'key':'flat','label':'Flat'},"
                           "{'key':'round','label':'Round'}],'default':'flat','optional':false},"
                           "{'key':'both','label':'Both ways','kind':'flag','default':true,'optional':false},"
                           "{'key':'profiles','label':'Profiles','kind':'profile','many':true,'optional':false,"
                           "'when':[{'input':'both','options':['false']}]}]}"));
}

// Exponents are given in the order length, angle, mass, time. So {1, 0, 1, -2} writes length, mass
// and time and skips the zero angle, and kNumber writes an empty object.
TEST(FeatureTypesJson, DimensionsListOnlyTheirNonZeroExponents) {
  EXPECT_EQ(compact(dimensionToJson(params::kNumber)), "{}");
  EXPECT_EQ(compact(dimensionToJson(params::Dimension{1, 0, 1, -2})), dq("{'length':1,'mass':1,'time':-2}"));
  EXPECT_EQ(compact(dimensionToJson(params::Dimension{0, 2, 0, 0})), dq("{'angle':2}"));
  // A combination with a known name reads as that name. {2, 0, 1, -3} has none, so positive powers
  // are joined by ` * ` and the negative one follows `/` without its sign.
  EXPECT_EQ(params::dimensionPhrase(params::Dimension{1, 0, 1, -2}), "a force");
  EXPECT_EQ(params::dimensionPhrase(params::Dimension{2, 0, 1, -3}), "length^2 * mass / time^3");
}

TEST(FeatureTypesJson, TypesFollowRegistrationOrderAndTheListIsStable) {
  FeatureRegistry r;
  // registerModelTypes adds two types, sketch then derive, which is why the added type sits third.
  registerModelTypes(r);
  ASSERT_FALSE(core::isError(r.add(describedType())));
  const testing::Json all = featureTypesJson(r);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["key"], "sketch");
  EXPECT_EQ(all[1]["key"], "derive");
  // An entry of the list equals the same type written on its own.
  EXPECT_EQ(all[2], featureTypeJson(describedType()));
  // Writing the list a second time gives identical text.
  EXPECT_EQ(compact(featureTypesJson(r)), compact(all));
  // The sketch's plane input is optional and single, takes origin and work planes, and ends with
  // its help text.
  EXPECT_EQ(compact(all[0]["inputs"][0]),
            dq("{'key':'plane','label':'Plane','kind':'object','takes':['origin_plane','work_plane'],'many':false,"
               "'optional':true,'help':'The plane the sketch lies on.'}"));
  EXPECT_EQ(featureTypesJson(featureRegistry())[0]["key"], "sketch");
}

}  // namespace
}  // namespace torv::kest::model
