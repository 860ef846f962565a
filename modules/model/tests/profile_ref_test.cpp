/*
 * Exercises profile references. profileRefOf records a region of a sketch by its bounding sides
 * and an inside point, and findProfile looks the region up again after the sketch changes. Holes
 * do not enter the key, and the inside point chooses between regions with the same sides. Bad
 * input is refused when a reference is made, and a vanished region or sketch is reported as not
 * found on lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// A design whose sketch holds a 10 × 6 rectangle of four lines, the bottom
// one first.
struct RectangleBench {
  Design d{sharedRegistry()};
  // A sketch on the root's origin entry 0.
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  // Entity ids of the four lines in the order added: bottom, right, top, left.
  std::vector<std::uint64_t> sides;

  RectangleBench() {
    const math::Vector2 corners[] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    (void)ok(d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
      // Each line runs from one corner to the next, and the last closes back to (0, 0).
      for (int i = 0; i < 4; ++i) sides.push_back(ok(s.addEntity(sketch::Line{corners[i], corners[(i + 1) % 4]}, false)));
      return true;
    }));
  }
  // Adds one entity through editSketch and passes any error on, so callers can see a refused
  // entity.
  core::Result<bool> add(sketch::Entity geometry) {
    return d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
      auto added = s.addEntity(geometry, false);
      if (core::isError(added)) return core::errorOf(added);
      return true;
    });
  }
};

TEST(ProfileRefOf, FindsTheRegionAgainAfterTheSketchChanges) {
  RectangleBench b;
  const ProfileRef ref = ok(b.d.profileRefOf(b.sketch, 0));
  EXPECT_EQ(ref.sketch, b.sketch);
  // One side for each rectangle line.
  ASSERT_EQ(ref.key.sides.size(), 4u);
  EXPECT_NEAR(ok(b.d.findProfile(ref)).area, 60, 1e-9);

  // A circle inside cuts a hole: holes do not count in the key.
  (void)ok(b.add(sketch::Circle{{5, 3}, 1}));
  const sketch::Region holed = ok(b.d.findProfile(ref));
  EXPECT_EQ(holed.holes.size(), 1u);
  // The reference made before the circle still finds the outer region, now with the circle as its
  // one hole.
  EXPECT_NEAR(holed.area, 60 - std::numbers::pi, 1e-3);
}

TEST(ProfileRefOf, CountsFromOneInItsRefusal) {
  RectangleBench b;
  // Indices start at 0 in the call but at 1 in the text, so index 1 on a one-region sketch reads
  // as number 2.
  expectRefusal(b.d.profileRefOf(b.sketch, 1), core::code::refused, "\"Sketch1\" has 1 profiles: there is no number 2");
  expectRefusal(b.d.profileRefOf(FeatureId(999), 0), core::code::refused, "no such feature");
  const FeatureId part = ok(b.d.addFeature("part", b.d.root, {}, ""));
  expectRefusal(b.d.profileRefOf(part, 0), core::code::refused, "\"Part1\" is not a sketch");
}

TEST(FindProfile, FailsWithCodeThreeWhenTheRegionOrItsSketchIsGone) {
  RectangleBench b;
  const ProfileRef ref = ok(b.d.profileRefOf(b.sketch, 0));
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) { return s.removeEntity(b.sides[1]); }));
  expectRefusal(b.d.findProfile(ref), core::code::notFound,
                "\"Sketch1\": the profile is no longer there: no region is bounded by those curves in that way");

  // Removed straight from the feature list, leaving the reference pointing at a sketch that no
  // longer exists.
  std::erase_if(b.d.features, [&](const Feature& f) { return f.id == b.sketch; });
  expectRefusal(b.d.findProfile(ref), core::code::notFound, "the profile's sketch is no longer in the design");
}

TEST(FindProfile, TheInsidePointTellsApartRegionsWithTheSameSides) {
  // A wave across a straight line: the bumps above the line at both ends
  // are bounded by the line forwards and the wave backwards alike.
  Design d{sharedRegistry()};
  const FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  (void)ok(d.editSketch(sketch, [](sketch::Sketch& s) -> core::Result<bool> {
    (void)ok(s.addEntity(sketch::Line{{0, 0}, {30, 0}}, false));
    // A fit spline with explicit parameters i / 6, meeting the line at x = 0, 10, 20 and 30 and
    // bulging above, below, then above.
    sketch::Spline wave{{{0, 0}, {5, 5}, {10, 0}, {15, -5}, {20, 0}, {25, 5}, {30, 0}}, true, {}};
    for (int i = 0; i <= 6; ++i) wave.parameters.push_back(i / 6.0);
    (void)ok(s.addEntity(wave, false));
    return true;
  }));
  const std::vector<sketch::Region> regions = ok(d.sketchProfiles(sketch)).regions;
  // The two bumps above the line and the one below it.
  ASSERT_EQ(regions.size(), 3u);
  std::vector<ProfileRef> refs;
  for (std::size_t i = 0; i < regions.size(); ++i) refs.push_back(ok(d.profileRefOf(sketch, i)));
  auto findsInside = [&](const ProfileRef& ref) { return ok(d.findProfile(ref)).inside; };
  std::vector<std::size_t> above;  // the two bumps above the line
  for (std::size_t i = 0; i < regions.size(); ++i)
    if (regions[i].inside.y > 0) above.push_back(i);
  ASSERT_EQ(above.size(), 2u);
  const std::size_t left = regions[above[0]].inside.x < regions[above[1]].inside.x ? above[0] : above[1];
  // The two indices sum to left + right, so subtracting left gives the other bump.
  const std::size_t right = above[0] + above[1] - left;
  // Both bumps have the same sides, so only the inside point tells their references apart.
  EXPECT_EQ(refs[left].key.sides, refs[right].key.sides);
  for (std::size_t i : above) testing::expectNear(findsInside(refs[i]), regions[i].inside, "inside");

  // A point in neither bump: the bump whose own inside point is nearer wins.
  ProfileRef outside = refs[left];
  // A point past the right end of the line, nearer the right bump's inside point than the left
  // one's.
  outside.key.inside = {33, 1};
  testing::expectNear(findsInside(outside), regions[right].inside, "nearer");
}

}  // namespace
}  // namespace torv::kest::model
