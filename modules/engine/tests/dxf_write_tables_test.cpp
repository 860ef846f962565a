/*
 * Tests the DXF HEADER, CLASSES and TABLES sections. Most tests save a Drawing with saveDxf into a
 * temporary folder and read the file text back. The text is split into code/value groups and cut
 * down to one section with tablesSection. It is then cut into records with tablesRecords or into
 * header variables with tablesVariable, and single values are compared. Other tests call the
 * writer's helpers directly: polysolidWidth, exactDegrees, viewRecordValues,
 * dimensionOverrideXdata and isFixedAppId. expectTablesReadBack adds a full round trip through
 * loadDxf. Absent values come back as the sentinel "(none)", so a missing group can be compared
 * like any other value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_sections.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"
#include "torv/engine/text_style.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using TablesFolder = testing::TempFolder;

using TablesGroup = std::pair<int, std::string>;
using TablesGroups = std::vector<TablesGroup>;

// Parses alternating code and value lines; a final code line without a value is dropped.
TablesGroups tablesGroupsOf(const std::string& text) {
  TablesGroups groups;
  std::istringstream in(text);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// An empty error string from saveDxf means the save succeeded. The folder, and the file with it,
// only lasts for this call, so only the text is returned.
std::string tablesFileText(const engine::Drawing& drawing) {
  TablesFolder folder;
  const fs::path path = folder.path() / "tables.dxf";
  EXPECT_EQ(saveDxf(drawing, path), "");
  return testing::dxfReadBackFileText(path);
}

// The groups between 0 SECTION / 2 name and its ENDSEC.
TablesGroups tablesSection(const TablesGroups& groups, const std::string& name) {
  TablesGroups section;
  bool inside = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // A match needs the 0 SECTION group directly before the name. This keeps a 2 group with the
    // same value inside another section from opening it.
    if (!inside && groups[i] == TablesGroup{2, name} && i > 0 && groups[i - 1] == TablesGroup{0, "SECTION"}) {
      inside = true;
    } else if (inside && groups[i] == TablesGroup{0, "ENDSEC"}) {
      break;
    } else if (inside) {
      section.push_back(groups[i]);
    }
  }
  return section;
}

TablesGroups tablesSectionOf(const engine::Drawing& drawing, const std::string& name) {
  return tablesSection(tablesGroupsOf(tablesFileText(drawing)), name);
}

// A header variable's value groups; empty when it is not written.
TablesGroups tablesVariable(const TablesGroups& header, const std::string& name) {
  TablesGroups value;
  for (std::size_t i = 0; i < header.size(); ++i) {
    // The scan continues after a match, so a variable written twice would have both value lists
    // joined.
    if (header[i] != TablesGroup{9, name}) continue;
    // The value runs up to the next code-9 name, or to the end of the section.
    for (std::size_t j = i + 1; j < header.size() && header[j].first != 9; ++j) value.push_back(header[j]);
  }
  return value;
}

std::vector<std::string> tablesVariableNames(const TablesGroups& header) {
  std::vector<std::string> names;
  for (const auto& [code, value] : header) {
    if (code == 9) names.push_back(value);
  }
  return names;
}

// Records of one type, each its groups from 0 on (0 included).
std::vector<TablesGroups> tablesRecords(const TablesGroups& section, const std::string& type) {
  std::vector<TablesGroups> records;
  bool inside = false;
  for (const TablesGroup& group : section) {
    if (group.first == 0) {
      // Any 0 group ends the current record. Groups of records of other types are skipped until a
      // matching 0 group starts a new entry.
      inside = group.second == type;
      if (inside) records.emplace_back();
    }
    if (inside) records.back().push_back(group);
  }
  return records;
}

// The body of a table record: what follows its header's two subclass markers.
TablesGroups tablesRecordBody(const TablesGroups& record) {
  int markers = 0;
  TablesGroups body;
  for (const TablesGroup& group : record) {
    // The check comes before the count, so the second 100 marker itself is left out of the body. A
    // record with fewer than two markers gives an empty body.
    if (markers == 2) body.push_back(group);
    if (group.first == 100) ++markers;
  }
  return body;
}

// Returns only the first value under the code, or "(none)" when the code is absent.
std::string tablesValue(const TablesGroups& groups, int code) {
  for (const auto& [c, value] : groups) {
    if (c == code) return value;
  }
  return "(none)";
}

std::vector<std::string> tablesValues(const TablesGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, value] : groups) {
    if (c == code) values.push_back(value);
  }
  return values;
}

// The 70 count a TABLE header states.
std::string tablesCount(const TablesGroups& tables, const std::string& name) {
  // Each TABLE header is its own record, so the first 2 group in it is the table name and the
  // first 70 group is its stated count.
  for (const TablesGroups& table : tablesRecords(tables, "TABLE")) {
    if (tablesValue(table, 2) == name) return tablesValue(table, 70);
  }
  return "(no table)";
}

// Structure, read-back and byte-identical rewrite of the drawing; then the
// tables read back.
void expectTablesReadBack(const engine::Drawing& drawing) {
  TablesFolder folder;
  // The helper reports problems as strings; an empty list means the structure checks, the
  // read-back and the rewrite all passed. It leaves read_back_1.dxf in the folder, which is loaded
  // next.
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});

  engine::Drawing read;
  ASSERT_EQ(loadDxf(read, folder.path() / "read_back_1.dxf"), "");
  EXPECT_EQ(testing::dxfRecordNames(read.dimStyles), testing::dxfRecordNames(drawing.dimStyles));
  EXPECT_EQ(testing::dxfRecordNames(read.textStyles), testing::dxfRecordNames(drawing.textStyles));
  for (const auto& [key, layer] : drawing.layers.records) {
    // Layers are matched by name because the handles of the read drawing can differ from the
    // original's.
    const engine::Layer* back = read.layers.findByName(layer->name);
    ASSERT_NE(back, nullptr) << layer->name;
    EXPECT_EQ(back->color, layer->color) << layer->name;
    EXPECT_EQ(back->on, layer->on) << layer->name;
    EXPECT_EQ(back->frozen, layer->frozen) << layer->name;
    EXPECT_EQ(back->transparency, layer->transparency) << layer->name;
    EXPECT_EQ(back->linetype, layer->linetype) << layer->name;
  }
  for (const auto& [key, style] : drawing.dimStyles.records) {
    const engine::DimStyle* back = read.dimStyles.findByName(style->name);
    ASSERT_NE(back, nullptr);
    // valueDifferences returns the fields that differ, so an empty result means the whole style
    // came back intact.
    EXPECT_TRUE(engine::valueDifferences(*style, *back).empty()) << style->name;
  }
  for (const auto& [name, ucs] : drawing.ucsList) {
    ASSERT_TRUE(read.ucsList.contains(name)) << name;
    EXPECT_EQ(read.ucsList.at(name).origin, ucs.origin);
  }
  EXPECT_EQ(read.namedViews.size(), drawing.namedViews.size());
  const std::int32_t units = drawing.intVariable("INSUNITS");
  // An INSUNITS of 0 is written as 4, so that is what comes back.
  EXPECT_EQ(read.intVariable("INSUNITS"), units == 0 ? 4 : units);
  EXPECT_EQ(read.intVariable("MEASUREMENT"), drawing.intVariable("MEASUREMENT"));
  EXPECT_EQ(read.realVariable("LTSCALE"), drawing.realVariable("LTSCALE"));
}

// ---- HEADER ----

TEST(TablesHeader, BeginsWithTheReleaseAndKeepsItsOrder) {
  const engine::Drawing drawing;
  const std::string text = tablesFileText(drawing);
  // The header must open with $ACADVER set to AC1027, with the codes padded to three characters.
  EXPECT_TRUE(text.starts_with("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1027\n"));
  const auto names = tablesVariableNames(tablesSection(tablesGroupsOf(text), "HEADER"));
  ASSERT_GE(names.size(), 3u);
  // names[0] is $ACADVER, as checked above.
  EXPECT_EQ(names[1], "$ACADMAINTVER");
  EXPECT_EQ(names[2], "$HANDSEED");
  EXPECT_EQ(names.back(), "$HPANG");
}

TEST(TablesHeader, ZeroSettingsTakeTheirFileDefaults) {
  engine::Drawing drawing;
  // Zero in these settings is replaced by a file default when written, as listed in the cases
  // below.
  for (const char* name : {"INSUNITS", "LUNITS", "SPLINESEGS", "PSLTSCALE"}) drawing.setIntVariable(name, 0);
  // MEASUREMENT 1 picks the polysolid sizes 5.0 and 80.0; compare the next test, where 0 gives
  // 0.25 and 4.0.
  drawing.setIntVariable("MEASUREMENT", 1);
  const TablesGroups header = tablesSectionOf(drawing, "HEADER");
  const struct { const char* name; TablesGroups value; } cases[] = {
      {"$INSUNITS", {{70, "4"}}},
      {"$LUNITS", {{70, "2"}}},
      {"$SPLINESEGS", {{70, "8"}}},
      {"$PSLTSCALE", {{70, "1"}}},
      {"$EXTMIN", {{10, "100000000000000000000.0"}, {20, "100000000000000000000.0"}, {30, "100000000000000000000.0"}}},
      {"$EXTMAX", {{10, "-100000000000000000000.0"}, {20, "-100000000000000000000.0"}, {30, "-100000000000000000000.0"}}},
      {"$LOFTANG1", {{40, "1.5707963267948966"}}},
      {"$PSOLWIDTH", {{40, "5.0"}}},
      {"$PSOLHEIGHT", {{40, "80.0"}}},
      {"$CMATERIAL", {}},
      {"$CTAB", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tablesVariable(header, c.name), c.value) << c.name;
}

TEST(TablesHeader, PolysolidSizesFollowTheMeasurementSystem) {
  engine::Drawing drawing;
  drawing.setIntVariable("MEASUREMENT", 0);
  // With no PSOLWIDTH set, the sizes come from the measurement system. Once PSOLWIDTH is set, its
  // value wins.
  EXPECT_EQ(polysolidWidth(drawing), 0.25);
  EXPECT_EQ(polysolidHeight(drawing), 4.0);
  drawing.setRealVariable("PSOLWIDTH", 7);
  EXPECT_EQ(polysolidWidth(drawing), 7.0);
}

TEST(TablesHeader, ExtentsLeaveOutXlinesAndTakeTheRest) {
  engine::Drawing drawing;
  // A lone xline contributes nothing, so the extents stay at the empty ±1e20 values.
  drawing.addEntity(std::make_unique<engine::XlineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  TablesGroups header = tablesSectionOf(drawing, "HEADER");
  EXPECT_EQ(tablesValue(tablesVariable(header, "$EXTMIN"), 10), "100000000000000000000.0");
  drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{-1, -2}, math::Vector2{4, 3}));
  header = tablesSectionOf(drawing, "HEADER");
  // The line from (-1,-2) to (4,3) sets both corners, with z at 0.
  EXPECT_EQ(tablesVariable(header, "$EXTMIN"), (TablesGroups{{10, "-1.0"}, {20, "-2.0"}, {30, "0.0"}}));
  EXPECT_EQ(tablesVariable(header, "$EXTMAX"), (TablesGroups{{10, "4.0"}, {20, "3.0"}, {30, "0.0"}}));
}

TEST(TablesHeader, CurrentDimensionStyleRows) {
  engine::Drawing drawing;
  // Removing CENTER makes the style's dimension linetype refer to a linetype that no longer
  // exists.
  drawing.linetypes.records.erase("CENTER");
  engine::DimStyle* style = drawing.dimStyles.findByName("Standard");
  style->arrowBlock = "_DOT";
  style->arrowBlock1 = "_";
  style->dimLineLinetype = "CENTER";
  style->extLine1Linetype = "BYLAYER";
  TablesGroups header = tablesSectionOf(drawing, "HEADER");
  // A leading underscore is stripped from the arrow block name, but a bare "_" is written as it
  // is.
  EXPECT_EQ(tablesVariable(header, "$DIMBLK"), (TablesGroups{{1, "DOT"}}));
  EXPECT_EQ(tablesVariable(header, "$DIMBLK1"), (TablesGroups{{1, "_"}}));
  // The reference to the missing linetype is written as an empty name.
  EXPECT_EQ(tablesVariable(header, "$DIMLTYPE"), (TablesGroups{{6, ""}}));
  EXPECT_EQ(tablesVariable(header, "$DIMLTEX1"), (TablesGroups{{6, "BYLAYER"}}));
  EXPECT_EQ(tablesVariable(header, "$DIMTXSTY"), (TablesGroups{{7, "Standard"}}));
  auto names = tablesVariableNames(header);
  // $DIMSAH must be written exactly once.
  EXPECT_EQ(std::count(names.begin(), names.end(), "$DIMSAH"), 1);
  // Row 29 sits among the current style's rows, right after $DIMTXSTY.
  const auto dimsah = std::find(names.begin(), names.end(), "$DIMSAH");
  ASSERT_NE(dimsah, names.end());
  EXPECT_EQ(*(dimsah - 1), "$DIMTXSTY");

  // Once the current style name matches no style, $DIMSTYLE still names it, but every row taken
  // from the style is left out.
  drawing.dimStyles.setCurrentName("Nowhere");
  header = tablesSectionOf(drawing, "HEADER");
  EXPECT_EQ(tablesVariable(header, "$DIMSTYLE"), (TablesGroups{{2, "Nowhere"}}));
  for (const char* name : {"$DIMTXSTY", "$DIMSAH", "$DIMBLK", "$DIMBLK1", "$DIMBLK2", "$DIMLDRBLK", "$DIMLTYPE",
                           "$DIMLTEX1", "$DIMLTEX2"}) {
    EXPECT_EQ(tablesVariable(header, name), TablesGroups{}) << name;
  }
}

TEST(TablesHeader, ThirtyDimensionVariablesFollowDimjust) {
  const TablesGroups header = tablesSectionOf(engine::Drawing(), "HEADER");
  const auto names = tablesVariableNames(header);
  const auto dimjust = std::find(names.begin(), names.end(), "$DIMJUST");
  ASSERT_NE(dimjust, names.end());
  const std::vector<std::string> expected = {
      "$DIMZIN", "$DIMCLRD", "$DIMCLRE", "$DIMCLRT", "$DIMTOL", "$DIMLIM", "$DIMTP", "$DIMTM", "$DIMTDEC",
      "$DIMALT", "$DIMALTF", "$DIMALTD", "$DIMALTTD", "$DIMALTU", "$DIMTFAC", "$DIMCEN", "$DIMTSZ", "$DIMATFIT",
      "$DIMTMOVE", "$DIMLUNIT", "$DIMFRAC", "$DIMAUNIT", "$DIMADEC", "$DIMAZIN", "$DIMARCSYM", "$DIMJOGANG",
      "$DIMUPT", "$DIMTIX", "$DIMSD1", "$DIMSD2", "$HPSCALE", "$HPANG"};
  // After $DIMJUST come the thirty listed dimension variables, and then $HPSCALE and $HPANG close
  // the header.
  EXPECT_EQ(std::vector<std::string>(dimjust + 1, names.end()), expected);
  // Integer variables use code 70 and real ones code 40.
  EXPECT_EQ(tablesVariable(header, "$DIMZIN").front().first, 70);
  EXPECT_EQ(tablesVariable(header, "$DIMSD2").front().first, 70);
  EXPECT_EQ(tablesVariable(header, "$DIMTP").front().first, 40);
}

// Installs a text measure as the process-wide default and clears it on destruction, so later tests
// run without one. Copying is deleted so that only one object resets the hook.
class TablesTextMeasureGuard {
 public:
  explicit TablesTextMeasureGuard(engine::TextMeasure hook) { engine::defaultTextMeasure() = std::move(hook); }
  TablesTextMeasureGuard(const TablesTextMeasureGuard&) = delete;
  TablesTextMeasureGuard& operator=(const TablesTextMeasureGuard&) = delete;
  ~TablesTextMeasureGuard() { engine::defaultTextMeasure() = nullptr; }
};

// One unit of advance per code point.
std::optional<engine::TextExtents> tablesUnitMeasure(const engine::TextFontSpec&, const std::u32string& points) {
  engine::TextExtents e;
  e.advance = static_cast<double>(points.size());
  e.maxX = e.advance;
  e.maxY = 1;
  e.hasInk = !points.empty();
  return e;
}

engine::TextEntity& tablesStaleText(engine::TextEntity& text) {
  // Stores extents under a key that no real measure produces, so any new measurement can be seen
  // as a changed key.
  text.setMeasuredExtents({40, 0, 0, 40, 1, true}, "made for another font");
  return text;
}

TEST(TablesHeader, TextsAreMeasuredAgainOnlyWithAMeasure) {
  engine::Drawing drawing;
  auto& model = static_cast<engine::TextEntity&>(
      *drawing.addEntity(std::make_unique<engine::TextEntity>(math::Vector2{0, 0}, 2, 0, "abcd")));
  auto& inBlock = static_cast<engine::TextEntity&>(*drawing.blocks.add("Label")->addEntity(
      std::make_unique<engine::TextEntity>(math::Vector2{0, 0}, 2, 0, "ab")));
  tablesStaleText(model);
  tablesStaleText(inBlock);

  (void)tablesFileText(drawing);
  EXPECT_EQ(model.measuredKey, "made for another font");
  EXPECT_EQ(inBlock.measuredKey, "made for another font");

  // With a measure installed, saving measures the text in model space and inside blocks again.
  const TablesTextMeasureGuard guard(tablesUnitMeasure);
  (void)tablesFileText(drawing);
  EXPECT_NE(model.measuredKey, "made for another font");
  EXPECT_NE(inBlock.measuredKey, "made for another font");
}

// ---- CLASSES ----

std::map<std::string, std::string> tablesClassCounts(const engine::Drawing& drawing) {
  std::map<std::string, std::string> counts;
  for (const TablesGroups& record : tablesRecords(tablesSectionOf(drawing, "CLASSES"), "CLASS")) {
    // Code 1 is the class name and code 91 its instance count, as written for this drawing.
    counts[tablesValue(record, 1)] = tablesValue(record, 91);
  }
  return counts;
}

TEST(TablesClasses, EveryRowAlwaysWithTheDrawingsCounts) {
  engine::Drawing drawing;
  const auto records = tablesRecords(tablesSectionOf(drawing, "CLASSES"), "CLASS");
  // Even an empty drawing writes all 45 class rows, from LAYOUT first to VISUALSTYLE last.
  ASSERT_EQ(records.size(), 45u);
  EXPECT_EQ(records.front(),
            (TablesGroups{{0, "CLASS"}, {1, "LAYOUT"}, {2, "AcDbLayout"}, {3, "ObjectDBX Classes"}, {90, "0"},
                          {91, "1"}, {280, "0"}, {281, "0"}}));
  EXPECT_EQ(tablesValue(records.back(), 1), "VISUALSTYLE");
  auto counts = tablesClassCounts(drawing);
  EXPECT_EQ(counts["ACDBDICTIONARYWDFLT"], "1");
  EXPECT_EQ(counts["ACDBPLACEHOLDER"], "1");
  // Classes without instances are still written, with a count of "0".
  EXPECT_EQ(counts["IMAGE"], "0");

  drawing.ensureLayouts();
  counts = tablesClassCounts(drawing);
  // The LAYOUT count is expected to be one more than the drawing's layout records.
  EXPECT_EQ(counts["LAYOUT"], std::to_string(drawing.layouts.records.size() + 1));
}

TEST(TablesClasses, EntitiesCountWhereverTheyLie) {
  engine::Drawing drawing;
  drawing.ensureLayouts();
  // Images count wherever they lie, whether in model space or in a block. The two images share one
  // file name, so they are counted as one IMAGEDEF with two reactors.
  drawing.addEntity(std::make_unique<engine::ImageEntity>("site.png", math::Vector2{0, 0}, 10, 10));
  drawing.blocks.add("Photo")->addEntity(
      std::make_unique<engine::ImageEntity>("site.png", math::Vector2{5, 5}, 10, 10));
  auto radius = std::make_unique<engine::DimensionEntity>(2, math::Vector2{0, 0}, math::Vector2{5, 0},
                                                          math::Vector2{6, 0});
  radius->jogged = true;
  // The jogged dimension in a layout counts as a LARGE_RADIAL_DIMENSION.
  drawing.layouts.records.begin()->second->add(std::move(radius));
  auto diameter = std::make_unique<engine::DimensionEntity>(4, math::Vector2{0, 0}, math::Vector2{5, 0},
                                                            math::Vector2{6, 0});
  diameter->jogged = true;
  // This jogged dimension of the other type adds nothing to ARC_DIMENSION.
  drawing.addEntity(std::move(diameter));
  auto counts = tablesClassCounts(drawing);
  EXPECT_EQ(counts["IMAGE"], "2");
  EXPECT_EQ(counts["IMAGEDEF_REACTOR"], "2");
  EXPECT_EQ(counts["IMAGEDEF"], "1");
  EXPECT_EQ(counts["LARGE_RADIAL_DIMENSION"], "1");
  EXPECT_EQ(counts["ARC_DIMENSION"], "0");
}

// ---- TABLES ----

TEST(TablesTables, DefaultDrawingWritesTheDefaultRecords) {
  const engine::Drawing drawing;
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  std::vector<std::string> order;
  for (const TablesGroups& table : tablesRecords(tables, "TABLE")) order.push_back(tablesValue(table, 2));
  // The tables come in a fixed order, from VPORT to BLOCK_RECORD.
  EXPECT_EQ(order, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                             "BLOCK_RECORD"}));
  EXPECT_EQ(tablesCount(tables, "VPORT"), "1");
  EXPECT_EQ(tablesCount(tables, "LTYPE"), "3");
  EXPECT_EQ(tablesCount(tables, "VIEW"), "0");
  EXPECT_EQ(tablesCount(tables, "UCS"), "0");
  // A default drawing lists only the 13 fixed APPID names.
  EXPECT_EQ(tablesCount(tables, "APPID"), "13");
  std::vector<std::string> linetypes;
  for (const TablesGroups& record : tablesRecords(tables, "LTYPE")) linetypes.push_back(tablesValue(record, 2));
  EXPECT_EQ(linetypes, (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
  EXPECT_EQ(tablesValue(tablesRecords(tables, "LAYER").at(0), 2), "0");
  EXPECT_EQ(tablesValue(tablesRecords(tables, "STYLE").at(0), 2), "Standard");
  const auto dimStyles = tablesRecords(tables, "DIMSTYLE");
  ASSERT_EQ(dimStyles.size(), 1u);
  // The DIMSTYLE record carries its handle under code 105 instead of 5.
  EXPECT_EQ(tablesValue(dimStyles[0], 5), "(none)");
  EXPECT_NE(tablesValue(dimStyles[0], 105), "(none)");
  expectTablesReadBack(drawing);
}

TEST(TablesTables, LinetypesLayersAndStyles) {
  engine::Drawing drawing;
  drawing.linetypes.records.clear();
  // Names differ in letter case from the built-in ones. "BYBLOCK" must merge into the fixed
  // "ByBlock", while "continuous" keeps its own spelling.
  drawing.linetypes.define("Border", "Border __ __ .", {0.5, -0.25, 0.0, -0.25}, {});
  drawing.linetypes.define("continuous", "Solid line", {}, {});
  drawing.linetypes.define("Dashed", "Dashed __ __", {0.5, -0.25}, {});
  drawing.linetypes.define("BYBLOCK", "", {}, {});
  engine::Layer* off = drawing.layers.add("Off");
  off->color = engine::Color::fromIndex(5);
  off->on = false;
  engine::Layer* rgb = drawing.layers.add("Rgb");
  rgb->color = engine::Color::fromRgb(10, 200, 30);
  rgb->transparency = 50;
  rgb->linetype = "Dashed";
  drawing.layers.findByName("0")->linetype = "continuous";
  drawing.shapeFiles = {"ltypeshp.shx", "symbols.shx"};

  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  std::vector<std::string> linetypes;
  for (const TablesGroups& record : tablesRecords(tables, "LTYPE")) linetypes.push_back(tablesValue(record, 2));
  // ByBlock and ByLayer come first, then "continuous", then the others in the order they were
  // defined. That makes five records in all.
  EXPECT_EQ(linetypes, (std::vector<std::string>{"ByBlock", "ByLayer", "continuous", "Border", "Dashed"}));
  EXPECT_EQ(tablesCount(tables, "LTYPE"), "5");
  std::map<std::string, TablesGroups> layers;
  for (const TablesGroups& record : tablesRecords(tables, "LAYER")) layers[tablesValue(record, 2)] = record;
  // A layer that is off writes its colour index negated: 5 becomes -5.
  EXPECT_EQ(tablesValue(layers["Off"], 62), "-5");
  // RGB (10,200,30) packs as 10×65536 + 200×256 + 30 = 706590.
  EXPECT_EQ(tablesValue(layers["Rgb"], 420), "706590");
  EXPECT_EQ(tablesValue(layers["Rgb"], 1071), "33554560");
  // Without transparency no 1071 group is written. The Off layer also has no 290 group.
  EXPECT_EQ(tablesValue(layers["Off"], 1071), "(none)");
  EXPECT_EQ(tablesValue(layers["Off"], 290), "(none)");
  // Standard plus one style for each of the two shape files gives 3.
  EXPECT_EQ(tablesCount(tables, "STYLE"), "3");
  const auto styles = tablesRecords(tables, "STYLE");
  ASSERT_EQ(styles.size(), 3u);
  // The shape-file style has an empty name, flag 70 set to 1, and the file under code 3.
  EXPECT_EQ(tablesRecordBody(styles[1]), (TablesGroups{{2, ""}, {70, "1"}, {40, "0.0"}, {41, "1.0"}, {50, "0.0"},
                                                       {71, "0"}, {42, "0.2"}, {3, "ltypeshp.shx"}, {4, ""}}));
  expectTablesReadBack(drawing);
}

TEST(TablesTables, ComplexLinetypeElementsNameTheirStyles) {
  engine::Drawing drawing;
  drawing.shapeFiles = {"ltypeshp.shx"};
  engine::LinetypeElement text{2, 0, "", 1.0, 0.0, -0.1, -0.05, "GAS"};
  engine::LinetypeElement shape{4, 132, "ltypeshp.shx", 1.0, 0.0, 0.0, 0.0, ""};
  // This shape element has no file, so no style can be found for it.
  engine::LinetypeElement unnamed{4, 1, "", 1.0, 0.0, 0.0, 0.0, ""};
  drawing.linetypes.define("Gas", "Gas line", {0.5, -0.2, 0.5, 0.5}, {text, shape, {}, unnamed});
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  const std::string standard = tablesValue(tablesRecords(tables, "STYLE").at(0), 5);
  const std::string shapeFile = tablesValue(tablesRecords(tables, "STYLE").at(1), 5);
  TablesGroups gas;
  for (const TablesGroups& record : tablesRecords(tables, "LTYPE")) {
    if (tablesValue(record, 2) == "Gas") gas = record;
  }
  // The empty element is written with type 0.
  EXPECT_EQ(tablesValues(gas, 74), (std::vector<std::string>{"2", "4", "0", "4"}));
  // Only elements with a type other than 0 get a 340. Text refers to the Standard style, a shape
  // refers to its file's style, and a shape with no file gets "0".
  EXPECT_EQ(tablesValues(gas, 340), (std::vector<std::string>{standard, shapeFile, "0"}));
  // Code 9 carries the text of the text element only.
  EXPECT_EQ(tablesValues(gas, 9), (std::vector<std::string>{"GAS"}));
}

TEST(TablesDimStyles, BuiltInStandardWritesExactly) {
  const engine::Drawing drawing;
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  const std::string standardStyle = tablesValue(tablesRecords(tables, "STYLE").at(0), 5);
  const TablesGroups body = tablesRecordBody(tablesRecords(tables, "DIMSTYLE").at(0));
  const TablesGroups expected = {
      {2, "Standard"}, {70, "0"},    {40, "1.0"},   {41, "2.5"},  {42, "0.625"}, {43, "3.75"}, {44, "1.25"},
      {46, "0.0"},     {141, "2.5"}, {142, "0.0"},  {74, "0"},    {172, "1"},    {179, "0"},   {275, "0"},
      {276, "0"},      {277, "2"},   {279, "0"},    {90, "0"},    {289, "3"},    {140, "2.5"}, {147, "0.625"},
      {77, "1"},       {73, "0"},    {272, "2"},    {271, "2"},   {340, standardStyle}};
  EXPECT_EQ(body, expected);
}

TEST(TablesDimStyles, ReferencesGoThroughTheHandleMaps) {
  engine::Drawing drawing;
  engine::DimStyle* style = drawing.dimStyles.add("Arrows");
  style->arrowBlock = "_DOT";
  // Text style and linetype references are resolved by name through the writer's handle maps.
  style->textStyle = "Missing";
  style->dimLineLinetype = "Dashed";
  style->suppressLeadingZeros = true;
  style->suppressTrailingZeros = true;
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  TablesGroups arrows;
  for (const TablesGroups& record : tablesRecords(tables, "DIMSTYLE")) {
    if (tablesValue(record, 2) == "Arrows") arrows = record;
  }
  TablesGroups dashed;
  for (const TablesGroups& record : tablesRecords(tables, "LTYPE")) {
    if (engine::equalsCaseFree(tablesValue(record, 2), "Dashed")) dashed = record;
  }
  // The missing text style writes no 340 group.
  EXPECT_EQ(tablesValue(arrows, 340), "(none)");
  // The 345 must equal the handle of the LTYPE record whose name matches "Dashed" ignoring case.
  EXPECT_EQ(tablesValue(arrows, 345), tablesValue(dashed, 5));
  // The two suppression flags together give 78 = 12.
  EXPECT_EQ(tablesValue(arrows, 78), "12");
}

// Holds a name, a change to apply to a fresh dimension, and the xdata expected from
// dimensionOverrideXdata.
struct TablesOverrideCase {
  const char* name;
  std::function<void(engine::DimensionEntity&)> change;
  std::vector<std::pair<std::string, std::vector<engine::XdataValue>>> expected;
};

TEST(TablesDimStyles, DimensionOverrides) {
  engine::Drawing drawing;
  // "Big" keeps every other value of a new style but has an arrow size of 4.0.
  drawing.dimStyles.add("Big")->arrowSize = 4.0;
  using V = engine::XdataValue;
  const std::vector<TablesOverrideCase> cases = {
      {"no overrides", [](engine::DimensionEntity&) {}, {}},
      {"missing style compares with 2.0", [](engine::DimensionEntity& d) {
         d.dimStyleName = "Nowhere";
         d.arrowSize = 2.5;
       }, {{"ACAD", {V{1000, std::string("DSTYLE")}, V{1002, std::string("{")}, V{1070, 41}, V{1040, 2.5},
                     V{1002, std::string("}")}}}}},
      {"missing style, arrow 2.0", [](engine::DimensionEntity& d) {
         d.dimStyleName = "Nowhere";
         d.arrowSize = 2.0;
       }, {}},
      {"style value", [](engine::DimensionEntity& d) {
         d.dimStyleName = "Big";
         d.arrowSize = 4.0;
       }, {}},
      {"integer override rounded", [](engine::DimensionEntity& d) { d.styleOverrides["DIMDEC"] = 2.5; },
       {{"ACAD", {V{1000, std::string("DSTYLE")}, V{1002, std::string("{")}, V{1070, 271}, V{1070, 3},
                  V{1002, std::string("}")}}}}},
      {"integer override out of range", [](engine::DimensionEntity& d) { d.styleOverrides["DIMDEC"] = 1e12; }, {}},
      {"aligned, oblique 30", [](engine::DimensionEntity& d) {
         d.subType = 1;
         d.obliqueAngle = std::numbers::pi / 6;
       }, {}},
  };
  WriterContext context(drawing);
  // The handle maps must be filled before dimensionOverrideXdata can turn names into handles.
  planHandles(context);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DimensionEntity dimension(0, {0, 0}, {10, 0}, {5, 5});
    // Matching Standard's 2.5 means that, by default, only the change made by each case can
    // produce an override.
    dimension.arrowSize = 2.5;  // as the style has it
    c.change(dimension);
    auto entries = dimensionOverrideXdata(dimension, context);
    if (c.name == std::string("aligned, oblique 30")) {
      ASSERT_EQ(entries.size(), 1u);
      ASSERT_EQ(entries[0].second.size(), 2u);
      EXPECT_EQ(entries[0].first, "TORV_DIM");
      // The degrees are checked within a tolerance because they come from π/6.
      EXPECT_NEAR(std::get<double>(entries[0].second[1].value), 30.0, 1e-12);
      continue;
    }
    EXPECT_EQ(entries, c.expected);
  }
}

TEST(TablesDimStyles, EmptyLinetypeOverrideNamesByBlock) {
  engine::Drawing drawing;
  drawing.dimStyles.findByName("Standard")->dimLineLinetype = "Dashed";
  WriterContext context(drawing);
  planHandles(context);
  // Forces a known handle for ByBlock so that the written 1005 value can be compared.
  context.linetypeHandles["ByBlock"] = "1F";
  engine::DimensionEntity dimension(0, {0, 0}, {10, 0}, {5, 5});
  dimension.arrowSize = 2.5;
  // An empty linetype override means ByBlock, so 345 refers to the ByBlock handle and not to the
  // style's Dashed.
  dimension.nameOverrides["DIMLTYPE"] = "";
  const auto entries = dimensionOverrideXdata(dimension, context);
  ASSERT_EQ(entries.size(), 1u);
  using V = engine::XdataValue;
  EXPECT_EQ(entries[0].second, (std::vector<V>{V{1000, std::string("DSTYLE")}, V{1002, std::string("{")},
                                                V{1070, 345}, V{1005, std::string("1F")}, V{1002, std::string("}")}}));
  // The handle used in the xdata is recorded, so the writer keeps track of the object it refers
  // to.
  EXPECT_TRUE(context.xdataReferencedHandles.contains("1F"));
}

// ---- VPORT, VIEW, UCS, APPID ----

TablesGroups tablesActiveVport(const engine::Drawing& drawing) {
  // The first VPORT record is the active viewport.
  return tablesRecordBody(tablesRecords(tablesSectionOf(drawing, "TABLES"), "VPORT").at(0));
}

TEST(TablesViews, ActiveViewportFromTheExtentsOrTheView) {
  engine::Drawing drawing;
  TablesGroups vport = tablesActiveVport(drawing);
  // With no entities, the active viewport gets the fixed defaults: height 100, aspect 1.5 and lens
  // 50.
  EXPECT_EQ(tablesValue(vport, 2), "*Active");
  EXPECT_EQ(tablesValue(vport, 12), "0.0");
  EXPECT_EQ(tablesValue(vport, 40), "100.0");
  EXPECT_EQ(tablesValue(vport, 41), "1.5");
  EXPECT_EQ(tablesValue(vport, 42), "50.0");
  EXPECT_EQ(tablesValues(vport, 36), std::vector<std::string>{"1.0"});
  EXPECT_EQ(tablesValue(vport, 65), "1");

  drawing.addEntity(std::make_unique<engine::PointEntity>(math::Vector2{3, 4}));
  // The xline is left out of the extents, so the view centres on the point at x = 3.
  drawing.addEntity(std::make_unique<engine::XlineEntity>(math::Vector2{0, 0}, math::Vector2{0, 1}));
  vport = tablesActiveVport(drawing);
  EXPECT_EQ(tablesValue(vport, 40), "1.1");
  EXPECT_EQ(tablesValue(vport, 12), "3.0");

  engine::View view;
  view.viewMode = 8;
  view.twist = std::numbers::pi / 2;
  drawing.activeView = view;
  // A twist of π/2 is written as 90.0 degrees. The view mode is written as 0 while UCSFOLLOW is
  // not set.
  EXPECT_EQ(tablesValue(tablesActiveVport(drawing), 71), "0");
  EXPECT_EQ(tablesValue(tablesActiveVport(drawing), 51), "90.0");
  drawing.setIntVariable("UCSFOLLOW", 1);
  // With UCSFOLLOW set to 1, the view's mode 8 is written.
  EXPECT_EQ(tablesValue(tablesActiveVport(drawing), 71), "8");
}

TEST(TablesViews, ExactDegreesTurnBack) {
  for (const double radians : {std::numbers::pi / 2, std::numbers::pi / 6, 0.1, 1e-3, -2.5}) {
    // The degrees times π/180 must give back exactly the same double, not just a close one.
    EXPECT_EQ(exactDegrees(radians) * 0.017453292519943295, radians) << radians;
  }
  // Infinity passes through as infinity.
  EXPECT_TRUE(std::isinf(exactDegrees(std::numeric_limits<double>::infinity())));
}

TEST(TablesViews, NamedViewValues) {
  engine::SavedView plan;
  plan.centerX = 10;
  plan.centerY = 10;
  plan.orientation.target = {4, 3, 0};
  ViewRecordValues values = viewRecordValues(plan);
  // In plan view the centre is taken relative to the target: (10,10) − (4,3) = (6,7). The default
  // width is 1000.
  EXPECT_EQ(values.centre.x, 6.0);
  EXPECT_EQ(values.centre.y, 7.0);
  EXPECT_EQ(values.width, 1000.0);
  plan.orientation.viewDirection = {1, 1, 1};
  plan.zoom = 2;
  values = viewRecordValues(plan);
  // Once the direction is not plan, the centre stays at (10,10). Zoom 2 halves the width to 500
  // and gives a height of 375.
  EXPECT_EQ(values.centre.x, 10.0);
  EXPECT_EQ(values.centre.y, 10.0);
  EXPECT_EQ(values.width, 500.0);
  EXPECT_EQ(values.height, 375.0);
  EXPECT_EQ(values.viewMode, 0);
  plan.orientation.perspective = true;
  plan.orientation.distance = 2;
  plan.orientation.frontClipAtEye = false;
  values = viewRecordValues(plan);
  // Perspective with the front clip away from the eye gives mode 17.
  EXPECT_EQ(values.viewMode, 17);
  // The direction (1,1,1) is scaled to the distance 2, giving 2/√3 on each axis.
  EXPECT_NEAR(values.direction.x, 2 / std::sqrt(3.0), 1e-15);
}

TEST(TablesViews, ViewsAndUcssReadBack) {
  engine::Drawing drawing;
  engine::ViewOrientation orientation;
  orientation.target = {4, 3, 0};
  drawing.setNamedView("Plan", {10, 10}, 1.0, orientation, 200, 100);
  engine::Ucs ucs;
  ucs.name = "Tilted";
  ucs.origin = {1, 2, 3};
  drawing.ucsList["Tilted"] = ucs;
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  EXPECT_EQ(tablesCount(tables, "VIEW"), "1");
  const TablesGroups view = tablesRecordBody(tablesRecords(tables, "VIEW").at(0));
  // As in NamedViewValues, the centre (10,10) with target (4,3) writes (6,7).
  EXPECT_EQ(tablesValue(view, 10), "6.0");
  EXPECT_EQ(tablesValue(view, 20), "7.0");
  EXPECT_EQ(tablesCount(tables, "UCS"), "1");
  EXPECT_EQ(tablesRecordBody(tablesRecords(tables, "UCS").at(0)),
            (TablesGroups{{2, "Tilted"}, {70, "0"}, {10, "1.0"}, {20, "2.0"}, {30, "3.0"}, {11, "1.0"}, {21, "0.0"},
                          {31, "0.0"}, {12, "0.0"}, {22, "1.0"}, {32, "0.0"}, {79, "0"}, {146, "0.0"}}));
  expectTablesReadBack(drawing);
}

TEST(TablesAppIds, FixedNamesFirstThenTheCollectedOnes) {
  engine::Drawing drawing;
  auto* line = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}));
  // "acad" folds into the fixed ACAD entry, so it adds no record of its own.
  line->setXdata("acad", {engine::XdataValue{1000, std::string("x")}});
  line->setXdata("Survey", {engine::XdataValue{1000, std::string("x")}});
  auto* other = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{2, 1}));
  other->setXdata("SURVEY", {engine::XdataValue{1000, std::string("y")}});
  drawing.appIds.insert("Beta");
  const TablesGroups tables = tablesSectionOf(drawing, "TABLES");
  std::vector<std::string> names;
  for (const TablesGroups& record : tablesRecords(tables, "APPID")) names.push_back(tablesValue(record, 2));
  // 13 fixed names plus "Beta" and one merged SURVEY record gives 15.
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names.front(), "ACAD");
  EXPECT_EQ(names[12], "PLOTTRANSPARENCY");
  // One record for names that differ only in letter case: the first in byte order.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 13, names.end()), (std::vector<std::string>{"Beta", "SURVEY"}));
  EXPECT_EQ(tablesCount(tables, "APPID"), "15");
  // The fixed-name check ignores letter case but needs the whole name to match.
  EXPECT_TRUE(isFixedAppId("acad"));
  EXPECT_FALSE(isFixedAppId("ACAD2"));
}

TEST(TablesTables, HandlesRunInOrderAndRepeat) {
  engine::Drawing drawing;
  drawing.textStyles.add("Notes");
  const std::string first = tablesFileText(drawing);
  // Saving the same drawing twice must give the same text, handles included.
  EXPECT_EQ(tablesFileText(drawing), first);
  const TablesGroups tables = tablesSection(tablesGroupsOf(first), "TABLES");
  std::vector<std::uint64_t> handles;
  for (const auto& [code, value] : tables) {
    if (code == 5 || code == 105) handles.push_back(std::stoull(value, nullptr, 16));
  }
  // Text style handles are drawn before the LTYPE table's, and written later
  // in STYLE: every other handle rises as it is written.
  const auto styles = tablesRecords(tables, "STYLE");
  // The LTYPE table header is the second TABLE record, after VPORT.
  const auto ltype = tablesRecords(tables, "TABLE").at(1);
  // styles.at(1) is the added "Notes" style. Its handle must be below the LTYPE table's, even
  // though it is written later.
  EXPECT_LT(std::stoull(tablesValue(styles.at(1), 5), nullptr, 16), std::stoull(tablesValue(ltype, 5), nullptr, 16));
}

}  // namespace
}  // namespace torv::io::dxf
