/*
 * Checks the C++ readers behind the drawing bindings without running scripts. These turn Python
 * values into dimension kinds, anchors and symbol places; list dimensions as dicts; find views by
 * name; stamp view links; and report updates. The open-edit-save helpers addDrawingSymbol and
 * CallDrawing are covered too. Most tests build readerDrawing in memory: two views of the same
 * three curves, one at full and one at half size. Tests that evaluate Python start the host first.
 * The save tests check that a refusal, or a file changed or removed on disk, leaves the file as it
 * was.
 */
#include <pybind11/embed.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "fixtures.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/model/design_file.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using drawing::Anchor;
using drawing::DimKind;
using math::Vector2;
using testing::eval;
using testing::failure;
using testing::startedHost;

// For example, edgeName(2) is {"edge":[2]}, the name the tags carry and the anchors are expected
// to hold.
std::string edgeName(int tag) { return "{\"edge\":[" + std::to_string(tag) + "]}"; }

// Edge 1 a line from (0, 0) to (40, 0); edge 2 a circle of radius 10 about
// (3, 0); edge 3 a circle of radius 8 about (20, 20), far from any end.
drawing::ViewCurves readerCurves() {
  drawing::ViewCurves curves;
  auto add = [&](std::unique_ptr<engine::Entity> entity, int tag) {
    curves.curves.push_back(std::move(entity));
    // Each curve's tag is pushed at the same index as the curve, so the two lists stay parallel.
    curves.tags.push_back(drawing::detail::CurveTag{edgeName(tag), false, false, 1, ""});
  };
  add(std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{40, 0}), 1);
  add(std::make_unique<engine::CircleEntity>(Vector2{3, 0}, 10.0), 2);
  add(std::make_unique<engine::CircleEntity>(Vector2{20, 20}, 8.0), 3);
  // These bounds enclose all three curves: x from -7 (circle 2, 3 - 10) to 40 (the line's end); y
  // from -10 (circle 2) to 28 (circle 3, 20 + 8).
  curves.bounds = {{-7, -10}, {40, 28}};
  return curves;
}

// "Front" at (100, 100) at full size and "Half" at (300, 100) at half size,
// both of the same curves.
drawing::DrawingFile readerDrawing() {
  auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"Sheet1", "A3", true}});
  EXPECT_FALSE(core::isError(made));
  drawing::DrawingFile file = std::move(core::valueOf(made));
  drawing::ViewDefinition full;
  EXPECT_FALSE(core::isError(drawing::placeView(file, "Sheet1", "Front", full, readerCurves(), {100, 100}, {})));
  drawing::ViewDefinition half;
  half.scale = 0.5;
  // A sheet point is the view's position plus scale times the view point, so view (20, 0) on
  // "Half" is sheet (300 + 10, 100) = (310, 100).
  EXPECT_FALSE(core::isError(drawing::placeView(file, "Sheet1", "Half", half, readerCurves(), {300, 100}, {})));
  return file;
}

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ScriptDrawingReaders, DimensionKindsAreTheEightWordsExactly) {
  const char* words[] = {"horizontal", "vertical", "aligned",    "angular",
                         "radius",     "diameter", "ordinate_x", "ordinate_y"};
  // Index i matches the enum's order, and matching is case-sensitive, so "Horizontal" is refused
  // with the list of valid words.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dimensionKindFrom(words[i]), static_cast<DimKind>(i)) << words[i];
  EXPECT_EQ(failure([] { return dimensionKindFrom("Horizontal"); }),
            "Error: \"Horizontal\" is not a kind of dimension (horizontal, vertical, aligned, angular, radius, "
            "diameter, ordinate_x, ordinate_y).");
}

// On "Front" a sheet point less (100, 100) is the view point. (101, 100) is 1 from the line's end
// (0, 0) and 2 from circle 2's centre (3, 0). (101.5, 100) is 1.5 from both, and the tie goes to
// the end. (102.5, 100) is 0.5 from the centre. (120, 121) is view (20, 21), 1 from circle 3's
// centre.
TEST(ScriptDrawingReaders, APointAnchorsToTheNearerOfAnEndAndACentreAndAnEndWinsATie) {
  startedHost();
  const auto file = readerDrawing();
  const struct {
    const char* points;
    int edge;
    Anchor::Role role;
    Vector2 at;
  } cases[] = {
      // 1 from the line's end, 2 from the first circle's centre.
      {"[(101, 100)]", 1, Anchor::Role::end, {0, 0}},
      {"[(101.5, 100)]", 1, Anchor::Role::end, {0, 0}},
      {"[(102.5, 100)]", 2, Anchor::Role::center, {3, 0}},
      // No end within reach: the centre.
      {"[(120, 121)]", 3, Anchor::Role::center, {20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const auto anchors = dimensionAnchorsFrom(file, "Front", DimKind::aligned, eval(c.points));
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0], (Anchor{"Front", edgeName(c.edge), c.role, c.at}));
  }
}

TEST(ScriptDrawingReaders, RoundKindsTakeTheCurveWhereverItWasPicked) {
  startedHost();
  const auto file = readerDrawing();
  for (DimKind kind : {DimKind::radius, DimKind::diameter}) {
    // (103, 110) is view (3, 10), on top of circle 2; round kinds anchor to the curve itself, with
    // its centre as the point.
    const auto anchors = dimensionAnchorsFrom(file, "Front", kind, eval("[(103, 110)]"));
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0], (Anchor{"Front", edgeName(2), Anchor::Role::curve, {3, 0}}));
  }
  // Points may come as tuples or lists. (140, 99) is view (40, -1), next to the line's far end
  // (40, 0).
  const auto two = dimensionAnchorsFrom(file, "Front", DimKind::horizontal, eval("((100.5, 100), [140, 99])"));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].at, (Vector2{40, 0}));
}

TEST(ScriptDrawingReaders, PointsThatAnchorToNothingAreRefused) {
  startedHost();
  const auto file = readerDrawing();
  // The first point would anchor, but (200, 200) lies at view (100, 100), away from every curve,
  // so the whole call is refused.
  EXPECT_EQ(failure([&] { return dimensionAnchorsFrom(file, "Front", DimKind::aligned, eval("[(101, 100), (200, 200)]")); }),
            "Error: there is no curve of the view \"Front\" there");
  EXPECT_EQ(failure([&] { return dimensionAnchorsFrom(file, "Front", DimKind::radius, eval("[(200, 200)]")); }),
            "Error: there is no curve of the view \"Front\" there");
  EXPECT_EQ(failure([&] { return dimensionAnchorsFrom(file, "Side", DimKind::aligned, eval("[(101, 100)]")); }),
            "Error: the drawing has no view \"Side\"");
  EXPECT_EQ(failure([&] { return dimensionAnchorsFrom(file, "Front", DimKind::aligned, eval("[(1, 2, 3)]")); }),
            "Error: A dimension's point is two numbers: (x, y) on the sheet, in mm.");
}

TEST(ScriptDrawingReaders, ASymbolsOffsetRunsFromItsAnchorsPlaceOnTheSheet) {
  startedHost();
  const auto file = readerDrawing();
  drawing::SymbolSpec symbol;
  // Whatever anchor the symbol held before is replaced as a whole.
  symbol.anchor = Anchor{"Old", "x", Anchor::Role::end, {1, 1}};
  // Sheet (310, 101) is view (20, 2) on "Half": the line's point (20, 0),
  // at (310, 100) on the sheet.
  symbolAnchorFrom(file, symbol, "Half", eval("(310, 101)"), eval("(320, 100)"));
  EXPECT_EQ(symbol.anchor, (Anchor{"Half", edgeName(1), Anchor::Role::on, {20, 0}}));
  // The place is kept as an offset from the anchor's sheet point: (320, 100) - (310, 100) = (10,
  // 0). A None place gives a zero offset.
  EXPECT_EQ(symbol.place, (Vector2{10, 0}));
  symbolAnchorFrom(file, symbol, "Half", eval("(310, 101)"), eval("None"));
  EXPECT_EQ(symbol.place, (Vector2{0, 0}));

  // View names are matched exactly, so "half" is not "Half".
  EXPECT_EQ(failure([&] { symbolAnchorFrom(file, symbol, "half", eval("(310, 101)"), eval("None")); return 0; }),
            "Error: The drawing has no view \"half\".");
  EXPECT_EQ(failure([&] { symbolAnchorFrom(file, symbol, "Half", eval("5"), eval("None")); return 0; }),
            "Error: A point on the curve is two numbers: (x, y) on the sheet, in mm.");
  EXPECT_EQ(failure([&] { symbolAnchorFrom(file, symbol, "Half", eval("(310, 101)"), eval("'x'")); return 0; }),
            "Error: Where the symbol goes is two numbers: (x, y) on the sheet, in mm.");
}

TEST(ScriptDrawingReaders, DimensionsListInIdOrderWithTheirSheetPlaces) {
  startedHost();
  auto file = readerDrawing();
  EXPECT_EQ(py::len(dimensionList(file)), 0u);

  drawing::DimensionSpec across;
  across.anchors = {Anchor{"Half", edgeName(1), Anchor::Role::end, {0, 0}},
                    Anchor{"Half", edgeName(1), Anchor::Role::end, {40, 0}}};
  // On "Half" this place (20, -10) lands at (300 + 10, 100 - 5) = (310, 95) on the sheet, as
  // listed. The value stays 40, the line's length, not halved by the view scale.
  across.place = {20, -10};
  across.text = "<> long";
  ASSERT_FALSE(core::isError(drawing::addDimension(file, across)));
  drawing::DimensionSpec radius;
  radius.kind = DimKind::radius;
  radius.anchors = {Anchor{"Front", edgeName(2), Anchor::Role::curve, {3, 0}}};
  radius.place = {12, 12};
  // A model link makes the listing show its parameter 'r1' and from_model True; the dimension
  // without one shows None and False.
  radius.model = drawing::ModelLink{7, 0, "radius", "r1"};
  ASSERT_FALSE(core::isError(drawing::addDimension(file, radius)));

  const py::list list = dimensionList(file);
  ASSERT_EQ(py::len(list), 2u);
  EXPECT_EQ(py::repr(list[0]).cast<std::string>(),
            "{'id': 1, 'view': 'Half', 'place': (310.0, 95.0), 'kind': 'horizontal', 'value': 40.0, 'text': "
            "'<> long', 'detached': False, 'parameter': None, 'from_model': False}");
  EXPECT_EQ(py::repr(list[1]).cast<std::string>(),
            "{'id': 2, 'view': 'Front', 'place': (112.0, 112.0), 'kind': 'radius', 'value': 10.0, 'text': '', "
            "'detached': False, 'parameter': 'r1', 'from_model': True}");
}

TEST(ScriptDrawingReaders, ViewsAreFoundByTheirExactName) {
  const auto file = readerDrawing();
  const auto view = viewNamed(file, "Half");
  EXPECT_EQ(view.name, "Half");
  EXPECT_EQ(view.position, (Vector2{300, 100}));
  EXPECT_DOUBLE_EQ(view.definition.scale, 0.5);
  // Lookup is exact, so "front" is refused though "Front" exists.
  EXPECT_EQ(failure([&] { return viewNamed(file, "front"); }), "Error: The drawing has no view \"front\".");
}

TEST(ScriptDrawingReaders, AStampedLinkKeepsEverythingButTheStamp) {
  model::Design design{*scriptRegistry()};
  drawing::ViewLink link{"a/b.kxdesign", "id-1", 5, "Part", "rep", "{}", "old"};
  const auto stamped = stampedViewLink(design, link);
  // The stamp is recomputed from the design, replacing "old"; every other field is expected to
  // come through unchanged.
  EXPECT_EQ(stamped.stamp, core::valueOf(model::stampOf(design)));
  EXPECT_NE(stamped.stamp, "old");
  link.stamp = stamped.stamp;
  EXPECT_EQ(stamped.design, link.design);
  EXPECT_EQ(stamped.designId, link.designId);
  EXPECT_EQ(stamped.component, link.component);
  EXPECT_EQ(stamped.componentName, link.componentName);
  EXPECT_EQ(stamped.representation, link.representation);
  EXPECT_EQ(stamped.definition, link.definition);
}

TEST(ScriptDrawingReaders, UpdateReportsAsDicts) {
  startedHost();
  EXPECT_EQ(py::repr(drawingUpdateDict({})).cast<std::string>(), "{'updated': [], 'left': [], 'failed': []}");
  drawing::UpdateReport report;
  report.updated = {"Front", "Top"};
  // A design path with backslashes is reported with forward slashes, and link states as snake_case
  // words.
  report.left = {{"Side", drawing::LinkState::otherDesign, "C:\\designs\\a.kxdesign"},
                 {"Iso", drawing::LinkState::unlinked, "b.kxdesign"}};
  report.failed = {{"Detail A", "the design cannot be read"}};
  EXPECT_EQ(py::repr(drawingUpdateDict(report)).cast<std::string>(),
            "{'updated': ['Front', 'Top'], 'left': [{'name': 'Side', 'state': 'other_design', 'design': "
            "'C:/designs/a.kxdesign'}, {'name': 'Iso', 'state': 'unlinked', 'design': 'b.kxdesign'}], 'failed': "
            "[('Detail A', 'the design cannot be read')]}");
}

// A saved drawing of the reader views, for the open-and-save helpers.
std::filesystem::path savedDrawing(const testing::TempFolder& folder) {
  const auto path = folder.path() / "sheet.kxcad";
  EXPECT_FALSE(core::isError(readerDrawing().save(path)));
  return path;
}

TEST(ScriptDrawingReaders, ASymbolIsAddedAndSavedWithItsRemovalRequiredUnlessSet) {
  startedHost();
  const testing::TempFolder folder("drawing-symbols");
  const auto path = savedDrawing(folder);
  // The callback gets an empty spec and the opened file. The returned id is the saved symbol's.
  // The saved place (10, 10) is (130, 110) less the anchor's sheet point (120, 100).
  const auto id = addDrawingSymbol(path.string(), [](drawing::SymbolSpec& symbol, const drawing::DrawingFile& file) {
    EXPECT_EQ(symbol, drawing::SymbolSpec{});
    symbol.kind = drawing::SymbolKind::surfaceTexture;
    symbol.text = "Ra 1.6";
    symbolAnchorFrom(file, symbol, "Front", eval("(120, 100)"), eval("(130, 110)"));
  });
  const auto symbols = drawing::symbolsOf(*openDrawing(path));
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].id, id);
  // The callback never set the removal; a surface texture symbol is saved with "required".
  EXPECT_EQ(symbols[0].description.removal, "required");
  EXPECT_EQ(symbols[0].description.text, "Ra 1.6");
  EXPECT_EQ(symbols[0].description.place, (Vector2{10, 10}));
}

TEST(ScriptDrawingReaders, ARefusalBeforeTheSaveWritesNothing) {
  startedHost();
  const testing::TempFolder folder("drawing-refusals");
  const auto path = savedDrawing(folder);
  const std::string before = bytesOf(path);
  EXPECT_EQ(failure([&] {
              return addDrawingSymbol(path.string(), [](drawing::SymbolSpec& symbol, const drawing::DrawingFile& file) {
                // (200, 200) anchors to nothing, so the callback throws and the file's bytes stay
                // as before.
                symbolAnchorFrom(file, symbol, "Front", eval("(200, 200)"), eval("None"));
              });
            }),
            "Error: there is no curve of the view \"Front\" there");
  EXPECT_EQ(bytesOf(path), before);

  const auto missing = folder.path() / "missing.kxcad";
  const auto opening = drawing::DrawingFile::open(missing);
  ASSERT_TRUE(core::isError(opening));
  bool filled = false;
  EXPECT_EQ(failure([&] {
              // When the open fails, the callback is never run and no file is created at the path.
              return addDrawingSymbol(missing.string(), [&](drawing::SymbolSpec&, const drawing::DrawingFile&) {
                filled = true;
              });
            }),
            "Error: " + core::errorOf(opening).message);
  EXPECT_FALSE(filled);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ScriptDrawingReaders, AFileChangedByAnotherProgramIsNotOverwritten) {
  const testing::TempFolder folder("drawing-lost-update");
  const auto path = savedDrawing(folder);
  CallDrawing opened = CallDrawing::open(path.string());
  {
    // Appending after the open stands in for another program's write; save must then refuse and
    // leave those bytes.
    std::ofstream other(path, std::ios::binary | std::ios::app);
    other << "another program's line\n";
  }
  const std::string changed = bytesOf(path);
  EXPECT_EQ(failure([&] { opened.save(); return 0; }),
            "Error: " + path.string() + " was changed by another program during this call: nothing was written.");
  EXPECT_EQ(bytesOf(path), changed);

  // A file that vanished since the open is not written either.
  CallDrawing again = CallDrawing::open(savedDrawing(folder).string());
  std::filesystem::remove(path);
  // Save still reports an error when the file was removed after the open, and it does not create
  // the file again.
  EXPECT_NE(failure([&] { again.save(); return 0; }), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ScriptDrawingReaders, AnUnchangedFileIsSavedAndMaySaveTwice) {
  const testing::TempFolder folder("drawing-saves");
  const auto path = savedDrawing(folder);
  CallDrawing opened = CallDrawing::open(path.string());
  drawing::SymbolSpec note;
  note.sheet = "Sheet1";
  note.text = "A note";
  note.place = {50, 50};
  ASSERT_FALSE(core::isError(drawing::addSymbol(opened.file(), note)));
  // Saving twice from one CallDrawing succeeds, so its own earlier write is not taken as another
  // program's change; both notes end up in the file.
  EXPECT_EQ(failure([&] { opened.save(); return 0; }), "");
  ASSERT_FALSE(core::isError(drawing::addSymbol(opened.file(), note)));
  EXPECT_EQ(failure([&] { opened.save(); return 0; }), "");
  EXPECT_EQ(drawing::symbolsOf(*openDrawing(path)).size(), 2u);
}

}  // namespace
}  // namespace torv::kest::script
