/*
 * Tests how parts lists are added to a drawing, placed on the sheet, sorted, stored and remade
 * from a design. Each test builds a design with PartsListsDesign, a drawing from partsListsDrawing
 * holding one A3 sheet with a "Front" view, and a spec from partsListsSpec, then calls
 * addPartsList through partsListsAdd. Results are checked in two ways: partsListsOf reads the
 * lists back from the drawing, and partsListsTable finds the TableEntity on "Sheet1". Ids are
 * handed out in the order lists are added, so several tests index partsListsOf by id minus one.
 * The refresh tests rely on each table's app record keeping the list's id, spec and rows between
 * calls.
 */
#include "torv/drawing/parts_list.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/drawing/view_updates.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

// A design of parts placed under its root, each with a part number, a
// material and custom properties.
struct PartsListsDesign {
  // The design starts from the registry's feature types. Components are only ever added under
  // design.root, so every bill of materials in these tests is flat.
  model::Design design{model::featureRegistry()};

  // Returns the component, not the occurrence: addComponent yields an occurrence, and its
  // component is looked up from that. The part number is "PN-" plus the name, the second property
  // field is empty, the custom keys go in as given, and the material is always "Steel".
  model::ComponentId add(const std::string& name, std::map<std::string, std::string> custom = {}) {
    auto placed = design.addComponent(design.root, name, {});
    // EXPECT rather than ASSERT, because this helper returns a value. A failed add is reported,
    // but valueOf still runs afterwards.
    EXPECT_FALSE(core::isError(placed));
    const model::ComponentId c = design.findOccurrence(core::valueOf(placed))->component;
    design.setComponentProperties(c, model::Properties{"PN-" + name, "", std::move(custom)});
    design.setComponentMaterial(c, "Steel");
    return c;
  }
};

// The view "Front" is placed at {200, 150} with an empty definition and no curves, so parts lists
// have a view to refer to. The standard sets the text height and the frame margins, as the ASME
// test shows.
DrawingFile partsListsDrawing(Standard standard = Standard::iso) {
  auto made = DrawingFile::create(standard, {{"Sheet1", "A3", true}});
  EXPECT_FALSE(core::isError(made));
  DrawingFile file = std::move(core::valueOf(made));
  ViewDefinition definition;
  ViewLink link;
  EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", definition, ViewCurves{}, {200, 150}, link)));
  return file;
}

// Empty columns give the default five columns. In the default test, an empty sortBy leaves the
// rows in the order the parts were added.
PartsListSpec partsListsSpec(std::vector<std::string> columns = {}, std::string sortBy = {}) {
  PartsListSpec spec;
  spec.view = "Front";
  spec.columns = std::move(columns);
  spec.sortBy = std::move(sortBy);
  return spec;
}

// Returns the new list's id, or -1 after reporting the error, so callers can compare the result
// straight to an expected id.
int partsListsAdd(DrawingFile& file, const model::Design& design, const PartsListSpec& spec) {
  auto id = addPartsList(file, design, spec);
  EXPECT_FALSE(core::isError(id)) << core::errorOf(id).message;
  return core::isError(id) ? -1 : core::valueOf(id);
}

// Finds the table for list id on Sheet1 by its "partslist" app record. It gives nullptr when no
// entity matches, or when the matching entity is not a TableEntity.
const engine::TableEntity* partsListsTable(const DrawingFile& file, int id) {
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    const auto record = detail::appRecordOf(*entity);
    if (record && record->kind == "partslist" && record->number("id") == id) {
      return dynamic_cast<const engine::TableEntity*>(entity.get());
    }
  }
  return nullptr;
}

// Gathers one column's cell from every row. at() makes an out-of-range column throw instead of
// reading past the cells.
std::vector<std::string> partsListsColumn(const PlacedPartsList& list, std::size_t column) {
  std::vector<std::string> cells;
  for (const auto& row : list.rows) cells.push_back(row.cells.at(column));
  return cells;
}

TEST(PartsListsAdd, DefaultColumnsIdsTableAndRecord) {
  PartsListsDesign two;
  const auto plate = two.add("Plate");
  const auto pin = two.add("Pin");
  DrawingFile file = partsListsDrawing();
  // Ids start at 1 and grow by one with each add, even when two lists share a view.
  EXPECT_EQ(partsListsAdd(file, two.design, partsListsSpec()), 1);
  EXPECT_EQ(partsListsAdd(file, two.design, partsListsSpec()), 2);

  const auto lists = partsListsOf(file);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].id, 1);
  // With no columns given, the header is these five names, written in upper case.
  EXPECT_EQ(lists[0].header, (std::vector<std::string>{"ITEM", "PART NUMBER", "NAME", "MATERIAL", "QUANTITY"}));
  ASSERT_EQ(lists[0].rows.size(), 2u);
  // Each row holds its component, its item text and its cells. Items follow the design's order, so
  // Plate comes first.
  EXPECT_EQ(lists[0].rows[0], (PartsListRow{plate, "1", {"1", "PN-Plate", "Plate", "Steel", "1"}}));
  EXPECT_EQ(lists[0].rows[1].component, pin);
  // The stored spec reads back unchanged, including the empty columns and the empty sort.
  EXPECT_EQ(lists[0].spec, partsListsSpec());

  const auto* table = partsListsTable(file, 1);
  ASSERT_NE(table, nullptr);
  // Tables go on the "KD_Annotation" layer, which the first successful add creates. The refusal
  // test shows the layer is not created when an add is refused.
  EXPECT_EQ(table->layer, "KD_Annotation");
  EXPECT_NE(table->handle, 0u);
  // One height of 7 per row: the header plus two parts.
  EXPECT_EQ(table->rowHeights, (std::vector<double>{7, 7, 7}));
  EXPECT_DOUBLE_EQ(table->textHeight, 3.5);
  ASSERT_NE(file.drawing().layers.findByName("KD_Annotation"), nullptr);
  const auto record = detail::appRecordOf(*table);
  EXPECT_EQ(record->text("view"), "Front");
  // The record's "rows" field is compact JSON giving each row's component value and item. This is
  // what itemOf reads later.
  EXPECT_EQ(record->text("rows"), R"([{"component":)" + std::to_string(plate.value) + R"(,"item":"1"},{"component":)" +
                                      std::to_string(pin.value) + R"(,"item":"2"}])");

  // With two lists on "Front", partsListOf returns the first one added.
  EXPECT_EQ(detail::partsListOf(file, "Front")->id, 1);
  EXPECT_EQ(detail::itemOf(file, "Front", pin), "2");
  // An unknown component, or a view without a list, gives no item.
  EXPECT_EQ(detail::itemOf(file, "Front", model::ComponentId(999)), std::nullopt);
  EXPECT_EQ(detail::itemOf(file, "Side", pin), std::nullopt);
}

TEST(PartsListsAdd, RefusalsLeaveTheDrawingAsItWas) {
  PartsListsDesign two;
  two.add("Plate");
  two.add("Pin");
  DrawingFile file = partsListsDrawing();
  // Entity count taken before the refusals, to show that no refused add leaves a table behind.
  const std::size_t before = file.drawing().layouts.findByName("Sheet1")->entities().size();
  PartsListSpec noView = partsListsSpec();
  noView.view = "Side";
  // Each refusal has error code 1 and a message naming its cause. The causes are: a view the
  // drawing lacks; a key that is not a column ("Name" is not "name"); and a sort column that is
  // not shown. The last includes "mass" with the default columns, which do not show mass, and
  // "Item" against a shown "item".
  const std::pair<PartsListSpec, std::string> cases[] = {
      {noView, R"(the drawing has no view "Side")"},
      {partsListsSpec({"Name"}),
       R"("Name" is not a column of the bill of materials (item, name, part_number, description, material, )"
       R"(quantity, mass, or a custom property))"},
      {partsListsSpec({}, "mass"), R"(a parts list is sorted by a column it shows: "mass" is not one)"},
      {partsListsSpec({"item"}, "Item"), R"(a parts list is sorted by a column it shows: "Item" is not one)"},
  };
  for (const auto& [spec, message] : cases) {
    auto refused = addPartsList(file, two.design, spec);
    ASSERT_TRUE(core::isError(refused)) << message;
    EXPECT_EQ(core::errorOf(refused).code, 1);
    EXPECT_EQ(core::errorOf(refused).message, message);
  }
  EXPECT_EQ(file.drawing().layouts.findByName("Sheet1")->entities().size(), before);
  EXPECT_EQ(file.drawing().layers.findByName("KD_Annotation"), nullptr);
}

TEST(PartsListsAdd, CustomKeysAreFoundOnlyAfterTheMassColumn) {
  PartsListsDesign one;
  one.add("Plate", {{"Name", "custom"}, {"Item", "x"}});
  DrawingFile file = partsListsDrawing();
  // "Name" and "Item" in this spelling are not standard keys, so they resolve to the custom
  // properties. Lower-case "name" resolves to the standard name column. Every header is
  // upper-cased either way.
  ASSERT_EQ(partsListsAdd(file, one.design, partsListsSpec({"Name", "name", "Item"})), 1);
  const auto list = partsListsOf(file).at(0);
  EXPECT_EQ(list.header, (std::vector<std::string>{"NAME", "NAME", "ITEM"}));
  EXPECT_EQ(list.rows.at(0).cells, (std::vector<std::string>{"custom", "Plate", "x"}));
  // The standard columns in their display spelling, followed by a custom "Name" placed after "Mass
  // (kg)".
  const std::vector<std::string> header{"Item", "Name", "Part Number", "Description", "Material", "Quantity",
                                        "Mass (kg)", "Name"};
  // A standard key maps to its display header: "part_number" finds "Part Number" at index 2.
  EXPECT_EQ(detail::columnOf(header, "part_number"), 2u);
  // A custom key is matched only among the headers after the mass column. So "Name" finds index 7,
  // not the standard "Name" at index 1.
  EXPECT_EQ(detail::columnOf(header, "Name"), 7u);
  // A display spelling is not itself a key: "Mass (kg)" matches nothing, although it is in the
  // header.
  EXPECT_EQ(detail::columnOf(header, "Mass (kg)"), std::nullopt);
  // A header without the standard columns gives no match for a standard key.
  EXPECT_EQ(detail::columnOf({"Item"}, "name"), std::nullopt);
}

TEST(PartsListsPlace, CornerKeptInsideTheFrameAndWidthsByLongestText) {
  PartsListsDesign three;
  // Three parts, each with the custom "ab" set to "x", giving three rows.
  for (const char* name : {"A", "B", "C"}) three.add(name, {{"ab", "x"}});
  DrawingFile file = partsListsDrawing();
  PartsListSpec spec = partsListsSpec({"item", "ab"});
  const int first = partsListsAdd(file, three.design, spec);
  const auto* table = partsListsTable(file, first);
  ASSERT_NE(table, nullptr);
  // Without spec.at, the table's upper left corner sits on the ISO frame's inner lower left. x is
  // 20, and y is 10 plus 7 for each of the three rows and the header: 10 + 28 = 38.
  EXPECT_EQ(table->insertion, (math::Vector2{20, 10 + 7 * (3 + 1)}));
  ASSERT_EQ(table->colWidths.size(), 2u);
  EXPECT_NEAR(table->colWidths[0], 20.7, 1e-12);  // "ITEM": 4 bytes
  EXPECT_DOUBLE_EQ(table->colWidths[1], 15);      // "AB": 13.35 raised to 15

  // A corner far off the sheet is pulled back so that the whole table fits. x = 420 - 10 - (20.7 +
  // 15) = 374.3, and y = 297 - 10 = 287.
  spec.at = {1000, 1000};
  const auto* far = partsListsTable(file, partsListsAdd(file, three.design, spec));
  EXPECT_NEAR(far->insertion.x, 420 - 10 - 35.7, 1e-9);
  EXPECT_DOUBLE_EQ(far->insertion.y, 297 - 10);
  // A corner that keeps the table inside the frame is used as given.
  spec.at = {100, 200};
  EXPECT_EQ(partsListsTable(file, partsListsAdd(file, three.design, spec))->insertion, (math::Vector2{100, 200}));

  // An empty bill of materials: the header row alone on the bottom margin.
  PartsListsDesign none;
  const auto* empty = partsListsTable(file, partsListsAdd(file, none.design, partsListsSpec()));
  // y = 10 + 7, because only the header row is counted.
  EXPECT_EQ(empty->insertion, (math::Vector2{20, 17}));
  EXPECT_EQ(empty->cells.size(), 1u);
}

TEST(PartsListsPlace, AsmeTextIsThreeHighWithItsOwnMargins) {
  PartsListsDesign one;
  one.add("A");
  DrawingFile file = partsListsDrawing(Standard::asme);
  const auto* table = partsListsTable(file, partsListsAdd(file, one.design, partsListsSpec({"item"})));
  // ASME text is 3 high instead of 3.5, and both margins are 12.7. y adds 14: the header and one
  // row, at 7 each.
  EXPECT_DOUBLE_EQ(table->textHeight, 3);
  EXPECT_EQ(table->insertion, (math::Vector2{12.7, 12.7 + 14}));
}

TEST(PartsListsSort, NumbersTextsStabilityAndRenumbering) {
  PartsListsDesign parts;
  // The values are chosen so that number order and byte order differ. As numbers, 2 < 9 < 10, but
  // as texts "10 kg" < "2 kg" < "9 kg". "tie" is equal for every part.
  const auto a = parts.add("A", {{"weight", "10 kg"}, {"n", "10"}, {"tie", "same"}});
  const auto b = parts.add("B", {{"weight", "9 kg"}, {"n", "9"}, {"tie", "same"}});
  const auto c = parts.add("C", {{"weight", "2 kg"}, {"n", "2"}, {"tie", "same"}});
  DrawingFile file = partsListsDrawing();
  // Lists each row's component in the order shown.
  const auto components = [](const PlacedPartsList& list) {
    std::vector<model::ComponentId> out;
    for (const auto& row : list.rows) out.push_back(row.component);
    return out;
  };
  struct Case {
    std::string column;
    bool descending;
    std::vector<model::ComponentId> order;
  };
  const Case cases[] = {
      {"n", false, {c, b, a}},     // 2, 9, 10 as numbers
      {"weight", false, {a, c, b}},  // "10 kg", "2 kg", "9 kg" as texts
      {"weight", true, {b, c, a}},
      {"tie", false, {a, b, c}},  // equal cells keep their order
      {"tie", true, {a, b, c}},
  };
  // Each case adds one more list to the same drawing, giving ids 1 to 5, hence at(id - 1). The
  // descending "tie" case keeps a, b, c: descending is a stable sort, not a reversal.
  for (const Case& each : cases) {
    PartsListSpec spec = partsListsSpec({"item", "name", each.column}, each.column);
    spec.descending = each.descending;
    const int id = partsListsAdd(file, parts.design, spec);
    EXPECT_EQ(components(partsListsOf(file).at(static_cast<std::size_t>(id - 1))), each.order)
        << each.column << (each.descending ? " descending" : "");
  }
  // Renumbered: the recorded items follow the order shown, the item column too.
  PartsListSpec spec = partsListsSpec({"name", "n"}, "n");
  spec.renumber = true;
  const int renumberedId = partsListsAdd(file, parts.design, spec);
  const auto renumbered = partsListsOf(file).at(static_cast<std::size_t>(renumberedId - 1));
  EXPECT_EQ(renumbered.rows[0].component, c);
  EXPECT_EQ(renumbered.rows[0].item, "1");
  EXPECT_EQ(renumbered.rows[2].item, "3");
  // When the item column is shown, its cells carry the new numbers 1, 2, 3, and A (n = 10) comes
  // last.
  spec.columns = {"item", "n"};
  const int shownId = partsListsAdd(file, parts.design, spec);
  const auto shown = partsListsOf(file).at(static_cast<std::size_t>(shownId - 1));
  EXPECT_EQ(partsListsColumn(shown, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(shown.rows[2].component, a);
}

// Builds a one-cell row with an empty item. The component id tells the rows apart.
PartsListRow partsListsRow(const std::string& cell, std::uint64_t component) {
  return PartsListRow{model::ComponentId(component), "", {cell}};
}

TEST(PartsListsSort, CellsReadAsNumbersOnlyWhenWholeAndPlain) {
  struct Case {
    std::vector<std::string> cells;
    std::vector<std::string> ascending;
  };
  // Two cells compare as numbers only when both read fully as finite decimals. Otherwise their
  // bytes are compared. "1e1" reads as 10 and "3." as 3. "INF", "-Infinity", "+9", "0x10", " 3"
  // and "" stay texts, so "+9" sorts before "-5" because '+' comes before '-'.
  const Case cases[] = {
      {{"10", "9", "2"}, {"2", "9", "10"}},
      {{"1e1", "-2.5", "3."}, {"-2.5", "3.", "1e1"}},
      {{"-5", "+9"}, {"+9", "-5"}},  // a leading "+" is no number: texts
      {{"2", "1e400"}, {"1e400", "2"}},  // out of a double's range: a text
      {{"INF", "-Infinity", "3"}, {"-Infinity", "3", "INF"}},
      {{"2", "0x10"}, {"0x10", "2"}},  // no hexadecimal
      {{"2", " 3"}, {" 3", "2"}},      // no spaces
      {{"1", ""}, {"", "1"}},          // an empty cell is no number
  };
  for (const Case& each : cases) {
    std::vector<PartsListRow> rows;
    for (std::size_t k = 0; k < each.cells.size(); ++k) rows.push_back(partsListsRow(each.cells[k], k + 1));
    // Column 0, ascending.
    detail::sortRowsByCell(rows, 0, false);
    std::vector<std::string> got;
    for (const auto& row : rows) got.push_back(row.cells[0]);
    EXPECT_EQ(got, each.ascending) << each.cells[0];
  }
  // "9" < "10" by number, "10" < "10x" and "10x" < "9" by bytes: no order
  // exists, yet every arrangement sorts to one result without harm.
  std::vector<std::string> cells{"9", "10", "10x", "nan", "9", "10x"};
  std::sort(cells.begin(), cells.end());
  do {
    std::vector<PartsListRow> rows;
    for (const auto& cell : cells) rows.push_back(partsListsRow(cell, 1));
    // Descending. Only the multiset of cells is checked afterwards: the sort must neither lose nor
    // duplicate a row, whatever order comes out.
    detail::sortRowsByCell(rows, 0, true);
    std::vector<std::string> sorted;
    for (const auto& row : rows) sorted.push_back(row.cells.at(0));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"10", "10x", "10x", "9", "9", "nan"}));
  } while (std::next_permutation(cells.begin(), cells.end()));
}

TEST(PartsListsJson, CompactRoundTripAndWhatReadsAsDefaults) {
  // Every field is set away from its default.
  PartsListSpec spec = partsListsSpec({"item", "name"}, "name");
  spec.partsOnly = true;
  spec.descending = true;
  spec.at = {12.5, -3};
  const std::string text = partsListSpecToJson(spec);
  // partsOnly is written as "structure":"parts_only". Every field is written, including a false
  // renumber, and the -3 in at comes out as -3.0.
  EXPECT_EQ(text,
            R"({"view":"Front","structure":"parts_only","columns":["item","name"],"sortBy":"name",)"
            R"("descending":true,"renumber":false,"at":[12.5,-3.0]})");
  // The written text reads back to an equal spec. An empty object reads as the default spec, and a
  // JSON value that is not an object gives nullopt.
  EXPECT_EQ(partsListSpecFromJson(nlohmann::json::parse(text)), spec);
  EXPECT_EQ(partsListSpecFromJson(nlohmann::json::parse(R"({})")), PartsListSpec{});
  EXPECT_EQ(partsListSpecFromJson(nlohmann::json::parse("[1]")), std::nullopt);
  // Unexpected values read as defaults. The structure name must match exactly, so "Parts_Only"
  // leaves partsOnly false. An "at" array that does not hold exactly two numbers leaves {0, 0}.
  const auto odd = partsListSpecFromJson(nlohmann::json::parse(R"({"structure":"Parts_Only","at":[1,2,3]})"));
  EXPECT_FALSE(odd->partsOnly);
  EXPECT_EQ(odd->at, (math::Vector2{0, 0}));
}

TEST(PartsListsJson, AKeyOfTheWrongTypeRaisesTheLibrarysTypeError) {
  // A key that is present with the wrong type is not defaulted. nlohmann's conversion throws
  // type_error 302, and partsListSpecFromJson passes it on.
  try {
    (void)partsListSpecFromJson(nlohmann::json::parse(R"({"columns":5})"));
    FAIL() << "no type error";
  } catch (const nlohmann::json::type_error& e) {
    EXPECT_EQ(e.id, 302);
    EXPECT_NE(std::string(e.what()).find("type must be array, but is number"), std::string::npos);
  }
  // The same holds for a string where a boolean is expected.
  EXPECT_THROW((void)partsListSpecFromJson(nlohmann::json::parse(R"({"renumber":"yes"})")),
               nlohmann::json::type_error);
}

// Writes a "partslist" record onto a copy of the first table with other texts.
void partsListsForge(DrawingFile& file, const std::string& spec, double id, const std::string& rows = "[]") {
  engine::Layout* layout = file.drawing().layouts.findByName("Sheet1");
  // The forged table is a fresh 1-by-1 TableEntity at the origin with a new handle, so it is read
  // like any other list.
  auto table = std::make_unique<engine::TableEntity>(math::Vector2{0, 0}, 1, 1, 7, 25);
  table->handle = file.drawing().nextHandle();
  // Records of kind "partslist" are the ones partsListsOf and partsListsTable look for. id is a
  // double here so that an id too large for an int can be forged.
  detail::AppRecord record{"partslist", 1, {}};
  record.fields["id"] = id;
  record.fields["spec"] = spec;
  record.fields["rows"] = rows;
  detail::writeAppRecord(file.drawing(), *table, record);
  layout->add(std::move(table));
}

TEST(PartsListsRead, UnreadableRecordsAreSkippedAndIdsFollowTheHighest) {
  PartsListsDesign one;
  one.add("A");
  DrawingFile file = partsListsDrawing();
  // Only id 4 is fully readable. The other five fail on: spec text that is not JSON, columns of
  // the wrong type, an id of 1e300, rows that are not an array, and a row whose component is not a
  // number.
  partsListsForge(file, R"({"view":"Front"})", 4);
  partsListsForge(file, "not json", 7);
  partsListsForge(file, R"({"view":"Front","columns":5})", 8);
  partsListsForge(file, R"({"view":"Front"})", 1e300);
  partsListsForge(file, R"({"view":"Front"})", 9, R"({"rows":"no"})");
  partsListsForge(file, R"({"view":"Front"})", 10, R"([{"component":"x"}])");
  // The new id follows the highest readable id, 4. It does not follow 10 or 1e300.
  EXPECT_EQ(partsListsAdd(file, one.design, partsListsSpec()), 5);
  const auto lists = partsListsOf(file);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].id, 4);
  // List 4 is read from its forged one-cell table, so its only header cell is empty.
  EXPECT_EQ(lists[0].header, std::vector<std::string>{""});
  EXPECT_EQ(lists[1].id, 5);
  // A refresh reads only the list's settings and the rows' array: the list whose row
  // was unreadable is made again and readable; the others stay passed over.
  refreshPartsLists(file, one.design, "Front");
  std::vector<int> ids;
  for (const auto& list : partsListsOf(file)) ids.push_back(list.id);
  // List 10 now reads and keeps its id. It comes after 5 in drawing order.
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 10}));
}

TEST(PartsListsRefresh, RemadeFromTheDesignWithItsIdSpecAndCorner) {
  PartsListsDesign parts;
  parts.add("A");
  DrawingFile file = partsListsDrawing();
  PartsListSpec spec = partsListsSpec();
  spec.at = {100, 200};
  ASSERT_EQ(partsListsAdd(file, parts.design, spec), 1);
  PartsListSpec sorted = partsListsSpec({"name"}, "name");
  ASSERT_EQ(partsListsAdd(file, parts.design, sorted), 2);
  const auto* before = partsListsTable(file, 1);
  // The entity id, which is distinct from the list id. A refresh replaces the entity.
  const std::uint64_t oldId = before->id;
  const std::size_t count = file.drawing().layouts.findByName("Sheet1")->entities().size();

  // B is added after the lists were made, so only a refresh can show it.
  const auto added = parts.add("B");
  refreshPartsLists(file, parts.design, "Front");
  // A view with no lists: the refresh changes nothing.
  refreshPartsLists(file, parts.design, "Nowhere");
  const auto lists = partsListsOf(file);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].id, 1);
  EXPECT_EQ(lists[0].spec, spec);
  ASSERT_EQ(lists[0].rows.size(), 2u);
  EXPECT_EQ(lists[0].rows[1].component, added);
  EXPECT_EQ(lists[1].rows.size(), 2u);
  // Tables are replaced, not added, so the entity count is unchanged.
  EXPECT_EQ(file.drawing().layouts.findByName("Sheet1")->entities().size(), count);
  const auto* after = partsListsTable(file, 1);
  // The entity is new, but the list keeps its id and spec, and its corner stays at spec.at.
  EXPECT_NE(after->id, oldId);
  EXPECT_EQ(after->insertion, (math::Vector2{100, 200}));
}

TEST(PartsListsRefresh, AListTheDesignRefusesStaysAsItWas) {
  PartsListsDesign parts;
  parts.add("A", {{"code", "x"}});
  DrawingFile file = partsListsDrawing();
  ASSERT_EQ(partsListsAdd(file, parts.design, partsListsSpec({"code"})), 1);
  // Entity id of the table as it was first made.
  const std::uint64_t kept = partsListsTable(file, 1)->id;
  PartsListsDesign other;  // no custom property "code" any more
  other.add("A");
  // The other design lacks "code", so remaking list 1 is refused. The refresh then leaves the old
  // table, with the same entity id, in place.
  refreshPartsLists(file, other.design, "Front");
  EXPECT_EQ(partsListsTable(file, 1)->id, kept);
}

TEST(PartsListsRefresh, BringingTheViewUpToDateRemakesItsLists) {
  PartsListsDesign parts;
  // The view's link carries this identifier, which ties the "Top" view to this design.
  parts.design.identifier = "0123456789abcdef0123456789abcdef";
  // A view shows bodies: one block gives it something to draw.
  auto block = geom::makeBox(geom::Frame{}, 10, 5, 2);
  ASSERT_FALSE(core::isError(block));
  ASSERT_FALSE(core::isError(parts.design.addBody(parts.design.root, core::valueOf(block), "Block")));
  parts.add("A");
  DrawingFile file = partsListsDrawing();
  ViewLink link;
  link.designId = parts.design.identifier;
  // A stamp the design does not match, so the view counts as out of date and is updated.
  link.stamp = "old";
  ViewDefinition definition;
  definition.style = ViewStyle::visible;
  ASSERT_FALSE(core::isError(placeView(file, "Sheet1", "Top", definition, ViewCurves{}, {100, 100}, link)));
  PartsListSpec spec = partsListsSpec();
  spec.view = "Top";
  ASSERT_EQ(partsListsAdd(file, parts.design, spec), 1);
  parts.add("B");
  // Updating the view also remakes its parts lists, which picks up B.
  auto report = updateViewsFrom(file, parts.design, false);
  ASSERT_FALSE(core::isError(report));
  ASSERT_EQ(core::valueOf(report).updated, std::vector<std::string>{"Top"});
  EXPECT_EQ(partsListsOf(file).at(0).rows.size(), 2u);
}

}  // namespace
}  // namespace torv::kest::drawing
