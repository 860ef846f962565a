/*
 * Tests the geometry of views derived from a parent: projected views, where children are placed,
 * sections, auxiliary views, details, breaks and break-outs. Most tests start from derivedParent,
 * a front view at sheet (100, 100) and scale 2, so its 40 by 20 model box covers 80 by 40 on the
 * sheet. They check the view directions, sheet positions or model values that each function
 * returns. Refusals go through derivedExpectRefusal, which compares both the error code and the
 * whole message. Directions are compared with derivedNear to within 1e-9; sheet positions are
 * compared for exact equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/drawing/derived_views.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using math::Vector3;

// A front view looking along +z with up +y at (100, 100), 40 × 20 in the
// model, at scale 2, its target the origin.
PlacedView derivedParent() {
  PlacedView view;
  view.name = "Front";
  view.position = {100, 100};
  view.definition.toEye = {0, 0, 1};
  view.definition.up = {0, 1, 0};
  view.definition.scale = 2;
  view.bounds = math::Bounds2{{-20, -10}, {20, 10}};
  return view;
}

::testing::AssertionResult derivedNear(Vector3 a, Vector3 b) {
  // Passes when the two points lie within 1e-9 of each other. On failure it prints both points, so
  // the output shows the difference.
  if ((a - b).length() < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

void derivedExpectRefusal(const core::Error& error, const std::string& message) {
  // Refusals here are expected to carry code 1, and the message text is compared whole.
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(error.message, message);
}

TEST(DerivedProjection, SideViewsLookFromTheSideTheyStandOnByTheProjection) {
  const PlacedView parent = derivedParent();
  // In third angle the right view stands to the right and looks from +x. Its x is the parent's
  // position plus the parent's 80 sheet width and the gap of 10.
  const auto third = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "right",
                                   Projection::thirdAngle, 10);
  ASSERT_FALSE(core::isError(third));
  const Projected& right = core::valueOf(third);
  EXPECT_EQ(right.definition.kind, "projected");
  EXPECT_EQ(right.definition.parent, "Front");
  EXPECT_TRUE(derivedNear(right.definition.toEye, {1, 0, 0}));
  EXPECT_TRUE(derivedNear(right.definition.up, {0, 1, 0}));
  EXPECT_EQ(right.position, (Vector2{100 + 40 * 2 + 10, 100}));
  const auto first = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "right",
                                   Projection::firstAngle, 10);
  // First angle keeps the same spot but turns the eye to −x.
  EXPECT_TRUE(derivedNear(core::valueOf(first).definition.toEye, {-1, 0, 0}));
  EXPECT_EQ(core::valueOf(first).position, right.position);

  const auto above = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "above",
                                   Projection::thirdAngle, 10);
  // Above in third angle looks down from +y with up −z. First angle turns both, looking from −y
  // with up +z.
  EXPECT_TRUE(derivedNear(core::valueOf(above).definition.toEye, {0, 1, 0}));
  EXPECT_TRUE(derivedNear(core::valueOf(above).definition.up, {0, 0, -1}));
  const auto belowFirst = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "above",
                                        Projection::firstAngle, 10);
  EXPECT_TRUE(derivedNear(core::valueOf(belowFirst).definition.toEye, {0, -1, 0}));
  EXPECT_TRUE(derivedNear(core::valueOf(belowFirst).definition.up, {0, 0, 1}));

  // A corner direction gives the same definition under either projection, with the eye along (1,
  // 1, 1) / √3.
  const auto iso = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "above_right",
                                 Projection::firstAngle, 10);
  const auto asme = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "above_right",
                                  Projection::thirdAngle, 10);
  EXPECT_EQ(core::valueOf(iso).definition, core::valueOf(asme).definition);
  EXPECT_TRUE(derivedNear(core::valueOf(iso).definition.toEye, Vector3{1, 1, 1} / std::sqrt(3.0)));
}

TEST(DerivedProjection, UnknownDirectionsAndEmptyParentsAreHandled) {
  const PlacedView parent = derivedParent();
  // Direction names are matched exactly, so "Right" with a capital is refused, and the message
  // lists the known names.
  const auto refused = projectedFrom(parent.definition, "Front", parent.position, parent.bounds, "Right",
                                     Projection::thirdAngle, 10);
  ASSERT_TRUE(core::isError(refused));
  derivedExpectRefusal(core::errorOf(refused),
                       "\"Right\" is not where a projected view goes (left, right, above, below, above_left, ...)");
  // A parent without curves counts as size 0: the gap alone.
  const auto empty = projectedFrom(parent.definition, "Front", parent.position, math::Bounds2{}, "left",
                                   Projection::thirdAngle, 10);
  // With empty bounds the left view stands just the gap away: 100 − 10 = 90.
  EXPECT_EQ(core::valueOf(empty).position, (Vector2{90, 100}));
}

TEST(DerivedPlacing, ChildrenStandTheGapApartInLineOrBeside) {
  const PlacedView parent = derivedParent();
  const math::Bounds2 child{{-5, -5}, {5, 5}};
  // Left offset: the parent's half sheet width 20 × 2 = 40, the gap 10, and the child's half width
  // 5 at the parent's scale 2. That gives x = 100 − 60 = 40.
  EXPECT_EQ(placeInLine(parent, "left", child, 10), (Vector2{100 - (40 + 10 + 10), 100}));
  // A corner direction moves along both axes. x is as for left; y moves by the parent's half
  // height 10 × 2 = 20, the gap and the child's 10, giving 60.
  EXPECT_EQ(placeInLine(parent, "below_left", child, 10), (Vector2{40, 100 - (20 + 10 + 10)}));
  PlacedView bare = parent;
  bare.bounds = math::Bounds2{};
  // With no bounds on either side, only the gap is left: y = 110.
  EXPECT_EQ(placeInLine(bare, "above", math::Bounds2{}, 10), (Vector2{100, 110}));

  ViewDefinition side;
  side.toEye = {1, 0, 0};
  side.scale = 1;
  // placeBeside takes the side from the child's own direction and scale. A child looking from +x
  // at scale 1 stands 40 + 10 + 5 = 55 to the right in third angle, and the same 55 to the left in
  // first angle.
  EXPECT_EQ(placeBeside(parent, side, child, Projection::thirdAngle, 10), (Vector2{100 + 40 + 10 + 5, 100}));
  EXPECT_EQ(placeBeside(parent, side, child, Projection::firstAngle, 10), (Vector2{100 - 55, 100}));
  side.toEye = {0, 0, -1};
  // A child looking along −z gets the parent's own position.
  EXPECT_EQ(placeBeside(parent, side, child, Projection::thirdAngle, 10), parent.position);
}

TEST(DerivedSection, KindsFollowTheCuttingLinesPieces) {
  // Builds a cut in the z = 0 plane with depth along +z and the given look, and returns
  // sectionKindOf's result or error.
  const auto line = [](std::vector<Vector3> points, Vector3 look) {
    SectionCut cut;
    cut.line = std::move(points);
    cut.depth = {0, 0, 1};
    cut.look = look;
    return sectionKindOf(cut);
  };
  // at(a) makes a two-piece line whose pieces meet at the origin with an angle of a degrees
  // between them; at(90) ends at (0, 10, 0).
  const auto at = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    // First piece along +x into the apex at the origin, the second leaving it.
    return std::vector<Vector3>{{-10, 0, 0}, {0, 0, 0}, {10 * std::cos(std::numbers::pi - a), 10 * std::sin(std::numbers::pi - a), 0}};
  };
  EXPECT_EQ(core::valueOf(line({{0, 0, 0}, {10, 0, 0}}, {0, 1, 0})), SectionKind::full);
  // A right angle with look −y, against the second piece's +y, is a half section.
  EXPECT_EQ(core::valueOf(line(at(90), {0, -1, 0})), SectionKind::half);
  // One degree past square gives an aligned section.
  EXPECT_EQ(core::valueOf(line(at(91), {0, -1, 0})), SectionKind::aligned);
  // Along, across, along, across, along, ending the way the first piece runs, is an offset
  // section.
  EXPECT_EQ(core::valueOf(line({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}, {20, 10, 0}, {30, 10, 0}}, {0, 1, 0})),
            SectionKind::offset);
  struct Case {
    std::vector<Vector3> points;
    Vector3 look;
    const char* message;
  };
  const char* noSection =
      "the cutting line is no section's: one piece (full), two at a right angle (half), pieces along and across the "
      "first ending along it (offset), or two at more than a right angle (aligned)";
  // These are all refused. 90.5 degrees, between the half and the aligned case, is refused. So is
  // a half section looking +y, with its second piece. Ending across, turning back, or two pieces
  // in one straight line is no section. Points differing only along the depth count as one place.
  // A zero look, and a look not square to the first piece, are refused too.
  const Case cases[] = {
      {at(90.5), {0, -1, 0}, "an aligned section's two pieces meet at more than a right angle"},
      {at(90), {0, 1, 0}, "a half section's second piece goes toward the eye, against the way it looks"},
      {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}, {20, 10, 0}}, {0, 1, 0}, noSection},
      {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, {0, 1, 0}, noSection},
      {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {0, 1, 0}, noSection},
      {{{0, 0, 0}}, {0, 1, 0}, "a cutting line has two points or more"},
      {{{0, 0, 0}, {0, 0, 5}}, {0, 1, 0}, "two points of the cutting line are in one place"},
      {{{0, 0, 0}, {10, 0, 0}}, {0, 0, 0}, "a section needs the way it is cut and the way it looks"},
      {{{0, 0, 0}, {10, 0, 0}}, {1, 1, 0}, "a section looks square to the first piece of its cutting line"},
  };
  for (const Case& c : cases) {
    const auto kind = line(c.points, c.look);
    ASSERT_TRUE(core::isError(kind)) << c.message;
    derivedExpectRefusal(core::errorOf(kind), c.message);
  }
}

TEST(DerivedSection, AHalfSectionLooksAgainstItsSecondPieceWhateverFlipSays) {
  const PlacedView parent = derivedParent();
  // Sheet points: model x from -10 to 10 along y = 0, then down to y = -10.
  const std::vector<Vector2> l{{80, 100}, {100, 100}, {100, 80}};
  // Flip makes no difference to a half section: the look stays +y, against the second piece, which
  // runs −y.
  for (const bool flip : {false, true}) {
    const auto made = sectionFrom(parent, l, flip, "", Projection::thirdAngle, 10);
    ASSERT_FALSE(core::isError(made)) << core::errorOf(made).message;
    const ViewDefinition& d = core::valueOf(made).definition;
    // An empty label gives the letter A.
    EXPECT_EQ(d.section->label, "A");
    EXPECT_TRUE(derivedNear(d.section->look, {0, 1, 0}));
    EXPECT_TRUE(derivedNear(d.toEye, {0, -1, 0}));
    EXPECT_TRUE(derivedNear(d.up, {0, 0, 1}));  // looking down the parent's up: its line of sight
    EXPECT_EQ(d.style, ViewStyle::visible);
  }
  // A one-piece cut with flip set looks +y. The view is placed below by the parent's sheet height
  // 20 × 2 = 40 plus the gap, so y = 50.
  const auto straight = sectionFrom(parent, {{80, 100}, {120, 100}}, true, "B", Projection::thirdAngle, 10);
  const Projected& section = core::valueOf(straight);
  EXPECT_TRUE(derivedNear(section.definition.section->look, {0, 1, 0}));
  EXPECT_EQ(section.position, (Vector2{100, 100 - (20 * 2 + 10)}));
  // The same sheet point given twice is refused with the same message as in sectionKindOf.
  const auto same = sectionFrom(parent, {{80, 100}, {80, 100}}, false, "", Projection::thirdAngle, 10);
  derivedExpectRefusal(core::errorOf(same), "two points of the cutting line are in one place");
}

TEST(DerivedAuxiliary, TheChildIsUnfoldedAboutTheEdge) {
  const PlacedView parent = derivedParent();
  // The edge runs along model y = 0. Without the flag the child looks from −y with up +z; with it,
  // from +y with up −z. These are the pairs that above gives in first and in third angle.
  const auto below = auxiliaryFrom(parent, {80, 100}, {120, 100}, false);
  ASSERT_FALSE(core::isError(below));
  EXPECT_EQ(core::valueOf(below).kind, "auxiliary");
  EXPECT_TRUE(derivedNear(core::valueOf(below).toEye, {0, -1, 0}));
  EXPECT_TRUE(derivedNear(core::valueOf(below).up, {0, 0, 1}));
  const auto above = auxiliaryFrom(parent, {80, 100}, {120, 100}, true);
  EXPECT_TRUE(derivedNear(core::valueOf(above).toEye, {0, 1, 0}));
  EXPECT_TRUE(derivedNear(core::valueOf(above).up, {0, 0, -1}));
  derivedExpectRefusal(core::errorOf(auxiliaryFrom(parent, {80, 100}, {80, 100}, false)),
                       "an auxiliary view's edge has a length");
}

TEST(DerivedRecords, DetailsBreaksAndBreakOutsAreChecked) {
  const PlacedView parent = derivedParent();
  Boundary circle;
  circle.circle = true;
  // A detail circle first needs a radius above zero, then a scale above zero; with both, the label
  // defaults to A.
  derivedExpectRefusal(core::errorOf(detailFrom(parent, circle, 0, "")), "a detail's boundary has a size");
  circle.radius = 3;
  derivedExpectRefusal(core::errorOf(detailFrom(parent, circle, 0, "")), "a view's scale is more than nothing");
  const auto detail = detailFrom(parent, circle, 4, "");
  EXPECT_EQ(core::valueOf(detail).detail->label, "A");
  EXPECT_EQ(core::valueOf(detail).scale, 4);

  // 20 sheet millimetres at scale 2 are 10 model millimetres.
  const auto cut = breakOn(parent, {110, 90}, {90, 90}, 0);
  ASSERT_FALSE(core::isError(cut));
  // The break runs right to left, so along is −x. Model x values 5 and −5, measured along it, give
  // from −5 and to 5.
  EXPECT_TRUE(derivedNear(core::valueOf(cut).along, {-1, 0, 0}));
  EXPECT_DOUBLE_EQ(core::valueOf(cut).from, -5);
  EXPECT_DOUBLE_EQ(core::valueOf(cut).to, 5);
  // A break 10 long on the sheet with a gap of 10 is refused, and so are a negative gap and a
  // break of no length.
  derivedExpectRefusal(core::errorOf(breakOn(parent, {90, 90}, {100, 90}, 10)),
                       "a break takes out more than its gap: make it longer or the gap shorter");
  derivedExpectRefusal(core::errorOf(breakOn(parent, {90, 90}, {100, 90}, -1)), "a break's gap is not less than nothing");
  derivedExpectRefusal(core::errorOf(breakOn(parent, {90, 90}, {90, 90}, 1)), "a break takes out some length");

  // Outline points go into the model at z = 0, so sheet (110, 110) becomes model (5, 5, 0).
  const auto out = breakOutOn(parent, {{100, 100}, {110, 100}, {110, 110}}, 5);
  EXPECT_TRUE(derivedNear(core::valueOf(out).outline[2], {5, 5, 0}));
  // Fewer than three points, or a depth of zero, are refused.
  derivedExpectRefusal(core::errorOf(breakOutOn(parent, {{100, 100}, {110, 100}}, 5)),
                       "a break-out's outline has three points or more");
  derivedExpectRefusal(core::errorOf(breakOutOn(parent, {{100, 100}, {110, 100}, {110, 110}}, 0)),
                       "a break-out goes some way into the part: its depth is more than nothing");
}

}  // namespace
}  // namespace torv::kest::drawing
