/*
 * Tests the shell feature, which hollows bodies to a wall thickness and leaves chosen faces open.
 * ShellCase makes a 10 mm cube and always opens its top face, adding the direction and thickness
 * inputs from the case. Refused runs must leave the cube at 1000 mm3, and volumes or bounds show
 * which way and how thick the walls were built. The last test mixes a body given by an open face
 * with bodies given whole.
 */
#include <string>

#include "finishing_fixtures.hpp"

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
using testing::volumeOf;

// Direction passed to faceName to pick each cube's top face.
constexpr Vector3 kShellUp{0, 0, 1};

// A 10 mm cube shelled with its top face open; the arguments add the rest.
struct ShellCase {
  FinishBench b;
  // Declared after b so that b exists when the cube is made in it.
  BodyId cube = b.body(box({0, 0, 0}, 10));

  const model::Feature& run(model::FeatureArguments in) {
    // Assigned rather than emplaced, so every run opens the top face whatever the arguments hold.
    in["faces"] = Names{b.faceName(cube, kShellUp)};
    return b.run(b.add("shell", in));
  }
  double volume() { return volumeOf(b.shapeOf(cube)); }
};

TEST(Shell, HollowsA100MillimetreCubeOpenAtTheTopKeepingTheBody) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 100));
  const FeatureId f = b.add("shell", {{"faces", Names{b.faceName(cube, kShellUp)}},
                                      {"direction", std::string("inside")},
                                      {"thickness", std::string("2 mm")}});
  expectFeatureOk(b.run(f));
  ASSERT_TRUE(b.has(cube));
  // 100 cubed less the 96 by 96 by 98 cavity: 1000000 - 903168 = 96832.
  EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 96832, 1e-4);
}

TEST(Shell, RefusesThicknessesNotAboveZero) {
  const struct {
    const char* direction;
    const char* thickness;
    const char* thickness2;
    const char* says;
  } cases[] = {
      {"inside", "0 mm", "", "Shell: Thickness must be more than zero"},
      // Thickness is checked before the direction is read.
      {"both", "-1 mm", "0 mm", "Shell: Thickness must be more than zero"},
      {"both", "2 mm", "0 mm", "Shell: Outside thickness must be more than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ShellCase s;
    model::FeatureArguments in{{"direction", std::string(c.direction)}, {"thickness", std::string(c.thickness)}};
    // An empty thickness2 string leaves the input unset.
    if (*c.thickness2) in["thickness2"] = std::string(c.thickness2);
    expectFeatureRefused(s.b, s.run(in), core::code::refused, c.says);
    // A refused shell must leave the 10 mm cube whole.
    EXPECT_NEAR(s.volume(), 1000, 1e-6);
  }
}

TEST(Shell, NeitherFacesNorBodiesIsRefused) {
  FinishBench b;
  b.body(box({0, 0, 0}, 10));
  const FeatureId f = b.add("shell", {{"thickness", std::string("1 mm")}});
  expectFeatureRefused(b, b.run(f), core::code::refused, "Shell: neither Faces nor Bodies is set");
}

// Outward walls grow the box by the thickness on every closed side; only
// Both reads Outside thickness.
TEST(Shell, OutsideWallsAreThicknessThickWhateverOutsideThicknessSays) {
  // Each case owns its bench and cube, so the two runs do not interact.
  ShellCase plain, withSecond;
  expectFeatureOk(plain.run({{"direction", std::string("outside")}, {"thickness", std::string("2 mm")}}));
  expectFeatureOk(withSecond.run({{"direction", std::string("outside")},
                                  {"thickness", std::string("2 mm")},
                                  {"thickness2", std::string("5 mm")}}));
  // The bottom is closed, so the outward wall reaches z = -2 as well as x = -2.
  EXPECT_NEAR(plain.b.shapeOf(plain.cube).bounds().min.x, -2, 1e-6);
  EXPECT_NEAR(plain.b.shapeOf(plain.cube).bounds().min.z, -2, 1e-6);
  // Equal volumes show Outside thickness (5 mm) is ignored when the direction is outside.
  EXPECT_NEAR(withSecond.volume(), plain.volume(), 1e-6);
  EXPECT_GT(plain.volume(), 0);
}

// The inner and outer walls meet on the body's own faces, so the walls of
// Both hold exactly what the two single ways hold.
TEST(Shell, BothWaysUnitesTheInnerAndOuterWalls) {
  ShellCase inside, outside, both, bothUnset;
  expectFeatureOk(inside.run({{"direction", std::string("inside")}, {"thickness", std::string("1 mm")}}));
  expectFeatureOk(outside.run({{"direction", std::string("outside")}, {"thickness", std::string("2 mm")}}));
  expectFeatureOk(both.run({{"direction", std::string("both")},
                            {"thickness", std::string("1 mm")},
                            {"thickness2", std::string("2 mm")}}));
  // The tolerance scales with the volume, one part in a million.
  EXPECT_NEAR(both.volume(), inside.volume() + outside.volume(), 1e-6 * both.volume());
  EXPECT_NEAR(both.b.shapeOf(both.cube).bounds().min.x, -2, 1e-6);
  // One solid shows the inner and outer walls fused, not two separate shells.
  EXPECT_EQ(both.b.shapeOf(both.cube).solidCount(), 1);
  // Outside thickness unset: both sides take Thickness.
  ShellCase outsideOne;
  expectFeatureOk(outsideOne.run({{"direction", std::string("outside")}, {"thickness", std::string("1 mm")}}));
  expectFeatureOk(bothUnset.run({{"direction", std::string("both")}, {"thickness", std::string("1 mm")}}));
  // Matching a 1 mm outward shell shows that an unset Outside thickness takes Thickness.
  EXPECT_NEAR(bothUnset.volume(), inside.volume() + outsideOne.volume(), 1e-6 * bothUnset.volume());
}

// A face of one body leaves it open; a body given whole is closed round a
// cavity.
TEST(Shell, BodiesGivenWholeAreHollowedClosedAfterThoseWithOpenFaces) {
  FinishBench b;
  const BodyId open = b.body(box({0, 0, 0}, 10));
  const BodyId closed = b.body(box({20, 0, 0}, 10));
  const FeatureId f = b.add("shell", {{"faces", Names{b.faceName(open, kShellUp)}},
                                      {"bodies", Ids{closed.value, open.value}},
                                      {"thickness", std::string("1 mm")}});
  expectFeatureOk(b.run(f));
  // Open top: the cavity runs x 1..9, y 1..9 and z 1..10, so 8 by 8 by 9.
  EXPECT_NEAR(volumeOf(b.shapeOf(open)), 1000 - 8 * 8 * 9, 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(closed)), 1000 - 8 * 8 * 8, 1e-6);
  // Six outer faces plus six faces round the closed cavity.
  EXPECT_EQ(b.shapeOf(closed).faceCount(), 12);
}

}  // namespace
}  // namespace torv::kest::features
