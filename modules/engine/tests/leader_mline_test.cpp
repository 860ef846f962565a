/*
 * Checks the geometry that leaders and multilines derive from their vertices. A hooked leader
 * gains one point before its last vertex, at arrowSize back along the last segment. A multiline
 * spreads its element lines across its scale by justification, and each vertex gets a mitre
 * direction and scale. A closed multiline repeats its first point at the end of each line.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mline.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Vector2;

TEST(LeaderEntity, AHookPointGoesBeforeTheLastVertex) {
  LeaderEntity leader({{0, 0}, {10, 10}, {20, 10}}, "A");
  leader.hookLine = true;
  leader.arrowSize = 2.5;
  // The last segment runs from (10, 10) to (20, 10), so the hook sits 2.5 back from the end, at
  // (17.5, 10).
  EXPECT_EQ(leader.hookedVertices(), (std::vector<Vector2>{{0, 0}, {10, 10}, {17.5, 10}, {20, 10}}));
  // The second-to-last vertex already lies at the hook position, so no extra point is added.
  leader.vertices = {{0, 0}, {17.5, 10}, {20, 10}};
  EXPECT_EQ(leader.hookedVertices().size(), 3u);  // the hook point is the second-to-last vertex
  leader.hookLine = false;
  EXPECT_EQ(leader.hookedVertices(), leader.vertices);
}

TEST(MLineEntity, LinesSitByTheJustification) {
  const struct {
    std::uint8_t justification;
    std::int32_t elements;
    std::vector<double> offsets;
  } cases[] = {
      {1, 2, {-10, 10}}, {0, 2, {-20, 0}}, {2, 2, {0, 20}}, {0, 1, {0}}, {2, 1, {0}}, {1, 3, {-10, 0, 10}},
  };
  for (const auto& c : cases) {
    // The trace label packs both inputs: justification 1 with 2 elements reads as 12.
    SCOPED_TRACE(int(c.justification) * 10 + c.elements);
    // Scale 20 spreads the element lines over a 20-unit band. Justification 1 centres them (−10,
    // 10), 0 puts them on one side (−20, 0) and 2 on the other (0, 20). A lone element always lies
    // on the path.
    MLineEntity mline({{0, 0}, {100, 0}}, 20, c.elements);
    mline.justification = c.justification;
    const auto lines = mline.lines();
    ASSERT_EQ(lines.size(), c.offsets.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_DOUBLE_EQ(mline.lineOffset(std::int32_t(i)), c.offsets[i]);
      EXPECT_TRUE(near(lines[i][1], {100, c.offsets[i]}, 1e-12));
    }
  }
}

TEST(MLineEntity, CornersAreMitred) {
  const struct {
    std::vector<Vector2> path;
    double scale;
    Vector2 mitre;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}}, std::sqrt(2.0), {-std::sqrt(0.5), std::sqrt(0.5)}},  // right angle
      {{{0, 0}, {10, 0}, {0, 0}}, 1, {0, -1}},  // exact reversal: the next segment's left normal
      {{{0, 0}, {10, 0}, {0, 0.5}}, 10, {}},  // turns by more than 168.5 degrees
  };
  for (const auto& c : cases) {
    MLineEntity mline(c.path, 20, 2);
    const auto frames = mline.vertexFrames();
    ASSERT_EQ(frames.size(), 3u);
    // A right angle needs a mitre scale of √2 along the bisector. A full reversal falls back to
    // scale 1, and a near reversal is held at scale 10.
    EXPECT_NEAR(frames[1].mitreScale, c.scale, 1e-12);
    if (c.mitre != Vector2{}) EXPECT_TRUE(near(frames[1].mitreDirection, c.mitre, 1e-12));
    // The first vertex has no corner, so its scale stays 1.
    EXPECT_DOUBLE_EQ(frames[0].mitreScale, 1);
  }
  // A single point gives no frames at all.
  EXPECT_TRUE(MLineEntity({{0, 0}}, 20, 2).vertexFrames().empty());
}

TEST(MLineEntity, AClosedMultilineRepeatsItsFirstPoint) {
  MLineEntity mline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 2);
  mline.closed = true;
  const auto lines = mline.lines();
  // Scale 2 with two elements puts the lines at offsets −1 and 1.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 5u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  // Mitred at the corner: the outer square and the inner one.
  EXPECT_TRUE(near(lines[0][0], {-1, -1}, 1e-12));
  EXPECT_TRUE(near(lines[1][0], {1, 1}, 1e-12));
}

}  // namespace
}  // namespace torv::engine
