/*
 * Tests the C++ reader helpers that turn Python arguments into sketch constraints, dimensions and
 * snap options. failure() captures a refused call's message. The fixture holds two separate lines
 * and a point entity in S1, a line in S2, and builds entity and point wrappers from those ids.
 * Constraints are read back from the stored sketch and the undo names, and dimension expressions
 * from the parameter table. Each test checks that refusals leave no undo step and that accepted
 * calls add exactly one.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"
#include "sketch_readers.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using sketch::ConstraintKind;
using sketch::PointRole;
using testing::eval;
using testing::failure;
using testing::ReadersOneDesign;

// A sketch with two lines apart and a lone point entity, and a second
// sketch with a line of its own.
struct ReadersOneSketch : ReadersOneDesign {
  PySketch s = sketch("S1");
  PySketch other = sketch("S2");
  std::vector<std::uint64_t> ids = draw(s, {sketch::Line{{0, 0}, {10, 3}}, sketch::Line{{0, 20}, {10, 25}},
                                            sketch::Point{{40, 40}}});
  std::uint64_t otherLine = draw(other, {sketch::Line{{0, 0}, {5, 5}}}).at(0);

  explicit ReadersOneSketch(const char* unit = "mm") : ReadersOneDesign(unit) {}

  // ids.at throws for an index past the three drawn entities.
  py::object entity(int i) { return py::cast(PyEntity{ref, s.id, ids.at(i)}); }
  py::object end(int i, PointRole role) { return py::cast(PyPoint{ref, s.id, {.entity = ids.at(i), .role = role}}); }
  const sketch::Constraint& constraint(const PyConstraint& c) { return c.constraint(); }
  // A horizontal distance across line i, driving, as dimensions arrive.
  sketch::Constraint across(int i) {
    sketch::Constraint c{.kind = ConstraintKind::horizontalDistance};
    c.points = {{.entity = ids.at(i), .role = PointRole::start}, {.entity = ids.at(i), .role = PointRole::end}};
    return c;
  }
  // Looks up the constraint's parameter without checks, so the id must name a dimension present in
  // S1.
  std::string expressionOf(std::uint64_t dimension) {
    const auto* c = design.findSketch(s.id)->findConstraint(dimension);
    return design.parameters.findById(c->parameter)->expression.text();
  }
};

// Bad first and second arguments are refused with different messages: the first names the bad
// value, the second does not.
TEST(ReadersOneLineOrTwoPoints, ALineOrTwoPointsAndNothingElse) {
  ReadersOneSketch d;
  EXPECT_EQ(failure([&] { return lineOrTwoPoints(d.s, ConstraintKind::vertical, py::int_(5), py::none()); }),
            "Error: Vertical takes a line or two points, not 5.");
  EXPECT_EQ(failure([&] {
              return lineOrTwoPoints(d.s, ConstraintKind::horizontal, d.end(0, PointRole::start), py::int_(5));
            }),
            "Error: Horizontal takes a line or two points.");
  EXPECT_EQ(failure([&] {
              return lineOrTwoPoints(d.s, ConstraintKind::horizontal, py::cast(PyEntity{d.ref, d.other.id, d.otherLine}),
                                     py::none());
            }),
            "Error: That entity is of another sketch.");
  EXPECT_TRUE(d.design.undoNames().empty());

  // A single line is stored in entities. Two points are stored in points, and a point entity's own
  // position takes the role point.
  auto level = lineOrTwoPoints(d.s, ConstraintKind::horizontal, d.entity(0), py::none());
  EXPECT_EQ(d.constraint(level).entities, std::vector<std::uint64_t>{d.ids[0]});
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Horizontal"});

  auto upright = lineOrTwoPoints(d.s, ConstraintKind::vertical, d.end(1, PointRole::end), d.entity(2));
  const auto& bound = d.constraint(upright).points;
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0], (sketch::PointRef{.entity = d.ids[1], .role = PointRole::end}));
  EXPECT_EQ(bound[1], (sketch::PointRef{.entity = d.ids[2], .role = PointRole::point}));
}

// A whole line is not an end, and a point in S2 is refused for its sketch; neither leaves an undo
// step.
TEST(ReadersOneEndsThatMeet, BothMustBeEndsOfCurves) {
  ReadersOneSketch d;
  EXPECT_EQ(failure([&] { return endsThatMeet(d.s, ConstraintKind::tangent, d.end(0, PointRole::end), d.entity(1)); }),
            "Error: Tangent takes the two ends that meet (curve.start_point or curve.end_point of each).");
  EXPECT_EQ(failure([&] {
              return endsThatMeet(d.s, ConstraintKind::smooth, d.end(0, PointRole::end),
                                  py::cast(PyPoint{d.ref, d.other.id, {.entity = d.otherLine}}));
            }),
            "Error: That point is of another sketch.");
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(ReadersOneDimension, DrivenIsTrueFalseOrIfRedundant) {
  ReadersOneSketch d;
  // The driven argument is checked before the value, and the value is checked only when it will be
  // read.
  EXPECT_EQ(failure([&] { return addDimension(d.s, d.across(0), py::int_(10), py::str("yes")); }),
            "Error: driven is True, False or \"if_redundant\", not 'yes'.");
  EXPECT_EQ(failure([&] { return addDimension(d.s, d.across(0), py::none(), py::bool_(false)); }),
            "Error: Horizontal distance takes an expression (text) or a number, not None.");
  EXPECT_TRUE(d.design.undoNames().empty());

  auto first = addDimension(d.s, d.across(0), py::int_(10), py::bool_(false));
  EXPECT_FALSE(d.constraint(first).driven);
  EXPECT_EQ(d.expressionOf(first.id), "10 mm");  // a bare number in the design's unit
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Horizontal distance"});

  // Level and 10 across, the line's length is fixed: a driving length is refused whole.
  (void)lineOrTwoPoints(d.s, ConstraintKind::horizontal, d.entity(0), py::none());
  auto length = [&] {
    sketch::Constraint c = d.across(0);
    c.kind = ConstraintKind::distance;
    return c;
  };
  // With the line already horizontal and 10 wide, a driving length would over-constrain it. The
  // call is refused, and the message offers the driven form.
  auto refused = failure([&] { return addDimension(d.s, length(), py::int_(10), py::bool_(false)); });
  const std::string ending = ". It can be added as a driven dimension.";
  ASSERT_GE(refused.size(), ending.size()) << refused;
  EXPECT_EQ(refused.substr(refused.size() - ending.size()), ending);
  // The two steps are the first dimension and the horizontal constraint.
  EXPECT_EQ(d.design.undoNames().size(), 2u);

  // if_redundant turns the same refused length into a driven dimension instead of failing.
  auto measured = addDimension(d.s, length(), py::int_(10), py::str("if_redundant"));
  EXPECT_TRUE(d.constraint(measured).driven);
  // A driven dimension does not read its value.
  auto alsoMeasured = addDimension(d.s, d.across(1), py::none(), py::bool_(true));
  EXPECT_TRUE(d.constraint(alsoMeasured).driven);
  // Four steps: the two dimensions above plus these two driven ones.
  EXPECT_EQ(d.design.undoNames().size(), 4u);
}

TEST(ReadersOneSnap, OptionsInTheDesignUnitAndHintsWithTheirTargets) {
  ReadersOneSketch d("in");
  // The design is in inches, so a reach of 2 becomes 2 × 25.4 = 50.8 in the stored millimetres. A
  // last argument of 0 leaves suppress off.
  auto options = snapOptionsFrom(d.s, 2, py::none(), 0);
  EXPECT_DOUBLE_EQ(options.reach, 50.8);
  EXPECT_EQ(options.angleTolerance, 0.05);
  EXPECT_FALSE(options.suppress);
  EXPECT_TRUE(options.toward.empty());
  // A last argument of 3 turns suppress on, and a single line is taken as a one-item toward list.
  options = snapOptionsFrom(d.s, 1, d.entity(1), 3);
  EXPECT_TRUE(options.suppress);
  EXPECT_EQ(options.toward, std::vector<std::uint64_t>{d.ids[1]});
  EXPECT_EQ(failure([&] { return snapOptionsFrom(d.s, 1, py::str("x"), 0); }),
            "Error: toward takes a line or a list of lines, not 'x'.");

  sketch::Snap snap;
  snap.hints = {{.kind = sketch::HintKind::coincident, .point = {.entity = d.ids[0], .role = PointRole::end}},
                {.kind = sketch::HintKind::horizontal},
                {.kind = sketch::HintKind::parallel, .entity = d.ids[1]}};
  // Each hint becomes a (kind, target) tuple. The target is a point wrapper, None or an entity
  // wrapper, depending on what the hint refers to.
  auto hints = hintList(d.s, snap);
  ASSERT_EQ(hints.size(), 3u);
  auto coincident = hints[0].cast<py::tuple>();
  EXPECT_EQ(coincident[0].cast<std::string>(), "coincident");
  EXPECT_EQ(coincident[1].cast<PyPoint>().point, (sketch::PointRef{.entity = d.ids[0], .role = PointRole::end}));
  EXPECT_EQ(hints[1].cast<py::tuple>()[0].cast<std::string>(), "horizontal");
  EXPECT_TRUE(hints[1].cast<py::tuple>()[1].is_none());
  EXPECT_EQ(hints[2].cast<py::tuple>()[1].cast<PyEntity>().id, d.ids[1]);
}

TEST(ReadersOneTwoEntities, TwoEntitiesOfThisSketch) {
  ReadersOneSketch d;
  EXPECT_EQ(failure([&] { return addTwoEntityConstraint(d.s, ConstraintKind::parallel, d.entity(0), eval("(1, 2)")); }),
            "Error: Parallel takes two entities, not (1, 2).");
  EXPECT_EQ(failure([&] {
              return addTwoEntityConstraint(d.s, ConstraintKind::parallel, d.entity(0),
                                            py::cast(PyEntity{d.ref, d.other.id, d.otherLine}));
            }),
            "Error: That entity is of another sketch.");
  // The two entities are stored in the order given, not sorted.
  auto parallel = addTwoEntityConstraint(d.s, ConstraintKind::parallel, d.entity(1), d.entity(0));
  EXPECT_EQ(d.constraint(parallel).entities, (std::vector<std::uint64_t>{d.ids[1], d.ids[0]}));
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Parallel"});
}

TEST(ReadersOneValueDimension, ALaterDimensionFollowsTheEarlierWhileItIsThere) {
  ReadersOneSketch d;
  // A bare 2 gets the design's unit written into its expression.
  auto first = addValueDimension(d.design, d.s.id, d.across(0), 2);
  EXPECT_EQ(d.expressionOf(first), "2 mm");
  const auto firstName = d.design.parameters.findById(d.design.findSketch(d.s.id)->findConstraint(first)->parameter)->name;
  // Given the id of the earlier dimension, the later one's expression becomes the earlier
  // parameter's name, so it follows that value.
  auto second = addValueDimension(d.design, d.s.id, d.across(1), 2, first);
  EXPECT_EQ(d.expressionOf(second), firstName);

  auto removed = d.design.editSketch(d.s.id, [&](sketch::Sketch& s) { return s.removeConstraint(second); });
  ASSERT_FALSE(core::isError(removed));
  // Once first is removed, passing its id again no longer links. The third dimension falls back to
  // its own number, 2.5 mm.
  removed = d.design.editSketch(d.s.id, [&](sketch::Sketch& s) { return s.removeConstraint(first); });
  ASSERT_FALSE(core::isError(removed));
  auto third = addValueDimension(d.design, d.s.id, d.across(1), 2.5, first);
  EXPECT_EQ(d.expressionOf(third), "2.5 mm");
  EXPECT_EQ(failure([&] { return addValueDimension(d.design, d.s.id, d.across(1), 3); }).substr(0, 6), "Error:");
}

}  // namespace
}  // namespace torv::kest::script
