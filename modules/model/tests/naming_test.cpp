/*
 * Tests the tags that name faces and rim edges as bodies pass through modelling steps. Numbered
 * tags take the form f<id>:<role>. Covered are naming by index, naming from profile sweeps,
 * carrying tags through an operation's history, matching tags to a feature and role, finding
 * feature references inside tags, and prefixing that hides those references. TaggedBox and
 * identityFaces give a tagged six-face input and a history in which each result face continues the
 * same input face; single tests then change one entry. Unusable histories or inputs must produce
 * fallback tags rather than errors.
 */
#include "torv/model/naming.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/history.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::model {
namespace {

using geom::History;
using testing::box;
using Relation = History::Relation;

// Feature 12 owns every tag these tests produce.
constexpr FeatureId f12{12};

// A radius-2, height-5 cylinder, which has three faces.
geom::Body cylinder() { return core::valueOf(geom::makeCylinder(geom::Frame{}, 2, 5)); }

// A unit square sheet with one face and four edges, as the rim tests rely on.
geom::Body squareSheet() {
  geom::ProfileLoop square;
  square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return core::valueOf(geom::makeRegion(geom::Frame{}, {square}));
}

// The fields are input, index, relation and source kind. The generated cases show kind 0 is a
// face, 1 an edge and 2 a vertex.
History::Origin same(int input, int index) { return {input, index, Relation::Same, 0}; }

// An input box whose faces are tagged f3:a0 ... f3:a5, except the two faces
// at edge 0, which read f3:side:0.0 and f3:end.
struct TaggedBox {
  geom::Body body = box(1);
  Naming naming;
  // This is declared after body, so body is already built when edgeFaces reads it; reordering the
  // members would break that.
  std::vector<int> edgeZeroFaces = geom::edgeFaces(body, 0);
  TaggedBox() {
    for (int i = 0; i < 6; ++i) naming.faces.push_back({std::string("f3:a").append(std::to_string(i))});
    naming.faces[static_cast<std::size_t>(edgeZeroFaces.at(0))] = {"f3:side:0.0"};
    naming.faces[static_cast<std::size_t>(edgeZeroFaces.at(1))] = {"f3:end"};
  }
  // Holds pointers into this object, so the input must not outlive the TaggedBox.
  [[nodiscard]] NamedInput input() const { return {&body, &naming}; }
};

// A six-face history where every face continues face i of input 0.
History identityFaces() {
  History h;
  for (int i = 0; i < 6; ++i) h.faces.push_back({same(0, i)});
  return h;
}

TEST(Naming, NumberedTagsAreUnsignedDecimal) {
  EXPECT_EQ(numberedTag(f12, "start"), "f12:start");
  // The 64-bit maximum is written out in full, and an empty role leaves a bare trailing colon.
  EXPECT_EQ(numberedTag(FeatureId(18446744073709551615ull), ""), "f18446744073709551615:");
}

TEST(Naming, ByIndexGivesOneTagPerFaceAndNoRims) {
  // Each face gets its index after "b5#". Rims stay empty, and an empty body gives no faces.
  Naming n = namingByIndex("b5", cylinder());
  EXPECT_EQ(n.faces, (std::vector<TagList>{{"b5#0"}, {"b5#1"}, {"b5#2"}}));
  EXPECT_TRUE(n.rims.empty());
  EXPECT_TRUE(namingByIndex("b5", geom::Body{}).faces.empty());
}

TEST(Naming, SweepNamesCapsSidesAndUnknownFaces) {
  geom::ProfileSweep sweep;
  sweep.body = box(1);
  // Each face record reads kind, loop, piece, side, path. Kind 3 gives "side", or "side2" when the
  // fourth field is 1; kind 1 gives "start" and kind 2 "end". A path other than −1 adds "@path".
  // The box has six faces but only four records, so faces 4 and 5 get "?4" and "?5".
  sweep.faces = {{3, 0, 2, 0, -1}, {3, 0, 2, 1, -1}, {3, 0, 2, 0, 4}, {1, -1, -1, 0, -1}};
  Naming plain = sweepNaming(f12, sweep, {}, {});
  EXPECT_EQ(plain.faces,
            (std::vector<TagList>{
                {"f12:side:0.2"}, {"f12:side2:0.2"}, {"f12:side:0.2@4"}, {"f12:start"}, {"f12:?4"}, {"f12:?5"}}));
  EXPECT_TRUE(plain.rims.empty());

  sweep.faces = {{2, 0, 0, 0, -1}, {3, 1, 7, 0, 2}, {9, 0, 0, 0, -1}};
  // With namers given, loop 1 piece 7 becomes "e17" and path 2 becomes "p2" in place of the
  // numbers.
  Naming named = sweepNaming(
      f12, sweep,
      [](std::int32_t loop, std::int32_t piece) { return std::string("e").append(std::to_string(loop * 10 + piece)); },
      [](std::int32_t path) { return std::string("p").append(std::to_string(path)); });
  EXPECT_EQ(named.faces[0], TagList{"f12:end"});
  EXPECT_EQ(named.faces[1], TagList{"f12:side:e17@p2"});
  EXPECT_EQ(named.faces[2], TagList{"f12:"});  // a kind it does not know
  EXPECT_TRUE(sweepNaming(f12, geom::ProfileSweep{}, {}, {}).faces.empty());
}

TEST(Naming, SweepRimsTagKnownEdgesOnlyAndLaterRecordsWin) {
  geom::ProfileSweep sweep;
  sweep.body = squareSheet();
  // Each record is an edge index and a kind; kind 0 gives "start" and kind 1 gives "end". Indices
  // 4 and −1 fall outside the sheet's four edges and are skipped. Edge 2 appears twice, so the
  // later record decides its tag.
  sweep.edges = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {2, 7}};
  Naming n = sweepNaming(f12, sweep, {}, {});
  sweepRimNaming(n, f12, sweep);
  EXPECT_EQ(n.rims, (std::vector<TagList>{{"f12:start"}, {"f12:end"}, {"f12:last"}, {"f12:last"}}));

  Naming none;
  sweep.edges = {{9, 0}};
  // When no record names a real edge, rims stays empty instead of filling with empty lists.
  sweepRimNaming(none, f12, sweep);
  EXPECT_TRUE(none.rims.empty());
}

TEST(Naming, CarriedFacesKeepTagsOrNameWhatMadeThem) {
  const TaggedBox in;
  const geom::Body result = box(2);
  const int edgeFace = in.edgeZeroFaces[0];
  // The first vertex of edge 0 touches three faces, two of which carry the distinctive edge-zero
  // tags.
  int corner = geom::edgeVertices(in.body, 0).at(0);
  const struct {
    const char* what;
    std::vector<History::Origin> entries;
    TagList expected;
  } cases[] = {
      {"same face", {same(0, in.edgeZeroFaces[1])}, {"f3:end"}},
      {"two faces merged, sorted and once each",
       {same(0, 5), {0, edgeFace, Relation::Modified, 0}, same(0, 5)},
       {"f3:a5", "f3:side:0.0"}},
      {"carried tags win over origins", {{0, 0, Relation::Generated, 1}, same(0, 5)}, {"f3:a5"}},
      {"generated from an edge", {{0, 0, Relation::Generated, 1}}, {"f12:copy(edge f3:end|f3:side:0.0)"}},
      {"generated from a face", {{0, in.edgeZeroFaces[1], Relation::Generated, 0}}, {"f12:copy(face f3:end)"}},
      {"origins sorted and once each",
       {{0, in.edgeZeroFaces[1], Relation::Generated, 0},
        {0, 0, Relation::Modified, 1},
        {0, in.edgeZeroFaces[1], Relation::Generated, 0}},
       {"f12:copy(edge f3:end|f3:side:0.0; face f3:end)"}},
      {"an input that is not there", {same(1, 0), same(-1, 0)}, {"f12:copy#0"}},
      {"a face index outside the input", {same(0, 6)}, {"f12:copy#0"}},
  };
  // In these cases Same and Modified origins carry their input tags, merged, sorted and
  // deduplicated. Generated origins count only when nothing is carried, and they produce
  // "copy(kind tags)", with an edge or vertex named by its faces' tags joined by "|" and several
  // origins joined by "; ". The fallback number counts fallback faces in face order; face 2 is the
  // only one here, so it gets #0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    History h = identityFaces();
    h.faces[2] = c.entries;
    Naming n = carryNaming(f12, "copy", h, {in.input()}, result);
    ASSERT_EQ(n.faces.size(), 6u);
    EXPECT_EQ(n.faces[2], c.expected);
    // Face 0 keeps its input tags, which shows that one bad entry does not disturb the others.
    EXPECT_EQ(n.faces[0], in.naming.faces[0]);
  }

  History h = identityFaces();
  // A vertex origin names the corner by the sorted tags of its three faces.
  h.faces[1] = {{0, corner, Relation::Generated, 2}};
  std::vector<std::string> cornerFaces;
  for (int f : geom::vertexFaces(in.body, corner))
    cornerFaces.push_back(in.naming.faces[static_cast<std::size_t>(f)][0]);
  std::sort(cornerFaces.begin(), cornerFaces.end());
  EXPECT_EQ(carryNaming(f12, "copy", h, {in.input()}, result).faces[1],
            TagList{"f12:copy(vertex " + cornerFaces[0] + "|" + cornerFaces[1] + "|" + cornerFaces[2] + ")"});
}

TEST(Naming, UnusableHistoryOrInputsGiveFallbackTagsInFaceOrder) {
  const TaggedBox in;
  const TagList fallbacks[] = {{"f12:join#0"}, {"f12:join#1"}, {"f12:join#5"}};
  History shortHistory = identityFaces();
  shortHistory.faces.pop_back();
  Naming misfit = in.naming;
  misfit.faces.pop_back();
  const geom::Body empty;
  const struct {
    const char* what;
    History history;
    std::vector<NamedInput> inputs;
  } cases[] = {
      {"history of another face count", shortHistory, {in.input()}},
      {"no inputs", identityFaces(), {}},
      {"input without a body", identityFaces(), {{nullptr, &in.naming}}},
      {"input without a naming", identityFaces(), {{&in.body, nullptr}}},
      {"naming that does not fit its body", identityFaces(), {{&in.body, &misfit}}},
      {"empty input body", identityFaces(), {{&empty, &in.naming}}},
  };
  // Every case makes the whole history unusable, so every face falls back and face i gets #i. The
  // cases include a five-face history for a six-face result, and a naming one face short of its
  // body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Naming n = carryNaming(f12, "join", c.history, c.inputs, box(1));
    ASSERT_EQ(n.faces.size(), 6u);
    EXPECT_EQ(n.faces[0], fallbacks[0]);
    EXPECT_EQ(n.faces[1], fallbacks[1]);
    EXPECT_EQ(n.faces[5], fallbacks[2]);
  }
  // An empty result body gives no face tags at all.
  EXPECT_TRUE(carryNaming(f12, "join", History{}, {}, geom::Body{}).faces.empty());
}

TEST(Naming, RimTagsSurviveOnlyOntoEdgesOfOneFace) {
  const geom::Body sheet = squareSheet();
  Naming sheetNaming{{{"f3:side:0.0"}}, {{}, {"f3:first"}, {}, {}}};
  const NamedInput sheetIn{&sheet, &sheetNaming};
  History onto;
  onto.faces = {{same(0, 0)}};
  // Result edges 0 to 2 come from input edge 1, the rim tagged "f3:first". Same and Modified keep
  // the rim tag, Generated does not, and edge 3, with no origin, stays empty.
  onto.edges = {{{0, 1, Relation::Same, 1}}, {{0, 1, Relation::Modified, 1}}, {{0, 1, Relation::Generated, 1}}, {}};
  Naming n = carryNaming(f12, "copy", onto, {sheetIn}, sheet);
  EXPECT_EQ(n.rims, (std::vector<TagList>{{"f3:first"}, {"f3:first"}, {}, {}}));

  // Onto a box every edge has two faces: the rim becomes an inner edge.
  const geom::Body solid = box(1);
  History inner = identityFaces();
  inner.edges.assign(static_cast<std::size_t>(solid.edgeCount()), {});
  inner.edges[0] = {{0, 1, Relation::Same, 1}};
  // The carry gives no rim entries at all, not four empty ones.
  EXPECT_TRUE(carryNaming(f12, "copy", inner, {sheetIn}, solid).rims.empty());

  // An edge list of another length is not read.
  onto.edges.pop_back();
  EXPECT_TRUE(carryNaming(f12, "copy", onto, {sheetIn}, sheet).rims.empty());
}

// The pin, of radius 2, runs right through the block's centre from z −1 to 11. The cut therefore
// has the block's six faces plus one hole face, which the test expects to carry "b2#0".
TEST(Naming, CarriedThroughARealCutEveryFaceKeepsAnInputTag) {
  const geom::Body block = box(10);
  const geom::Body pin = core::valueOf(geom::makeCylinder(geom::Frame{{5, 5, -1}}, 2, 12));
  auto cut = geom::subtract(block, {pin}, {});
  ASSERT_FALSE(core::isError(cut));
  const geom::TracedBody& traced = core::valueOf(cut);
  Naming blockNaming = namingByIndex("b1", block), pinNaming = namingByIndex("b2", pin);
  Naming n = carryNaming(f12, "cut", traced.history, {{&block, &blockNaming}, {&pin, &pinNaming}}, traced.body);
  ASSERT_EQ(n.faces.size(), 7u);
  int holeFaces = 0;
  for (const TagList& face : n.faces) {
    ASSERT_EQ(face.size(), 1u);
    EXPECT_TRUE(face[0].rfind("b1#", 0) == 0 || face[0] == "b2#0") << face[0];
    holeFaces += face[0] == "b2#0";
  }
  EXPECT_EQ(holeFaces, 1);
}

TEST(Naming, TagMatchesByFeatureRoleAndOf) {
  const struct {
    TagList tags;
    std::uint64_t feature;
    const char* role;
    const char* of;
    bool matches;
  } cases[] = {
      {{"f7:side:1.0"}, 7, "side", "1.0", true},
      {{"f7:side:1.0"}, 7, "side", "1", false},
      {{"f7:start"}, 7, "", "", true},
      {{"f7:start"}, 70, "", "", false},
      {{"f70:start"}, 7, "", "", false},
      {{"f7:side2:0.1"}, 7, "side", "", false},
      {{"f7:sidewall"}, 7, "side", "", false},
      {{"f7:side:0.1"}, 7, "side", "", true},
      {{"f7:copy(face f3:end)"}, 7, "copy", "", true},
      {{"f7:copy#2"}, 7, "copy", "", false},
      {{"f7:copy"}, 7, "copy", "", true},
      {{"b1#0", "f7:end"}, 7, "end", "", true},
      {{}, 7, "", "", false},
  };
  // The role must match whole: "side2", "sidewall" and the fallback "copy#2" do not match "side"
  // or "copy", while "copy(" does. An empty role matches any role of the feature, and "of" must
  // equal the text after the role. Any tag in the list may match, and an empty list never does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tags.empty() ? std::string("no tags") : c.tags.back() + " / " + c.role + " / " + c.of);
    EXPECT_EQ(tagMatches(c.tags, FeatureId(c.feature), c.role, c.of), c.matches);
  }
}

TEST(Naming, FeatureReferencesStandAtWordStartsOnly) {
  const struct {
    const char* tag;
    std::size_t at;
    std::optional<std::uint64_t> feature;
    std::size_t end;
  } cases[] = {
      {"f3:x", 0, 3, 3},
      {"(f3:x", 1, 3, 4},
      {"|f3:x", 1, 3, 4},
      {"face f12:end", 5, 12, 9},
      {"af3:x", 1, std::nullopt, 0},
      {"x_f3:x", 2, std::nullopt, 0},
      {"1.f3:x", 2, std::nullopt, 0},
      {"9f3:x", 1, std::nullopt, 0},
      {"f:x", 0, std::nullopt, 0},
      {"f3x", 0, std::nullopt, 0},
      {"f3", 0, std::nullopt, 0},
      {"f3:x", 1, std::nullopt, 0},
      {"f3:x", 99, std::nullopt, 0},
      {"f9999999999999999999:", 0, 9999999999999999999ull, 21},
      {"f12345678901234567890:", 0, std::nullopt, 0},
  };
  // A reference is "f", then digits, then ":", standing at the start or after a character such as
  // "(", "|" or a space. A letter, "_", a digit or "." before it rules it out. end is one past the
  // colon: for "face f12:end" the colon is at 8, so end is 9. Nineteen digits are read, while the
  // twenty-digit case is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.at));
    std::size_t end = 0;
    std::optional<FeatureId> found = featureRefAt(c.tag, c.at, end);
    ASSERT_EQ(found.has_value(), c.feature.has_value());
    if (!found) continue;
    EXPECT_EQ(found->value, *c.feature);
    EXPECT_EQ(end, c.end);
  }
}

TEST(Naming, PrefixedTagsHideEveryFeatureReference) {
  // "x_" goes in front of the tag and in front of each feature reference inside it.
  EXPECT_EQ(prefixedTags({"f8:copy(face f3:#1)"}, "x"), TagList{"x_f8:copy(face x_f3:#1)"});
  // "af3:x" holds no reference, so it gains only the leading prefix. The duplicate "b5#2" is
  // dropped and the result comes back sorted.
  EXPECT_EQ(prefixedTags({"b5#2", "af3:x", "b5#2"}, "x"), (TagList{"x_af3:x", "x_b5#2"}));
  Naming n{{{"f1:end"}, {"b2#1"}}, {{}, {"f1:start"}}};
  // Faces and rims are both prefixed, and empty rim entries stay in place.
  Naming p = prefixedNaming(n, "d7");
  EXPECT_EQ(p.faces, (std::vector<TagList>{{"d7_f1:end"}, {"d7_b2#1"}}));
  EXPECT_EQ(p.rims, (std::vector<TagList>{{}, {"d7_f1:start"}}));
  // A prefixed tag holds no reference of this design any more.
  std::size_t end = 0;
  // After prefixing, every "f" follows "_", which featureRefAt rejects, so no position reads as a
  // reference.
  for (std::size_t at = 0; at < p.faces[0][0].size(); ++at) EXPECT_FALSE(featureRefAt(p.faces[0][0], at, end));
}

}  // namespace
}  // namespace torv::kest::model
