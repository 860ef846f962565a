#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "fixtures.hpp"
#include "torv/core/number_text.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using fixture::kPi;


std::uint64_t added(core::Result<std::uint64_t> r) {
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? 0 : core::valueOf(r);
}

template <class T>
void expectRefused(const core::Result<T>& r, const std::string& says) {
  auto e = refusalOf(r);
  EXPECT_EQ(e.code, core::code::refused);
  EXPECT_EQ(e.message, says);
}

// Every field of a sketch as text, numbers in their shortest round-trip form,
// so that two sketches are the same exactly when their texts are.
struct Describer {
  std::string& out;

  void number(double v) { out += core::numberText(v) + " "; }
  void whole(std::uint64_t v) { out += core::integerText(static_cast<std::int64_t>(v)) + " "; }
  void point(math::Vector2 p) {
    number(p.x);
    number(p.y);
  }
  void operator()(const Point& g) { point(g.at); }
  void operator()(const Line& g) {
    point(g.start);
    point(g.end);
  }
  void operator()(const Circle& g) {
    point(g.center);
    number(g.radius);
  }
  void operator()(const Arc& g) {
    point(g.center);
    for (double v : {g.radius, g.start, g.end}) number(v);
  }
  void operator()(const Ellipse& g) {
    point(g.center);
    for (double v : {g.radius_x, g.radius_y, g.rotation}) number(v);
  }
  void operator()(const EllipticalArc& g) {
    point(g.center);
    for (double v : {g.radius_x, g.radius_y, g.rotation, g.start, g.end}) number(v);
  }
  void operator()(const Spline& g) {
    for (auto p : g.points) point(p);
    whole(g.fit);
    for (double v : g.parameters) number(v);
  }
};

std::string describe(const Sketch& s) {
  std::string out;
  Describer d{out};
  for (const auto& e : s.entities) {
    out += "entity ";
    for (std::uint64_t v : {e.id, std::uint64_t(e.geometry.index()), std::uint64_t(e.construction),
                            std::uint64_t(e.reference)}) {
      d.whole(v);
    }
    std::visit(d, e.geometry);
    out += "\n";
  }
  for (const auto& c : s.constraints) {
    out += "constraint ";
    d.whole(c.id);
    d.whole(static_cast<std::uint64_t>(c.kind));
    for (const auto& p : c.points) {
      for (auto v : {p.entity, std::uint64_t(p.role), std::uint64_t(p.index)}) d.whole(v);
    }
    out += "| ";
    for (auto e : c.entities) d.whole(e);
    d.number(c.value);
    d.whole(c.driven);
    d.whole(static_cast<std::uint64_t>(c.option));
    d.whole(c.parameter);
    out += "\n";
  }
  out += s.ids ? "source " : "own ";
  d.whole(s.nextId);
  return out;
}

std::vector<std::uint64_t> constraintIds(const Sketch& s) {
  std::vector<std::uint64_t> ids;
  for (const auto& c : s.constraints) ids.push_back(c.id);
  return ids;
}

TEST(SketchAdd, ArcsAreStoredNormalisedAndEqualEndsRefused) {
  Sketch s;
  auto id = added(s.addEntity(Arc{{0, 0}, 1, -kPi / 2, kPi / 2}, true));
  const auto& arc = std::get<Arc>(s.findEntity(id)->geometry);
  EXPECT_NEAR(arc.start, 3 * kPi / 2, 1e-15);
  EXPECT_NEAR(arc.end, 5 * kPi / 2, 1e-15);
  EXPECT_TRUE(s.findEntity(id)->construction);
  EXPECT_FALSE(s.findEntity(id)->reference);
  expectRefused(s.addEntity(Arc{{0, 0}, 1, 1, 1}, false),
                "an arc needs a start and an end that differ (a whole turn is a circle)");
  EXPECT_EQ(s.entities.size(), 1u);
}

TEST(SketchAdd, FitSplinesGetChordLengthParametersOrAreRefused) {
  Sketch s;
  auto id = added(s.addEntity(Spline{{{0, 0}, {3, 0}, {3, 4}}, true, {}}, false));
  EXPECT_EQ(std::get<Spline>(s.findEntity(id)->geometry).parameters, (std::vector<double>{0, 3.0 / 7.0, 1}));
  expectRefused(s.addEntity(Spline{{{0, 0}, {0, 0}, {1, 0}}, true, {}}, false),
                "a spline through points needs each point away from the one before");
}

TEST(SketchAdd, RepeatedRelationsAndDimensionsAreRefused) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}});
  added(s.addConstraint(constraintOf(K::parallel, {}, {1, 2})));
  expectRefused(s.addConstraint(constraintOf(K::parallel, {}, {2, 1})), "Parallel: that is constrained so already");

  added(s.addConstraint(constraintOf(K::distance, {{1, R::start}, {2, R::start}}, {}, 3)));
  expectRefused(s.addConstraint(constraintOf(K::distance, {{2, R::start}, {1, R::start}}, {}, 4)),
                "Distance: these two points have a distance already (change its value)");

  added(s.addConstraint(constraintOf(K::angle, {}, {1, 2}, 1, false, 0)));
  added(s.addConstraint(constraintOf(K::angle, {}, {2, 1}, 1, false, 1)));
  expectRefused(s.addConstraint(constraintOf(K::angle, {}, {1, 2}, 2, false, 0)),
                "Angle: that has this dimension already (change its value)");
  EXPECT_EQ(s.constraints.size(), 4u);
}

TEST(SketchAdd, SplineEndNodesAreStoredAsStartAndEnd) {
  Sketch s = sketchOf({Spline{{{0, 0}, {1, 1}, {2, 0}}, false, {}}, Line{{5, 0}, {6, 0}}});
  auto id = added(s.addConstraint(constraintOf(K::coincident, {{1, R::node, 0}, {2, R::end}}, {})));
  EXPECT_EQ(s.findConstraint(id)->points[0], (PointRef{1, R::start, 0}));
  expectRefused(s.addConstraint(constraintOf(K::coincident, {{1, R::start}, {2, R::end}}, {})),
                "Coincident: that is constrained so already");
  id = added(s.addConstraint(constraintOf(K::fix, {{1, R::node, 2}}, {})));
  EXPECT_EQ(s.findConstraint(id)->points[0], (PointRef{1, R::end, 0}));
}

// The insert path rewrites a spline's end nodes as the add path does, before
// the check: a coincident at node 0 is stored at the start, node n − 1 at the end.
TEST(SketchInsert, SplineEndNodesAreStoredAsStartAndEnd) {
  Sketch s = sketchOf({Spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, true, {}}, Line{{5, 0}, {6, 0}}});
  ASSERT_FALSE(core::isError(s.insertConstraint({20, K::coincident, {{1, R::node, 0}, {2, R::end}}, {}})));
  ASSERT_FALSE(core::isError(s.insertConstraint({21, K::coincident, {{2, R::start}, {1, R::node, 3}}, {}})));
  ASSERT_FALSE(core::isError(s.insertConstraint({22, K::fix, {{1, R::node, 1}}, {}})));
  EXPECT_EQ(s.findConstraint(20)->points[0], (PointRef{1, R::start, 0}));
  EXPECT_EQ(s.findConstraint(21)->points[1], (PointRef{1, R::end, 0}));
  EXPECT_EQ(s.findConstraint(22)->points[0], (PointRef{1, R::node, 1}));
}

TEST(SketchInsert, ArrivingIdsAreKeptReservedAndRefusedWhenTaken) {
  Sketch s;
  ASSERT_FALSE(core::isError(s.insertEntity({40, Line{{0, 0}, {1, 0}}})));
  EXPECT_EQ(added(s.addEntity(Point{{0, 0}}, false)), 41u);
  ASSERT_FALSE(core::isError(s.insertConstraint({50, K::horizontal, {}, {40}})));
  // A duplicate is accepted when it arrives with its own id.
  ASSERT_FALSE(core::isError(s.insertConstraint({51, K::horizontal, {}, {40}})));
  expectRefused(s.insertEntity({50, Point{{0, 0}}}), "sketch entity 50 is there twice");
  expectRefused(s.insertEntity({0, Point{{0, 0}}}), "a sketch entity has no id");
  expectRefused(s.insertConstraint({0, K::fix, {}, {40}}), "a sketch constraint has no id");
  expectRefused(s.insertConstraint({40, K::fix, {}, {41}}), "sketch constraint 40 is there twice");
  expectRefused(s.insertConstraint({60, K::fix, {}, {99}}), "Fix: the sketch has no such entity");
  expectRefused(s.insertEntity({60, Line{{0, 0}, {0, 0}}}), "a line needs two different ends");
  EXPECT_EQ(s.entities.size(), 2u);
  EXPECT_EQ(s.constraints.size(), 2u);
  EXPECT_EQ(s.nextId, 52u);
}

TEST(SketchRemove, AnEntityTakesEveryConstraintNamingItWhole) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Point{{0, 0}}, Circle{{0, 3}, 1}, Circle{{5, 3}, 1}});
  added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  added(s.addConstraint(constraintOf(K::coincident, {{1, R::start}, {2, R::point}}, {})));
  added(s.addConstraint(constraintOf(K::tangent, {}, {1, 3})));
  auto kept = added(s.addConstraint(constraintOf(K::equal, {}, {3, 4})));
  ASSERT_FALSE(core::isError(s.removeEntity(1)));
  EXPECT_EQ(constraintIds(s), (std::vector<std::uint64_t>{kept}));
  EXPECT_EQ(s.entities.size(), 3u);
  expectRefused(s.removeEntity(1), "the sketch has no such entity");
  expectRefused(s.removeConstraint(99), "the sketch has no such constraint");
  ASSERT_FALSE(core::isError(s.removeConstraint(kept)));
  EXPECT_TRUE(s.constraints.empty());
}

TEST(SketchRemove, ConstraintsAtAPointGoAndThoseNamingItsEntityStay) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Point{{0, 0}}});
  added(s.addConstraint(constraintOf(K::coincident, {{1, R::start}, {2, R::point}}, {})));
  auto kept = added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  s.removeConstraintsAt({1, R::start});
  EXPECT_EQ(constraintIds(s), (std::vector<std::uint64_t>{kept}));
}

TEST(SketchGeometry, ANewKindDropsTheConstraintsThatNoLongerFit) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Point{{0, 0}}, Line{{0, 1}, {1, 2}}, Line{{0, 2}, {1, 4}}});
  added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  added(s.addConstraint(constraintOf(K::coincident, {{1, R::start}, {2, R::point}}, {})));
  auto fix = added(s.addConstraint(constraintOf(K::fix, {}, {1})));
  auto other = added(s.addConstraint(constraintOf(K::parallel, {}, {3, 4})));
  ASSERT_FALSE(core::isError(s.setGeometry(1, Circle{{0, 0}, 2})));
  EXPECT_EQ(constraintIds(s), (std::vector<std::uint64_t>{fix, other}));
  expectRefused(s.setGeometry(7, Circle{{0, 0}, 2}), "the sketch has no such entity");
  expectRefused(s.setGeometry(1, Circle{{0, 0}, 0}), "a circle's radius must be more than nothing");
  EXPECT_EQ(std::get<Circle>(s.findEntity(1)->geometry).radius, 2);
}

TEST(SketchGeometry, ReshapingKeepsTheKindAndEveryConstraint) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Spline{{{0, 0}, {1, 1}, {2, 0}}, true, {}}});
  added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  ASSERT_FALSE(core::isError(s.reshapeEntity(1, Line{{0, 1}, {3, 2}})));
  EXPECT_EQ(std::get<Line>(s.findEntity(1)->geometry).end, (math::Vector2{3, 2}));
  EXPECT_EQ(s.constraints.size(), 1u);
  expectRefused(s.reshapeEntity(1, Circle{{0, 0}, 1}), "a line cannot become a circle");
  expectRefused(s.reshapeEntity(2, Spline{{{0, 0}, {1, 1}}, true, {}}), "a spline keeps the number of points it has");
  expectRefused(s.reshapeEntity(2, Spline{{{0, 0}, {1, 1}, {2, 0}}, false, {}}),
                "a spline through its points cannot become one drawn toward them, nor the other way");
  expectRefused(s.reshapeEntity(1, Line{{0, 0}, {0, 0}}), "a line needs two different ends");
  expectRefused(s.reshapeEntity(5, Line{{0, 0}, {1, 0}}), "the sketch has no such entity");
}

TEST(SketchFlags, ConstructionAndReferenceAreSetOnKnownEntitiesOnly) {
  Sketch s = sketchOf({Point{{0, 0}}});
  EXPECT_TRUE(s.setConstruction(1, true));
  EXPECT_TRUE(s.setReference(1, true));
  EXPECT_TRUE(s.entities[0].construction && s.entities[0].reference);
  EXPECT_FALSE(s.setConstruction(2, true));
  EXPECT_FALSE(s.setReference(2, true));
}

TEST(SketchDimensions, ValuesAreCheckedBeforeTheyAreStored) {
  Sketch s = sketchOf({Circle{{0, 0}, 1}, Line{{0, 0}, {1, 0}}});
  auto radius = added(s.addConstraint(constraintOf(K::radius, {}, {1}, 1)));
  auto horizontal = added(s.addConstraint(constraintOf(K::horizontal, {}, {2})));
  expectRefused(s.setDimensionValue(radius, 0), "Radius: the value must be more than nothing");
  EXPECT_EQ(s.findConstraint(radius)->value, 1);
  ASSERT_FALSE(core::isError(s.setDimensionValue(radius, 2.5)));
  EXPECT_EQ(s.findConstraint(radius)->value, 2.5);
  expectRefused(s.setDimensionValue(horizontal, 1), "Horizontal has no value");
  expectRefused(s.setDimensionValue(77, 1), "the sketch has no such constraint");
  ASSERT_FALSE(core::isError(s.setDriven(radius, true)));
  expectRefused(s.setDimensionValue(radius, 3),
                "Radius: a driven dimension's value is what the geometry measures; it cannot be set");
  expectRefused(s.setDriven(horizontal, true), "Horizontal is not a dimension: it cannot be driven");
  expectRefused(s.setDriven(77, true), "the sketch has no such constraint");
}

TEST(SketchDimensions, ADrivenDimensionBecomesDrivingOnlyWithAnAcceptableValue) {
  Sketch s = sketchOf({Circle{{0, 0}, 1}});
  auto id = added(s.addConstraint(Constraint{0, K::radius, {}, {1}, -2, true, 0, 0}));
  expectRefused(s.setDriven(id, false), "Radius: the value must be more than nothing");
  EXPECT_TRUE(s.findConstraint(id)->driven);
  s.constraints[0].value = 1;  // as the solver would measure it
  ASSERT_FALSE(core::isError(s.setDriven(id, false)));
  EXPECT_FALSE(s.findConstraint(id)->driven);
}

TEST(SketchDimensions, ParametersAreGivenToDimensionsOnly) {
  Sketch s = sketchOf({Circle{{0, 0}, 1}, Line{{0, 0}, {1, 0}}});
  auto radius = added(s.addConstraint(constraintOf(K::radius, {}, {1}, 1)));
  auto horizontal = added(s.addConstraint(constraintOf(K::horizontal, {}, {2})));
  ASSERT_FALSE(core::isError(s.setParameter(radius, 900)));
  EXPECT_EQ(s.findConstraint(radius)->parameter, 900u);
  expectRefused(s.setParameter(horizontal, 900), "Horizontal has no value for a parameter to give");
  expectRefused(s.setParameter(5, 900), "the sketch has no such constraint");
}

TEST(SketchRenumber, AnEntityTakesItsNewIdEverywhere) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Point{{0, 0}}});
  auto coincident = added(s.addConstraint(constraintOf(K::coincident, {{1, R::start}, {2, R::point}}, {})));
  added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  EXPECT_FALSE(s.renumberEntity(1, coincident));
  EXPECT_FALSE(s.renumberEntity(1, 0));
  EXPECT_FALSE(s.renumberEntity(9, 20));
  EXPECT_EQ(s.entities[0].id, 1u);
  EXPECT_TRUE(s.renumberEntity(1, 20));
  EXPECT_EQ(s.entities[0].id, 20u);
  EXPECT_EQ(s.constraints[0].points[0].entity, 20u);
  EXPECT_EQ(s.constraints[1].entities[0], 20u);
}

TEST(SketchMovePoints, ConstraintsFollowThePointOrGoWhenTheyNoLongerFit) {
  // Line 1 is cut; its end passes to the new piece 2.
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Line{{1, 0}, {2, 0}}, Point{{2, 0}}, Point{{5, 5}}});
  added(s.addConstraint(constraintOf(K::coincident, {{1, R::end}, {2, R::start}}, {})));
  auto moves = added(s.addConstraint(constraintOf(K::coincident, {{1, R::end}, {3, R::point}}, {})));
  added(s.addConstraint(constraintOf(K::distance, {{1, R::end}, {4, R::point}}, {}, 3)));
  auto original = added(s.addConstraint(constraintOf(K::distance, {{4, R::point}, {2, R::end}}, {}, 3)));
  auto untouched = added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  s.movePointReferences({1, R::end}, {2, R::end});
  EXPECT_EQ(constraintIds(s), (std::vector<std::uint64_t>{moves, original, untouched}));
  EXPECT_EQ(s.findConstraint(moves)->points[0], (PointRef{2, R::end, 0}));
}

// Ids: 1 line, 2 line, 3 circle, 4 fit spline, 5 point; 6 horizontal on 1,
// 7 radius of 3, 8 a driven distance holding a value no driving one may have,
// 9 coincident of 1's end and 5.
Sketch richSketch() {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}, Circle{{5, 5}, 2},
                       Spline{{{0, 0}, {3, 0}, {3, 4}}, true, {}}, Point{{1, 0}}});
  added(s.addConstraint(constraintOf(K::horizontal, {}, {1})));
  added(s.addConstraint(constraintOf(K::radius, {}, {3}, 2)));
  added(s.addConstraint(constraintOf(K::distance, {{1, R::start}, {2, R::end}}, {}, -1, true)));
  added(s.addConstraint(constraintOf(K::coincident, {{1, R::end}, {5, R::point}}, {})));
  return s;
}

TEST(SketchEdits, ARefusedEditLeavesTheWholeSketchAsItWas) {
  using Edit = std::function<core::Result<bool>(Sketch&)>;
  auto asBool = [](auto r) -> core::Result<bool> {
    if (core::isError(r)) return core::errorOf(r);
    return true;
  };
  const Spline fit{{{0, 0}, {3, 0}, {3, 4}}, true, {}};
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"add bad line", [&](Sketch& s) { return asBool(s.addEntity(Line{{1, 1}, {1, 1}}, false)); }},
      {"add bad spline", [&](Sketch& s) { return asBool(s.addEntity(Spline{{{0, 0}, {0, 0}, {1, 0}}, true, {}}, true)); }},
      {"insert id 0", [](Sketch& s) { return s.insertEntity({0, Point{}}); }},
      {"insert taken id", [](Sketch& s) { return s.insertEntity({7, Point{}}); }},
      {"insert bad geometry", [](Sketch& s) { return s.insertEntity({200, Circle{{0, 0}, 0}}); }},
      {"add repeat", [&](Sketch& s) { return asBool(s.addConstraint(constraintOf(K::horizontal, {}, {1}))); }},
      {"add bad shape", [&](Sketch& s) { return asBool(s.addConstraint(constraintOf(K::parallel, {}, {1, 3}))); }},
      {"add missing", [&](Sketch& s) { return asBool(s.addConstraint(constraintOf(K::fix, {}, {42}))); }},
      {"insert constraint id 0", [](Sketch& s) { return s.insertConstraint({0, K::fix, {}, {1}}); }},
      {"insert constraint taken id", [](Sketch& s) { return s.insertConstraint({2, K::fix, {}, {1}}); }},
      {"insert bad constraint", [](Sketch& s) { return s.insertConstraint({300, K::radius, {}, {1}, 1}); }},
      {"remove missing entity", [](Sketch& s) { return s.removeEntity(42); }},
      {"remove missing constraint", [](Sketch& s) { return s.removeConstraint(1); }},
      {"set geometry of missing", [](Sketch& s) { return s.setGeometry(42, Point{}); }},
      {"set bad geometry", [](Sketch& s) { return s.setGeometry(1, Circle{{0, 0}, -1}); }},
      {"reshape to another kind", [](Sketch& s) { return s.reshapeEntity(1, Circle{{0, 0}, 1}); }},
      {"reshape spline count", [&](Sketch& s) { return s.reshapeEntity(4, Spline{{{0, 0}, {3, 0}}, true, {}}); }},
      {"reshape spline mode", [&](Sketch& s) { return s.reshapeEntity(4, Spline{fit.points, false, {}}); }},
      {"reshape bad", [](Sketch& s) { return s.reshapeEntity(1, Line{{2, 2}, {2, 2}}); }},
      {"drive missing", [](Sketch& s) { return s.setDriven(42, true); }},
      {"drive relation", [](Sketch& s) { return s.setDriven(6, true); }},
      {"make driving with bad value", [](Sketch& s) { return s.setDriven(8, false); }},
      {"parameter of relation", [](Sketch& s) { return s.setParameter(9, 5); }},
      {"parameter of missing", [](Sketch& s) { return s.setParameter(42, 5); }},
      {"value of missing", [](Sketch& s) { return s.setDimensionValue(42, 1); }},
      {"value of relation", [](Sketch& s) { return s.setDimensionValue(6, 1); }},
      {"value of driven", [](Sketch& s) { return s.setDimensionValue(8, 1); }},
      {"bad value", [](Sketch& s) { return s.setDimensionValue(7, NAN); }},
  };
  CountingIds source;
  source.next = 100;
  Sketch before = richSketch();
  before.ids = &source;
  const std::string whole = describe(before);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sketch s = before;
    EXPECT_EQ(refusalOf(c.edit(s)).code, core::code::refused);
    EXPECT_EQ(describe(s), whole);
    EXPECT_EQ(source.next, 100u);  // no id drawn for a refused edit
  }
  Sketch s = before;
  EXPECT_FALSE(s.renumberEntity(1, 9));
  EXPECT_FALSE(s.renumberEntity(1, 0));
  EXPECT_FALSE(s.renumberEntity(42, 50));
  EXPECT_FALSE(s.setConstruction(42, true));
  EXPECT_FALSE(s.setReference(42, true));
  s.movePointReferences({42, R::end}, {1, R::end});
  s.removeConstraintsAt({2, R::start});
  EXPECT_EQ(describe(s), whole);
}

TEST(SketchDimensions, ADrivenValueIsRefusedBeforeTheValueIsChecked) {
  Sketch s = richSketch();
  expectRefused(s.setDimensionValue(8, 0),
                "Distance: a driven dimension's value is what the geometry measures; it cannot be set");
  expectRefused(s.setDriven(8, false),
                "Distance: the value must be more than nothing (to put two points together, make them coincident)");
  // Setting the flag it already has needs no check.
  ASSERT_FALSE(core::isError(s.setDriven(8, true)));
  EXPECT_EQ(s.findConstraint(8)->value, -1);
}

TEST(SketchEdits, AcceptedEditsChangeOnlyWhatTheyName) {
  Sketch s = richSketch();
  Sketch want = s;
  ASSERT_FALSE(core::isError(s.reshapeEntity(2, Line{{0, 1}, {4, 2}})));
  std::get<Line>(want.entities[1].geometry).end = {4, 2};
  EXPECT_EQ(describe(s), describe(want));
  ASSERT_FALSE(core::isError(s.setDimensionValue(7, 3)));
  want.constraints[1].value = 3;
  EXPECT_EQ(describe(s), describe(want));
  ASSERT_FALSE(core::isError(s.setParameter(7, 12)));
  want.constraints[1].parameter = 12;
  EXPECT_EQ(describe(s), describe(want));
  // An entity inserted past the counter moves it; the design's source is told too.
  CountingIds source;
  source.next = 100;
  s.ids = &source;
  want.ids = &source;
  ASSERT_FALSE(core::isError(s.insertEntity({500, Point{{1, 1}}, false, true})));
  want.entities.push_back({500, Point{{1, 1}}, false, true});
  want.nextId = 501;
  EXPECT_EQ(describe(s), describe(want));
  EXPECT_EQ(source.next, 501u);
  EXPECT_EQ(added(s.addConstraint(constraintOf(K::fix, {}, {500}))), 501u);
}

// The slow reference for the duplicate search: the first stored constraint of
// the same kind whose entities and points are equal, or a pair swapped; a
// dimension other than a distance only with the same option.
bool repeatsAStoredOne(const Sketch& s, const Constraint& c) {
  auto match = [](const auto& a, const auto& b) {
    return a == b || (a.size() == 2 && b.size() == 2 && a[0] == b[1] && a[1] == b[0]);
  };
  const bool sided = isDimension(c.kind) && c.kind != K::distance;
  for (const auto& stored : s.constraints) {
    if (stored.kind == c.kind && match(stored.entities, c.entities) && match(stored.points, c.points) &&
        !(sided && stored.option != c.option)) {
      return true;
    }
  }
  return false;
}

// Lookups by id, and the duplicate test, answer as a scan of the lists would,
// after every kind of edit and after changes made to the lists directly.
void expectIndexAgreesWithScan(const Sketch& s, std::mt19937& random) {
  std::uint64_t largest = 0;
  for (const auto& e : s.entities) {
    ASSERT_EQ(s.findEntity(e.id), &e);
    largest = std::max(largest, e.id);
  }
  for (const auto& c : s.constraints) {
    ASSERT_EQ(s.findConstraint(c.id), &c);
    largest = std::max(largest, c.id);
  }
  for (std::uint64_t id = 1; id <= largest + 1; ++id) {
    const bool entity = std::any_of(s.entities.begin(), s.entities.end(), [id](const auto& e) { return e.id == id; });
    const bool constraint =
        std::any_of(s.constraints.begin(), s.constraints.end(), [id](const auto& c) { return c.id == id; });
    ASSERT_EQ(s.findEntity(id) != nullptr, entity) << id;
    ASSERT_EQ(s.findConstraint(id) != nullptr, constraint) << id;
  }
  std::vector<std::uint64_t> lines;
  for (const auto& e : s.entities) {
    if (kindOf(e.geometry) == EntityKind::line) lines.push_back(e.id);
  }
  if (lines.size() < 2) return;
  auto line = [&] { return lines[random() % lines.size()]; };
  auto end = [&] { return PointRef{line(), random() % 2 ? R::start : R::end, 0}; };
  for (int k = 0; k < 8; ++k) {
    Constraint c;
    switch (random() % 5) {
      case 4:
        // A stored relation again, its pairs given the other way round.
        if (s.constraints.empty()) continue;
        c = s.constraints[random() % s.constraints.size()];
        c.id = 0;
        std::reverse(c.points.begin(), c.points.end());
        if (c.entities.size() == 2) std::reverse(c.entities.begin(), c.entities.end());
        break;
      case 0: c = constraintOf(K::horizontal, {}, {line()}); break;
      case 1: c = constraintOf(K::parallel, {}, {line(), line()}); break;
      case 2: c = constraintOf(K::coincident, {end(), end()}, {}); break;
      default: c = constraintOf(K::angle, {}, {line(), line()}, 1, false, static_cast<std::int32_t>(random() % 2));
    }
    Sketch probe = s;
    if (core::isError(probe.checkConstraint(c))) continue;
    const bool repeats = repeatsAStoredOne(s, c);
    const auto r = probe.addConstraint(c);
    ASSERT_EQ(core::isError(r), repeats) << constraintKey(c.kind);
  }
}

TEST(SketchIndex, LookupsAndRepeatsAgreeWithAScanThroughEveryEdit) {
  std::mt19937 random(7);
  Sketch s;
  auto someId = [&]() -> std::uint64_t {
    std::vector<std::uint64_t> ids;
    for (const auto& e : s.entities) ids.push_back(e.id);
    return ids.empty() ? 1 : ids[random() % ids.size()];
  };
  auto someLineEnd = [&]() -> PointRef {
    for (int tries = 0; tries < 8; ++tries) {
      const EntityRecord* e = s.findEntity(someId());
      if (e && kindOf(e->geometry) == EntityKind::line) return {e->id, random() % 2 ? R::start : R::end, 0};
    }
    return {1, R::start, 0};
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const double x = static_cast<double>(random() % 50);
    switch (random() % 12) {
      case 0:
      case 1:
      case 2: (void)s.addEntity(Line{{x, 0}, {x + 1, 1}}, false); break;
      case 3: (void)s.insertEntity({1 + random() % 600, Line{{x, 2}, {x, 3}}}); break;
      case 4: (void)s.addConstraint(constraintOf(K::horizontal, {}, {someId()})); break;
      case 5: (void)s.addConstraint(constraintOf(K::coincident, {someLineEnd(), someLineEnd()}, {})); break;
      case 6: (void)s.insertConstraint({1 + random() % 600, K::parallel, {}, {someId(), someId()}}); break;
      case 7: (void)s.removeEntity(someId()); break;
      case 8:
        if (!s.constraints.empty()) (void)s.removeConstraint(s.constraints[random() % s.constraints.size()].id);
        break;
      case 9: (void)s.renumberEntity(someId(), 1 + random() % 600); break;
      case 10: s.movePointReferences(someLineEnd(), someLineEnd()); break;
      default:
        if (random() % 2) {
          (void)s.setGeometry(someId(), Circle{{x, 0}, 1});
        } else {
          // Changed directly, as a solve writes its entities back, or a
          // record appended straight to the list.
          Sketch moved = s;
          for (auto& e : moved.entities) {
            if (auto* l = std::get_if<Line>(&e.geometry)) l->end.y += 1;
          }
          s.entities = std::move(moved.entities);
          s.constraints.push_back({2000 + static_cast<std::uint64_t>(step), K::fix, {}, {someId()}});
        }
    }
    expectIndexAgreesWithScan(s, random);
  }
}

// A refused add leaves the index as it was: the next add takes the id the
// refused one would have had, and every lookup still answers.
TEST(SketchIndex, ARefusedAddLeavesEveryLookupAnswering) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}});
  const auto parallel = added(s.addConstraint(constraintOf(K::parallel, {}, {1, 2})));
  expectRefused(s.addConstraint(constraintOf(K::parallel, {}, {2, 1})), "Parallel: that is constrained so already");
  expectRefused(s.addEntity(Line{{3, 3}, {3, 3}}, false), "a line needs two different ends");
  EXPECT_EQ(s.findConstraint(parallel)->kind, K::parallel);
  EXPECT_EQ(s.findEntity(2)->id, 2u);
  EXPECT_EQ(added(s.addConstraint(constraintOf(K::horizontal, {}, {1}))), parallel + 1);
  EXPECT_EQ(s.findConstraint(parallel + 1)->kind, K::horizontal);
}

}  // namespace
}  // namespace torv::kest::sketch
