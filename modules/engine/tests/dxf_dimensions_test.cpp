/*
 * Checks how DIMENSION entities are built, end to end through DxfFourLoad on text written with
 * DxfTextWriter, and directly through buildDimension on a filled DimensionRecord. The text path
 * covers linear placement, rotation and alignment, mirrored text rotation, placeholder text and
 * style defaults. The record path covers the two-line angular, compact radius and arc-length
 * forms. The line-direction helpers and DimStyleTable::effectiveArrowSize, which combines a style,
 * overrides and a fallback, are tested last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dxf_assembled.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

constexpr double kDxfFourPi = std::numbers::pi;

const engine::DimensionEntity& DxfFourDimension(const engine::Drawing& drawing) {
  // EXPECT rather than ASSERT, because the function returns a reference; a wrong kind throws so
  // the test fails instead of dereferencing null.
  EXPECT_EQ(drawing.entities().size(), 1u);
  const auto* dimension = dynamic_cast<const engine::DimensionEntity*>(drawing.entities().at(0).get());
  if (dimension == nullptr) throw std::runtime_error("not a dimension");
  return *dimension;
}

// A linear DIMENSION of kind 0 with its points written pair by pair.
DxfTextWriter DxfFourLinear(double angle, double x14, double y14, double x10, double y10) {
  DxfTextWriter entities;
  // Group 50 is the rotation in degrees, and 13/23 stays at the origin so that 14/24 alone sets
  // the measured extent.
  entities.pair(0, "DIMENSION").pair(70, 0).pair(50, angle);
  entities.pair(13, 0.0).pair(23, 0.0).pair(14, x14).pair(24, y14);
  entities.pair(10, x10).pair(20, y10);
  return entities;
}

// With points (0,0) and (10,0) and line point (20,1), the x of the line point moves to the
// midpoint x, 5, and its y stays 1.
TEST(DxfDimensions, HorizontalLinearMovesTheDimensionLinePointOntoTheMidline) {
  engine::Drawing drawing;
  ASSERT_EQ(DxfFourLoad(drawing, DxfFourLinear(0, 10, 0, 20, 1)), "");
  const auto& dimension = DxfFourDimension(drawing);
  EXPECT_EQ(dimension.subType, 0);
  EXPECT_EQ(dimension.dimLine, (math::Vector2{5, 1}));
  // A rotation of 0 is the plain horizontal case, so no rotation is kept.
  EXPECT_FALSE(dimension.linearRotation.has_value());
}

TEST(DxfDimensions, VerticalLinearKeepsAPointBesideTheMidline) {
  engine::Drawing drawing;
  ASSERT_EQ(DxfFourLoad(drawing, DxfFourLinear(90, 10, 0, 20, 1)), "");
  // At 90 degrees the written point is kept as it is.
  EXPECT_EQ(DxfFourDimension(drawing).dimLine, (math::Vector2{20, 1}));
}

TEST(DxfDimensions, RotatedAlongItsPointsIsAlignedElseKeepsItsRotation) {
  // c and s place the second point 10 units out at 30 degrees, along the given rotation.
  const double c = std::cos(kDxfFourPi / 6) * 10;
  const double s = std::sin(kDxfFourPi / 6) * 10;
  engine::Drawing along;
  ASSERT_EQ(DxfFourLoad(along, DxfFourLinear(30, c, s, 0, 5)), "");
  // Points lying along the rotation make the dimension aligned (subtype 1), which needs no stored
  // rotation.
  EXPECT_EQ(DxfFourDimension(along).subType, 1);
  EXPECT_FALSE(DxfFourDimension(along).linearRotation.has_value());

  engine::Drawing horizontal;
  ASSERT_EQ(DxfFourLoad(horizontal, DxfFourLinear(30, 10, 0, 0, 5)), "");
  const auto& rotated = DxfFourDimension(horizontal);
  EXPECT_EQ(rotated.subType, 0);
  ASSERT_TRUE(rotated.linearRotation.has_value());
  // The same 30 degrees over horizontal points keeps subtype 0 and stores the rotation, converted
  // to radians.
  EXPECT_NEAR(*rotated.linearRotation, kDxfFourPi / 6, 1e-12);
}

TEST(DxfDimensions, MirroredTextRotationAndPlaceholderText) {
  engine::Drawing drawing;
  DxfTextWriter entities = DxfFourLinear(0, 10, 0, 20, 1);
  // Text rotation 30 under normal (0,0,-1) is mirrored to 180 - 30 = 150 degrees. "<>" stands for
  // the measured value, so no override text remains.
  entities.pair(53, 30.0).pair(1, "<>").pair(210, 0.0).pair(220, 0.0).pair(230, -1.0);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  const auto& dimension = DxfFourDimension(drawing);
  ASSERT_TRUE(dimension.textRotation.has_value());
  EXPECT_NEAR(*dimension.textRotation, 150 * kDxfFourPi / 180, 1e-12);
  EXPECT_EQ(dimension.textOverride, "");
}

TEST(DxfDimensions, StyleDefaultsThenTheWrittenStyleName) {
  engine::Drawing drawing;
  DxfTextWriter entities = DxfFourLinear(0, 10, 0, 20, 1);
  entities.pair(3, "standard").pair(1, "abc");
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  const auto& dimension = DxfFourDimension(drawing);
  const engine::DimStyle* standard = drawing.dimStyles.findByName("Standard");
  ASSERT_NE(standard, nullptr);
  // The arrow size comes from the Standard style, while group 3 is stored exactly as written,
  // lowercase included.
  EXPECT_EQ(dimension.arrowSize, standard->arrowSize);
  EXPECT_EQ(dimension.dimStyleName, "standard");
  EXPECT_EQ(dimension.textOverride, "abc");
}

TEST(DxfDimensions, TwoLineAngularPicksTheRaysAroundTheArcPoint) {
  DimensionRecord record;
  // Flags 2 selects the two-line angular form.
  record.flags = 2;
  record.p13 = {-5, 0};
  record.p14 = {5, 0};
  record.p15 = {0, -5};
  record.p10 = {0, 5};
  record.p16 = {1, 1};
  const auto dimension = buildDimension(record, nullptr);
  EXPECT_EQ(dimension->subType, 3);
  // The first line runs along x and the second along y, so they meet at the origin, which becomes
  // def1 and def3.
  EXPECT_EQ(dimension->def1, (math::Vector2{0, 0}));
  EXPECT_EQ(dimension->def3, (math::Vector2{0, 0}));
  // Of each line's points, the one on the side of the arc point (1,1) is kept as the ray end:
  // (5,0) and (0,5).
  EXPECT_NEAR(dimension->def2.x, 5, 1e-12);
  EXPECT_NEAR(dimension->def2.y, 0, 1e-12);
  EXPECT_NEAR(dimension->def4.x, 0, 1e-12);
  EXPECT_NEAR(dimension->def4.y, 5, 1e-12);
  ASSERT_TRUE(dimension->angularLines.has_value());
  EXPECT_EQ((*dimension->angularLines)[3], record.p10);

  record.p15 = {0, 1};
  record.p10 = {10, 1};  // parallel to the first line
  // Parallel lines have no intersection, so def1 keeps the first line's start point.
  EXPECT_EQ(buildDimension(record, nullptr)->def1, record.p13);
}

TEST(DxfDimensions, CompactRadiusIsJoggedAndReadsTheInspectionText) {
  DimensionRecord record;
  record.flags = 4;
  // A nonzero 140 selects the compact, jogged radius form, with p16 as the jog centre and 140 as
  // the text height.
  record.real140 = 3.5;
  record.attachment = 1;
  record.p16 = {7, 8};
  // Group 4 splits at "|" into shape, label and rate.
  record.t4 = "1|A|B";
  const auto dimension = buildDimension(record, nullptr);
  EXPECT_EQ(dimension->subType, 2);
  EXPECT_TRUE(dimension->jogged);
  EXPECT_EQ(dimension->jogCenter, record.p16);
  EXPECT_EQ(dimension->textHeight, 3.5);
  EXPECT_EQ(dimension->inspectShape, 1);
  EXPECT_EQ(dimension->inspectLabel, "A");
  EXPECT_EQ(dimension->inspectRate, "B");

  // A non-numeric shape, a missing part or a shape too large for an int leaves every inspection
  // field empty.
  for (const char* ignored : {"x|A|B", "1|A", "99999999999|A|B"}) {
    record.t4 = ignored;
    const auto plain = buildDimension(record, nullptr);
    EXPECT_EQ(plain->inspectShape, 0) << ignored;
    EXPECT_EQ(plain->inspectLabel, "") << ignored;
  }
  record.real140 = 0;  // the standard form ignores group 4
  record.t4 = "1|A|B";
  EXPECT_EQ(buildDimension(record, nullptr)->inspectShape, 0);
}

TEST(DxfDimensions, ArcLengthOrdersItsPointsFromTheStartAngle) {
  DimensionRecord record;
  record.arc = true;
  record.arcStart = 0;
  record.arcEnd = 1.6;
  record.arcAnglesDiffer = true;
  record.p13 = {0, 1};
  // p14 sits at 10 degrees, inside the arc from 0 to 1.6 radians and before p13 at 90 degrees, so
  // it becomes def2.
  record.p14 = {std::cos(kDxfFourPi / 18), std::sin(kDxfFourPi / 18)};
  const auto ordered = buildDimension(record, nullptr);
  EXPECT_EQ(ordered->subType, 6);
  EXPECT_EQ(ordered->def2, record.p14);
  EXPECT_EQ(ordered->def3, record.p13);
  // Without differing angles the points keep their written order.
  record.arcAnglesDiffer = false;
  EXPECT_EQ(buildDimension(record, nullptr)->def2, record.p13);
}

TEST(DxfDimensions, LineDirectionHelpers) {
  // Directions pi apart lie on one line, and a gap of 1e-8 from pi still counts as the same line.
  EXPECT_TRUE(sameLineDirection(0.1, 0.1 + kDxfFourPi));
  EXPECT_TRUE(sameLineDirection(0, kDxfFourPi - 1e-8));
  EXPECT_FALSE(sameLineDirection(0, 0.1));
  // Both candidates are 1 from the origin here and the first is returned; in the next check (0,2)
  // is the farther one.
  EXPECT_EQ(fartherPoint({0, 0}, {1, 0}, {-1, 0}), (math::Vector2{1, 0}));
  EXPECT_EQ(fartherPoint({0, 0}, {1, 0}, {0, 2}), (math::Vector2{0, 2}));
  // Angles are returned in [0, 2*pi), so straight down is 3*pi/2 and not -pi/2.
  EXPECT_NEAR(directionAngle({0, -1}), 1.5 * kDxfFourPi, 1e-12);
}

TEST(DxfDimensions, EffectiveArrowSizeFromStyleOverridesAndDefault) {
  engine::Drawing drawing;
  engine::DimStyleTable& styles = drawing.dimStyles;
  engine::DimStyle* standard = styles.findByName("Standard");
  ASSERT_NE(standard, nullptr);
  standard->arrowSize = 3;
  standard->scaleFactor = 2;
  // Arrow size 3 times scale 2 gives 6.
  EXPECT_EQ(styles.effectiveArrowSize("STANDARD", std::nullopt, std::nullopt), 6);
  // An unknown style with an arrow override of 1.5 is scaled by the current style's factor 2,
  // giving 3.
  EXPECT_EQ(styles.effectiveArrowSize("missing", 1.5, std::nullopt), 3);  // the current style's scale
  // A scale override of 0 leaves the arrow unscaled at 3.
  EXPECT_EQ(styles.effectiveArrowSize("Standard", std::nullopt, 0.0), 3);
  styles.setCurrentName("none");
  // When neither the named style nor the current style is found, the fixed fallback 0.18 is
  // returned.
  EXPECT_DOUBLE_EQ(styles.effectiveArrowSize("missing", std::nullopt, std::nullopt), 0.18);
}

}  // namespace
}  // namespace torv::io::dxf
