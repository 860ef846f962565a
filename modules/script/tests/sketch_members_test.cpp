/*
 * Tests the Python-facing surface of a sketch and of its entity, point, pattern, profile and
 * constraint wrappers. It checks their member lists, docstrings, equality and hashing, refusal
 * messages and the undo step each constraint records. The fixture draws six entities in sketch S1
 * and one line in S2, then binds each wrapper to a name in one shared Python dict. Each test then
 * evaluates expressions against that dict, or runs snippets through raised() to read back the
 * error text. Wrappers keep only a shared design reference and ids, so tests can delete features
 * or null the design under them and see how each read reacts.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// A sketch "S1" with two lines apart, a point entity, a circle, an arc and a
// spline; a second sketch "S2" with a line of its own. Each object is a name
// in the scope the snippets run in, with the module as `q`.
struct ClassesTwoSketch : testing::ReadersOneDesign {
  // Members initialise in declaration order, so both sketches exist before draw() runs. ids keeps
  // the six drawn ids in the order the shapes are listed, and the constructor pairs them with a,
  // b, p, c, arc and sp in that order.
  PySketch s = sketch("S1");
  PySketch other = sketch("S2");
  std::vector<std::uint64_t> ids =
      draw(s, {sketch::Line{{0, 0}, {10, 3}}, sketch::Line{{0, 20}, {10, 25}}, sketch::Point{{40, 40}},
               sketch::Circle{{50, 0}, 5}, sketch::Arc{{80, 0}, 5, 0, 1.5},
               sketch::Spline{{{0, 50}, {5, 55}, {10, 50}}, false, {}}});
  std::uint64_t otherLine = draw(other, {sketch::Line{{0, 0}, {5, 5}}}).at(0);
  // One dict serves as the globals for every exec and eval. Names a test adds later, such as again
  // or made, sit beside the fixture's names.
  py::dict scope;

  // The helper is defined before the module and wrappers are bound, but it only looks up cls when
  // called, so the order does not matter here.
  ClassesTwoSketch() {
    // A class's members, less what every class of the module has (the
    // module, the docstring, the binding layer's refusing __init__) and the
    // None that marks a class with __eq__ alone as unhashable.
    py::exec("def classes_two_members(cls):\n"
             "    return [n for n, v in cls.__dict__.items()\n"
             "            if n not in ('__module__', '__doc__', '__init__') and not (n == '__hash__' and v is None)]\n",
             scope);
    // The tests reach the classes themselves (q.Sketch, q.Feature, q.Parameter) through this name.
    scope["q"] = py::module_::import("quorvane");
    scope["s"] = py::cast(s);
    scope["s2"] = py::cast(other);
    const char* names[] = {"a", "b", "p", "c", "arc", "sp"};
    // Pairs ids[i] with names[i]. It needs ids to hold no more than the six names, which the six
    // shapes drawn above provide.
    for (std::size_t i = 0; i < ids.size(); ++i) scope[names[i]] = py::cast(PyEntity{ref, s.id, ids[i]});
    scope["other_line"] = py::cast(PyEntity{ref, other.id, otherLine});
  }
  // py::eval takes a single expression. Statements and assignments in Python go through raised(),
  // or through scope from C++.
  py::object eval(const std::string& expression) { return py::eval(expression, scope); }
  // "Error: <message>" for a refusal, the Python type's name for another
  // exception, "" when the snippet runs.
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
  // Throws a cast error if the expression does not yield a str.
  std::string text(const std::string& expression) { return eval(expression).cast<std::string>(); }
};

// Member order follows the class __dict__, which keeps definition order. So the first-four and
// last-three checks pin down how the class is built, not just what it contains.
TEST(ClassesTwoSketchSurface, MembersInTheirOrderWithTheirSignatures) {
  ClassesTwoSketch d;
  auto names = d.eval("classes_two_members(q.Sketch)")
                   .cast<std::vector<std::string>>();
  // ASSERT stops the test if the list is short, so the begin()+4 and end()-3 slices below never
  // step outside it.
  ASSERT_EQ(names.size(), 93u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"feature", "import_dxf", "export_dxf", "name"}));
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"__eq__", "__hash__", "__repr__"}));
  EXPECT_EQ(d.text("q.Sketch.add_rectangle.__doc__"),
            "add_rectangle(self: quorvane.Sketch, corner: object, opposite: object) -> list\n\n"
            "Four lines round a rectangle with its sides along X and Y, joined and kept level and upright: "
            "[bottom, right, top, left].\n");
  // rfind with position 0 is a prefix test. Only the signature line is fixed, not the rest of the
  // docstring.
  EXPECT_EQ(d.text("q.Sketch.parallel.__doc__").rfind(
                "parallel(self: quorvane.Sketch, arg0: object, arg1: object) -> quorvane.SketchConstraint", 0),
            0u);
  // Given by position only.
  EXPECT_EQ(d.raised("s.parallel(a, arg1=b)"), "TypeError");
  // Plain tuples are accepted as corners; the empty string means the snippet ran without raising.
  EXPECT_EQ(d.raised("s.add_rectangle((100, 0), (101, 2))"), "");
  // dof is read after the rectangle above has been added.
  EXPECT_GT(d.eval("s.dof").cast<int>(), 0);
}

TEST(ClassesTwoSketchSurface, EachObjectClassHasItsMembers) {
  ClassesTwoSketch d;
  struct Row {
    const char* cls;
    std::size_t count;
    const char* first;
  };
  // Each row gives a class, its member count after the filter, and its first member. The loop also
  // requires every class to end with __repr__.
  for (auto row : {Row{"SketchEntity", 31, "id"}, Row{"SketchPoint", 6, "at"}, Row{"SketchPattern", 10, "kind"},
                   Row{"SketchProfile", 8, "sketch"}, Row{"SketchConstraint", 12, "id"}}) {
    SCOPED_TRACE(row.cls);
    auto names = d.eval(std::string("classes_two_members(q.") + row.cls + ")")
                     .cast<std::vector<std::string>>();
    ASSERT_EQ(names.size(), row.count);
    EXPECT_EQ(names.front(), row.first);
    EXPECT_EQ(names.back(), "__repr__");
  }
}

// Covers the sketch wrapper itself: its name, length, feature, equality and hashing, and how reads
// fail once the sketch or the design is gone.
TEST(ClassesTwoSketchItself, FeatureNameLengthAndEquality) {
  ClassesTwoSketch d;
  EXPECT_EQ(d.text("s.name"), "S1");
  EXPECT_EQ(d.eval("len(s)").cast<int>(), 6);
  EXPECT_TRUE(d.eval("isinstance(s.feature, q.Feature)").cast<bool>());
  EXPECT_EQ(d.eval("s.feature").cast<const PyFeature&>().id, d.s.id);
  // again is a separate wrapper built from the same reference and feature id. Equality, hash and
  // set membership all treat it as s.
  d.scope["again"] = py::cast(PySketch{d.ref, d.s.id});
  EXPECT_TRUE(d.eval("s == again and hash(s) == hash(again) and len({s, again}) == 1").cast<bool>());
  // Comparing with an int or with an entity gives unequal rather than raising.
  EXPECT_TRUE(d.eval("s != s2 and s != 5 and s != a").cast<bool>());
  EXPECT_EQ(d.text("repr(s)"), "<Sketch S1: 6 entities>");
  // Passing a whole sketch where a line is wanted is refused. The message then shows the sketch's
  // repr, so only its start is checked.
  EXPECT_EQ(d.raised("s.vertical(s2)").rfind("Error: Vertical takes a line or two points, not <Sketch ", 0), 0u);

  // The wrapper s survives deleting its feature; each read afterwards reports the sketch as gone.
  ASSERT_FALSE(core::isError(d.design.deleteFeature(d.s.id)));
  EXPECT_EQ(d.raised("s.name"), "Error: This sketch is no longer in the design.");
  EXPECT_EQ(d.raised("len(s)"), "Error: This sketch is no longer in the design.");
  // A null design pointer stands for a closed design. s.feature then reports the closed design
  // rather than the deleted sketch, so the closed check comes first.
  d.ref->design = nullptr;
  EXPECT_EQ(d.raised("s.feature"), "Error: The design is closed.");
  EXPECT_TRUE(d.eval("s == again").cast<bool>());  // compares what it holds only
}

// Five bad calls each give their own message, and the empty undo list afterwards shows none of
// them left a step.
TEST(ClassesTwoSketchConstraints, RefusalsChangeNothing) {
  ClassesTwoSketch d;
  struct Row {
    const char* code;
    const char* message;
  };
  for (auto row : {
           Row{"s.vertical(5)", "Error: Vertical takes a line or two points, not 5."},
           Row{"s.tangent(a.end_point, c)",
               "Error: Tangent takes the two ends that meet (curve.start_point or curve.end_point of each)."},
           Row{"s.smooth(sp.end_point, a)",
               "Error: Smooth takes the two ends that meet (curve.start_point or curve.end_point of each)."},
           Row{"s.parallel(a, other_line)", "Error: That entity is of another sketch."},
           Row{"s.equal(a, 3)", "Error: Equal takes two entities, not 3."},
       }) {
    EXPECT_EQ(d.raised(row.code), row.message) << row.code;
  }
  EXPECT_TRUE(d.design.undoNames().empty());
  // A missing argument is caught by the binding layer as a TypeError, before any of the module's
  // own checks.
  EXPECT_EQ(d.raised("s.horizontal()"), "TypeError");
}

// The fixture is built inside the loop, so each call starts from an empty history and undoNames
// holds only that call's step.
TEST(ClassesTwoSketchConstraints, EachIsOneUndoStepOfItsKind) {
  struct Row {
    const char* code;
    const char* kind;
    const char* step;
  };
  for (auto row : {
           Row{"s.horizontal(a)", "horizontal", "Horizontal"},
           Row{"s.vertical(a.start_point, p)", "vertical", "Vertical"},
           Row{"s.parallel(a, b)", "parallel", "Parallel"},
           Row{"s.perpendicular(a, b)", "perpendicular", "Perpendicular"},
           Row{"s.collinear(a, b)", "collinear", "Collinear"},
           Row{"s.equal(a, b)", "equal", "Equal"},
           Row{"s.concentric(c, arc)", "concentric", "Concentric"},
           Row{"s.tangent(a, c)", "tangent", "Tangent"},
           Row{"s.tangent(sp.end_point, arc.start_point)", "tangent", "Tangent"},
       }) {
    SCOPED_TRACE(row.code);
    ClassesTwoSketch d;
    auto made = d.eval(row.code);
    ASSERT_TRUE(py::isinstance<PyConstraint>(made));
    d.scope["made"] = made;
    EXPECT_EQ(d.text("made.kind"), row.kind);
    // Exactly one step, named for the constraint, not one per point or entity.
    EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{row.step});
  }
}

// Checks what identifies each entity kind: kind, id, owning sketch, reference and construction
// flags, and which point each accessor returns.
TEST(ClassesTwoEntity, WhatIdentifiesIt) {
  ClassesTwoSketch d;
  EXPECT_EQ(d.eval("[e.kind for e in (a, p, c, arc, sp)]").cast<std::vector<std::string>>(),
            (std::vector<std::string>{"line", "point", "circle", "arc", "spline"}));
  EXPECT_EQ(d.eval("a.id").cast<std::uint64_t>(), d.ids[0]);
  EXPECT_TRUE(d.eval("a.sketch == s and not a.reference").cast<bool>());
  EXPECT_EQ(d.eval("p.at").cast<std::vector<double>>(), (std::vector<double>{40, 40}));
  EXPECT_FALSE(d.eval("sp.fit").cast<bool>());
  // which names the role a point plays on its entity: point, center, start or end.
  EXPECT_TRUE(d.eval("p.point.which == 'point' and c.center_point.which == 'center'").cast<bool>());
  EXPECT_TRUE(d.eval("sp.start_point.which == 'start' and arc.end_point.which == 'end'").cast<bool>());
  EXPECT_FALSE(d.eval("a.construction").cast<bool>());
}

// Each kind refuses the accessors it lacks with its own sentence, and the test adds the common
// "Error: " prefix.
TEST(ClassesTwoEntity, AKindWithoutThePointOrValueSaysSo) {
  ClassesTwoSketch d;
  struct Row {
    const char* code;
    const char* message;
  };
  for (auto row : {
           Row{"c.start_point", "a circle has no start."},
           Row{"p.end_point", "a point has no end."},
           Row{"a.center_point", "a line has no centre."},
           Row{"sp.center_point", "a spline has no centre."},
           Row{"a.at", "a line has no position of its own (see start, end, center)."},
           Row{"arc.fit", "an arc has no points to pass through or be drawn toward."},
           Row{"c.point", "a circle has no point of its own (see start_point, end_point, center_point)."},
       }) {
    EXPECT_EQ(d.raised(row.code), std::string("Error: ") + row.message) << row.code;
  }
}

TEST(ClassesTwoEntity, EqualityHoldsTheSketchAndTheId) {
  ClassesTwoSketch d;
  d.scope["again"] = py::cast(PyEntity{d.ref, d.s.id, d.ids[0]});
  // The same id in another sketch is another entity; it may share the hash.
  d.scope["namesake"] = py::cast(PyEntity{d.ref, d.other.id, d.ids[0]});
  EXPECT_TRUE(d.eval("a == again and hash(a) == hash(again) and len({a, again}) == 1").cast<bool>());
  // A set of two shows a and namesake stay distinct even if their hashes collide. A line also
  // differs from its own start point.
  EXPECT_TRUE(d.eval("a != namesake and len({a, namesake}) == 2 and a != b and a != a.start_point").cast<bool>());
}

TEST(ClassesTwoPoint, WhereItIsAndWhatItIsOf) {
  ClassesTwoSketch d;
  EXPECT_EQ(d.eval("a.end_point.at").cast<std::vector<double>>(), (std::vector<double>{10, 3}));
  EXPECT_TRUE(d.eval("a.end_point.entity == a and a.start_point.index == 0").cast<bool>());
  EXPECT_TRUE(d.eval("a.start_point == a.start_point and a.start_point != a.end_point").cast<bool>());
  // Same entity id and role as a.start_point, but in S2; the differing sketch alone makes it
  // unequal.
  d.scope["namesake"] = py::cast(PyPoint{d.ref, d.other.id, {.entity = d.ids[0], .role = sketch::PointRole::start}});
  EXPECT_TRUE(d.eval("a.start_point != namesake").cast<bool>());
  EXPECT_EQ(d.raised("{a.start_point}"), "TypeError");  // equality without a hash
  // ids[5] is the spline sp, and a node point carries an index along with its role.
  d.scope["node"] = py::cast(PyPoint{d.ref, d.s.id, {.entity = d.ids[5], .role = sketch::PointRole::node, .index = 1}});
  EXPECT_TRUE(d.eval("node.which == 'node' and node.index == 1").cast<bool>());
  // 999 is not among the ids drawn in S1, so reading the point's entity reports it missing.
  d.scope["gone"] = py::cast(PyPoint{d.ref, d.s.id, {.entity = 999, .role = sketch::PointRole::start}});
  EXPECT_EQ(d.raised("gone.entity"), "Error: This sketch point is no longer in the design.");
}

// Checks a pattern wrapper (kind, count parameter, addressing by index) and a profile wrapper (its
// sketch and a point inside it).
TEST(ClassesTwoPatternAndProfile, KindCountSketchAndInside) {
  ClassesTwoSketch d;
  (void)d.rectangle(d.other, 0, 10, 20, 30);
  // Repeats the point entity p; count and spacing are given as expression text.
  model::RectangularPatternSpec spec{.sources = {d.ids[2]}, .count = "3", .spacing = "5"};
  ASSERT_FALSE(core::isError(d.design.addRectangularSketchPattern(d.s.id, spec)));
  // A pattern wrapper is addressed by sketch and index. With one pattern stored, index 0 exists
  // and index 1 does not.
  d.scope["pattern"] = py::cast(PyPattern{d.ref, d.s.id, 0});
  EXPECT_EQ(d.text("pattern.kind"), "rectangular");
  EXPECT_TRUE(d.eval("isinstance(pattern.count, q.Parameter)").cast<bool>());
  // pattern.count wraps the parameter whose id the stored pattern holds.
  EXPECT_EQ(d.eval("pattern.count").cast<const PyParameter&>().id, d.design.feature(d.s.id)->patterns[0].count);
  d.scope["later"] = py::cast(PyPattern{d.ref, d.s.id, 1});
  EXPECT_EQ(d.raised("later.kind"), "Error: This pattern is no longer in the design.");

  auto profile = testing::readersOneOk(d.design.profileRefOf(d.other.id, 0));
  d.scope["profile"] = py::cast(PyProfile{d.ref, profile});
  EXPECT_TRUE(d.eval("profile.sketch == s2").cast<bool>());
  auto inside = d.eval("profile.inside").cast<std::vector<double>>();
  ASSERT_EQ(inside.size(), 2u);
  // The inside point must fall within the S2 rectangle's span, x between 0 and 20 and y between 10
  // and 30.
  EXPECT_TRUE(inside[0] > 0 && inside[0] < 20 && inside[1] > 10 && inside[1] < 30);
}

TEST(ClassesTwoConstraint, IdKindDrivenAndEquality) {
  ClassesTwoSketch d;
  // The constraint is kept in scope so the snippets below can read and assign to it.
  d.scope["level"] = d.eval("s.horizontal(a)");
  auto id = d.eval("level").cast<const PyConstraint&>().id;
  EXPECT_EQ(d.eval("level.id").cast<std::uint64_t>(), id);
  EXPECT_EQ(d.text("level.kind"), "horizontal");
  EXPECT_FALSE(d.eval("level.driven").cast<bool>());
  d.scope["again"] = py::cast(PyConstraint{d.ref, d.s.id, id});
  // namesake pairs S1's constraint id with S2. Equality sees the sketch, and S2 holds no such
  // constraint.
  d.scope["namesake"] = py::cast(PyConstraint{d.ref, d.other.id, id});
  EXPECT_TRUE(d.eval("level == again and hash(level) == hash(again) and level != namesake").cast<bool>());
  // Setting driven on a non-dimension is refused. The message starts with the quoted sketch name,
  // and the rest is matched only in part.
  const auto notDimension = d.raised("level.driven = True");
  EXPECT_EQ(notDimension.rfind("Error: \"S1\": ", 0), 0u) << notDimension;
  EXPECT_NE(notDimension.find(" is not a dimension: it cannot be driven"), std::string::npos) << notDimension;
  EXPECT_EQ(d.raised("namesake.kind"), "Error: This sketch constraint is no longer in the design.");
}

}  // namespace
}  // namespace torv::kest::script
