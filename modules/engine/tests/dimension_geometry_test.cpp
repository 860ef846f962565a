/*
 * Tests for buildDimensionGeometry and DimensionEntity::textContent. The ArrowsDimension fixture
 * owns a DimStyleTable, and each test edits that table's "Standard" style before building. Every
 * build uses scale 1.0 and a text measurer that gives each character a fixed width, so the
 * expected coordinates can be worked out by hand. Small helpers compare points within 1e-9, pick
 * out segments of one kind in the order they were emitted, and look for a segment with exact end
 * points. linear() keeps the entity it builds in a member, so the reference it returns stays valid
 * until the next call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_geometry.hpp"
#include "torv/engine/dimension_text.hpp"

namespace torv::engine {
namespace {

using math::Vector2;
constexpr double arrowsPi = std::numbers::pi;

// Width grows linearly with the character count. At the 2.5 height the first test's comment
// assumes, each character is 1.5 wide.
double arrowsMeasure(std::string_view text, double height) { return 0.6 * height * static_cast<double>(text.size()); }

// Both axes must agree within 1e-9, which absorbs rounding in the geometry but still catches any
// real offset.
bool arrowsSame(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// The tests read kind 1 as dimension-line pieces and kind 0 as extension lines. Keeping the
// emission order lets them index pieces[0] and pieces[1] directly.
std::vector<DimensionGeometry::Segment> arrowsKind(const DimensionGeometry& g, int kind) {
  std::vector<DimensionGeometry::Segment> out;
  for (const auto& s : g.lines)
    if (s.kind == kind) out.push_back(s);
  return out;
}

// The direction matters: a segment drawn from b to a does not match.
bool arrowsHasLine(const DimensionGeometry& g, Vector2 a, Vector2 b) {
  for (const auto& s : g.lines)
    if (arrowsSame(s.start, a) && arrowsSame(s.end, b)) return true;
  return false;
}

class ArrowsDimension : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so style edits made in one test never reach another.
  DimStyleTable styles;
  // There is no null check: the tests rely on the table always holding a style named "Standard".
  DimStyle& style() { return *styles.findByName("Standard"); }

  // Measures from (0,0) to (length,0) with the line point at (length/2, 10). The dimension line
  // therefore lies on y = 10 and the text centres on x = length/2. The arrow size of 2.5 sets the
  // arrow clearance used in the expected coordinates.
  static std::unique_ptr<DimensionEntity> linearPtr(double length) {
    auto d = std::make_unique<DimensionEntity>(0, Vector2{0, 0}, Vector2{length, 0}, Vector2{length / 2, 10});
    d->linearRotation = 0;
    d->arrowSize = 2.5;
    return d;
  }
  // Each call to linear() replaces this, so a reference taken from an earlier call dangles after
  // the next one.
  std::unique_ptr<DimensionEntity> held;
  DimensionEntity& linear(double length) {
    held = linearPtr(length);
    return *held;
  }
  DimensionGeometry build(const DimensionEntity& d) {
    return buildDimensionGeometry(d, &styles, 1.0, arrowsMeasure, nullptr);
  }
};

TEST_F(ArrowsDimension, LongLinearBreaksTheLineAroundCentredText) {
  style().textVertical = 0;
  const DimensionGeometry g = build(linear(100));
  // "100.00" is 6 x 1.5 = 9 wide; S = 4.5 + 0.625.
  const auto pieces = arrowsKind(g, 1);
  // Each piece stops 2.5 short of its end for the arrowhead. The text gap is 50 ± 5.125, so the
  // pieces run 2.5 to 44.875 and 55.125 to 97.5.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(arrowsSame(pieces[0].start, {2.5, 10}));
  EXPECT_TRUE(arrowsSame(pieces[0].end, {44.875, 10}));
  EXPECT_TRUE(arrowsSame(pieces[1].start, {55.125, 10}));
  EXPECT_TRUE(arrowsSame(pieces[1].end, {97.5, 10}));
  // Two extension lines and two arrowhead triangles, neither of them on an arc.
  EXPECT_EQ(arrowsKind(g, 0).size(), 2u);
  EXPECT_EQ(g.triangles.size(), 2u);
  EXPECT_EQ(g.trianglesOnArc, std::vector<bool>({false, false}));
  ASSERT_EQ(g.texts.size(), 1u);
  EXPECT_EQ(g.texts[0].text, "100.00");
  EXPECT_TRUE(arrowsSame(g.texts[0].position, {50, 10}));
  EXPECT_EQ(g.texts[0].middle, 1);
}

// A 3-long dimension is too short for arrows inside. Each arrow tip stays on its extension line at
// x = 0 and x = 3, with its base 2.5 outside it.
TEST_F(ArrowsDimension, ShortLinearPutsArrowsOutsideWithStubs) {
  style().textVertical = 1;
  style().fit = 3;
  const DimensionGeometry g = build(linear(3));
  EXPECT_TRUE(arrowsHasLine(g, {-2.5, 10}, {-5, 10}));
  bool secondStub = false;
  // Only the start of the second stub is pinned. Its end just has to reach at least 8, so the stub
  // may run further.
  for (const auto& s : g.lines) secondStub |= arrowsSame(s.start, {5.5, 10}) && s.end.x >= 8 - 1e-9;
  EXPECT_TRUE(secondStub);
  ASSERT_EQ(g.triangles.size(), 2u);
  EXPECT_TRUE(arrowsSame(g.triangles[0][0], {0, 10}));
  EXPECT_LT(g.triangles[0][1].x, 0);  // pointing in from outside
  EXPECT_TRUE(arrowsSame(g.triangles[1][0], {3, 10}));
  EXPECT_GT(g.triangles[1][1].x, 3);
}

// With a tick size set, no arrow triangles are drawn.
TEST_F(ArrowsDimension, TicksStayInsideAndTheLineRunsPastByTheExtension) {
  style().tickSize = 0.5;
  style().dimLineGap = 1.25;
  const DimensionGeometry g = build(linear(100));
  EXPECT_TRUE(g.triangles.empty());
  // The dimension line runs dimLineGap = 1.25 past each extension line, from -1.25 to 101.25.
  EXPECT_TRUE(arrowsHasLine(g, {-1.25, 10}, {101.25, 10}));
  // Each tick is a diagonal with half-length 0.5 on both axes, centred on the line's end point
  // (0,10).
  EXPECT_TRUE(arrowsHasLine(g, {-0.5, 9.5}, {0.5, 10.5}));
  // Three kind-1 segments fit one unbroken line plus a tick at each end.
  EXPECT_EQ(arrowsKind(g, 1).size(), 3u);
}

TEST_F(ArrowsDimension, SuppressedFirstHalfDrawsOneArrowWithTheFirstBlock) {
  style().suppressDimLine1 = true;
  // Separate blocks let the two ends differ, so the triangle count shows which block was drawn.
  style().separateArrowBlocks = true;
  style().arrowBlock1 = "_DotSmall";
  style().arrowBlock2 = "_Open";
  const DimensionGeometry g = build(linear(100));
  EXPECT_EQ(g.triangles.size(), 16u);  // the small dot, not the open arrow
  const auto pieces = arrowsKind(g, 1);
  ASSERT_EQ(pieces.size(), 1u);
  // Only the half from the midpoint at x = 50 onward is drawn.
  EXPECT_TRUE(arrowsSame(pieces[0].start, {50, 10}));
  // The line's end still leaves room for the second end's block, "_Open".
  EXPECT_TRUE(arrowsSame(pieces[0].end, {97.5, 10}));
}

TEST_F(ArrowsDimension, NoTextPartsMeansNoTextRecord) {
  DimensionEntity& d = linear(100);
  d.textOverride = " ";
  // A single-space override still yields one text record.
  EXPECT_EQ(build(d).texts.size(), 1u);
  DimensionEntity none(9, {0, 0}, {1, 0}, {0, 1});
  const DimensionGeometry g = build(none);
  // An entity whose first constructor argument is 9 builds no lines, texts or arcs.
  EXPECT_TRUE(g.lines.empty() && g.texts.empty() && g.arcs.empty());
}

TEST_F(ArrowsDimension, JoggedDiameterNeverTakesTheLargeRadialLayout) {
  DimensionEntity plain(4, {0, 0}, {10, 0}, {0, 0});
  DimensionEntity jogged(4, {0, 0}, {10, 0}, {0, 0});
  jogged.jogged = true;
  jogged.jogCenter = {30, 30};
  // Equal line counts and matching starts show that the jog flag and jog centre change nothing for
  // this entity.
  const DimensionGeometry a = build(plain), b = build(jogged);
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t i = 0; i < a.lines.size(); ++i) EXPECT_TRUE(arrowsSame(a.lines[i].start, b.lines[i].start));
  jogged.subType = 2;  // a jogged radius does take it: its first line starts at the jog centre
  const DimensionGeometry radius = build(jogged);
  ASSERT_FALSE(radius.lines.empty());
  EXPECT_TRUE(arrowsSame(radius.lines[0].start, {30, 30}));
}

TEST_F(ArrowsDimension, CentreMarkOnlyWhenTheLeaderEndsOutside) {
  style().centerMark = 2.5;
  DimensionEntity outside(2, {0, 0}, {10, 0}, {0, 0});
  // A centre mark of 2.5 draws arms from -2.5 to 2.5 about the centre (0,0).
  EXPECT_TRUE(arrowsHasLine(build(outside), {-2.5, 0}, {2.5, 0}));
  DimensionEntity inside(2, {0, 0}, {10, 0}, {0, 0});
  // The text point at (4,0) lies within the radius of 10.
  inside.userText = Vector2{4, 0};
  const DimensionGeometry g = build(inside);
  EXPECT_FALSE(arrowsHasLine(g, {-2.5, 0}, {2.5, 0}));
  // Neither the horizontal nor the vertical arm is drawn.
  EXPECT_FALSE(arrowsHasLine(g, {0, -2.5}, {0, 2.5}));
}

TEST_F(ArrowsDimension, OrdinateDogLegOnlyWhenOffsetAndLong) {
  struct Case {
    Vector2 end;
    std::size_t lines;
  };
  // (20,0) has no offset and (8,3) is too short, so each draws 1 line. (20,5) and (-5,-40) are
  // both offset and long enough, so each draws 3 lines.
  const Case cases[] = {{{20, 5}, 3}, {{20, 0}, 1}, {{8, 3}, 1}, {{-5, -40}, 3}};
  for (const Case& c : cases) {
    DimensionEntity d(5, {0, 0}, c.end, {0, 0});
    d.arrowSize = 2.5;
    // Streaming the end point into the failure message identifies which case failed.
    EXPECT_EQ(build(d).lines.size(), c.lines) << c.end.x << "," << c.end.y;
  }
}

TEST_F(ArrowsDimension, ArcLengthExtensionLinesFollowTheSpan) {
  auto extensions = [&](double degrees) {
    const double a = degrees * arrowsPi / 180;
    // Measures the arc of radius 10 from angle 0 to the given angle, with the dimension arc placed
    // at radius 15 on the bisector.
    DimensionEntity d(6, {0, 0}, {10, 0}, Vector2::fromAngle(a / 2) * 15);
    d.def3 = Vector2::fromAngle(a) * 10;
    return arrowsKind(build(d), 0);
  };
  const auto narrow = extensions(60);
  ASSERT_EQ(narrow.size(), 2u);
  const Vector2 bisector = Vector2::fromAngle(arrowsPi / 6);
  // A cross product near zero means each extension line runs parallel to the 30-degree bisector.
  for (const auto& s : narrow) EXPECT_NEAR(math::cross(s.end - s.start, bisector), 0, 1e-9);
  const auto wide = extensions(120);
  ASSERT_EQ(wide.size(), 2u);
  // For 120 degrees each extension line follows its own radius. The first starts on the x axis and
  // the second runs along 120 degrees.
  EXPECT_NEAR(wide[0].start.y, 0, 1e-9);
  EXPECT_NEAR(math::cross(wide[1].end - wide[1].start, Vector2::fromAngle(2 * arrowsPi / 3)), 0, 1e-9);
}

TEST_F(ArrowsDimension, AngularSpansTheSmallerSectorWithArrowsOnTheArc) {
  DimensionEntity d(3, {0, 0}, {10, 0}, {0, 20});
  d.def4 = Vector2::fromAngle(-arrowsPi / 2) * 10;  // legs 270 degrees apart one way
  style().textVertical = 1;
  const DimensionGeometry g = build(d);
  ASSERT_EQ(g.arcs.size(), 1u);
  EXPECT_NEAR(g.arcs[0].radius, 20, 1e-9);
  // A sweep under a quarter turn shows the 90-degree side was used, not the 270-degree one.
  EXPECT_LT(g.arcs[0].sweep, arrowsPi / 2);
  EXPECT_EQ(g.trianglesOnArc, std::vector<bool>({true, true}));
  ASSERT_EQ(g.texts.size(), 1u);
  // With textVertical 1 the text record reports middle 0, where the first test saw 1 with
  // textVertical 0.
  EXPECT_EQ(g.texts[0].middle, 0);
}

TEST_F(ArrowsDimension, JogRecordBreaksTheDimensionLineTheSameBothWays) {
  auto jogged = [&](bool reversed) {
    DimensionEntity& d = linear(100);
    // Swapping the definition points reverses the measured direction. The jog must come out the
    // same either way.
    if (reversed) std::swap(d.def1, d.def2);
    std::vector<XdataValue> items{{1070, std::int32_t{389}}, {1010, Vector2{30, 10}}};
    d.setXdata("ACAD_DSTYLE_DIMJAG_POSITION", std::move(items));
    return build(d);
  };
  const DimensionGeometry a = jogged(false), b = jogged(true);
  EXPECT_EQ(a.lines.size(), b.lines.size());
  // The jogged build has the unjogged dimension-line pieces plus 2 plus 4 more segments.
  EXPECT_EQ(a.lines.size(), arrowsKind(build(linear(100)), 1).size() + 2 + 4);
  // With the 2.5 arrow size, the offsets 1.875 and 0.625 are 0.75 and 0.25 of it, measured from
  // the jog point (30,10).
  EXPECT_TRUE(arrowsHasLine(a, {30 - 1.875, 10}, {30 - 0.625, 10 + 1.875}));
}

// Unequal plus and minus values are stacked as separate upper and lower parts with the '^' stack
// mark.
TEST_F(ArrowsDimension, TextContentStacksUnequalTolerances) {
  style().showTolerance = true;
  style().tolerancePlus = 0.2;
  style().toleranceMinus = 0.1;
  const DimensionText parts = linear(12.5).textContent(styles);
  EXPECT_EQ(parts.text, "12.50");
  EXPECT_EQ(parts.upper, "+0.20");
  EXPECT_EQ(parts.lower, "-0.10");
  EXPECT_EQ(parts.stack, '^');

  DimensionEntity angular(3, {0, 0}, {10, 0}, {0, 20});
  angular.def4 = {0, 10};
  // Angular dimensions get no tolerance parts.
  EXPECT_TRUE(angular.textContent(styles).upper.empty());
  DimensionEntity& overridden = linear(12.5);
  overridden.textOverride = "<> max";
  const DimensionText plain = overridden.textContent(styles);
  // The "<>" in the override is replaced by the measured value, and the override drops the
  // tolerance stack.
  EXPECT_EQ(plain.text, "12.50 max");
  EXPECT_TRUE(plain.upper.empty() && plain.lower.empty());

  style().toleranceMinus = 0.2;  // symmetric: written inline, not stacked
  EXPECT_TRUE(linear(12.5).textContent(styles).upper.empty());
}

// With limits on, the upper and lower parts hold the limit values: 5.00 + 0.2 = 5.20 and 5.00 -
// 0.1 = 4.90. The main text keeps only the "R" prefix.
TEST_F(ArrowsDimension, LimitsStackAfterTheRadiusPrefix) {
  style().setLimits(true);
  style().tolerancePlus = 0.2;
  style().toleranceMinus = 0.1;
  DimensionEntity radius(2, {0, 0}, {5, 0}, {0, 0});
  const DimensionText parts = radius.textContent(styles);
  EXPECT_EQ(parts.text, "R");
  EXPECT_EQ(parts.upper, "5.20");
  EXPECT_EQ(parts.lower, "4.90");
  // Zero still gets a plus sign and the style's two decimals.
  EXPECT_EQ(signedTolerance(0, style()), "+0.00");
  DimensionText moved = std::move(parts);
  EXPECT_EQ(moved.text, "R");
}

TEST_F(ArrowsDimension, StackedMainTextIsMeasuredWithTheFlag) {
  style().showTolerance = true;
  style().tolerancePlus = 0.2;
  std::vector<bool> flags;
  // This measurer takes a third argument, the stacked flag, and records every value it is given.
  auto fontMeasure = [&](std::string_view text, double height, bool stacked) {
    flags.push_back(stacked);
    return arrowsMeasure(text, height);
  };
  (void)buildDimensionGeometry(linear(10), &styles, 1.0, fontMeasure, nullptr);
  ASSERT_FALSE(flags.empty());
  // Exactly one measurement passes true: the stacked main text with its tolerance. Every other
  // measured string passes false.
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
}

}  // namespace
}  // namespace torv::engine
