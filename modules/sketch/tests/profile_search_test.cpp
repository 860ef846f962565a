#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "fixtures.hpp"
#include "profile_build.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Curves whose ends sit on a coarse lattice, some nudged by less than the
// vertex reach, so ends meet, rest on other curves, overlap and cross.
Sketch randomSketch(unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto lattice = [&] { return double(std::uniform_int_distribution<int>(0, 20)(rng)); };
  auto nudge = [&] { return std::uniform_real_distribution<double>(-1.5e-6, 1.5e-6)(rng); };
  auto at = [&] { return Vector2{lattice() + nudge(), lattice() + nudge()}; };
  Sketch s;
  for (int i = 0; i < count; ++i) {
    Entity g;
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: g = Circle{at(), 1 + lattice() / 4}; break;
      case 1: g = Arc{at(), 1 + lattice() / 4, lattice() / 4, lattice() / 4 + 0.5 + lattice() / 5}; break;
      case 2: g = Ellipse{at(), 1 + lattice() / 5, 0.5 + lattice() / 8, lattice() / 7}; break;
      case 3: g = Spline{{at(), at(), at(), at()}, false, {}}; break;
      default: g = Line{at(), at()}; break;
    }
    (void)s.addEntity(g, std::uniform_int_distribution<int>(0, 19)(rng) == 0);
  }
  // Islands: small circles, some on the same centre, inside a frame apart
  // from the rest.
  Vector2 frame[] = {{30, 0}, {50, 0}, {50, 20}, {30, 20}};
  for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{frame[i], frame[(i + 1) % 4]}, false);
  for (int i = 0; i < count / 4; ++i) (void)s.addEntity(Circle{{31 + lattice() * 0.9, 1 + lattice() * 0.9}, 0.3}, false);
  return s;
}

void expectSameLoop(const Loop& a, const Loop& b) {
  EXPECT_EQ(a.area, b.area);
  EXPECT_EQ(a.polygon, b.polygon);
  ASSERT_EQ(a.pieces.size(), b.pieces.size());
  for (std::size_t i = 0; i < a.pieces.size(); ++i) {
    EXPECT_EQ(a.pieces[i].entity, b.pieces[i].entity);
    EXPECT_EQ(a.pieces[i].from, b.pieces[i].from);
    EXPECT_EQ(a.pieces[i].to, b.pieces[i].to);
    EXPECT_EQ(a.pieces[i].start, b.pieces[i].start);
    EXPECT_EQ(a.pieces[i].end, b.pieces[i].end);
  }
}

void expectSameProfiles(const Profiles& fast, const Profiles& plain) {
  ASSERT_EQ(fast.regions.size(), plain.regions.size());
  for (std::size_t r = 0; r < fast.regions.size(); ++r) {
    SCOPED_TRACE(r);
    expectSameLoop(fast.regions[r].outer, plain.regions[r].outer);
    ASSERT_EQ(fast.regions[r].holes.size(), plain.regions[r].holes.size());
    for (std::size_t h = 0; h < fast.regions[r].holes.size(); ++h) {
      expectSameLoop(fast.regions[r].holes[h], plain.regions[r].holes[h]);
    }
    EXPECT_EQ(fast.regions[r].area, plain.regions[r].area);
    EXPECT_EQ(fast.regions[r].inside, plain.regions[r].inside);
  }
  ASSERT_EQ(fast.chains.size(), plain.chains.size());
  for (std::size_t c = 0; c < fast.chains.size(); ++c) {
    EXPECT_EQ(fast.chains[c].entities, plain.chains[c].entities);
    EXPECT_EQ(fast.chains[c].reversed, plain.chains[c].reversed);
    EXPECT_EQ(fast.chains[c].closed, plain.chains[c].closed);
  }
  ASSERT_EQ(fast.openEnds.size(), plain.openEnds.size());
  for (std::size_t e = 0; e < fast.openEnds.size(); ++e) {
    EXPECT_EQ(fast.openEnds[e].entity, plain.openEnds[e].entity);
    EXPECT_EQ(fast.openEnds[e].role, plain.openEnds[e].role);
    EXPECT_EQ(fast.openEnds[e].point, plain.openEnds[e].point);
    EXPECT_EQ(fast.openEnds[e].gap, plain.openEnds[e].gap);
  }
}

TEST(ProfileSearch, IndexedLookupsEqualThePlainScans) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Sketch s = randomSketch(seed, 120);
    auto fast = detail::buildProfilesWith(s, 1e-6, detail::Search::indexed);
    auto plain = detail::buildProfilesWith(s, 1e-6, detail::Search::linear);
    EXPECT_FALSE(plain.regions.empty());
    std::size_t holes = 0;
    for (const auto& r : plain.regions) holes += r.holes.size();
    EXPECT_GT(holes, 0u);
    expectSameProfiles(fast, plain);
  }
}

TEST(ProfileSearch, IndexedLookupsEqualThePlainScansOnSeparateFigures) {
  // Many small figures far apart: holes, open ends and vertices spread over
  // many grid cells.
  Sketch s;
  std::mt19937 rng(7);
  for (int i = 0; i < 150; ++i) {
    Vector2 c{double(i % 15) * 7, double(i / 15) * 7};
    double r = std::uniform_real_distribution<double>(0.5, 3)(rng);
    (void)s.addEntity(Circle{c, r}, false);
    (void)s.addEntity(Line{c + Vector2{-r, -r}, c + Vector2{r, -r}}, false);
    (void)s.addEntity(Line{c + Vector2{r, -r}, c + Vector2{r + 1e-6, r}}, false);
  }
  expectSameProfiles(detail::buildProfilesWith(s, 1e-6, detail::Search::indexed),
                     detail::buildProfilesWith(s, 1e-6, detail::Search::linear));
}

TEST(ProfileSearch, CurvesNearBothEndsOfTheNumberRangeShareOneGrid) {
  // The grid's span overflows a double; figures at either end and in the
  // middle must still meet their own neighbours.
  Sketch s;
  for (double x : {-1e308, 0.0, 1e308}) {
    double side = x == 0 ? 1 : 1e300;
    Vector2 corner{x, 0};
    Vector2 square[] = {corner, corner + Vector2{side, 0}, corner + Vector2{side, side}, corner + Vector2{0, side}};
    for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{square[i], square[(i + 1) % 4]}, false);
  }
  auto fast = detail::buildProfilesWith(s, 1e-6, detail::Search::indexed);
  auto plain = detail::buildProfilesWith(s, 1e-6, detail::Search::linear);
  EXPECT_EQ(s.entities.size(), 12u);
  EXPECT_EQ(plain.chains.size(), 3u);
  expectSameProfiles(fast, plain);
}

TEST(ProfileSearch, ALineAcrossTheWholeNumberRangeLeavesASquareAlone) {
  // The line's samples are not finite numbers; they must not disturb the
  // vertex cells of the square beside it.
  Sketch s;
  (void)s.addEntity(Line{{-1e308, 50}, {1e308, 50}}, false);
  const Vector2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{square[i], square[(i + 1) % 4]}, false);
  auto fast = detail::buildProfilesWith(s, 1e-6, detail::Search::indexed);
  auto plain = detail::buildProfilesWith(s, 1e-6, detail::Search::linear);
  // The line's own open ends sit at NaN points, which compare unequal to
  // themselves; the regions are what must agree.
  for (const auto* p : {&fast, &plain}) {
    ASSERT_EQ(p->regions.size(), 1u);
    EXPECT_NEAR(p->regions[0].area, 1.0, 1e-12);
  }
}

}  // namespace
}  // namespace torv::kest::sketch
