#include <cmath>
#include <numbers>
#include <string>

#include "finishing_fixtures.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::FinishBench;
using testing::Ids;
using testing::Names;
using testing::ok;
using testing::volumeOf;

constexpr Vector3 kDraftUp{0, 0, 1};
constexpr Vector3 kDraftDown{0, 0, -1};
constexpr Vector3 kDraftFront{0, -1, 0};
constexpr Vector3 kDraftLeft{-1, 0, 0};
constexpr int kDraftXAxis = 3;
constexpr int kDraftZAxis = 5;
constexpr int kDraftXY = 0;

// Leaning the 10 x 10 front face by 10 degrees about one of its ends adds
// or takes away a wedge of this volume.
const double kDraftWedge = 500 * std::tan(10 * std::numbers::pi / 180);

// A cube whose front face is leaned 10 degrees; the arguments say about what.
struct DraftCase {
  FinishBench b;
  BodyId cube = b.body(box({0, 0, 0}, 10));

  model::FeatureArguments front(model::FeatureArguments in) {
    in["faces"] = Names{b.faceName(cube, kDraftFront)};
    if (!in.count("angle")) in["angle"] = std::string("10 deg");
    return in;
  }
  Names bottomEdges() { return {b.edgeName(cube, kDraftDown, kDraftFront), b.edgeName(cube, kDraftDown, kDraftLeft)}; }
  std::uint64_t origin(int index) { return b.origin(b.root(), index); }
  const model::Feature& run(model::FeatureArguments in) { return b.run(b.add("draft", front(std::move(in)))); }
};

TEST(Draft, RefusesAMissingOrDoubleNeutralPlaneWithTheInputsLabels) {
  const struct {
    int given;  // 0 none, 1 one parting edge, 2 plane and parting edges, 3 round neutral face, 4 pull off square
    const char* says;
  } cases[] = {
      {0, "Draft: none of Plane, Neutral face and Parting edges is set"},
      {1, "Draft: Parting edges: one straight edge does not say which way to pull: give Pull as well"},
      {2, "Draft: the neutral plane is given twice: as a plane or face, and as Parting edges"},
      {3, "Draft: Neutral face: the neutral face must be flat"},
      {4, "Draft: Parting edges: the edges do not lie in one plane square to the pull direction"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    DraftCase d;
    model::FeatureArguments in;
    if (c.given == 1) in["parting_edges"] = Names{d.b.edgeName(d.cube, kDraftDown, kDraftFront)};
    if (c.given == 2 || c.given == 4) in["parting_edges"] = d.bottomEdges();
    if (c.given == 2) in["plane"] = Ids{d.origin(kDraftXY)};
    if (c.given == 4) in["pull"] = Ids{d.origin(kDraftXAxis)};
    if (c.given == 3) {
      geom::Frame at;
      at.origin = {30, 0, 0};
      const BodyId round = d.b.body(ok(geom::makeCylinder(at, 3, 5)));
      for (int i = 0; i < d.b.shapeOf(round).faceCount(); ++i)
        if (ok(geom::faceGeometry(d.b.shapeOf(round), i)).surface == geom::SurfaceKind::cylinder)
          in["neutral_face"] = Names{d.b.name(round, 0, i)};
    }
    expectFeatureRefused(d.b, d.run(in), core::code::refused, c.says);
    EXPECT_NEAR(volumeOf(d.b.shapeOf(d.cube)), 1000, 1e-6);
  }
}

TEST(Draft, UnsetFacesAreRefused) {
  DraftCase d;
  const FeatureId f = d.b.add("draft", d.front({{"plane", Ids{d.origin(kDraftXY)}}}));
  d.b.store(f, "faces", model::FeatureInputValue{});
  expectFeatureRefused(d.b, d.b.rerun(f), core::code::refused, "Draft: Faces is not set");
}

// A positive angle narrows the body going along the pull, hinged on the
// neutral plane. The bottom face's own normal pulls down; parting edges in a
// horizontal plane pull up; Flipped turns the pull alone.
TEST(Draft, LeansTheFaceAboutTheNeutralPlaneNarrowingAlongThePull) {
  const struct {
    const char* how;
    int given;  // 0 bottom face, 1 parting edges, 2 one parting edge with the Z axis as pull
    bool flipped;
    double added;     // times the wedge
    double frontTop;  // the front face's y at the top, times 10 tan 10 degrees
  } cases[] = {
      {"bottom face", 0, false, 1, -1},  {"bottom face, flipped", 0, true, -1, 1},
      {"parting edges", 1, false, -1, 1}, {"parting edges, flipped", 1, true, 1, -1},
      {"one edge and a pull", 2, false, -1, 1},
  };
  const double lean = 10 * std::tan(10 * std::numbers::pi / 180);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    DraftCase d;
    model::FeatureArguments in{{"flipped", c.flipped}};
    if (c.given == 0) in["neutral_face"] = Names{d.b.faceName(d.cube, kDraftDown)};
    if (c.given == 1) in["parting_edges"] = d.bottomEdges();
    if (c.given == 2) {
      in["parting_edges"] = Names{d.b.edgeName(d.cube, kDraftDown, kDraftFront)};
      in["pull"] = Ids{d.origin(kDraftZAxis)};
    }
    expectFeatureOk(d.run(in));
    const geom::Body& shape = d.b.shapeOf(d.cube);
    EXPECT_NEAR(volumeOf(shape), 1000 + c.added * kDraftWedge, 1e-6);
    EXPECT_NEAR(shape.bounds().min.y, std::min(0.0, c.frontTop * lean), 1e-6);
    EXPECT_NEAR(shape.bounds().max.z, 10, 1e-6);
  }
}

}  // namespace
}  // namespace torv::kest::features
