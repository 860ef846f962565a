/*
 * Tests EditBuilder, which collects additions, reshapes, constraints, removals and splits against
 * a Sketch and applies them when finish() is called. Each test builds a small sketch, drives the
 * builder through a set order of calls, and then checks both the Result that finish returns and
 * the sketch left behind. A refusal recorded by fail, checkChosen, changeable or constrain makes
 * finish return a refused error carrying the first message. In that case the sketch's full text is
 * unchanged. The split tests check that the new piece takes over constraints on the end it now
 * owns.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "edit/edit_builder.hpp"
#include "edit_fixtures.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::expectEditRefused;
using edit_fixture::okValue;
using edit_fixture::sketchText;
using K = ConstraintKind;
using R = PointRole;

// Two lines meeting at (10, 0) and a point; ids 1, 2 and 3.
Sketch twoLinesAndAPoint() {
  Sketch s;
  (void)s.addEntity(Line{{0, 0}, {10, 0}}, false);
  (void)s.addEntity(Line{{10, 0}, {10, 10}}, true);
  (void)s.addEntity(Point{{5, 5}}, false);
  return s;
}

TEST(EditBuilder, AFailedEditLeavesTheSketchAsItWas) {
  Sketch s = twoLinesAndAPoint();
  (void)s.addConstraint(makeConstraint(K::coincident, {{1, R::end}, {2, R::start}}, {}));
  // Full-precision text, so any change to an entity, a constraint or the id counter shows up as a
  // mismatch.
  const std::string before = sketchText(s);
  EditBuilder edit(s);
  // Before any refusal, add hands out a nonzero id at once.
  EXPECT_NE(edit.add(Line{{0, 0}, {0, 5}}, false), 0u);
  edit.reshape(1, Line{{0, 0}, {20, 0}});
  edit.constrain(makeConstraint(K::horizontal, {}, {1}));
  edit.remove(3);
  // After the first refusal, later fail calls keep its message, and add returns 0 as the next
  // lines check.
  edit.fail("the first refusal");
  edit.fail("a later one");
  EXPECT_EQ(edit.add(Line{{0, 0}, {0, 7}}, false), 0u);
  expectEditRefused(edit.finish(), "the first refusal");
  // The text includes nextId, so equality also shows that the rolled-back add left the counter
  // where it was.
  EXPECT_EQ(sketchText(s), before);
}

TEST(EditBuilder, FinishReplacesTheSketchWithWhatWasMade) {
  Sketch s = twoLinesAndAPoint();
  EditBuilder edit(s);
  // The id is usable before finish, so the next constraint can refer to the new line.
  std::uint64_t line = edit.add(Line{{0, 0}, {0, 5}}, true);
  edit.constrain(makeConstraint(K::vertical, {}, {line}));
  edit.reshape(3, Point{{1, 1}});
  Made made = okValue(edit.finish());
  // Made lists only new entities; the reshaped point 3 is not in it.
  EXPECT_EQ(made.entities, std::vector<std::uint64_t>{line});
  ASSERT_EQ(made.constraints.size(), 1u);
  EXPECT_EQ(s.findConstraint(made.constraints[0])->kind, K::vertical);
  EXPECT_TRUE(s.findEntity(line)->construction);
  // Asking for construction does not mark the added line as reference.
  EXPECT_FALSE(s.findEntity(line)->reference);
  EXPECT_EQ(std::get<Point>(s.findEntity(3)->geometry).at, (math::Vector2{1, 1}));
}

TEST(EditBuilder, ChoicesAreCheckedInOrder) {
  const struct {
    std::vector<std::uint64_t> ids;
    const char* says;
  } cases[] = {
      {{}, "nothing was chosen"},
      {{1, 2, 1}, "an entity was chosen twice"},
      {{1, 99}, "the sketch has no such entity"},
      {{99, 1, 1}, "the sketch has no such entity"},
  };
  // {99, 1, 1} holds both an unknown id and a repeat, yet it reports the unknown id, which comes
  // first in the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Sketch s = twoLinesAndAPoint();
    EditBuilder edit(s);
    // A false result also records the refusal that finish then returns.
    EXPECT_FALSE(edit.checkChosen(c.ids));
    expectEditRefused(edit.finish(), c.says);
  }
  Sketch s = twoLinesAndAPoint();
  EditBuilder edit(s);
  // Distinct known ids pass in any order.
  EXPECT_TRUE(edit.checkChosen({3, 1}));
}

TEST(EditBuilder, ReferenceGeometryCannotBeChanged) {
  Sketch s = twoLinesAndAPoint();
  s.setReference(2, true);
  EditBuilder edit(s);
  EXPECT_TRUE(edit.changeable(1, "Trim"));
  // An unknown id still counts as changeable; only reference geometry is refused here.
  EXPECT_TRUE(edit.changeable(99, "Trim"));
  EXPECT_FALSE(edit.changeable(2, "Trim"));
  // The message is the caller's label, a colon, then fixed text.
  expectEditRefused(edit.finish(), "Trim: reference geometry is given from outside the sketch and cannot be changed in it");
}

TEST(EditBuilder, ConstraintModesDifferOnRefusals) {
  Sketch s = twoLinesAndAPoint();
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {1}));
  // The copy lets the test learn the sketch's message for a repeated constraint without changing
  // s.
  Sketch probe = s;
  const std::string repeat = core::errorOf(probe.addConstraint(makeConstraint(K::horizontal, {}, {1}))).message;

  EditBuilder tolerant(s);
  // tryConstrain drops the refused repeat quietly, so only the vertical constraint ends up in
  // made.
  tolerant.tryConstrain(makeConstraint(K::horizontal, {}, {1}));
  tolerant.tryConstrain(makeConstraint(K::vertical, {}, {2}));
  Made made = okValue(tolerant.finish());
  EXPECT_EQ(edit_fixture::kindsOf(s, made.constraints), std::vector<K>{K::vertical});

  EditBuilder strict(s);
  strict.constrain(makeConstraint(K::horizontal, {}, {1}));
  // constrain turns the same refusal into the builder's own, keeping the sketch's message word for
  // word.
  expectEditRefused(strict.finish(), repeat);
}

TEST(EditBuilder, ConstrainIfNewLeavesOutWhatAddsNothing) {
  Sketch s = twoLinesAndAPoint();
  const std::uint64_t third = okValue(s.addEntity(Line{{0, 3}, {10, 3}}, false));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {1}));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {third}));
  EditBuilder edit(s);
  edit.constrainIfNew(makeConstraint(K::parallel, {}, {1, third}));  // implied by the two horizontals
  // Nothing already stored implies this one, so it is added.
  edit.constrainIfNew(makeConstraint(K::perpendicular, {}, {1, 2}));
  Made made = okValue(edit.finish());
  EXPECT_EQ(edit_fixture::kindsOf(s, made.constraints), std::vector<K>{K::perpendicular});
}

TEST(EditBuilder, UnjoinRemovesTheJoinInEitherOrderOnly) {
  Sketch s = twoLinesAndAPoint();
  const std::uint64_t third = okValue(s.addEntity(Line{{10, 10}, {0, 10}}, false));
  // ab and other both touch entity 2, so removal must match both points, not just a shared entity.
  const std::uint64_t ab = okValue(s.addConstraint(makeConstraint(K::coincident, {{1, R::end}, {2, R::start}}, {})));
  const std::uint64_t other = okValue(s.addConstraint(makeConstraint(K::coincident, {{2, R::end}, {third, R::start}}, {})));
  EditBuilder edit(s);
  // The points are given in the reverse of ab's order and still match it; other stays.
  edit.unjoin({2, R::start}, {1, R::end});
  okValue(edit.finish());
  EXPECT_EQ(s.findConstraint(ab), nullptr);
  EXPECT_NE(s.findConstraint(other), nullptr);
}

TEST(EditBuilder, SplitPiecesTakeOverTheConstraintsOnTheOldEnd) {
  Sketch s = twoLinesAndAPoint();
  const std::uint64_t joint = okValue(s.addConstraint(makeConstraint(K::coincident, {{1, R::end}, {2, R::start}}, {})));
  EditBuilder edit(s);
  // Cutting out x 4..6 leaves entity 1 as (0,0)-(4,0) and makes a piece (6,0)-(10,0), so the old
  // end at (10,0) now belongs to the piece.
  const std::uint64_t piece = edit.splitLine(1, {4, 0}, {6, 0});
  Made made = okValue(edit.finish());
  EXPECT_EQ(made.entities, std::vector<std::uint64_t>{piece});
  const Line& kept = std::get<Line>(s.findEntity(1)->geometry);
  const Line& rest = std::get<Line>(s.findEntity(piece)->geometry);
  EXPECT_EQ(kept.end, (math::Vector2{4, 0}));
  EXPECT_EQ(rest.start, (math::Vector2{6, 0}));
  EXPECT_EQ(rest.end, (math::Vector2{10, 0}));
  // The coincident constraint that held entity 1's end now points at the piece's end.
  EXPECT_EQ(s.findConstraint(joint)->points[0], (PointRef{piece, R::end, 0}));
}

TEST(EditBuilder, SplitArcKeepsTheCircleAndTheConstructionFlag) {
  Sketch s;
  // Radius 2 about the origin from angle 0 to pi; its end sits at (-2, 0), where the tip point is.
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 2, 0, std::numbers::pi}, true));
  const std::uint64_t tip = okValue(s.addEntity(Point{{-2, 0}}, false));
  (void)s.addConstraint(makeConstraint(K::coincident, {{arc, R::end}, {tip, R::point}}, {}));
  EditBuilder edit(s);
  // Split at angles 1 and 2: the arc keeps 0..1 and the piece runs 2..pi on the same circle.
  const std::uint64_t piece = edit.splitArc(arc, 1, 2);
  okValue(edit.finish());
  const Arc& first = std::get<Arc>(s.findEntity(arc)->geometry);
  const Arc& second = std::get<Arc>(s.findEntity(piece)->geometry);
  EXPECT_EQ(first.end, 1);
  EXPECT_EQ(second.start, 2);
  EXPECT_DOUBLE_EQ(second.end, std::numbers::pi);
  EXPECT_EQ(second.radius, 2);
  EXPECT_TRUE(s.findEntity(piece)->construction);
  // It is the only constraint, so index 0 is the join to the tip, now moved to the piece.
  EXPECT_EQ(s.constraints[0].points[0], (PointRef{piece, R::end, 0}));
}

TEST(MakeConstraint, KeepsAValueForDimensionsOnly) {
  Constraint distance = makeConstraint(K::distance, {{1, R::start}, {1, R::end}}, {}, 7);
  EXPECT_EQ(distance.value, 7);
  EXPECT_EQ(distance.id, 0u);
  EXPECT_FALSE(distance.driven);
  EXPECT_EQ(distance.parameter, 0u);
  // A non-dimension kind drops the given 7 and keeps 0.
  EXPECT_EQ(makeConstraint(K::horizontal, {}, {1}, 7).value, 0);
}

}  // namespace
}  // namespace torv::kest::sketch
