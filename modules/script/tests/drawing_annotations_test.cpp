/*
 * Runs the drawing functions of the script module and the design's drawing members on the
 * AnnotatedDrawing fixture, then reads the saved file back to check what was stored. A sheet point
 * maps to the view Front by subtracting its place (100, 100). So (50, 80) is the block's
 * bottom-left corner (-50, -20), and (100, 100) is the centre of hole. Refusal tests compare the
 * file's bytes before and after, showing that a refused call writes nothing. A second block adds
 * PartsDrawing with two components and checks argument order on a closed design.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_annotations_fixture.hpp"
#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/symbols.hpp"

namespace torv::kest::script {
namespace {

using testing::AnnotatedDrawing;

// Every add_dimension script begins with this text; the caller appends the kind, the points and
// the place.
constexpr const char* kDimension = "q.add_dimension('d.kxcad', 'Front', ";

// Reads the file back from disk instead of trusting the script's return value. When nothing was
// stored it returns a default dimension, so the caller's checks fail instead of indexing an empty
// list.
drawing::PlacedDimension onlyDimension(const AnnotatedDrawing& s) {
  const auto dimensions = drawing::dimensionsOf(s.reopened());
  EXPECT_EQ(dimensions.size(), 1u);
  return dimensions.empty() ? drawing::PlacedDimension{} : dimensions.front();
}

// The first point (50, 80) is the corner (-50, -20), where bottom and left end, so it anchors as
// an end. The second point (150, 80) is the corner (50, -20), which gives a value of 100. The
// place (100, 60) is stored as (0, -40). Given both deviation and limits, deviation is kept. An
// empty inspection dict stores an empty Inspection rather than none, and picked points make no
// model link.
TEST(ScriptDrawingAnnotations, AddDimensionFillsItsDescriptionFromTheArguments) {
  AnnotatedDrawing s("add-dimension");
  EXPECT_EQ(s.printed(std::string("print(") + kDimension +
                      "'horizontal', [(50, 80), [150, 80]], (100, 60), "
                      "tolerance={'deviation': (0.1, -0.05), 'limits': (1, 2)}, inspection={}, text='<> X'))\n"),
            "1\n");
  const auto d = onlyDimension(s);
  EXPECT_EQ(d.spec.kind, drawing::DimKind::horizontal);
  ASSERT_EQ(d.spec.anchors.size(), 2u);
  EXPECT_EQ(d.spec.anchors[0].role, drawing::Anchor::Role::end);
  EXPECT_EQ(d.spec.anchors[0].view, "Front");
  EXPECT_NEAR(d.spec.place.x, 0, 1e-9);
  EXPECT_NEAR(d.spec.place.y, -40, 1e-9);  // the view's coordinates, not the sheet's
  EXPECT_EQ(d.spec.tolerance, (drawing::Tolerance{drawing::ToleranceKind::deviation, 0.1, -0.05, ""}));
  EXPECT_EQ(d.spec.inspection, drawing::Inspection{});
  EXPECT_EQ(d.spec.text, "<> X");
  EXPECT_FALSE(d.spec.model.has_value());
  EXPECT_NEAR(d.value, 100, 1e-9);
}

TEST(ScriptDrawingAnnotations, ToleranceAndInspectionForms) {
  struct Case {
    const char* tolerance;
    const char* inspection;
    drawing::Tolerance wanted;
    std::optional<drawing::Inspection> inspected;
  };
  using K = drawing::ToleranceKind;
  // Tolerance and inspection accept a dict or a list of pairs. None stores a default tolerance and
  // no inspection. Limits and symmetric are kept over fit. Angular 1 becomes true, rate 100
  // becomes the text 100, and an unknown key is ignored, giving an empty Inspection.
  const Case cases[] = {
      {"None", "None", {}, std::nullopt},
      {"{'limits': [0.2, 0.1], 'fit': 'H7'}", "{'angular': 1, 'label': 'A', 'rate': 100}", {K::limits, 0.2, 0.1, ""},
       drawing::Inspection{true, "A", "100"}},
      {"{'symmetric': 0.02, 'fit': 'H7'}", "[('label', 'B')]", {K::symmetric, 0.02, 0, ""},
       drawing::Inspection{false, "B", ""}},
      {"[('fit', 'H7')]", "{'other': 1}", {K::fit, 0, 0, "H7"}, drawing::Inspection{}},
  };
  for (const auto& c : cases) {
    AnnotatedDrawing s("tolerances");
    s.printed(std::string(kDimension) + "'horizontal', [(50, 80), (150, 80)], (100, 60), tolerance=" + c.tolerance +
              ", inspection=" + c.inspection + ")\n");
    const auto d = onlyDimension(s);
    EXPECT_EQ(d.spec.tolerance, c.wanted) << c.tolerance;
    EXPECT_EQ(d.spec.inspection, c.inspected) << c.inspection;
  }
}

TEST(ScriptDrawingAnnotations, APointNearAnEndAndACentreTakesTheNearerTheEndOnATie) {
  struct Case {
    const char* first;
    const char* curve;
    drawing::Anchor::Role role;
  };
  using Role = drawing::Anchor::Role;
  // The spoke's end is 2 mm right of the hole's centre.
  const Case cases[] = {
      {"(100.5, 100)", "hole", Role::center},
      {"(101.5, 100)", "spoke", Role::end},
      {"(101, 100)", "spoke", Role::end},
  };
  // The hole's centre is sheet (100, 100) and the spoke's end is (102, 100). At x 100.5 the centre
  // is 0.5 away and the end 1.5, so the centre wins. At 101.5 it is the other way round. At 101
  // both are 1 away, and the end is taken.
  for (const auto& c : cases) {
    AnnotatedDrawing s("nearer");
    s.printed(std::string(kDimension) + "'aligned', [" + c.first + ", (150, 80)], (100, 60))\n");
    const auto d = onlyDimension(s);
    ASSERT_EQ(d.spec.anchors.size(), 2u) << c.first;
    EXPECT_EQ(d.spec.anchors[0].curve, c.curve) << c.first;
    EXPECT_EQ(d.spec.anchors[0].role, c.role) << c.first;
  }
}

// (105, 100) is view (5, 0), on the rim of hole, whose radius is 5. So a diameter anchors on the
// curve itself and measures 10.
TEST(ScriptDrawingAnnotations, ARoundDimensionAnchorsOnTheCurve) {
  AnnotatedDrawing s("diameter");
  s.printed(std::string(kDimension) + "'diameter', [(105, 100)], (120, 120))\n");
  const auto d = onlyDimension(s);
  ASSERT_EQ(d.spec.anchors.size(), 1u);
  EXPECT_EQ(d.spec.anchors[0].curve, "hole");
  EXPECT_EQ(d.spec.anchors[0].role, drawing::Anchor::Role::curve);
  EXPECT_NEAR(d.value, 10, 1e-9);
}

TEST(ScriptDrawingAnnotations, ChainsGoFromPointToPointBaselinesFromTheFirst) {
  struct Case {
    const char* extra;
    std::vector<double> values;
  };
  const Case cases[] = {{"", {50, 50}}, {", spacing=30", {50, 50}}, {", baseline=True", {50, 100}}};
  // The points are view (-50, -20), the hole centre (0, 0) and (50, -20). A chain measures each
  // neighbouring pair, giving x spans of 50 and 50, and spacing leaves the values alone. A
  // baseline measures each point from the first, giving 50 and 100. chain_dimensions accepts an
  // iterator. Values are rounded to 1e-6 so they compare exactly.
  for (const auto& c : cases) {
    AnnotatedDrawing s("chain");
    EXPECT_EQ(s.printed(std::string("print(q.chain_dimensions('d.kxcad', 'Front', iter([(50, 80), (100, 100), "
                                    "(150, 80)]), (100, 60)") + c.extra + "))\n"),
              "[1, 2]\n")
        << c.extra;
    std::vector<double> values;
    for (const auto& d : drawing::dimensionsOf(s.reopened())) values.push_back(std::round(d.value * 1e6) / 1e6);
    EXPECT_EQ(values, c.values) << c.extra;
  }
}

TEST(ScriptDrawingAnnotations, ReattachingAndRemovingWorkByTheDimensionsId) {
  AnnotatedDrawing s("reattach");
  s.printed(std::string(kDimension) + "'horizontal', [(50, 80), (150, 80)], (100, 60))\n");
  // Reattaching dimension 1 moves its second point to (130, 100), the centre of hole2 at view (30,
  // 0), so it now measures 80 from x -50. A mark id of -2**32 is refused the same way. The file
  // keeps its one dimension until the real id 1 is removed.
  s.printed("q.reattach_dimension('d.kxcad', 1, [(50, 80), (130, 100)])\n");
  const auto d = onlyDimension(s);
  ASSERT_EQ(d.spec.anchors.size(), 2u);
  EXPECT_EQ(d.spec.anchors[1].curve, "hole2");
  EXPECT_NEAR(d.value, 80, 1e-9);
  // An id past the drawing's range names nothing, not the dimension 1 it would wrap to.
  EXPECT_EQ(s.refusal("q.remove_dimension('d.kxcad', 2**32 + 1)"), "the drawing has no dimension 4294967297\n");
  EXPECT_EQ(s.refusal("q.remove_mark('d.kxcad', -2**32)"), "the drawing has no mark -4294967296\n");
  EXPECT_EQ(drawing::dimensionsOf(s.reopened()).size(), 1u);
  s.printed("q.remove_dimension('d.kxcad', 1)\n");
  EXPECT_TRUE(drawing::dimensionsOf(s.reopened()).empty());
}

TEST(ScriptDrawingAnnotations, CentreMarksAndCentrelines) {
  AnnotatedDrawing s("marks");
  // The first call marks the two holes and draws no centrelines. The second call adds nothing and
  // returns (0, 0). The centreline's second point (130.5, 100) is half a millimetre from hole2's
  // centre and is still taken. Its id follows the two marks' ids, and removing it leaves two.
  EXPECT_EQ(s.printed("print(q.add_centre_marks('d.kxcad', 'Front', centrelines=False))\n"
                      "print(q.add_centre_marks('d.kxcad', 'Front'))\n"
                      "i = q.add_centreline('d.kxcad', 'Front', [[100, 100], (130.5, 100)])\n"
                      "print([(m['view'], m['kind'], m['detached']) for m in q.marks('d.kxcad')])\n"
                      "q.remove_mark('d.kxcad', i)\n"
                      "print(len(q.marks('d.kxcad')), i > 2)\n"),
            "(2, 0)\n(0, 0)\n[('Front', 'centre_mark', False), ('Front', 'centre_mark', False), "
            "('Front', 'centreline', False)]\n2 True\n");
}

TEST(ScriptDrawingAnnotations, RefusalsLeaveTheFileAsItWas) {
  struct Case {
    std::string call;
    std::string message;
  };
  const std::string point = " is two numbers: (x, y) on the sheet, in mm.";
  // Each call runs on a fresh drawing; it must raise the given message and leave the file's bytes
  // unchanged. Kinds are case-sensitive. An empty tolerance dict is refused, though an empty
  // inspection dict is not, and a point must be exactly two numbers. Where a call has several bad
  // arguments, the message shows which is checked first. The place of a hole note, hole table or
  // balloon is checked before its rim, datum or part point, and a parts list's structure before
  // its file.
  const Case cases[] = {
      {std::string(kDimension) + "'Horizontal', [(50, 80), (150, 80)], (100, 60))",
       "\"Horizontal\" is not a kind of dimension (horizontal, vertical, aligned, angular, radius, diameter, "
       "ordinate_x, ordinate_y)."},
      {std::string(kDimension) + "'horizontal', [(50, 80), (150, 80)], (100, 60), tolerance={})",
       "A tolerance is {deviation: (upper, lower)}, {limits: (upper, lower)}, {symmetric: value} or {fit: \"H7\"}."},
      {std::string(kDimension) + "'horizontal', [(50, 80), (150, 80)], (100, 60, 1))",
       "Where the dimension goes" + point},
      {std::string(kDimension) + "'horizontal', [(50, 80), {50: 1, 80: 2}], (100, 60))",
       "A dimension's point" + point},
      {std::string(kDimension) + "'horizontal', [(50, 80), (300, 300)], (100, 60))",
       "there is no curve of the view \"Front\" there"},
      {"q.chain_dimensions('d.kxcad', 'Front', [(50, 80), (150, 80)], 5)", "Where the dimensions go" + point},
      {"q.reattach_dimension('d.kxcad', 7, [(50, 80), (150, 80)])", "The drawing has no dimension 7."},
      {"q.add_centre_marks('d.kxcad', 'Side')", "The drawing has no view \"Side\"."},
      {"q.add_centreline('d.kxcad', 'Front', [(0, 0), (1, 1), (2, 2)])",
       "A centreline runs through two centres: two points on the sheet."},
      {"q.add_centreline('d.kxcad', 'Front', {1: 2, 3: 4})",
       "A centreline runs through two centres: two points on the sheet."},
      {"q.add_centreline('d.kxcad', 'Front', [(100, 100), (1, 2, 3)])", "A centre" + point},
      {"q.add_revision_tag('d.kxcad', (1, 2, 3), 'A')", "Where the tag goes" + point},
      {"d.add_parts_list('x.xyz', 'V', (0, 0), structure='Structured')",
       "A parts list is \"structured\" or \"parts_only\"."},
      {"d.add_hole_note('d.kxcad', 'Front', {}, (1, 2, 3))", "Where the note goes" + point},
      {"d.add_hole_note('d.kxcad', 'Front', {}, (1, 2))", "A point on the hole's rim" + point},
      {"d.add_hole_table('d.kxcad', 'Front', 5, 7)", "Where the table goes" + point},
      {"d.add_hole_table('d.kxcad', 'Front', 5, (1, 2))", "The datum corner" + point},
      {"d.add_parts_list('d.kxcad', 'Front', [1])", "Where the parts list goes" + point},
      {"d.add_balloon('d.kxcad', 'Front', 5, 7)", "Where the balloon goes" + point},
      {"d.add_balloon('d.kxcad', 'Front', 5, (1, 2))", "A point on the part" + point},
  };
  for (const auto& c : cases) {
    AnnotatedDrawing s("refusals");
    const auto before = s.bytes();
    EXPECT_EQ(s.refusal(c.call), c.message + "\n") << c.call;
    EXPECT_EQ(s.bytes(), before) << c.call;
  }
}

TEST(ScriptDrawingAnnotations, ArgumentsOfTheWrongTypeAreRefusedByTheBindingLayer) {
  AnnotatedDrawing s("types");
  const auto before = s.bytes();
  // None of these raise q.Error. An integer date fails conversion with TypeError, while a number
  // among the columns and text as a deviation surface as RuntimeError. The file stays as it was.
  EXPECT_EQ(s.printed("for call in (lambda: q.add_revision('d.kxcad', 'x', date=20200101),\n"
                      "             lambda: d.add_parts_list('d.kxcad', 'Front', (0, 0), columns=[1]),\n"
                      "             lambda: q.add_dimension('d.kxcad', 'Front', 'horizontal', [(50, 80), (150, 80)],"
                      " (100, 60), tolerance={'deviation': 'ab'})):\n"
                      "    try:\n"
                      "        call()\n"
                      "    except q.Error as e:\n"
                      "        print('Error', e)\n"
                      "    except Exception as e:\n"
                      "        print(type(e).__name__)\n"),
            "TypeError\nRuntimeError\nRuntimeError\n");
  EXPECT_EQ(s.bytes(), before);
}

TEST(ScriptDrawingAnnotations, RevisionsCountOnAndATypedRevFieldIsKept) {
  AnnotatedDrawing s("revisions");
  // Revisions take letters in turn, A, B, C, and the REV title field follows them until it is
  // typed by hand. After REV is set to X, the fourth revision D is made but REV keeps X. Revisions
  // added without a date take todayText(), so the first three share one date.
  EXPECT_EQ(s.printed("print([q.add_revision('d.kxcad', 'x') for _ in range(3)])\n"
                      "print(q.title_fields('d.kxcad')['REV'])\n"
                      "q.set_title_field('d.kxcad', 'REV', 'X')\n"
                      "print(q.add_revision('d.kxcad', 'y', '2020-01-02', 'Ann'), q.title_fields('d.kxcad')['REV'])\n"
                      "print(q.revisions('d.kxcad')[3])\n"
                      "print({r[2] for r in q.revisions('d.kxcad')[:3]})\n"
                      "q.add_revision_tag('d.kxcad', (200, 200), 'D')\n"),
            "['A', 'B', 'C']\nC\nD X\n('D', 'y', '2020-01-02', 'Ann')\n{'" + drawing::todayText() + "'}\n");
}

TEST(ScriptDrawingAnnotations, NotesStandOnASheetOrAreAnchoredToAViewsCurve) {
  AnnotatedDrawing s("notes");
  // The script's source has an escaped backslash that Python reads as a single one, and that
  // single backslash is stored as is. Ids count 1 to 3 in the order added.
  EXPECT_EQ(s.printed("print(q.add_note('d.kxcad', 'A\\\\PB', (20, 30), sheet='Bare'))\n"
                      "print(q.add_note('d.kxcad', 'On', (60, 60), view='Front', on=(60, 80)))\n"
                      "print(q.add_note('d.kxcad', 'Loose', (60, 60), view='Front'))\n"),
            "1\n2\n3\n");
  const auto symbols = drawing::symbolsOf(s.reopened());
  ASSERT_EQ(symbols.size(), 3u);
  const auto& loose = symbols[0].description;
  EXPECT_FALSE(loose.anchor.has_value());
  EXPECT_EQ(loose.sheet, "Bare");
  EXPECT_EQ(loose.text, "A\\PB");
  EXPECT_NEAR(loose.place.x, 20, 1e-9);
  EXPECT_NEAR(loose.place.y, 30, 1e-9);
  // A note given on= anchors on the curve under that sheet point, with (60, 80) lying on bottom.
  // Its place is stored relative to that point: (60, 60) minus (60, 80) is (0, -20). Given a view
  // but no on, the note stands on the view's sheet.
  const auto& anchored = symbols[1].description;
  ASSERT_TRUE(anchored.anchor.has_value());
  EXPECT_EQ(anchored.anchor->curve, "bottom");
  EXPECT_EQ(anchored.anchor->role, drawing::Anchor::Role::on);
  EXPECT_NEAR(anchored.place.x, 0, 1e-9);  // from the curve's point (60, 80) on the sheet
  EXPECT_NEAR(anchored.place.y, -20, 1e-9);
  EXPECT_EQ(symbols[2].description.sheet, "Sheet1");  // no `on`: a sheet note
}

TEST(ScriptDrawingAnnotations, FramesDatumsAndSurfaceTexturesCarryTheirArguments) {
  AnnotatedDrawing s("frames");
  // tolerance_characteristics returns the same 14-entry list on each call, starting with position.
  // The frame, datum and texture are symbols 1 to 3 in the order added, and the reopened file
  // keeps every argument of the frame.
  EXPECT_EQ(s.printed("c = q.tolerance_characteristics()\n"
                      "print(len(c), c[0], c == q.tolerance_characteristics())\n"
                      "print(q.add_tolerance_frame('d.kxcad', 'Front', (100, 120), (80, 140), 'flatness', '0.05',"
                      " diameter=True, modifier='M', datums=['A', 'B']))\n"
                      "print(q.add_datum('d.kxcad', 'Front', (150, 100), (170, 100), 'A'))\n"
                      "print(q.add_surface_texture('d.kxcad', 'Front', (120, 120), value='Ra 1.6', removal='any'))\n"),
            "14 position True\n1\n2\n3\n");
  const auto symbols = drawing::symbolsOf(s.reopened());
  ASSERT_EQ(symbols.size(), 3u);
  const auto& frame = symbols[0].description;
  EXPECT_EQ(frame.kind, drawing::SymbolKind::tolerance);
  EXPECT_EQ(frame.characteristic, "flatness");
  EXPECT_EQ(frame.tolerance, "0.05");
  EXPECT_TRUE(frame.diameter);
  EXPECT_EQ(frame.modifier, "M");
  EXPECT_EQ(frame.datums, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(symbols[1].description.text, "A");
  const auto& texture = symbols[2].description;
  EXPECT_EQ(texture.text, "Ra 1.6");
  EXPECT_EQ(texture.removal, "any");
  EXPECT_EQ(texture.place, (math::Vector2{0, 0}));  // no `at`: it stands on the curve
}

TEST(ScriptDrawingAnnotations, SymbolRefusalsLeaveTheFileAsItWas) {
  const std::string far = "there is no curve of the view \"Front\" there";
  // Each refusal runs on a fresh drawing and must leave its bytes unchanged. The cases are a point
  // far from every curve, an unknown view, a three-number curve point, and a place that is not two
  // numbers for a note or a symbol.
  const std::pair<std::string, std::string> cases[] = {
      {"q.add_datum('d.kxcad', 'Front', (300, 300), (10, 10), 'A')", far},
      {"q.add_datum('d.kxcad', 'Side', (50, 80), (10, 10), 'A')", "The drawing has no view \"Side\"."},
      {"q.add_datum('d.kxcad', 'Front', (50, 80, 0), (10, 10), 'A')",
       "A point on the curve is two numbers: (x, y) on the sheet, in mm."},
      {"q.add_note('d.kxcad', 'x', 5)", "Where the note goes is two numbers: (x, y) on the sheet, in mm."},
      {"q.add_surface_texture('d.kxcad', 'Front', (50, 80), at=[1])",
       "Where the symbol goes is two numbers: (x, y) on the sheet, in mm."},
  };
  for (const auto& [call, message] : cases) {
    AnnotatedDrawing s("symbol-refusals");
    const auto before = s.bytes();
    EXPECT_EQ(s.refusal(call), message + "\n") << call;
    EXPECT_EQ(s.bytes(), before) << call;
  }
}

}  // namespace
}  // namespace torv::kest::script

namespace torv::kest::script {
namespace {

using testing::AnnotatedDrawing;

// Two parts placed under the design's root, which the view "Front" shows.
struct PartsDrawing : AnnotatedDrawing {
  explicit PartsDrawing(const std::string& name) : AnnotatedDrawing(name) {
    // Adds Bolt and then Nut under the design's root before any script runs, so parts lists have
    // rows to show.
    for (const char* part : {"Bolt", "Nut"}) {
      auto placed = design.addComponent(design.root, part, {});
      EXPECT_FALSE(core::isError(placed));
    }
  }
};

TEST(ScriptDrawingAnnotations, PartsListsTakeTheirSettingsFromTheArguments) {
  PartsDrawing s("parts-list");
  // Sorting by name descending puts Nut, item 2, above Bolt, item 1, so the sort moves rows
  // without renumbering them. Headers are upper-cased column names. An empty columns list gives a
  // five-column header, and fill_title_blocks prints nothing.
  EXPECT_EQ(s.printed("print(d.add_parts_list('d.kxcad', 'Front', (300, 200), columns=['item', 'name'],"
                      " sort_by='name', descending=True))\n"
                      "print(d.add_parts_list('d.kxcad', 'Front', [300, 100], structure='parts_only', columns=[]))\n"
                      "a, b = q.parts_lists('d.kxcad')\n"
                      "print(a['id'], a['view'], a['header'], a['rows'])\n"
                      "print(b['id'], len(b['header']))\n"
                      "d.fill_title_blocks('d.kxcad', author='Ann')\n"),
            "1\n2\n1 Front ['ITEM', 'NAME'] [['2', 'Nut'], ['1', 'Bolt']]\n2 5\n");
}

TEST(ScriptDrawingAnnotations, DesignMembersReadTheirPointsBeforeTheDesign) {
  AnnotatedDrawing s("closed");
  const auto before = s.bytes();
  pybind11::object d = pybind11::cast(PyDesign{s.ref});
  // With the design pointer cleared, each member still checks its arguments first. A bad part
  // point is named before the closed design, and a missing drawing file is reported before it too.
  // Only calls whose arguments pass reach the closed message, and none of them touches the file.
  s.ref->design = nullptr;
  using pybind11::make_tuple;
  const auto call = [&](const char* member, auto... arguments) {
    return testing::classesOneRaised([&] { return d.attr(member)(arguments...); });
  };
  EXPECT_EQ(call("add_balloon", "d.kxcad", "Front", 5, make_tuple(1, 2)),
            "A point on the part is two numbers: (x, y) on the sheet, in mm.");
  EXPECT_EQ(call("add_balloon", "d.kxcad", "Front", make_tuple(1, 2), make_tuple(1, 2)), "The design is closed.");
  EXPECT_EQ(call("add_hole_note", "x.kxcad", "Front", make_tuple(1, 2), make_tuple(1, 2)), "x.kxcad cannot be found");
  EXPECT_EQ(call("fill_title_blocks", "d.kxcad"), "The design is closed.");
  EXPECT_EQ(call("retrieve_dimensions", "d.kxcad", "Front"), "The design is closed.");
  EXPECT_EQ(call("auto_balloon", "d.kxcad", "Front"), "The design is closed.");
  EXPECT_EQ(s.bytes(), before);
}

}  // namespace
}  // namespace torv::kest::script
