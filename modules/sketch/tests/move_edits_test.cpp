/*
 * Tests the edits that move, turn, scale, copy and mirror chosen entities of a sketch, and the
 * Similarity transform they rest on. Similarity maps points by a turn, a scale and an optional
 * mirror; transformed, rotated and translated apply it to each entity kind, keeping arcs
 * counter-clockwise. The sketch edits either change the sketch and report success, or, for copies
 * and mirrors, report the new entities and constraints in a Made; a refused edit is checked to
 * leave the sketch's text exactly as before. joinedRectangle gives the copy and mirror tests a
 * sketch with joins, level and upright constraints and a dimension, so they can see which
 * constraints are carried over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/move_edits.hpp"
#include "torv/sketch/similarity.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::expectEditRefused;
using edit_fixture::kindsOf;
using edit_fixture::okValue;
using edit_fixture::sketchText;
using K = ConstraintKind;
using R = PointRole;

// Non-finite numbers for the refusal checks.
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const double kInfinite = std::numeric_limits<double>::infinity();

// Compares each coordinate within 1e-12 and labels any failure with what.
void expectPoint(math::Vector2 got, math::Vector2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-12) << what;
  EXPECT_NEAR(got.y, want.y, 1e-12) << what;
}

// Reflection in the Y axis: mirror in X, then half a turn.
const Similarity kInYAxis{std::numbers::pi, 1, true, {0, 0}};

// About (2,3), a quarter turn and a scale of 2: (3,3) lies 1 right of the centre, turns to 1 above
// and scales to 2 above, giving (2,5).
TEST(Similarity, AboutKeepsItsCentreAndMirrorsReflectInX) {
  Similarity s = Similarity::about({2, 3}, std::numbers::pi / 2, 2);
  expectPoint(s.apply({2, 3}), {2, 3}, "centre");
  expectPoint(s.apply({3, 3}), {2, 5}, "turned and scaled");
  expectPoint(kInYAxis.apply({2, 1}), {-2, 1}, "mirrored");
}

// Mirroring the arc from 0 to π/2 about (2,0) gives one from π down to π/2, so its ends swap to
// run counter-clockwise from π/2 to π. The elliptical arc's 0.5..2 becomes exactly -2..-0.5,
// negated and swapped, and not brought into one turn.
TEST(Transformed, EveryKindKeepsItsShapeAndRunsCounterClockwise) {
  const Arc arc = std::get<Arc>(transformed(Arc{{2, 0}, 1, 0, std::numbers::pi / 2}, kInYAxis));
  expectPoint(arc.center, {-2, 0}, "arc centre");
  EXPECT_DOUBLE_EQ(arc.start, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(arc.end, std::numbers::pi);
  const Arc turned = std::get<Arc>(rotated(Arc{{0, 0}, 1, 0.5, 2}, {0, 0}, std::numbers::pi / 2));
  EXPECT_DOUBLE_EQ(turned.start, 0.5 + std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(turned.end, 2 + std::numbers::pi / 2);
  const Ellipse ellipse = std::get<Ellipse>(transformed(Ellipse{{1, 0}, 3, 1, 0.25}, kInYAxis));
  EXPECT_DOUBLE_EQ(ellipse.rotation, std::numbers::pi - 0.25);
  const EllipticalArc part = std::get<EllipticalArc>(transformed(EllipticalArc{{0, 0}, 3, 1, 0, 0.5, 2}, kInYAxis));
  EXPECT_EQ(part.start, -2);
  EXPECT_EQ(part.end, -0.5);
  // Scaling by 3 about the origin moves the centre to (3,3) and the radius 2 to 6.
  const Circle circle = std::get<Circle>(transformed(Circle{{1, 1}, 2}, Similarity::about({0, 0}, 0, 3)));
  expectPoint(circle.center, {3, 3}, "circle centre");
  EXPECT_EQ(circle.radius, 6);
  // A translated fit spline keeps its fit flag and its parameters.
  const Spline spline = std::get<Spline>(translated(Spline{{{0, 0}, {1, 1}, {2, 0}}, true, {0, 0.5, 1}}, {1, 2}));
  EXPECT_EQ(spline.points, (std::vector<math::Vector2>{{1, 2}, {2, 3}, {3, 2}}));
  EXPECT_TRUE(spline.fit);
  EXPECT_EQ(spline.parameters, (std::vector<double>{0, 0.5, 1}));
}

// The numbers are checked before the chosen list: with nothing chosen, each bad number still gives
// its own message, and "nothing was chosen" shows only once the numbers are finite. A scale of
// 1e-9 is refused as nothing, as is a negative one.
TEST(MoveEntities, NumbersAreCheckedBeforeTheChoice) {
  Sketch s;
  (void)s.addEntity(Circle{{0, 0}, 1}, false);
  const std::string before = sketchText(s);
  const std::vector<std::uint64_t> none;
  expectEditRefused(moveEntities(s, none, {kNotANumber, 0}), "how far to move must be finite numbers");
  expectEditRefused(rotateEntities(s, none, {0, 0}, kInfinite), "what to turn about, and how far, must be finite numbers");
  expectEditRefused(rotateEntities(s, none, {kNotANumber, 0}, 1), "what to turn about, and how far, must be finite numbers");
  expectEditRefused(scaleEntities(s, none, {0, 0}, kNotANumber), "what to scale from, and by how much, must be finite numbers");
  expectEditRefused(scaleEntities(s, {1}, {0, 0}, 1e-9), "a scale must be more than nothing");
  expectEditRefused(scaleEntities(s, {1}, {0, 0}, -2), "a scale must be more than nothing");
  expectEditRefused(copyEntities(s, none, {0, kInfinite}), "how far away the copy is must be finite numbers");
  expectEditRefused(moveEntities(s, none, {1, 0}), "nothing was chosen");
  EXPECT_EQ(sketchText(s), before);
}

// One reference entity in the choice refuses the whole edit, so the free line does not turn
// either.
TEST(MoveEntities, ReferenceGeometryDoesNotMove) {
  Sketch s;
  const std::uint64_t free = okValue(s.addEntity(Line{{0, 0}, {1, 0}}, false));
  const std::uint64_t given = okValue(s.addEntity(Line{{0, 1}, {1, 1}}, false));
  s.setReference(given, true);
  const std::string before = sketchText(s);
  expectEditRefused(rotateEntities(s, {free, given}, {0, 0}, 1),
                    "Move: reference geometry is given from outside the sketch and cannot be changed in it");
  EXPECT_EQ(sketchText(s), before);
}

// Each edit happens in place: no constraint is added or removed, so the one horizontal stays the
// only one.
TEST(MoveEntities, MovesTurnsAndScalesInPlaceKeepingConstraints) {
  Sketch s;
  const std::uint64_t circle = okValue(s.addEntity(Circle{{3, 4}, 1.5}, false));
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 1, 0.25, 1}, false));
  const std::uint64_t line = okValue(s.addEntity(Line{{0, 0}, {2, 0}}, false));
  (void)s.addConstraint(Constraint{0, K::horizontal, {}, {line}});
  // Scaling about the circle's own centre leaves the centre and doubles the radius from 1.5 to 3.
  EXPECT_TRUE(okValue(scaleEntities(s, {circle}, {3, 4}, 2)));
  const Circle& c = std::get<Circle>(s.findEntity(circle)->geometry);
  expectPoint(c.center, {3, 4}, "scaled about its centre");
  EXPECT_EQ(c.radius, 3);
  // Turning about the origin adds the quarter turn to both arc angles.
  EXPECT_TRUE(okValue(rotateEntities(s, {arc}, {0, 0}, std::numbers::pi / 2)));
  const Arc& a = std::get<Arc>(s.findEntity(arc)->geometry);
  EXPECT_DOUBLE_EQ(a.start, 0.25 + std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(a.end, 1 + std::numbers::pi / 2);
  EXPECT_TRUE(okValue(moveEntities(s, {line}, {1, 2})));
  const Line& l = std::get<Line>(s.findEntity(line)->geometry);
  expectPoint(l.start, {1, 2}, "moved start");
  expectPoint(l.end, {3, 2}, "moved end");
  EXPECT_EQ(s.constraints.size(), 1u);
}

// A closed 10 x 5 rectangle: lines 1 to 4 joined end to start, held level
// and upright, with a width dimension; a fifth line joined to its corner.
Sketch joinedRectangle() {
  // Constraints in order: the four joins, horizontal, vertical, the width of 10, then the join to
  // the tail. Entity ids 1 to 4 are taken as the first ids a new sketch gives.
  Sketch s;
  const math::Vector2 corners[] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{corners[i], corners[(i + 1) % 4]}, false);
  for (std::uint64_t i = 1; i <= 4; ++i)
    (void)s.addConstraint(makeConstraint(K::coincident, {{i, R::end}, {i % 4 + 1, R::start}}, {}));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {1}));
  (void)s.addConstraint(makeConstraint(K::vertical, {}, {2}));
  (void)s.addConstraint(makeConstraint(K::distance, {{1, R::start}, {1, R::end}}, {}, 10));
  const std::uint64_t tail = okValue(s.addEntity(Line{{0, 0}, {-3, -3}}, false));
  (void)s.addConstraint(makeConstraint(K::coincident, {{1, R::start}, {tail, R::start}}, {}));
  return s;
}

TEST(CopyEntities, CopiesTheGeometricConstraintsAmongTheChosen) {
  Sketch s = joinedRectangle();
  Made made = okValue(copyEntities(s, {1, 2, 3, 4}, {20, 0}));
  ASSERT_EQ(made.entities.size(), 4u);
  const Line& first = std::get<Line>(s.findEntity(made.entities[0])->geometry);
  expectPoint(first.start, {20, 0}, "copied start");
  EXPECT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident, K::horizontal, K::vertical}));
  const Constraint& joint = *s.findConstraint(made.constraints[0]);
  // A copied join refers to the copies, with the same point roles.
  EXPECT_EQ(joint.points[0], (PointRef{made.entities[0], R::end, 0}));
  EXPECT_EQ(joint.points[1], (PointRef{made.entities[1], R::start, 0}));
}

TEST(MirrorEntities, ImagesAreTiedByAxisSymmetryAndNeverLevelled) {
  Sketch s = joinedRectangle();
  const std::uint64_t axis = okValue(s.addEntity(Line{{-1, -10}, {-1, 10}}, true));
  Made made = okValue(mirrorEntities(s, {1, 2}, axis));
  ASSERT_EQ(made.entities.size(), 2u);
  const Line& image = std::get<Line>(s.findEntity(made.entities[0])->geometry);
  expectPoint(image.start, {-2, 0}, "image start");
  expectPoint(image.end, {-12, 0}, "image end");
  const std::vector<K> kinds = kindsOf(s, made.constraints);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::coincident), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::horizontal), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), K::vertical), 0);
  EXPECT_GE(std::count(kinds.begin(), kinds.end(), K::symmetric), 1);
}

// The image's end mirrors the arc's start and its start mirrors the arc's end, so it still runs
// counter-clockwise. Two symmetric constraints pair those points, each naming the axis as its
// entity, and an equal constraint ties the two arcs.
TEST(MirrorEntities, AnArcIsMirroredEndForEnd) {
  Sketch s;
  const std::uint64_t axis = okValue(s.addEntity(Line{{0, -5}, {0, 5}}, false));
  const std::uint64_t arc = okValue(s.addEntity(Arc{{2, 0}, 1, 0, std::numbers::pi / 2}, false));
  Made made = okValue(mirrorEntities(s, {arc}, axis));
  ASSERT_EQ(made.entities.size(), 1u);
  const std::uint64_t image = made.entities[0];
  const Arc& a = std::get<Arc>(s.findEntity(image)->geometry);
  expectPoint(a.center, {-2, 0}, "centre");
  EXPECT_DOUBLE_EQ(a.start, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(a.end, std::numbers::pi);
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::symmetric, K::symmetric, K::equal}));
  const Constraint& first = *s.findConstraint(made.constraints[0]);
  EXPECT_EQ(first.points, (std::vector<PointRef>{{arc, R::start, 0}, {image, R::end, 0}}));
  EXPECT_EQ(first.entities, std::vector<std::uint64_t>{axis});
  const Constraint& second = *s.findConstraint(made.constraints[1]);
  EXPECT_EQ(second.points, (std::vector<PointRef>{{arc, R::end, 0}, {image, R::start, 0}}));
}

// Both a missing id and an entity that is not a line give the same message; an axis among the
// chosen and an empty choice each have their own.
TEST(MirrorEntities, NeedsALineThatIsNotItselfChosen) {
  Sketch s;
  const std::uint64_t axis = okValue(s.addEntity(Line{{0, -5}, {0, 5}}, false));
  const std::uint64_t circle = okValue(s.addEntity(Circle{{2, 0}, 1}, false));
  const std::string before = sketchText(s);
  expectEditRefused(mirrorEntities(s, {circle}, 99), "Mirror takes the line to mirror in");
  expectEditRefused(mirrorEntities(s, {axis}, circle), "Mirror takes the line to mirror in");
  expectEditRefused(mirrorEntities(s, {circle, axis}, axis), "the line to mirror in cannot be mirrored in itself");
  expectEditRefused(mirrorEntities(s, {}, axis), "nothing was chosen");
  EXPECT_EQ(sketchText(s), before);
}

}  // namespace
}  // namespace torv::kest::sketch
