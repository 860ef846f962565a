/*
 * Tests naming faces, edges and vertices by tag lists, and finding subshapes again from those
 * names. subshapeNameOf builds a SubshapeName from a body, its Naming and a subshape index.
 * matchSubshapes maps a name back to the indices it fits, and describeSubshapeName and
 * referencedFeatures read its tags. The Design tests go through nameSubshape, findSubshapes and
 * describeSubshape. Most cases start from a fixture box named by namingByIndex, then overwrite
 * single face or rim lists to force shared, split or missing tags.
 */
#include "torv/model/subshape_name.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/polyhedral_body.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::model {
namespace {

using geom::SubshapeRef;
using testing::box;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// Body id stamped into every name built here; a name whose body differs compares unequal.
constexpr BodyId b1{1};

// Any kind other than face or edge falls through to the vertex count, so callers pass only the
// three SubshapeRef kinds.
int countOf(const geom::Body& body, std::int32_t kind) {
  return kind == SubshapeRef::face   ? body.faceCount()
         : kind == SubshapeRef::edge ? body.edgeCount()
                                     : body.vertexCount();
}

// Hand-built names carry no body and no point: a face name holds one tag list, an edge name one
// list per face or rim it lies on.
SubshapeName faceNamed(TagList tags) { return SubshapeName{SubshapeRef::face, {}, {std::move(tags)}, {}}; }
SubshapeName edgeNamed(std::vector<TagList> tags) { return SubshapeName{SubshapeRef::edge, {}, std::move(tags), {}}; }

// A pyramid of triangles whose apex is met by `sides` faces.
geom::Body pyramid(int sides) {
  // Each side adds a slanted triangle to the apex and a base triangle to the centre, wound in
  // opposite order so both face outward; rim(sides) reaches angle 2π and so lands on rim(0).
  std::vector<geom::MeshTriangle> triangles;
  const math::Vector3 apex{0, 0, 10}, centre{0, 0, 0};
  auto rim = [&](int i) {
    // For example, sides = 4 puts rim points at angles 0, π/2, π and 3π/2 on a radius-10 circle in
    // z = 0.
    const double a = 2 * std::numbers::pi * i / sides;
    return math::Vector3{10 * std::cos(a), 10 * std::sin(a), 0};
  };
  for (int i = 0; i < sides; ++i) {
    triangles.push_back({apex, rim(i), rim(i + 1)});
    triangles.push_back({centre, rim(i + 1), rim(i)});
  }
  return core::valueOf(geom::polyhedralBody(triangles, {}));
}

// namingByIndex gives each face its own tag, so every name here is unique and must match back
// exactly its own index.
TEST(SubshapeName, EveryFaceEdgeAndCornerOfABoxIsFoundAgainByItsName) {
  const geom::Body body = box(2);
  const Naming naming = namingByIndex("b1", body);
  // Indexed by kind, so this relies on face, edge and vertex being 0, 1 and 2: a box face has one
  // list, an edge the lists of its two faces, a corner those of its three.
  const std::size_t listCount[] = {1, 2, 3};
  for (std::int32_t kind : {SubshapeRef::face, SubshapeRef::edge, SubshapeRef::vertex}) {
    for (int i = 0; i < countOf(body, kind); ++i) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(i));
      std::optional<SubshapeName> name = subshapeNameOf(body, naming, kind, i, b1);
      ASSERT_TRUE(name);
      EXPECT_EQ(name->kind, kind);
      EXPECT_EQ(name->body, b1);
      EXPECT_EQ(name->tags.size(), listCount[kind]);
      // The lists inside a name are expected in ascending order.
      EXPECT_TRUE(std::is_sorted(name->tags.begin(), name->tags.end()));
      EXPECT_EQ(name->near, subshapePoint(body, kind, i));
      EXPECT_EQ(matchSubshapes(body, naming, *name), std::vector<std::int32_t>{i});
    }
  }
  ASSERT_TRUE(subshapePoint(body, SubshapeRef::face, 0));
  // Kind 3 lies outside the three kinds looped over above, and edge 12 is one past the box's last
  // edge, 11; neither has a point.
  EXPECT_FALSE(subshapePoint(body, 3, 0));
  EXPECT_FALSE(subshapePoint(body, SubshapeRef::edge, 12));
}

TEST(SubshapeName, NothingIsNamedOutsideTheBodyOrWithANamingThatDoesNotFit) {
  const geom::Body body = box(2);
  const Naming naming = namingByIndex("b1", body);
  // With one face list removed, the naming no longer fits the six-face box, so no name is built
  // from it and none is matched against it.
  Naming short5 = naming;
  short5.faces.pop_back();
  EXPECT_FALSE(subshapeNameOf(body, naming, SubshapeRef::edge, body.edgeCount(), b1));
  EXPECT_FALSE(subshapeNameOf(body, naming, SubshapeRef::face, -1, b1));
  EXPECT_FALSE(subshapeNameOf(body, naming, SubshapeRef::vertex, 8, b1));
  EXPECT_FALSE(subshapeNameOf(body, naming, 3, 0, b1));
  EXPECT_FALSE(subshapeNameOf(body, short5, SubshapeRef::face, 0, b1));
  // An empty body with an empty naming has no face 0.
  EXPECT_FALSE(subshapeNameOf(geom::Body{}, Naming{}, SubshapeRef::face, 0, b1));
  SubshapeName top = *subshapeNameOf(body, naming, SubshapeRef::face, 0, b1);
  EXPECT_TRUE(matchSubshapes(body, short5, top).empty());
  EXPECT_TRUE(matchSubshapes(geom::Body{}, naming, top).empty());
}

TEST(SubshapeName, FaceNamesNeedOneListSharingATag) {
  const geom::Body body = box(2);
  Naming naming = namingByIndex("b1", body);
  // Face 4 now carries face 1's index tag besides a tag of its own.
  naming.faces[4] = {"b1#1", "f9:x"};
  // A face name matches every face whose list shares at least one tag with the name's single list,
  // returned in ascending index.
  EXPECT_EQ(matchSubshapes(body, naming, faceNamed({"b1#1"})), (std::vector<std::int32_t>{1, 4}));
  // One shared tag is enough; the unknown tag "a" does not stop the match.
  EXPECT_EQ(matchSubshapes(body, naming, faceNamed({"a", "f9:x"})), std::vector<std::int32_t>{4});
  EXPECT_TRUE(matchSubshapes(body, naming, faceNamed({"nowhere"})).empty());
  // A face name with two lists fits no face, since each face carries a single list.
  SubshapeName two = faceNamed({"b1#1"});
  two.tags.push_back({"b1#2"});
  EXPECT_TRUE(matchSubshapes(body, naming, two).empty());
  // An empty list, and a name with no lists at all, both match nothing rather than every face.
  EXPECT_TRUE(matchSubshapes(body, naming, faceNamed({})).empty());
  EXPECT_TRUE(matchSubshapes(body, naming, SubshapeName{SubshapeRef::face, {}, {}, {}}).empty());
  SubshapeName other = faceNamed({"b1#1"});
  // A kind outside the known ones matches nothing.
  other.kind = 5;
  EXPECT_TRUE(matchSubshapes(body, naming, other).empty());
}

TEST(SubshapeName, AnEdgeIsFoundBetweenFacesThatStillCarryItsTags) {
  // The top face is B; two side faces next to it both carry A, as after a
  // face A was split in two.
  const geom::Body body = box(2);
  Naming naming = namingByIndex("b1", body);
  const int top = 0;
  // rim[0] and rim[1] are two edges of the top face; for each, the other face on that edge goes
  // into sides and the edge itself into expected.
  const std::vector<int> rim = geom::faceEdges(body, top);
  std::vector<int> sides, expected;
  for (int e : {rim[0], rim[1]}) {
    for (int f : geom::edgeFaces(body, e))
      if (f != top) sides.push_back(f);
    expected.push_back(e);
  }
  // matchSubshapes returns ascending indices, so expected is sorted before comparing.
  std::sort(expected.begin(), expected.end());
  naming.faces[top] = {"B"};
  for (int f : sides) naming.faces[static_cast<std::size_t>(f)] = {"A"};
  // Both chosen edges lie between an A face and the B face; the other top edges border faces that
  // keep their index tags, so they do not fit.
  EXPECT_EQ(matchSubshapes(body, naming, edgeNamed({{"A"}, {"B"}})), expected);

  // Once the top face loses B, no face shares a tag with the list {B}, so no edge fits.
  naming.faces[top] = {"C"};
  EXPECT_TRUE(matchSubshapes(body, naming, edgeNamed({{"A"}, {"B"}})).empty());
}

TEST(SubshapeName, PairingMovesAnEarlierListToAnotherPartner) {
  // The name's first list {a, b} would take the face tagged b, leaving the
  // list {b} without one; only the other pairing fits.
  const geom::Body body = box(2);
  Naming naming = namingByIndex("b1", body);
  // Tagging the two faces of edge 0 as b and a makes edge 0 the only edge whose faces can serve
  // both lists.
  const std::vector<int> faces = geom::edgeFaces(body, 0);
  naming.faces[static_cast<std::size_t>(faces[0])] = {"b"};
  naming.faces[static_cast<std::size_t>(faces[1])] = {"a"};
  // Matching has to try the other pairing: {a, b} takes the a face so that {b} can take the b
  // face.
  EXPECT_EQ(matchSubshapes(body, naming, edgeNamed({{"a", "b"}, {"b"}})), std::vector<std::int32_t>{0});
  // Two lists that both need b cannot share the one b face, so no edge fits.
  EXPECT_TRUE(matchSubshapes(body, naming, edgeNamed({{"b"}, {"b"}})).empty());
}

TEST(SubshapeName, TheSeamOfACylinderHasAOneListName) {
  const geom::Body body = core::valueOf(geom::makeCylinder(geom::Frame{}, 2, 5));
  const Naming naming = namingByIndex("b1", body);
  // The seam is the edge for which edgeFaces reports a single face; the last such edge is kept.
  int seam = -1;
  for (int e = 0; e < body.edgeCount(); ++e)
    if (geom::edgeFaces(body, e).size() == 1) seam = e;
  ASSERT_GE(seam, 0);
  std::optional<SubshapeName> name = subshapeNameOf(body, naming, SubshapeRef::edge, seam, b1);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->tags.size(), 1u);
  // A one-list edge name reads "the edge of …", and with an empty namer the index tag appears as
  // it stands.
  EXPECT_EQ(describeSubshapeName(*name, {}).rfind("the edge of b1#", 0), 0u);
  EXPECT_EQ(matchSubshapes(body, naming, *name), std::vector<std::int32_t>{seam});
}

TEST(SubshapeName, RimListsJoinTheNamesOfEdgesAndCornersOfASheet) {
  geom::ProfileLoop square;
  square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const geom::Body sheet = core::valueOf(geom::makeRegion(geom::Frame{}, {square}));
  // Naming holds face lists, then rim lists: the sheet's one face has one list, and its four edges
  // get rims by edge index, the last rim empty.
  Naming naming{{{"f4:side:0.0"}}, {{"f4:start"}, {"f4:end"}, {"f4:start"}, {}}};
  std::optional<SubshapeName> edge = subshapeNameOf(sheet, naming, SubshapeRef::edge, 1, b1);
  ASSERT_TRUE(edge);
  // A sheet edge has one face, so its name joins that face's list with the edge's rim, sorted:
  // {f4:end} comes before {f4:side:0.0}.
  EXPECT_EQ(edge->tags, (std::vector<TagList>{{"f4:end"}, {"f4:side:0.0"}}));
  EXPECT_EQ(matchSubshapes(sheet, naming, *edge), std::vector<std::int32_t>{1});
  // The edges 0 and 2 carry equal rim lists: each matches both.
  std::optional<SubshapeName> start = subshapeNameOf(sheet, naming, SubshapeRef::edge, 0, b1);
  EXPECT_EQ(matchSubshapes(sheet, naming, *start), (std::vector<std::int32_t>{0, 2}));

  // A corner's expected lists are the face list plus each distinct non-empty rim of its edges,
  // sorted, so the two equal {f4:start} rims count once.
  for (int v = 0; v < sheet.vertexCount(); ++v) {
    SCOPED_TRACE(v);
    std::optional<SubshapeName> corner = subshapeNameOf(sheet, naming, SubshapeRef::vertex, v, b1);
    ASSERT_TRUE(corner);
    std::vector<TagList> expected{{"f4:side:0.0"}};
    for (int e : geom::vertexEdges(sheet, v))
      if (const TagList& rim = naming.rims[static_cast<std::size_t>(e)];
          !rim.empty() && std::find(expected.begin(), expected.end(), rim) == expected.end())
        expected.push_back(rim);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(corner->tags, expected);
    std::vector<std::int32_t> found = matchSubshapes(sheet, naming, *corner);
    // Equal rims can let other corners share the name, so the test only asks that v be among the
    // matches.
    EXPECT_NE(std::find(found.begin(), found.end(), v), found.end());
  }
}

TEST(SubshapeName, CornersOfMoreThanTwelveFacesMatchNothing) {
  // A twelve-face apex still matches its own name; at thirteen the name is still built with
  // thirteen lists but matches nothing.
  for (int sides : {12, 13}) {
    SCOPED_TRACE(sides);
    const geom::Body body = pyramid(sides);
    const Naming naming = namingByIndex("b1", body);
    int apex = -1;
    for (int v = 0; v < body.vertexCount(); ++v)
      if (core::valueOf(geom::vertexPoint(body, v)).z > 9) apex = v;
    ASSERT_GE(apex, 0);
    ASSERT_EQ(geom::vertexFaces(body, apex).size(), static_cast<std::size_t>(sides));
    std::optional<SubshapeName> name = subshapeNameOf(body, naming, SubshapeRef::vertex, apex, b1);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->tags.size(), static_cast<std::size_t>(sides));
    EXPECT_EQ(matchSubshapes(body, naming, *name).size(), sides == 12 ? 1u : 0u);
  }
}

TEST(SubshapeName, DescriptionsPutFeatureNamesInPlaceOfReferences) {
  // The namer returns an empty string for every feature but 12; such features appear as "feature
  // N" in the descriptions.
  auto namer = [](FeatureId id) { return id.value == 12 ? std::string("Extrude1") : std::string(); };
  // fN:role tags become Name/role, and two lists read "between A and B". Several tags in one list
  // are joined with " + ", while an x_ tag is left as is. References inside copy(...) are
  // rewritten too, and three lists read "a, b and c".
  const struct {
    SubshapeName name;
    const char* says;
  } cases[] = {
      {edgeNamed({{"f12:end"}, {"f12:side:0.1"}}), "the edge between Extrude1/end and Extrude1/side:0.1"},
      {faceNamed({"f7:start", "b5#2"}), "the face feature 7/start + b5#2"},
      {faceNamed({"x_f3:end"}), "the face x_f3:end"},
      {edgeNamed({{"f12:copy(face f3:end)"}}), "the edge of Extrude1/copy(face feature 3/end)"},
      {SubshapeName{SubshapeRef::vertex, {}, {{"a"}, {"b"}, {"c"}}, {}}, "the corner of a, b and c"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeSubshapeName(c.name, namer), c.says);
  // An empty namer is accepted and gives the same "feature N" fallback.
  EXPECT_EQ(describeSubshapeName(faceNamed({"f7:start"}), {}), "the face feature 7/start");
}

TEST(SubshapeName, AnExtrudesEdgeIsDescribedByTheFacesItsSweepNamed) {
  geom::ProfileLoop square;
  square.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  geom::ProfileSweep sweep =
      core::valueOf(geom::makeExtrudedProfileAlongTraced(geom::Frame{}, {square}, math::Vector3{0, 0, 3}));
  const FeatureId extrude(12);
  // sweepNaming tags the sweep's faces with the extrude feature's id, which the namer then turns
  // into Extrude1.
  const Naming naming = sweepNaming(extrude, sweep, {}, {});
  int end = -1, side = -1;
  // Faces are picked by the kind, loop and piece fields the sweep records for each face; the last
  // face of each sort wins.
  for (std::size_t f = 0; f < sweep.faces.size(); ++f) {
    if (sweep.faces[f].kind == 2) end = static_cast<int>(f);
    if (sweep.faces[f].kind == 3 && sweep.faces[f].loop == 0 && sweep.faces[f].piece == 1) side = static_cast<int>(f);
  }
  ASSERT_GE(end, 0);
  ASSERT_GE(side, 0);
  int between = -1;
  // between is the edge of the end face that the chosen side face also touches.
  for (int e : geom::faceEdges(sweep.body, end)) {
    const std::vector<int> faces = geom::edgeFaces(sweep.body, e);
    if (std::find(faces.begin(), faces.end(), side) != faces.end()) between = e;
  }
  ASSERT_GE(between, 0);
  std::optional<SubshapeName> name = subshapeNameOf(sweep.body, naming, SubshapeRef::edge, between, b1);
  ASSERT_TRUE(name);
  auto namer = [&](FeatureId id) { return id == extrude ? std::string("Extrude1") : std::string(); };
  EXPECT_EQ(describeSubshapeName(*name, namer), "the edge between Extrude1/end and Extrude1/side:0.1");
  EXPECT_EQ(matchSubshapes(sweep.body, naming, *name), std::vector<std::int32_t>{between});
}

// Each feature is listed once, in ascending order: 12 and 3 come from the copy tag, and the side
// tag repeats 3. The tags x_f4:end and b2#0 add no feature.
TEST(SubshapeName, ReferencedFeaturesAscendingOnce) {
  SubshapeName n = edgeNamed({{"f12:copy(face f3:end)"}, {"f3:side:0.1", "x_f4:end", "b2#0"}});
  EXPECT_EQ(referencedFeatures(n), (std::vector<FeatureId>{FeatureId(3), FeatureId(12)}));
  EXPECT_TRUE(referencedFeatures(faceNamed({"b1#0"})).empty());
}

TEST(SubshapeName, NamesThatDifferOnlyInTheirPointAreEqual) {
  // Equality ignores near but not body; faceNamed({}) holds one empty list and counts as unnamed.
  SubshapeName a = faceNamed({"b1#0"}), b = faceNamed({"b1#0"});
  a.near = math::Vector3{1, 2, 3};
  EXPECT_EQ(a, b);
  b.body = b1;
  EXPECT_NE(a, b);
  EXPECT_TRUE(faceNamed({}).isUnnamed());
  EXPECT_FALSE(a.isUnnamed());
}

TEST(DesignSubshapes, NamingRefusesMissingBodiesShapesAndSubshapes) {
  Design d(sharedRegistry());
  BodyId body = testing::addBody(d, d.root, box(1));
  BodyId gone = testing::addBody(d, d.root, box(1));
  // Emptying a body's shape makes nameSubshape refuse it as not being there at the end of the
  // timeline.
  d.findBody(gone)->shape = geom::Body{};
  const std::string name = d.findBody(body)->name, goneName = d.findBody(gone)->name;
  expectRefusal(d.nameSubshape(BodyId(999), SubshapeRef::face, 0), core::code::refused, "no such body");
  expectRefusal(d.nameSubshape(gone, SubshapeRef::face, 0), core::code::refused,
                core::quoted(goneName) + " is not there at the end of the timeline");
  // Edge 12 is past a box's last edge, so it is refused with the body's quoted name.
  expectRefusal(d.nameSubshape(body, SubshapeRef::edge, 12), core::code::refused,
                core::quoted(name) + " has no such face, edge or vertex");
  SubshapeName top = ok(d.nameSubshape(body, SubshapeRef::face, 0));
  // The name of face 0 is a single list holding the body's own index tag, built from its id.
  EXPECT_EQ(top.tags, std::vector<TagList>{{"b" + std::to_string(body.value) + "#0"}});
  EXPECT_EQ(top.body, body);
}

TEST(DesignSubshapes, FindingLooksInTheNamedBodyFirstThenInEveryOther) {
  Design d(sharedRegistry());
  BodyId a = testing::addBody(d, d.root, box(1));
  BodyId b = testing::addBody(d, d.root, box(2));
  BodyId c = testing::addBody(d, d.root, box(3));
  // Face 3 of every body shares the tag, and body c has a second face, 5, tagged the same.
  for (BodyId id : {a, b, c}) d.findBody(id)->naming.faces[3] = {"shared"};
  d.findBody(c)->naming.faces[5] = {"shared"};
  SubshapeName name = faceNamed({"shared"});
  name.body = b;
  using Found = std::vector<std::pair<BodyId, std::int32_t>>;
  // When the named body has a match, no other body is searched.
  EXPECT_EQ(d.findSubshapes(name), (Found{{b, 3}}));
  d.findBody(b)->shape = geom::Body{};
  // With b's shape emptied the search moves to every other body; pairs come ordered by body, then
  // by face.
  EXPECT_EQ(d.findSubshapes(name), (Found{{a, 3}, {c, 3}, {c, 5}}));
  name.body = BodyId(999);
  // An unknown body id also falls back to searching every body.
  EXPECT_EQ(d.findSubshapes(name).size(), 3u);
  EXPECT_TRUE(d.findSubshapes(faceNamed({"nowhere"})).empty());
}

TEST(DesignSubshapes, DescribingUsesTheDesignsFeatureNames) {
  Design d(sharedRegistry());
  FeatureId part = ok(d.addFeature("part", d.root, {}, "Pocket"));
  // numberedTag builds the fN:role tag for a real feature; feature 99999 is unknown and keeps its
  // number in the description.
  SubshapeName name = edgeNamed({{numberedTag(part, "end")}, {"f99999:start"}});
  EXPECT_EQ(d.describeSubshape(name), "the edge between Pocket/end and feature 99999/start");
}

}  // namespace
}  // namespace torv::kest::model
