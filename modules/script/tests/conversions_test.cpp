/*
 * Checks how Python values become geometry arguments and back: points, vectors, positions,
 * placements, sheet points, units and sketch point references. Most tests build a UnitDesign with
 * the length unit they need, make a Python object from an expression with eval, and call the
 * converter directly. Each expected failure text is the converter's message, a bare name such as
 * "RuntimeError", or empty when the call is expected to pass. Inputs given in design units come
 * back in millimetres, while vectors, positions and sheet points are taken as given.
 */
#include <pybind11/embed.h>

#include "conversions.hpp"
#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::startedHost;

// A design whose length unit is `symbol`.
struct UnitDesign {
  model::Design design{*scriptRegistry()};
  explicit UnitDesign(const char* symbol) {
    startedHost();
    // The settings are copied, changed and handed to setUnits as a whole, and that call is
    // expected to succeed.
    auto settings = design.settings;
    settings.units.length = params::unitBySymbol(symbol);
    auto r = design.setUnits(settings);
    EXPECT_FALSE(core::isError(r));
  }
};

// Each text yields 1 and 2 through a different iterable: a list, a mixed tuple, a generator, map
// over the characters '1' and '2', dict keys, and the tuple that zip produces. In inches each
// comes back in millimetres, 25.4 and 50.8.
TEST(PointArg, TakesTwoNumbersFromAnyIterableInDesignUnits) {
  UnitDesign inches("in");
  const char* accepted[] = {"[1, 2]", "(1.0, 2)", "(x for x in (1, 2))", "map(float, '12')", "{1: 0, 2: 0}.keys()",
                            "zip((1,), (2,)).__next__()"};
  for (const auto* text : accepted) {
    SCOPED_TRACE(text);
    auto p = pointArg(inches.design, eval(text), "A point");
    EXPECT_DOUBLE_EQ(p.x, 25.4);
    EXPECT_DOUBLE_EQ(p.y, 50.8);
  }
}

// Each refusal quotes the repr of the value. A string or bytes of two characters is refused though
// it iterates to two items, and a NaN shows as nan. The empty text marks (1e308, 1) as accepted in
// millimetres. 10**400 is quoted in full: a 1 followed by 400 zeros.
TEST(PointArg, RefusesOtherShapesWithTheReprOfTheValue) {
  UnitDesign mm("mm");
  const struct {
    const char* value;
    std::string says;
  } cases[] = {
      {"'12'", "Error: A line's start is (x, y), not '12'."},
      {"b'12'", "Error: A line's start is (x, y), not b'12'."},
      {"(1, 2, 3)", "Error: A line's start is (x, y), not (1, 2, 3)."},
      {"('a', 'b')", "Error: A line's start is (x, y), not ('a', 'b')."},
      {"5", "Error: A line's start is (x, y), not 5."},
      {"(float('nan'), 1)", "Error: A line's start is (x, y), not (nan, 1)."},
      {"(1e308, 1)", ""},
      {"(10**400, 1)", "Error: A line's start is (x, y), not (" + std::string(401, '0').replace(0, 1, "1") + ", 1)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return pointArg(mm.design, eval(c.value), "A line's start"); }), c.says);
  }
}

// An endless counter, a pair whose first item raises from __float__, and a generator that raises
// after one item must all end in the usual refusal.
TEST(PointArg, HostileIterablesAreRefusedNotFollowed) {
  UnitDesign mm("mm");
  py::exec(
      "import itertools\n"
      "class BadFloat:\n    def __float__(self): raise ValueError('no')\n"
      "def raising():\n    yield 1\n    raise ValueError('iterator')\n",
      py::module_::import("__main__").attr("__dict__"));
  const char* values[] = {"itertools.count()", "(BadFloat(), 1)", "raising()"};
  for (const auto* text : values) {
    SCOPED_TRACE(text);
    // rfind from position 0 returns zero only when the message starts with this prefix.
    EXPECT_EQ(failure([&] { return pointArg(mm.design, eval(text), "A point"); }).rfind("Error: A point is (x, y), not ", 0),
              0u);
  }
}

// 1 cm is 10 mm, so (1, -2) becomes (10, -20).
TEST(PointArg, AnInchDesignScalesFromMillimetresOnTheWayIn) {
  UnitDesign cm("cm");
  auto p = pointArg(cm.design, eval("(1, -2)"), "A point");
  EXPECT_DOUBLE_EQ(p.x, 10);
  EXPECT_DOUBLE_EQ(p.y, -20);
}

TEST(PointTuple, GivesDesignUnitsSnappedForDisplay) {
  UnitDesign inches("in");
  EXPECT_EQ(py::repr(pointTuple(inches.design, {25.4, 0, -0.0})).cast<std::string>(), "(1.0, 0.0, 0.0)");
  UnitDesign mm("mm");
  EXPECT_EQ(py::repr(pointTuple(mm.design, {3e-13, 1.0000000000004, -7.25})).cast<std::string>(),
            "(0.0, 1.0, -7.25)");
  EXPECT_EQ(py::repr(sketchPointTuple(inches.design, {-50.8, 12.7})).cast<std::string>(), "(-2.0, 0.5)");
}

// No design is passed, so nothing is scaled. A generator, a pair, a string or an infinity gets the
// message, while a text item or an integer too large for a double fails as RuntimeError.
TEST(VectorArg, TakesAListOrTupleOfThreeNumbersAsGiven) {
  startedHost();
  auto v = vectorArg(eval("[0, 0.5, -1]"), "A direction");
  EXPECT_EQ(v, (std::array<double, 3>{0, 0.5, -1}));
  const struct {
    const char* value;
    const char* says;
  } cases[] = {
      {"(x for x in (1, 2, 3))", "Error: A direction is three numbers: (x, y, z)."},
      {"(1, 2)", "Error: A direction is three numbers: (x, y, z)."},
      {"'abc'", "Error: A direction is three numbers: (x, y, z)."},
      {"(1, float('inf'), 2)", "Error: A direction is three numbers: (x, y, z)."},
      {"('a', 1, 2)", "RuntimeError"},
      {"(10**400, 1, 2)", "RuntimeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return vectorArg(eval(c.value), "A direction"); }), c.says);
  }
}

// A pair or a NaN gets the position message, but a string fails as RuntimeError.
TEST(PositionArg, NoneIsTheOriginAndOtherwiseThreeNumbers) {
  startedHost();
  EXPECT_EQ(positionArg(py::none()), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(positionArg(eval("(1, 2, 3)")), (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(failure([] { return positionArg(eval("(1, 2)")); }), "Error: A position is (x, y, z).");
  EXPECT_EQ(failure([] { return positionArg(eval("(1, 2, float('nan'))")); }), "Error: A position is (x, y, z).");
  EXPECT_EQ(failure([] { return positionArg(eval("'abc'")); }), "RuntimeError");
}

// Three numbers are a translation scaled to millimetres, so 1, 2, 3 cm give 10, 20, 30.
TEST(PlacementArg, ThreeNumbersTranslateInDesignUnits) {
  UnitDesign cm("cm");
  auto t = placementArg(cm.design, eval("[1, 2, 3]"));
  auto want = math::Matrix4::translation({10, 20, 30});
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(t.m[i], want.m[i]) << i;
  EXPECT_EQ(placementArg(cm.design, py::none()).m, math::Matrix4::identity().m);
}

// Read row by row, the first row's second number, -1, lands at at(0, 1). The fourth column's 1, 2,
// 3 is scaled to 10, 20, 30 and kept in m[12] to m[14], while the final 1 is not scaled.
TEST(PlacementArg, SixteenNumbersAreRowByRowWithTheTranslationScaled) {
  UnitDesign cm("cm");
  auto t = placementArg(cm.design, eval("(0, -1, 0, 1,  1, 0, 0, 2,  0, 0, 1, 3,  0, 0, 0, 1)"));
  EXPECT_DOUBLE_EQ(t.at(0, 1), -1);
  EXPECT_DOUBLE_EQ(t.at(1, 0), 1);
  EXPECT_DOUBLE_EQ(t.m[12], 10);
  EXPECT_DOUBLE_EQ(t.m[13], 20);
  EXPECT_DOUBLE_EQ(t.m[14], 30);
  EXPECT_DOUBLE_EQ(t.m[15], 1);
}

// 1e308 passes in millimetres but not in inches, where multiplying by 25.4 leaves the range of a
// double. A bare number fails as RuntimeError.
TEST(PlacementArg, OtherCountsAndNonFiniteNumbersAreRefused) {
  UnitDesign mm("mm");
  const std::string says = "Error: A placement is (x, y, z) or sixteen numbers, row by row.";
  EXPECT_EQ(failure([&] { return placementArg(mm.design, eval("(1, 2, 3, 4)")); }), says);
  EXPECT_EQ(failure([&] { return placementArg(mm.design, eval("range(17)")); }), says);
  EXPECT_EQ(failure([&] { return placementArg(mm.design, eval("(1, float('nan'), 3)")); }), says);
  EXPECT_EQ(failure([&] { return placementArg(mm.design, eval("(1e308, 1, 3)")); }), "");
  UnitDesign inches("in");
  EXPECT_EQ(failure([&] { return placementArg(inches.design, eval("(1e308, 1, 3)")); }), says);
  EXPECT_EQ(failure([&] { return placementArg(mm.design, eval("5")); }), "RuntimeError");
}

// Sheet points stay in sheet millimetres whatever the design's unit, so (10, 20) is kept as given.
TEST(SheetPointArg, TwoNumbersInSheetMillimetres) {
  UnitDesign inches("in");
  auto p = sheetPointArg(eval("(10, 20)"), "Where the note goes");
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(failure([] { return sheetPointArg(eval("'ab'"), "Where the note goes"); }), "RuntimeError");
  EXPECT_EQ(failure([] { return sheetPointArg(eval("(1, 2, 3)"), "Where the note goes"); }),
            "Error: Where the note goes is two numbers: (x, y) on the sheet, in mm.");
  EXPECT_EQ(failure([] { return sheetPointArg(eval("7"), "Where the note goes"); }),
            "Error: Where the note goes is two numbers: (x, y) on the sheet, in mm.");
}

// The returned reference is compared by address with params::inch(), and matching is
// case-sensitive.
TEST(UnitArg, SymbolsAreExactAndCaseSensitive) {
  EXPECT_EQ(&unitArg("in"), params::inch());
  EXPECT_EQ(failure([] { return &unitArg("IN"); }), "Error: \"IN\" is not a unit.");
  EXPECT_EQ(failure([] { return &unitArg(""); }), "Error: \"\" is not a unit.");
}

// Both sketches are added on the root component's first origin plane, and the wrapper is for S1.
// So S2's point and entity are refused, entity 77 does not exist in the design, and an integer is
// quoted after the caller's text. pointRefArg gives an empty result for None.
TEST(PointRefArg, TakesPointsAndPointEntitiesOfThisSketchOnly) {
  UnitDesign mm("mm");
  auto& d = mm.design;
  auto ref = std::make_shared<DesignRef>();
  ref->design = &d;
  auto plane = d.findComponent(d.root)->origin[0];
  auto sk = core::valueOf(d.addSketch(d.root, plane, "S1"));
  auto other = core::valueOf(d.addSketch(d.root, plane, "S2"));
  PySketch sketch{ref, sk};
  const std::string what = "Horizontal distance takes two points";
  EXPECT_EQ(failure([&] { return sketch.requiredPointRefArg(py::cast(PyPoint{ref, other, {.entity = 1}}), what); }),
            "Error: That point is of another sketch.");
  EXPECT_EQ(failure([&] { return sketch.requiredPointRefArg(py::cast(PyEntity{ref, other, 1}), what); }),
            "Error: That entity is of another sketch.");
  EXPECT_EQ(failure([&] { return sketch.requiredPointRefArg(py::cast(PyPoint{ref, sk, {.entity = 77}}), what); }),
            "Error: This sketch point is no longer in the design.");
  EXPECT_EQ(failure([&] { return sketch.requiredPointRefArg(py::int_(3), what); }),
            "Error: Horizontal distance takes two points, not 3.");
  EXPECT_FALSE(sketch.pointRefArg(py::none()).has_value());
}

}  // namespace
}  // namespace torv::kest::script
