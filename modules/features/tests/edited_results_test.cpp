/*
 * Tests the helpers that face-editing features share. facesByBody groups named faces, and
 * optionally whole bodies, by body. forEachEdge visits given edges and the edges between given
 * faces. editRefusal words a failure in the feature's name. applyResult replaces a body and
 * carries its face names. Each test puts the helper inside the compute of a "probe" feature, then
 * regenerates the document and reads back the result or the feature's health.
 */
#include "edited_results.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::box;
using testing::Ids;
using testing::Names;
using testing::ok;
using testing::volumeOf;

using Faces = std::vector<std::int32_t>;

// Two 10 mm cubes, 20 apart along x, and a probe feature whose compute each test sets.
struct Edit {
  Bench b;
  BodyId a = b.body(box({0, 0, 0}, 10));
  BodyId bb = b.body(box({20, 0, 0}, 10));
  FeatureId probe = b.add("probe");

  // Writes straight into the feature's inputs, so values that adding would refuse can still be
  // stored.
  void store(std::string_view key, model::FeatureInputValue value) {
    b.d().feature(probe)->inputs.insert_or_assign(std::string(key), std::move(value));
  }
  const model::Feature& run() {
    // forceAll makes the probe compute again even when its inputs are unchanged.
    model::regenerate(b.d(), {.forceAll = true, .threads = 1});
    return *b.d().feature(probe);
  }
  // The faces of the probe's "faces" by body, with "bodies" when `withBodies`.
  core::Result<detail::FacesByBody> grouped(bool withBodies) {
    // Starts as a refusal, so a compute that never ran shows up as an error.
    core::Result<detail::FacesByBody> got = core::refused("not run");
    // The lambda captures `got` by reference and fills it only while `run()` is in this call.
    b.compute = [&](RegenContext& c) -> core::Result<bool> {
      got = detail::facesByBody(c, "faces", withBodies ? "bodies" : "");
      return true;
    };
    run();
    return got;
  }
};

TEST(FacesByBody, GroupsFacesByBodyInTheOrderFirstMet) {
  Edit e;
  // bb face 1 comes first and repeats last. The result orders bb before a and keeps face 1 once,
  // so repeats are dropped.
  e.store("faces", Names{e.b.name(e.bb, 0, 1), e.b.name(e.a, 0, 1), e.b.name(e.bb, 0, 2), e.b.name(e.bb, 0, 1)});
  const auto got = e.grouped(false);
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  const detail::FacesByBody& g = core::valueOf(got);
  EXPECT_EQ(g.ids, (std::vector<BodyId>{e.bb, e.a}));
  ASSERT_EQ(g.bodies.size(), 2u);
  EXPECT_EQ(g.bodies.at(e.bb).faces, (Faces{1, 2}));
  EXPECT_EQ(g.bodies.at(e.a).faces, (Faces{1}));
  // The group carries the body's own shape handle and its naming, as stored in the document.
  EXPECT_EQ(g.bodies.at(e.a).body.impl(), e.b.shapeOf(e.a).impl());
  EXPECT_EQ(g.bodies.at(e.a).naming, e.b.d().findBody(e.a)->naming);
}

TEST(FacesByBody, BodiesGivenWholeComeAfterThoseMetThroughAFace) {
  Edit e;
  const BodyId c = e.b.body(box({40, 0, 0}, 10));
  e.store("faces", Names{e.b.name(e.bb, 0, 4)});
  // bb was already met through a face, so it keeps first place; c and a follow in the order given,
  // with no faces.
  e.store("bodies", Ids{c.value, e.bb.value, e.a.value});
  const auto got = e.grouped(true);
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  const detail::FacesByBody& g = core::valueOf(got);
  EXPECT_EQ(g.ids, (std::vector<BodyId>{e.bb, c, e.a}));
  EXPECT_EQ(g.bodies.at(e.bb).faces, (Faces{4}));
  EXPECT_TRUE(g.bodies.at(c).faces.empty());
  EXPECT_TRUE(g.bodies.at(e.a).faces.empty());
}

TEST(FacesByBody, WithoutABodiesKeyTheBodyInputIsNotRead) {
  Edit e;
  e.store("bodies", Ids{987654});  // no such body: reading it fails
  const auto unread = e.grouped(false);
  ASSERT_FALSE(core::isError(unread));
  EXPECT_TRUE(core::valueOf(unread).ids.empty());
  EXPECT_TRUE(core::valueOf(unread).bodies.empty());
  const auto read = e.grouped(true);
  ASSERT_TRUE(core::isError(read));
  EXPECT_EQ(core::errorOf(read).code, core::code::notFound);
}

TEST(ForEachEdge, VisitsGivenEdgesThenTheEdgesBetweenFacesOfGivenFaces) {
  Edit e;
  const geom::Body& shape = e.b.shapeOf(e.a);
  // Face 0 of a box has four bounding edges, each shared with a neighbouring face.
  const std::vector<int> bounding = geom::faceEdges(shape, 0);
  ASSERT_EQ(bounding.size(), 4u);
  e.store("edges", Names{e.b.name(e.a, 1, bounding[2])});
  e.store("faces", Names{e.b.name(e.a, 0, 0)});
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (found index, edge)
  core::Result<bool> said = false;
  e.b.compute = [&](RegenContext& c) -> core::Result<bool> {
    said = detail::forEachEdge(c, "edges", "faces", [&](const RegenContext::FoundSubshape& s, std::int32_t edge) {
      seen.emplace_back(s.index, edge);
    });
    return true;
  };
  e.run();
  ASSERT_FALSE(core::isError(said));
  // The given edge comes first, with its own index as the found index. Then all four edges of face
  // 0 follow with found index 0, bounding[2] again among them, so the two sources are not merged.
  std::vector<std::pair<std::int32_t, std::int32_t>> want{{bounding[2], bounding[2]}};
  for (int edge : bounding) want.emplace_back(0, edge);
  EXPECT_EQ(seen, want);
}

TEST(ForEachEdge, PassesOverEdgesOnOneFaceOnly) {
  Bench b;
  geom::ProfileLoop square;
  square.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  // A lone square sheet: each edge borders only its one face, so none lies between two faces.
  const BodyId sheet = b.body(ok(geom::makeRegion(geom::Frame{}, {square})));
  const FeatureId probe = b.add("probe", {{"faces", Names{b.name(sheet, 0, 0)}}});
  int visits = 0;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    return detail::forEachEdge(c, "edges", "faces",
                               [&](const RegenContext::FoundSubshape&, std::int32_t) { ++visits; });
  };
  // Finding no edge is not an error: the feature stays ok.
  EXPECT_EQ(b.run(probe).health, model::FeatureHealth::ok);
  EXPECT_EQ(visits, 0);
}

TEST(EditRefusal, AGeometryRefusalKeepsItsWordsAndAKernelFailureTakesTheFeatures) {
  Bench b;
  std::vector<core::Error> got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    const std::string text = "the faces cannot be deleted: the faces round them do not close the gap";
    got = {detail::editRefusal(c, core::refused("no faces given"), text),
           detail::editRefusal(c, core::Error(core::code::kernel, "face delete failed in the geometry kernel"), text)};
    return true;
  };
  b.run(b.add("probe"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, core::code::refused);
  EXPECT_EQ(got[0].message, "Probe: no faces given");
  EXPECT_EQ(got[1].code, core::code::refused);
  EXPECT_EQ(got[1].message, "Probe: the faces cannot be deleted: the faces round them do not close the gap");
}

TEST(ApplyResult, ReplacesTheBodyWithItsNamesCarried) {
  Edit e;
  e.store("bodies", Ids{e.a.value});
  e.b.compute = [&](RegenContext& c) -> core::Result<bool> {
    const RegenContext::InputBody in = ok(c.inputBodies("bodies")).at(0);
    // Cutting a 10 mm box from (5,5,5) removes a 5 mm corner cube: 1000 − 125 = 875.
    auto cut = geom::subtract(in.shape, {box({5, 5, 5}, 10)}, {});
    if (core::isError(cut)) return core::errorOf(cut);
    return detail::applyResult(c, in.id, in.shape, in.naming, core::valueOf(cut), "offset");
  };
  const model::Naming before = e.b.d().findBody(e.a)->naming;
  EXPECT_EQ(e.run().health, model::FeatureHealth::ok);
  EXPECT_NEAR(volumeOf(e.b.shapeOf(e.a)), 875, 1e-6);
  const model::Naming& after = e.b.d().findBody(e.a)->naming;
  // After replacement there is one tag list per face of the new shape.
  ASSERT_EQ(after.faces.size(), static_cast<std::size_t>(e.b.shapeOf(e.a).faceCount()));
  // The untouched bottom face keeps its name; the new faces name the feature.
  int kept = 0, made = 0;
  for (const model::TagList& tags : after.faces) {
    for (const model::TagList& old : before.faces) kept += tags == old;
    // Counts tags that begin with the probe's numbered tag prefix, marking faces the edit made.
    for (const std::string& tag : tags) made += tag.rfind(model::numberedTag(e.probe, ""), 0) == 0;
  }
  EXPECT_GE(kept, 3);
  EXPECT_GE(made, 3);
}

TEST(ApplyResult, AnEmptyResultIsRefusedAndTheBodyStaysAsItWas) {
  Edit e;
  e.store("bodies", Ids{e.a.value});
  e.b.compute = [&](RegenContext& c) -> core::Result<bool> {
    const RegenContext::InputBody in = ok(c.inputBodies("bodies")).at(0);
    // An empty traced body is refused, and the body's shape handle stays the one it had before.
    return detail::applyResult(c, in.id, in.shape, in.naming, geom::TracedBody{}, "heal");
  };
  const geom::Body before = e.b.shapeOf(e.a);
  const model::Feature& f = e.run();
  EXPECT_EQ(f.health, model::FeatureHealth::error);
  EXPECT_EQ(f.message, "Probe: the result is not a valid body");
  EXPECT_EQ(e.b.shapeOf(e.a).impl(), before.impl());
}

}  // namespace
}  // namespace torv::kest::features
