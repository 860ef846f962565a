/*
 * Tests for turning dimension values into display strings. The fixture's shown() calls
 * DimensionEntity::displayText against a table whose "Standard" style each test switches, and
 * aligned() builds an aligned dimension of a chosen length. Table-driven cases call formatLinear,
 * formatDecimal, formatAngle, formatFraction, formatAlternate and roundTo directly, and the last
 * test checks which distance measurement() takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_text.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Kept as escaped byte strings so the expected text matches the formatter's output byte for byte.
constexpr const char* kViewDimsDiameter = "\xE2\x88\x85";
constexpr const char* kViewDimsDegree = "\xC2\xB0";

class ViewDimsNumberText : public ::testing::Test {
 protected:
  DimStyleTable styles;
  DimStyle& style() { return *styles.findByName("Standard"); }

  // An aligned dimension measuring exactly `length`.
  static DimensionEntity aligned(double length) { return DimensionEntity(1, {0, 0}, {length, 0}, {0, 5}); }
  // Passing the table makes displayText use the fixture's edited styles.
  std::string shown(const DimensionEntity& d) { return d.displayText(&styles); }
};

TEST_F(ViewDimsNumberText, LinearValuesFollowTheZeroSuppression) {
  EXPECT_EQ(shown(aligned(12.5)), "12.50");
  // Setting 8 drops trailing zeros, giving "12.5". Setting 12 also drops the leading zero, giving
  // ".5" for 0.5.
  style().setValue("DIMZIN", 8);
  EXPECT_EQ(shown(aligned(12.5)), "12.5");
  style().setValue("DIMZIN", 12);
  EXPECT_EQ(shown(aligned(0.5)), ".5");
  // -0.0001 rounds to zero at two decimals, and no minus sign is kept.
  EXPECT_EQ(formatDecimal(-0.0001, 2, false, false, false), "0.00");
}

TEST_F(ViewDimsNumberText, RadiusAndDiameterTakeTheirPrefixInsideTheUserText) {
  DimensionEntity radius(2, {0, 0}, {5, 0}, {0, 0});
  EXPECT_EQ(shown(radius), "R5.00");
  DimensionEntity diameter(4, {0, 0}, {5, 0}, {0, 0});
  // A point 5 from the centre gives a diameter of 10.00.
  EXPECT_EQ(shown(diameter), std::string(kViewDimsDiameter) + "10.00");
  diameter.textOverride = "<> THRU";
  // The prefix goes with the number wherever "<>" sits, whether text follows it or precedes it.
  EXPECT_EQ(shown(diameter), std::string(kViewDimsDiameter) + "10.00 THRU");
  diameter.textOverride = "4X <>";
  EXPECT_EQ(shown(diameter), std::string("4X ") + kViewDimsDiameter + "10.00");
  // Without a complete "<>", the override replaces the value entirely.
  diameter.textOverride = "<";
  EXPECT_EQ(shown(diameter), "<");
  // A "<>" inside the number itself is not replaced again.
  EXPECT_EQ(diameter.withUserText("a<>b"), "<");
  diameter.textOverride = "<><>";
  EXPECT_EQ(diameter.withUserText("<>"), "<><>");
}

TEST_F(ViewDimsNumberText, TolerancesLimitsAndAlternateUnits) {
  style().setTolerance(true);
  style().tolerancePlus = 0.1;
  style().toleranceMinus = 0.1;
  // Equal plus and minus values are written inline with a single separator after the value.
  EXPECT_EQ(shown(aligned(12.5)), "12.50\xC2\xB1" "0.10");
  style().toleranceMinus = 0.2;
  // Unequal values are written as " +0.10/-0.20" after the value.
  EXPECT_EQ(shown(aligned(12.5)), "12.50 +0.10/-0.20");
  style().setLimits(true);
  // Limits give 12.5 + 0.1 = 12.60 over 12.5 - 0.2 = 12.30.
  EXPECT_EQ(shown(aligned(12.5)), "12.60/12.30");
  style().setLimits(false);
  style().setTolerance(false);
  style().altUnits = true;
  // The alternate value is 12.5 × 25.4 = 317.50, shown in brackets.
  EXPECT_EQ(shown(aligned(12.5)), "12.50 [317.50]");
}

TEST_F(ViewDimsNumberText, AnglesShowNeitherToleranceNorAlternateUnits) {
  DimensionEntity angle(3, {0, 0}, {10, 0}, {5, 5});
  angle.def3 = {0, 0};
  angle.def4 = {0, 10};
  style().setTolerance(true);
  style().altUnits = true;
  // The angle between the legs to (10,0) and (0,10) is 90. Tolerance and alternate units are both
  // on, yet neither appears.
  EXPECT_EQ(shown(angle), std::string("90") + kViewDimsDegree);
  style().angularDecimals = -1;
  EXPECT_EQ(shown(angle), std::string("90.00") + kViewDimsDegree);
  // With angularDecimals -1 the display shows two decimals, while defaultText, which takes no
  // style, shows one.
  EXPECT_EQ(angle.defaultText(), std::string("90.0") + kViewDimsDegree);
}

TEST_F(ViewDimsNumberText, AMissingStyleGivesTheDefaultTextEvenWithOverrides) {
  DimensionEntity d = aligned(12.5);
  d.dimStyleName = "Nowhere";
  d.styleOverrides["DIMDEC"] = 4;
  // DIMDEC 4 would give four decimals. The unknown style name makes both the style and its
  // overrides fall back to the defaults.
  EXPECT_EQ(shown(d), "12.50");
  EXPECT_EQ(d.displayText(nullptr), "12.50");
}

TEST(ViewDimsNumberFormats, LinearUnits) {
  const char inch = '"';
  const struct {
    double value;
    int unit, decimals, zin;
    std::string says;
  } cases[] = {
      {18.5, 4, 2, 0, std::string("1'-6 1/2") + inch},
      {6, 4, 2, 0, std::string("6") + inch},
      {6, 4, 2, 1, std::string("0'-6") + inch},
      {12, 4, 2, 0, "1'"},
      {12, 4, 2, 3, std::string("1'-0") + inch},
      {0.375, 5, 3, 0, "3/8"},
      {2.75, 5, 2, 0, "2 3/4"},
      {0, 1, 2, 0, "0.00E+00"},
      {999.6, 1, 2, 0, "1.00E+03"},
      {0.045, 1, 2, 0, "4.50E-02"},
      {1234567.891, 6, 2, 0, "1,234,567.89"},
      {-1234, 6, 0, 0, "-1,234"},
      {-0.0001, 6, 2, 0, "-0.00"},
      {-0.0001, 2, 2, 0, "0.00"},
      {30.5, 3, 2, 0, std::string("2'-6.50") + inch},
  };
  for (const auto& c : cases) {
    // Labels each failure with the expected string.
    SCOPED_TRACE(c.says);
    EXPECT_EQ(formatLinear(c.value, c.unit, c.decimals, c.zin, 0, nullptr), c.says);
  }
}

TEST(ViewDimsNumberFormats, AStackedFractionIsHandedOutInParts) {
  FractionParts parts;
  // With the fifth argument 1, the fraction is also returned split into its parts with the '#'
  // stack mark.
  EXPECT_EQ(formatLinear(18.5, 4, 2, 0, 1, &parts), "1'-6 1/2\"");
  EXPECT_EQ(parts.before, "1'-6");
  EXPECT_EQ(parts.numerator, "1");
  EXPECT_EQ(parts.denominator, "2");
  EXPECT_EQ(parts.after, "\"");
  EXPECT_EQ(parts.stack, '#');
  (void)formatLinear(18.5, 4, 2, 0, 2, &parts);
  EXPECT_TRUE(parts.numerator.empty());
}

TEST(ViewDimsNumberFormats, HugeOrNonFiniteValuesFallBackToTheDecimalForm) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatLinear(inf, 4, 2, 0, 0, nullptr), "inf");
  // A value too large for a fraction falls back to the plain decimal form.
  EXPECT_EQ(formatLinear(1e300, 5, 0, 0, 0, nullptr), formatDecimal(1e300, 0, false, false, false));
  EXPECT_EQ(formatAngle(1e20, 1, 4, 0), formatDecimal(1e20 * 57.29577951308232, 4, false, false, false) + kViewDimsDegree);
  EXPECT_EQ(formatFraction(std::nan(""), 3), "nan");
  EXPECT_EQ(formatAlternate(-inf, 4, 2), "-inf");
  // A decimal count of 99 gives eight decimals.
  EXPECT_EQ(formatDecimal(1.5, 99, false, false, false), "1.50000000");
}

TEST(ViewDimsNumberFormats, AnglesFractionsAndAlternateUnits) {
  const double right = 1.5707963267948966;
  EXPECT_EQ(formatAngle(right, 0, 0, 0), std::string("90") + kViewDimsDegree);
  EXPECT_EQ(formatAngle(right / 90 * 30.5, 1, 2, 0), std::string("30") + kViewDimsDegree + "30'");
  // 30.5125 degrees is 30 degrees and 30.75 minutes, and 0.75 minutes is 45.0 seconds.
  EXPECT_EQ(formatAngle(right / 90 * 30.5125, 1, 5, 0), std::string("30") + kViewDimsDegree + "30'45.0\"");
  // Unit 2 gives grads with a trailing g, and unit 3 gives radians with a trailing r.
  EXPECT_EQ(formatAngle(right, 2, 0, 0), "100g");
  EXPECT_EQ(formatAngle(right, 3, 2, 0), "1.57r");
  EXPECT_EQ(formatFraction(2.5, 2), "2 1/2");
  EXPECT_EQ(formatFraction(0.375, 3), "3/8");
  EXPECT_EQ(formatFraction(0, 3), "0");
  EXPECT_EQ(formatAlternate(-1234.5, 1, 2), "-1.23E+03");
  EXPECT_EQ(formatAlternate(30.5, 3, 2), "2'-6.50\"");
  // 11.999 rounds to 12.00 inches, which carries into a whole foot.
  EXPECT_EQ(formatAlternate(11.999, 3, 2), "1'-0.00\"");
  EXPECT_EQ(formatAlternate(30.5, 4, 2), "2'-6 1/2\"");
  EXPECT_EQ(formatAlternate(-0.001, 0, 2), "0.00");
  // Halves round away from zero: 2.675 gives 2.68 and -2.5 gives -3.
  EXPECT_DOUBLE_EQ(roundTo(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(roundTo(-2.5, 0), -3);
}

TEST(ViewDimsMeasurement, RotatedDimensionsMeasureAcrossTheSideTheirLineIsOn) {
  DimensionEntity d(0, {0, 0}, {10, 5}, {5, 20});
  // With the line point above the segment from (0,0) to (10,5), the horizontal span of 10 is
  // measured.
  EXPECT_DOUBLE_EQ(d.measurement(), 10);
  d.dimLine = {30, 2};
  // A line point off to the side at (30,2) gives the vertical span of 5.
  EXPECT_DOUBLE_EQ(d.measurement(), 5);
  d.dimLine = {5, 2.5};
  // A line point inside the box spanned by the two points gives the horizontal span again.
  EXPECT_DOUBLE_EQ(d.measurement(), 10);
  DimensionEntity ordinate(5, {10, 4}, {10, 30}, {10, 30});
  ordinate.def3 = {20, 0};
  // The ordinate measures the feature's x from the origin in def3: 10 - 20 = -10.
  EXPECT_DOUBLE_EQ(ordinate.measurement(), -10);
}

}  // namespace
}  // namespace torv::engine
