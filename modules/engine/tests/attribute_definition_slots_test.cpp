/*
 * Checks the geometry of AttributeDefinitionEntity. Its bounds come from the tag, height,
 * alignment, flags and width factor. Transforms must move, turn, mirror and scale it. Closest
 * point, distance, grip and clone are checked too. The tag's box is estimated at 0.6 of the height
 * per byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "torv/engine/attribute_definition.hpp"
#include "torv/math/matrix.hpp"

namespace torv::engine {
namespace {

constexpr double kPi = std::numbers::pi;

// Builds a definition with only the tag, height, position and rotation set, leaving every other
// field at its default.
std::unique_ptr<AttributeDefinitionEntity> definitionOf(const char* tag, double height, math::Vector2 at,
                                                        double rotation) {
  auto d = std::make_unique<AttributeDefinitionEntity>();
  d->tag = tag;
  d->textHeight = height;
  d->position = at;
  d->rotation = rotation;
  return d;
}

// Compares all four box coordinates to within 1e-12.
void expectBox(const math::Bounds2& box, math::Vector2 min, math::Vector2 max) {
  EXPECT_NEAR(box.min.x, min.x, 1e-12);
  EXPECT_NEAR(box.min.y, min.y, 1e-12);
  EXPECT_NEAR(box.max.x, max.x, 1e-12);
  EXPECT_NEAR(box.max.y, max.y, 1e-12);
}

TEST(TitleBlocksAttributeDefinition, ATurnedTagIsBoxedAcrossItsDirection) {
  const auto d = definitionOf("AB", 2, {10, 10}, kPi / 2);
  // 2 bytes x 2 x 0.6 = 2.4 along the text, which now runs up; 2 across it.
  expectBox(d->bounds(), {8, 10}, {10, 12.4});
}

TEST(TitleBlocksAttributeDefinition, AlignmentAndFlagsMoveTheBox) {
  struct Case {
    std::uint8_t h;
    std::uint8_t v;
    bool backward;
    bool upsideDown;
    math::Vector2 min;
    math::Vector2 max;
  };
  // Tag "ABCD" at height 5: 12 wide.
  const Case cases[] = {
      {1, 1, false, false, {-6, 5.0 / 3}, {6, 5.0 / 3 + 5}},
      {2, 2, false, false, {-12, -2.5}, {0, 2.5}},
      {0, 3, false, false, {0, -5}, {12, 0}},
      {0, 0, true, false, {-12, 0}, {0, 5}},
      {0, 0, false, true, {0, -5}, {12, 0}},
      {7, 9, false, false, {0, 0}, {12, 5}},
  };
  // hAlign 1 centres the box on x 0, and vAlign 1 lifts it by a third of the height. Alignments 2
  // and 2 put it left of the point and centred on it, and vAlign 3 hangs it below. backward
  // mirrors it to the left, upsideDown puts it below, and the out-of-range 7 and 9 act like 0 and
  // 0.
  for (const Case& c : cases) {
    auto d = definitionOf("ABCD", 5, {0, 0}, 0);
    d->hAlign = c.h;
    d->vAlign = c.v;
    d->backward = c.backward;
    d->upsideDown = c.upsideDown;
    SCOPED_TRACE(::testing::Message() << int(c.h) << " " << int(c.v));
    expectBox(d->bounds(), c.min, c.max);
  }
  auto wide = definitionOf("ABCD", 5, {0, 0}, 0);
  // A width factor of 0.5 halves the width to 6, while -1 is not applied and the width stays 12.
  wide->widthFactor = 0.5;
  expectBox(wide->bounds(), {0, 0}, {6, 5});
  wide->widthFactor = -1;
  expectBox(wide->bounds(), {0, 0}, {12, 5});
}

TEST(TitleBlocksAttributeDefinition, MirroringTurnsByPiAndTogglesBackward) {
  auto d = definitionOf("AB", 2, {10, 0}, 0.25);
  // Mirroring x sends (10, 0) to (-10, 0), leaves the height at 2 and toggles backward, so a
  // second mirror clears it.
  d->transform(math::Matrix4::scaling({-1, 1, 1}));
  EXPECT_NEAR(d->position.x, -10, 1e-12);
  // The mirrored direction is pi - 0.25; turned by pi it is 2 pi - 0.25.
  EXPECT_NEAR(d->rotation, 2 * kPi - 0.25, 1e-12);
  EXPECT_TRUE(d->backward);
  EXPECT_NEAR(d->textHeight, 2, 1e-12);
  d->transform(math::Matrix4::scaling({-1, 1, 1}));
  EXPECT_FALSE(d->backward);

  auto scaled = definitionOf("AB", 2, {1, 1}, 0);
  // The point is scaled first, so (1, 1) becomes (3, 3), and the quarter turn then takes it to
  // (-3, 3). The height triples to 6, and with no mirror backward stays false.
  scaled->transform(math::Matrix4::rotationZ(kPi / 2) * math::Matrix4::scaling(3));
  EXPECT_NEAR(scaled->position.x, -3, 1e-12);
  EXPECT_NEAR(scaled->position.y, 3, 1e-12);
  EXPECT_NEAR(scaled->rotation, kPi / 2, 1e-12);
  EXPECT_NEAR(scaled->textHeight, 6, 1e-12);
  EXPECT_FALSE(scaled->backward);
}

TEST(TitleBlocksAttributeDefinition, NearestPointsLieInTheBoxAndTheGripMovesThePosition) {
  auto d = definitionOf("AB", 2, {10, 10}, kPi / 2);
  // The turned box spans (8, 10) to (10, 12.4). (0, 11) meets its left edge at (8, 11), 8 away,
  // while a point inside is its own closest point.
  const math::Vector2 outside = d->closestPoint({0, 11});
  EXPECT_NEAR(outside.x, 8, 1e-12);
  EXPECT_NEAR(outside.y, 11, 1e-12);
  EXPECT_NEAR(d->distanceTo({0, 11}), 8, 1e-12);
  const math::Vector2 inside = d->closestPoint({9, 11});
  EXPECT_NEAR(inside.x, 9, 1e-12);
  EXPECT_NEAR(inside.y, 11, 1e-12);
  // Index 3 still moves the position, which afterwards is the one grip.
  d->moveGrip(3, {1, 2});
  EXPECT_EQ(d->gripPoints(), (std::vector<math::Vector2>{{1, 2}}));
  d->prompt = "P";
  // The clone copies the tag, the prompt and the moved position.
  const auto copy = d->clone();
  const auto& copied = dynamic_cast<const AttributeDefinitionEntity&>(*copy);
  EXPECT_EQ(copied.tag, "AB");
  EXPECT_EQ(copied.prompt, "P");
  EXPECT_EQ(copied.position, (math::Vector2{1, 2}));
}

}  // namespace
}  // namespace torv::engine
