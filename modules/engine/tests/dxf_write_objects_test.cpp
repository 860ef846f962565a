/*
 * Tests of the OBJECTS section writer, mostly end to end. Each test builds a Drawing, and
 * writtenChecked has the read-back helper write it into a temporary folder and compare the
 * problems with the expected list. writtenRecords then cuts the file text into WrittenRecord
 * values. Records are found by type, handle or table name, and dictionaryEntry follows a
 * dictionary's name-to-handle pairs down from the named object dictionary, so checks walk the same
 * links a reader would. readBack loads the written file again for engine-side checks; a few tests
 * call writer helpers directly on string streams or a WriterContext.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_objects.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/text_style.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using ObjectsFolder = testing::TempFolder;

// One record of the written file: its type, section and groups in order.
struct WrittenRecord {
  // Value of the group 0 that opened the record.
  std::string type;
  // Name from the group 2 right after the latest SECTION record; empty before the first section.
  std::string section;
  std::vector<std::pair<int, std::string>> groups;

  [[nodiscard]] std::vector<std::string> values(int code) const {
    std::vector<std::string> found;
    for (const auto& [c, v] : groups) {
      if (c == code) found.push_back(v);
    }
    return found;
  }
  [[nodiscard]] std::string value(int code) const {
    const auto all = values(code);
    return all.empty() ? std::string("<none>") : all.front();
  }
};

// Each group 0 opens a new record, and the groups that follow go to it; groups before the first 0
// belong to no record and are dropped.
std::vector<WrittenRecord> writtenRecords(const std::string& text) {
  std::vector<WrittenRecord> records;
  std::istringstream in(text);
  std::string codeLine, value, section;
  bool nextIsSection = false;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    const int code = std::stoi(codeLine);
    if (code == 0) {
      records.push_back({value, section, {}});
      // Only the group right after a SECTION record can set the section; any other group clears
      // the flag.
      nextIsSection = value == "SECTION";
      continue;
    }
    if (nextIsSection && code == 2) section = value;
    nextIsSection = false;
    if (!records.empty()) records.back().groups.emplace_back(code, value);
  }
  return records;
}

std::vector<WrittenRecord> recordsOfType(const std::vector<WrittenRecord>& records, std::string_view type) {
  std::vector<WrittenRecord> found;
  for (const WrittenRecord& r : records) {
    if (r.type == type) found.push_back(r);
  }
  return found;
}

// First record whose first group 5 matches; null when none does.
const WrittenRecord* recordByHandle(const std::vector<WrittenRecord>& records, const std::string& handle) {
  for (const WrittenRecord& r : records) {
    if (r.value(5) == handle) return &r;
  }
  return nullptr;
}

std::string tableRecordHandle(const std::vector<WrittenRecord>& records, std::string_view type,
                              std::string_view name) {
  for (const WrittenRecord& r : records) {
    if (r.type == type && r.value(2) == name) return r.value(5);
  }
  return "<none>";
}

// The record a dictionary lists under the name.
const WrittenRecord* dictionaryEntry(const std::vector<WrittenRecord>& records, const WrittenRecord& dictionary,
                                     std::string_view name) {
  // Pairs each group 3 name with the group right after it, taken as the entry's handle; the name
  // must match exactly, case included. Returns null if the name is absent or no record carries
  // that handle.
  for (std::size_t i = 0; i + 1 < dictionary.groups.size(); ++i) {
    const auto& [code, value] = dictionary.groups[i];
    if (code == 3 && value == name) return recordByHandle(records, dictionary.groups[i + 1].second);
  }
  return nullptr;
}

// The first DICTIONARY in the OBJECTS section is taken as the root; the throw ends the calling
// test if none was written.
const WrittenRecord& namedObjectDictionary(const std::vector<WrittenRecord>& records) {
  for (const WrittenRecord& r : records) {
    if (r.section == "OBJECTS" && r.type == "DICTIONARY") return r;
  }
  throw std::runtime_error("no named object dictionary");
}

// Writes the drawing, checks its structure and that it reads back (with
// only the differences expected), and gives the text.
std::string writtenChecked(const engine::Drawing& drawing, const ObjectsFolder& folder,
                           const std::vector<std::string>& expected = {}) {
  // Compares the whole problem list, so a test expecting one message fails on any other message or
  // any extra one.
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), expected);
  return testing::dxfReadBackFileText(folder.path() / "read_back_1.dxf");
}

std::unique_ptr<engine::Drawing> readBack(const ObjectsFolder& folder) {
  auto read = std::make_unique<engine::Drawing>();
  // loadDxf signals success with an empty string; the drawing is returned even on failure, so the
  // checks that follow still run.
  EXPECT_EQ(loadDxf(*read, folder.path() / "read_back_1.dxf"), "");
  return read;
}

// ---- the section, dictionaries and records ----

TEST(DxfWriteObjects, EntitiesOnlyDrawingHasTheFixedDictionaries) {
  ObjectsFolder folder;
  engine::Drawing d;
  d.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{10, 5}));
  // Clearing the current scale and the two current style names is what leaves the file without
  // DICTIONARYVAR records.
  d.setStringVariable("CANNOSCALE", "");
  d.mleaderStyles.currentName.clear();
  d.tableStyles.currentName.clear();
  const auto records = writtenRecords(writtenChecked(d, folder));

  const WrittenRecord& root = namedObjectDictionary(records);
  EXPECT_EQ(root.value(330), "0");
  // A fixed order, not sorted by name: ACAD_IMAGE_DICT follows ACAD_TABLESTYLE.
  EXPECT_EQ(root.values(3), (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE",
                                                      "ACAD_MLEADERSTYLE", "ACAD_TABLESTYLE", "ACAD_IMAGE_DICT",
                                                      "ACAD_PLOTSTYLENAME", "ACAD_SCALELIST"}));
  const WrittenRecord* plotStyles = dictionaryEntry(records, root, "ACAD_PLOTSTYLENAME");
  ASSERT_NE(plotStyles, nullptr);
  // The plot style dictionary is the kind that carries a default.
  EXPECT_EQ(plotStyles->type, "ACDBDICTIONARYWDFLT");
  EXPECT_EQ(plotStyles->values(3), std::vector<std::string>{"Normal"});
  // With Normal as the only entry, the default handle (340) and the entry's handle (350) must be
  // the same record.
  EXPECT_EQ(plotStyles->value(340), plotStyles->value(350));
  EXPECT_EQ(recordsOfType(records, "ACDBPLACEHOLDER").size(), 1u);
  EXPECT_TRUE(recordsOfType(records, "DICTIONARYVAR").empty());

  const auto multilines = recordsOfType(records, "MLINESTYLE");
  ASSERT_EQ(multilines.size(), 1u);
  EXPECT_EQ(multilines[0].value(2), "Standard");
  // The Standard multiline style has two elements, at offsets 0.5 and -0.5.
  EXPECT_EQ(multilines[0].values(49), (std::vector<std::string>{"0.5", "-0.5"}));
  EXPECT_EQ(recordsOfType(records, "TABLESTYLE").size(), 1u);
  // One table style and one multileader style are still written, though the current names were
  // cleared.
  EXPECT_EQ(recordsOfType(records, "MLEADERSTYLE").size(), 1u);
  // Without layouts only Model has a LAYOUT.
  EXPECT_EQ(dictionaryEntry(records, root, "ACAD_LAYOUT")->values(3), std::vector<std::string>{"Model"});
  EXPECT_EQ(recordsOfType(records, "LAYOUT").size(), 1u);
  // The section ends with the objects; nothing follows but the end of file.
  EXPECT_EQ(records.back().type, "EOF");
  EXPECT_EQ(records[records.size() - 2].type, "ENDSEC");
}

TEST(DxfWriteObjects, DictionaryVariablesLeaveEmptyValuesOutButKeepTheirHandles) {
  // Writes a drawing with the given current scale and multileader style (the current table style
  // is always Standard). It then maps each DICTIONARYVAR value, group 1, to its handle.
  const auto variableHandles = [](const std::string& cannoscale, const std::string& mleaderStyle) {
    ObjectsFolder folder;
    engine::Drawing d;
    d.setStringVariable("CANNOSCALE", cannoscale);
    d.mleaderStyles.currentName = mleaderStyle;
    d.tableStyles.currentName = "Standard";
    const auto records = writtenRecords(writtenChecked(d, folder));
    // With at least one variable written, the root's last entry is the variable dictionary.
    EXPECT_EQ(namedObjectDictionary(records).values(3).back(), "AcDbVariableDictionary");
    std::map<std::string, std::string> byValue;
    // Map assignment keeps the last record with a given value, so for the two Standard values the
    // handle kept is that of the later record.
    for (const WrittenRecord& r : recordsOfType(records, "DICTIONARYVAR")) byValue[r.value(1)] = r.value(5);
    return byValue;
  };
  const auto all = variableHandles("1:2", "Standard");
  // Both empty: only the current table style, Standard, is written.
  const auto some = variableHandles("", "");
  ASSERT_EQ(all.size(), 2u);  // the two "Standard" values share a key here
  ASSERT_EQ(some.size(), 1u);
  EXPECT_TRUE(all.contains("1:2"));
  // CTABLESTYLE keeps its place in the order of handles.
  EXPECT_EQ(some.at("Standard"), all.at("Standard"));
}

TEST(DxfWriteObjects, PlotStyleNamesAreCollectedOnceEach) {
  ObjectsFolder folder;
  engine::Drawing d;
  // The layer's lowercase normal is listed as Normal, one entry with the default.
  d.layers.add("Walls")->plotStyleName = "normal";
  auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1});
  // ByLayer and ByBlock are not collected, so together with Fine the dictionary holds exactly two
  // names and two placeholders.
  line->plotStyleName = "ByLayer";
  d.addEntity(std::move(line));
  auto byBlock = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 2});
  byBlock->plotStyleName = "ByBlock";
  d.addEntity(std::move(byBlock));
  auto fine = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{2, 1});
  fine->plotStyleName = "Fine";
  d.addEntity(std::move(fine));
  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord* plotStyles = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_PLOTSTYLENAME");
  ASSERT_NE(plotStyles, nullptr);
  EXPECT_EQ(plotStyles->values(3), (std::vector<std::string>{"Fine", "Normal"}));
  EXPECT_EQ(recordsOfType(records, "ACDBPLACEHOLDER").size(), 2u);
  // The layer and the entity point at the placeholders.
  const WrittenRecord* normal = dictionaryEntry(records, *plotStyles, "Normal");
  ASSERT_NE(normal, nullptr);
  for (const WrittenRecord& layer : recordsOfType(records, "LAYER")) {
    // The layer's group 390 is the handle of the Normal placeholder.
    if (layer.value(2) == "Walls") EXPECT_EQ(layer.value(390), normal->value(5));
  }
  // The last entity added, the Fine line, reads back with its plot style name.
  EXPECT_EQ(readBack(folder)->entities().back()->plotStyleName, "Fine");
}

TEST(DxfWriteObjects, SummaryRecordOnlyWithAProperty) {
  {
    ObjectsFolder folder;
    engine::Drawing d;
    const auto records = writtenRecords(writtenChecked(d, folder));
    // An empty drawing has no summary property, so no XRECORD of any kind is written.
    EXPECT_TRUE(recordsOfType(records, "XRECORD").empty());
  }
  ObjectsFolder folder;
  engine::Drawing d;
  d.setKeywords("steel; beam");
  const auto records = writtenRecords(writtenChecked(d, folder));
  // Setting keywords is enough for DWGPROPS to be listed in the root dictionary.
  const WrittenRecord* summary = dictionaryEntry(records, namedObjectDictionary(records), "DWGPROPS");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->type, "XRECORD");
  // The summary record carries no reactor list.
  EXPECT_TRUE(summary->values(102).empty());
  EXPECT_EQ(summary->value(1), "DWGPROPS COOKIE");
  for (const int code : {2, 3, 4, 6, 8, 9}) EXPECT_EQ(summary->value(code), "") << code;
  EXPECT_EQ(summary->value(7), "steel; beam");
  // The keywords read back whole, separator and space included.
  EXPECT_EQ(readBack(folder)->keywords, "steel; beam");
}

TEST(DxfWriteObjects, RawValuesStayOnTheirLine) {
  std::ostringstream out;
  // A newline inside a value becomes ^J and a caret becomes ^ followed by a space, so each value
  // stays on one line. Both the one-digit and the four-digit code follow two spaces.
  writeRawValues(out, {{1, "first\nsecond^"}, {1071, "7"}});
  EXPECT_EQ(out.str(), "  1\nfirst^Jsecond^ \n  1071\n7\n");
}

TEST(DxfWriteObjects, DictionaryFormsAndNameOrder) {
  std::ostringstream out;
  // With true, groups 280 and 281 are 1 after the AcDbDictionary marker. The owner 2B is written
  // in the reactor list and again as owner, and the one entry is a 3 name followed by a 360
  // handle.
  writeSingleEntryDictionary(out, "1A", "2B", true, "ACLYDICTIONARY", "3C");
  EXPECT_EQ(out.str(),
            "  0\nDICTIONARY\n  5\n1A\n  102\n{ACAD_REACTORS\n  330\n2B\n  102\n}\n  330\n2B\n"
            "  100\nAcDbDictionary\n  280\n1\n  281\n1\n  3\nACLYDICTIONARY\n  360\n3C\n");
  // The order matches comparing names lower-cased, with the exact bytes breaking ties: '_' (95)
  // sorts before 'a' (97), and Alpha precedes alpha.
  const DictionaryEntries sorted = sortedByName({{"beta", "1"}, {"Alpha", "2"}, {"alpha", "3"}, {"_x", "4"}});
  EXPECT_EQ(sorted, (DictionaryEntries{{"_x", "4"}, {"Alpha", "2"}, {"alpha", "3"}, {"beta", "1"}}));
  std::ostringstream typed;
  // Each value is written by its type: the string as it is, the int32 -3 in decimal, and the
  // double with 17 significant digits.
  writeTypedValues(typed, {{1, std::string("a")}, {90, std::int32_t{-3}}, {40, 0.1}});
  EXPECT_EQ(typed.str(), "  1\na\n  90\n-3\n  40\n0.10000000000000001\n");
}

// ---- layouts and plot settings ----

engine::Layout& addLayout(engine::Drawing& d, const std::string& name, std::int32_t tabOrder) {
  // Adds a layout and sets its tab order, returning it so the caller can fill its page setup.
  engine::Layout& layout = *d.layouts.add(name);
  layout.tabOrder = tabOrder;
  return layout;
}

TEST(DxfWriteLayouts, LayoutsInTabOrderWithTheirPageSetups) {
  ObjectsFolder folder;
  engine::Drawing d;
  // Sheet2 is added first but has the higher tab order.
  addLayout(d, "Sheet2", 2).pageSetup.paperSizeName = "ISO A3";
  engine::Layout& first = addLayout(d, "Sheet1", 1);
  first.pageSetup.plotDevice = "Plotter 7";
  first.pageSetup.marginLeft = 12.5;
  first.pageSetup.landscape = false;
  first.paperWidth = 420;
  // Sheet2 is current, which decides which sheet gets *Paper_Space.
  d.layouts.currentName = "Sheet2";

  WriterContext context(d);
  // planHandles orders layouts by tab order. Sheet1 comes first and, not being current, gets
  // *Paper_Space0, while the current Sheet2 gets *Paper_Space.
  planHandles(context);
  ASSERT_EQ(context.layouts.size(), 2u);
  EXPECT_EQ(context.layouts[0].blockName, "*Paper_Space0");
  EXPECT_EQ(context.layouts[0].layout->name, "Sheet1");
  EXPECT_EQ(context.layouts[1].blockName, "*Paper_Space");

  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord* dictionary = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_LAYOUT");
  ASSERT_NE(dictionary, nullptr);
  // Model leads the dictionary, followed by the sheets.
  EXPECT_EQ(dictionary->values(3), (std::vector<std::string>{"Model", "Sheet1", "Sheet2"}));
  const WrittenRecord* sheet1 = dictionaryEntry(records, *dictionary, "Sheet1");
  ASSERT_NE(sheet1, nullptr);
  EXPECT_EQ(sheet1->value(2), "Plotter 7");
  // The layout's paperWidth, 420, comes out as group 11 with a decimal point; 71 carries the tab
  // order, 1.
  EXPECT_EQ(sheet1->value(11), "420.0");
  EXPECT_EQ(sheet1->value(71), "1");
  const WrittenRecord* model = dictionaryEntry(records, *dictionary, "Model");
  ASSERT_NE(model, nullptr);
  // Model's first 70 holds the plot flags: 544 + 4 + 16 + 128 + 1024 = 1716, where the last term
  // is added only for the model layout. A second 70, from the layout part, is 1.
  EXPECT_EQ(model->value(70), std::to_string(544 + 4 + 16 + 128 + 1024));  // flags first, then the layout's 70
  EXPECT_EQ(model->values(70).back(), "1");

  const auto read = readBack(folder);
  const engine::Layout* back = read->layouts.findByName("Sheet1");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tabOrder, 1);
  EXPECT_EQ(back->pageSetup.plotDevice, "Plotter 7");
  EXPECT_EQ(back->pageSetup.marginLeft, 12.5);
  EXPECT_FALSE(back->pageSetup.landscape);
  ASSERT_NE(read->layouts.findByName("Sheet2"), nullptr);
  EXPECT_EQ(read->layouts.findByName("Sheet2")->pageSetup.paperSizeName, "ISO A3");
}

TEST(DxfWriteLayouts, ModelPageSetupNamedExactlyIsNoPlotSettingsObject) {
  struct Case {
    std::string name;
    std::string modelName;  // group 1 of the Model layout
    std::size_t plotSettings;
  };
  // Only the exact spelling *Model applies the setup to the Model layout without a PLOTSETTINGS
  // object. Spelt *model, it gets its own PLOTSETTINGS and an ACAD_PLOTSETTINGS entry, and the
  // Model layout names it in group 1. In both cases the Model layout takes the paper size.
  for (const Case& c : {Case{"*Model", "", 0}, Case{"*model", "*model", 1}}) {
    ObjectsFolder folder;
    engine::Drawing d;
    engine::PageSetup& setup = *d.namedPageSetups.add(c.name);
    setup.paperSizeName = "ISO A2";
    setup.paperWidth = 594;
    setup.paperHeight = 420;
    const auto records = writtenRecords(writtenChecked(d, folder));
    const WrittenRecord& root = namedObjectDictionary(records);
    const WrittenRecord* model = dictionaryEntry(records, *dictionaryEntry(records, root, "ACAD_LAYOUT"), "Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->value(1), c.modelName) << c.name;
    EXPECT_EQ(model->value(4), "ISO A2") << c.name;
    EXPECT_EQ(recordsOfType(records, "PLOTSETTINGS").size(), c.plotSettings) << c.name;
    EXPECT_EQ(dictionaryEntry(records, root, "ACAD_PLOTSETTINGS") != nullptr, c.plotSettings == 1) << c.name;
    const auto read = readBack(folder);
    // Either way, the loaded drawing finds a setup under *Model with the paper size.
    const auto found = read->namedPageSetups.find("*Model");
    ASSERT_NE(found, read->namedPageSetups.end()) << c.name;
    EXPECT_EQ(found->second.paperSizeName, "ISO A2") << c.name;
  }
}

TEST(DxfWriteLayouts, NamedPageSetupsReadBack) {
  ObjectsFolder folder;
  engine::Drawing d;
  engine::PageSetup& setup = *d.namedPageSetups.add("Check plot");
  setup.plotDevice = "DWG To PDF.pc3";
  setup.paperSizeName = "ISO A1";
  setup.paperWidth = 841;
  setup.paperHeight = 594;
  // A scale of 1 paper unit to 50 drawing units.
  setup.scaleType = 1;
  setup.scalePaper = 1;
  setup.scaleDrawing = 50;
  setup.plotStyleTable = "mono.ctb";
  setup.plotTransparency = true;
  const auto records = writtenRecords(writtenChecked(d, folder));
  const auto objects = recordsOfType(records, "PLOTSETTINGS");
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].value(1), "Check plot");
  // On the PDF device the paper name is rewritten with its size: 841 by 594 in millimetres, with
  // two decimals.
  EXPECT_EQ(objects[0].value(4), "ISO_A1_(841.00_x_594.00_MM)");
  // Plot transparency travels as extended data under the name PLOTTRANSPARENCY.
  EXPECT_EQ(objects[0].value(1001), "PLOTTRANSPARENCY");
  const auto read = readBack(folder);
  const auto found = read->namedPageSetups.find("Check plot");
  ASSERT_NE(found, read->namedPageSetups.end());
  EXPECT_EQ(found->second.scaleDrawing, 50);
  // Only a nonzero scale type is checked, not the value 1.
  EXPECT_NE(found->second.scaleType, 0);
  EXPECT_EQ(found->second.plotStyleTable, "mono.ctb");
  EXPECT_TRUE(found->second.plotTransparency);
}

TEST(DxfWriteLayouts, DeviceFileNames) {
  // Known device names match in any case and are written in one fixed spelling with .pc3. Other
  // names keep their spelling and gain .pc3 unless they already end in it, and .pc3 alone stays as
  // it is.
  const std::pair<std::string, std::string> cases[] = {
      {"dwg to pdf", "DWG To PDF.pc3"},
      {"DWG To PDF.pc3", "DWG To PDF.pc3"},
      {"PublishToWeb PNG", "PublishToWeb PNG.pc3"},
      {"publishtoweb jpg.PC3", "PublishToWeb JPG.pc3"},
      {"Default Windows System Printer", "Default Windows System Printer.pc3"},
      {"Plotter 7.pc3", "Plotter 7.pc3"},
      {".pc3", ".pc3"},
  };
  for (const auto& [device, written] : cases) EXPECT_EQ(plotDeviceFileName(device), written) << device;
  engine::PageSetup none;
  // An empty device is written as None.
  EXPECT_EQ(plotSettingsOf(none, false).device, "None");
}

TEST(DxfWriteLayouts, PaperNamesOnThePdfDevice) {
  struct Case {
    std::string device;
    std::string paper;
    double width;
    double height;
    std::string written;
  };
  // Only the PDF device rewrites names, and only when the width is finite and nonzero. Known ISO
  // and ANSI names match after trimming, with spaces or underscores alike, and take the size from
  // the setup's width and height. For example, ANSI A gives 279.4 / 25.4 = 11.00 by 215.9 / 25.4 =
  // 8.50 inches. A name carrying a bracketed size in mm or inches, any case, has its spaces turned
  // to underscores. Other names, such as A4, my paper or a size in feet, stay as given.
  const Case cases[] = {
      {"dwg to pdf", "ISO A4", 297, 210, "ISO_A4_(297.00_x_210.00_MM)"},
      {"DWG To PDF.pc3", "ANSI A (Letter)", 279.4, 215.9, "ANSI_A_(11.00_x_8.50_Inches)"},
      {"dwg to pdf", " iso_a3 ", 420, 297, "ISO_A3_(420.00_x_297.00_MM)"},
      {"dwg to pdf", "A4", 297, 210, "A4"},
      {"dwg to pdf", "my paper", 297, 210, "my paper"},
      {"dwg to pdf", "Sheet (10.5 X 20 mm) ", 297, 210, "Sheet_(10.5_X_20_mm)_"},
      {"dwg to pdf", "Sheet (8.5 x 11 INCHES)", 297, 210, "Sheet_(8.5_x_11_INCHES)"},
      {"dwg to pdf", "Sheet (8.5 x 11 feet)", 297, 210, "Sheet (8.5 x 11 feet)"},
      {"Plotter 7", "ISO A4", 297, 210, "ISO A4"},
      {"dwg to pdf", "ISO A4", 0, 210, "ISO A4"},
      {"dwg to pdf", "ISO A4", INFINITY, 210, "ISO A4"},
  };
  for (const Case& c : cases) {
    engine::PageSetup setup;
    setup.plotDevice = c.device;
    setup.paperSizeName = c.paper;
    setup.paperWidth = c.width;
    setup.paperHeight = c.height;
    EXPECT_EQ(plotPaperName(setup), c.written) << c.paper;
  }
}

TEST(DxfWriteLayouts, HugeSizesAndLongNamesAreWrittenWhole) {
  engine::PageSetup setup;
  setup.plotDevice = "dwg to pdf";
  setup.paperSizeName = "ISO A0";
  setup.paperWidth = 1e300;
  setup.paperHeight = 841;
  const std::string name = plotPaperName(setup);
  // 1e300 is written in full fixed notation with two decimals, over 300 characters, not in
  // exponent form.
  EXPECT_TRUE(name.starts_with("ISO_A0_(10000000000000000525047602552044202487044685811081591549158541"));
  EXPECT_GT(name.size(), 300u);
  EXPECT_TRUE(name.ends_with("_x_841.00_MM)"));
  // A name of a hundred thousand characters is read from its end, once.
  setup.paperSizeName = "(" + std::string(100000, '1') + " x 2 mm)";
  EXPECT_EQ(plotPaperName(setup), "(" + std::string(100000, '1') + "_x_2_mm)");
  // Without a closing bracket, the name is not taken as a sized one and stays as given.
  setup.paperSizeName = std::string(100000, '_') + "(1 x 2";
  EXPECT_EQ(plotPaperName(setup), setup.paperSizeName);
}

// Gathers every value of each group code from one plot settings part, in order, keyed by code.
std::map<int, std::vector<std::string>> plotSettingsGroups(const engine::PageSetup& setup, bool model) {
  std::ostringstream out;
  writePlotSettingsPart(out, setup, model);
  std::map<int, std::vector<std::string>> groups;
  std::istringstream in(out.str());
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) groups[std::stoi(code)].push_back(value);
  return groups;
}

TEST(DxfWriteLayouts, PlotSettingsGroups) {
  engine::PageSetup setup;
  setup.dpi = 150;
  auto g = plotSettingsGroups(setup, false);
  // With the defaults and dpi 150, 77 is 5, 78 holds the dpi and 74 is 1. The device falls back to
  // None, and 70 is 544 + 4 + 16 + 128 = 692.
  EXPECT_EQ(g[77], std::vector<std::string>{"5"});
  EXPECT_EQ(g[78], std::vector<std::string>{"150"});
  EXPECT_EQ(g[73], std::vector<std::string>{"0"});  // landscape 297 by 210
  EXPECT_EQ(g[74], std::vector<std::string>{"1"});  // extents
  EXPECT_EQ(g[70], std::vector<std::string>{std::to_string(544 + 4 + 16 + 128)});
  EXPECT_EQ(g[75], std::vector<std::string>{"0"});
  EXPECT_EQ(g[2], std::vector<std::string>{"None"});

  setup = {};
  setup.paperInches = true;
  g = plotSettingsGroups(setup, false);
  // In inches, 142 is 1 / 25.4 = 0.03937007874015748 against 143 = 1, and 72 is 0.
  EXPECT_EQ(g[142], std::vector<std::string>{"0.03937007874015748"});
  EXPECT_EQ(g[143], std::vector<std::string>{"1.0"});
  EXPECT_EQ(g[72], std::vector<std::string>{"0"});

  setup = {};
  setup.landscape = false;
  setup.plotArea = 3;
  setup.plotWindow.min = {50, 0};
  setup.plotWindow.max = {10, 40};
  // A window whose min x exceeds its max x (50 against 10) is not used: 74 stays 1 and the window
  // groups are 0.0. As the model layout, 70 gains 1024.
  g = plotSettingsGroups(setup, true);
  EXPECT_EQ(g[73], std::vector<std::string>{"1"});
  EXPECT_EQ(g[74], std::vector<std::string>{"1"});
  for (const int code : {48, 49, 140, 141}) EXPECT_EQ(g[code], std::vector<std::string>{"0.0"}) << code;
  EXPECT_EQ(g[70], std::vector<std::string>{std::to_string(544 + 4 + 16 + 128 + 1024)});

  setup.plotWindow.max = {80, 40};
  setup.scaleType = 1;
  setup.scalePaper = 1;
  setup.scaleDrawing = 2;
  setup.centerOnPage = false;
  setup.plotWithLineweights = false;
  // A valid window from 50 to 80 gives 74 = 4, with its x corners in 48 and 140. The 1 : 2 scale
  // gives 142 = 1, 143 = 2 and 147 = 1 / 2 = 0.5. With centring and lineweights off, 70 drops to
  // 544 and 75 becomes 16.
  g = plotSettingsGroups(setup, false);
  EXPECT_EQ(g[74], std::vector<std::string>{"4"});
  EXPECT_EQ(g[48], std::vector<std::string>{"50.0"});
  EXPECT_EQ(g[140], std::vector<std::string>{"80.0"});
  EXPECT_EQ(g[142], std::vector<std::string>{"1.0"});
  EXPECT_EQ(g[143], std::vector<std::string>{"2.0"});
  EXPECT_EQ(g[147], std::vector<std::string>{"0.5"});
  EXPECT_EQ(g[75], std::vector<std::string>{"16"});
  EXPECT_EQ(g[70], std::vector<std::string>{"544"});

  // Plot areas other than the four known ones plot the layout.
  for (const auto& [area, type] : {std::pair{0, 5}, {2, 0}, {9, 5}}) {
    setup = {};
    setup.plotArea = area;
    EXPECT_EQ(plotSettingsOf(setup, false).plotType, type) << area;
  }
}

TEST(DxfWriteLayouts, LayoutsAndStylesNameTheBlockRecordsWritten) {
  ObjectsFolder folder;
  engine::Drawing d;
  engine::Layout& sheet1 = addLayout(d, "Sheet1", 1);
  addLayout(d, "Sheet2", 2);
  d.layouts.currentName = "Sheet2";
  auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{5, 5});
  // The line takes a handle from the drawing before it moves into the layout's own list.
  line->handle = d.nextHandle();
  sheet1.add(std::move(line));
  engine::Block& mark = *d.blocks.add("Mark");
  mark.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}))->handle =
      d.nextHandle();
  engine::MLeaderStyle& style = *d.mleaderStyles.add("Tagged");
  style.arrowBlock = "DOT";
  // The lowercase mark must still resolve to the block Mark.
  style.block = "mark";
  // A group's member names the group in its reactors.
  auto member = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{2, 0});
  const std::uint64_t id = d.addEntity(std::move(member))->id;
  d.groups.add("Pair")->addMember(id);
  // The writer adds the block of the built-in arrowhead.
  const auto records = writtenRecords(writtenChecked(d, folder, {"block _DOT read but not written"}));

  const WrittenRecord* layouts = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_LAYOUT");
  ASSERT_NE(layouts, nullptr);
  const WrittenRecord* first = dictionaryEntry(records, *layouts, "Sheet1");
  ASSERT_NE(first, nullptr);
  // A layout's last 330 is its block record: *Paper_Space0 for Sheet1, which is not current.
  EXPECT_EQ(first->values(330).back(), tableRecordHandle(records, "BLOCK_RECORD", "*Paper_Space0"));
  const WrittenRecord* model = dictionaryEntry(records, *layouts, "Model");
  ASSERT_NE(model, nullptr);
  // Model's last 330 is the *Model_Space block record.
  EXPECT_EQ(model->values(330).back(), tableRecordHandle(records, "BLOCK_RECORD", "*Model_Space"));
  const WrittenRecord* tagged =
      dictionaryEntry(records, *dictionaryEntry(records, namedObjectDictionary(records), "ACAD_MLEADERSTYLE"), "Tagged");
  ASSERT_NE(tagged, nullptr);
  // 341 points at the _DOT arrowhead record, and 343 at Mark even though the style names it mark.
  EXPECT_EQ(tagged->value(341), tableRecordHandle(records, "BLOCK_RECORD", "_DOT"));
  EXPECT_EQ(tagged->value(343), tableRecordHandle(records, "BLOCK_RECORD", "Mark"));
  const WrittenRecord* groups = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_GROUP");
  ASSERT_NE(groups, nullptr);
  const WrittenRecord* pair = dictionaryEntry(records, *groups, "Pair");
  ASSERT_NE(pair, nullptr);
  int members = 0;
  for (const WrittenRecord& r : recordsOfType(records, "LINE")) {
    // Only the group's member carries a reactor list; the line in Sheet1 and the block's line have
    // none.
    if (r.values(102).empty()) continue;
    ++members;
    // The member's first 330 is its reactor, the handle of the group Pair.
    EXPECT_EQ(r.values(330).front(), pair->value(5));
  }
  EXPECT_EQ(members, 1);

  const auto read = readBack(folder);
  ASSERT_NE(read->layouts.findByName("Sheet1"), nullptr);
  // The line placed in Sheet1 comes back in that layout.
  EXPECT_EQ(read->layouts.findByName("Sheet1")->entities().size(), 1u);
}

// ---- styles ----

TEST(DxfWriteStyles, OneMultilineStylePerElementCount) {
  ObjectsFolder folder;
  engine::Drawing d;
  for (const std::int32_t elements : {5, 3, 5}) {
    // Three multilines with 5, 3 and 5 elements need two styles beyond Standard, one for each
    // count.
    d.addEntity(std::make_unique<engine::MLineEntity>(std::vector<math::Vector2>{{0, 0}, {10, 0}}, 1.0, elements));
  }
  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord* dictionary = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_MLINESTYLE");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->values(3), (std::vector<std::string>{"Standard", "TORV_MLINE_3", "TORV_MLINE_5"}));
  const WrittenRecord* three = dictionaryEntry(records, *dictionary, "TORV_MLINE_3");
  ASSERT_NE(three, nullptr);
  // Group 71 is the element count.
  EXPECT_EQ(three->value(71), "3");
  // Offsets run evenly from 0.5 down to -0.5: the step is 1 / 2 with 3 elements and 1 / 4 with 5.
  EXPECT_EQ(three->values(49), (std::vector<std::string>{"0.5", "0.0", "-0.5"}));
  const WrittenRecord* five = dictionaryEntry(records, *dictionary, "TORV_MLINE_5");
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->values(49), (std::vector<std::string>{"0.5", "0.25", "0.0", "-0.25", "-0.5"}));
  // Each multiline points at its style.
  for (const WrittenRecord& mline : recordsOfType(records, "MLINE")) {
    // Each MLINE's group 340 is the handle of the style it names in group 2.
    EXPECT_EQ(mline.value(340), dictionaryEntry(records, *dictionary, mline.value(2))->value(5));
  }
}

TEST(DxfWriteStyles, MultileaderStyleReferences) {
  ObjectsFolder folder;
  engine::Drawing d;
  engine::MLeaderStyle& style = *d.mleaderStyles.add("Callout");
  style.leaderColor = engine::Color::byLayer();
  style.textColor = engine::Color::fromRgb(255, 0, 0);
  style.blockColor = engine::Color::fromIndex(3);
  style.arrowBlock = "NoSuchBlock";
  style.textStyle = "Missing";
  style.leaderLinetype = "";
  engine::MLeaderStyle& other = *d.mleaderStyles.add("Boxed");
  other.textStyle = "standard";
  other.leaderLinetype = "NoSuchLinetype";
  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord* dictionary = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_MLEADERSTYLE");
  ASSERT_NE(dictionary, nullptr);
  // Standard is present, though only two styles were added.
  EXPECT_EQ(dictionary->values(3), (std::vector<std::string>{"Boxed", "Callout", "Standard"}));
  const std::string byBlock = tableRecordHandle(records, "LTYPE", "ByBlock");

  const WrittenRecord* callout = dictionaryEntry(records, *dictionary, "Callout");
  ASSERT_NE(callout, nullptr);
  // Colours are written as signed 32-bit values: byLayer gives 0xC0000000, which reads as
  // -1073741824 when cast to int32. The text and block colours are cast the same way.
  EXPECT_EQ(callout->value(91), "-1073741824");
  EXPECT_EQ(callout->value(93), std::to_string(static_cast<std::int32_t>(0xC2FF0000u)));
  EXPECT_EQ(callout->value(94), std::to_string(static_cast<std::int32_t>(0xC3000003u)));
  // An empty leader linetype and an unknown one both point at the ByBlock linetype record.
  EXPECT_EQ(callout->value(340), byBlock);
  // An arrow block that does not exist leaves 341 out. A missing text style is written as handle
  // 0, while standard in lowercase resolves to Standard.
  EXPECT_TRUE(callout->values(341).empty());
  EXPECT_EQ(callout->value(342), "0");
  const WrittenRecord* boxed = dictionaryEntry(records, *dictionary, "Boxed");
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->value(340), byBlock);
  EXPECT_EQ(boxed->value(342), tableRecordHandle(records, "STYLE", "Standard"));
  // Boxed keeps its default leader colour, 0xC1000000 cast to int32.
  EXPECT_EQ(boxed->value(91), std::to_string(static_cast<std::int32_t>(0xC1000000u)));

  const auto read = readBack(folder);
  const engine::MLeaderStyle* back = read->mleaderStyles.findByName("Callout");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->textColor, style.textColor);
  // landingDistance was never set, so this compares the default across the round trip.
  EXPECT_EQ(back->landingDistance, style.landingDistance);
}

TEST(DxfWriteStyles, TableStyleCells) {
  ObjectsFolder folder;
  engine::Drawing d;
  d.textStyles.add("Fancy");
  engine::TableStyle& style = *d.tableStyles.add("Plain");
  style.hasTitle = false;
  style.hasHeader = false;
  style.flowUp = true;
  style.rows[0].textStyle = "Nope";
  style.rows[0].textColor = engine::Color::fromRgb(1, 2, 3);
  style.rows[0].fillColor = engine::Color::byLayer();
  // FANCY matches the style Fancy regardless of case and is written in that spelling; Nope matches
  // no style and falls back to Standard.
  style.rows[1].textStyle = "FANCY";
  style.rows[2].textColor = engine::Color::fromIndex(5);
  style.rows[2].fillEnabled = true;
  style.defaultRowHeight = 7.5;
  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord* dictionary = dictionaryEntry(records, namedObjectDictionary(records), "ACAD_TABLESTYLE");
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->values(3), (std::vector<std::string>{"Plain", "Standard"}));
  const WrittenRecord* plain = dictionaryEntry(records, *dictionary, "Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->values(280), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(plain->value(281), "1");
  EXPECT_EQ(plain->value(70), "1");
  // Data, title, header.
  EXPECT_EQ(plain->values(7), (std::vector<std::string>{"Standard", "Standard", "Fancy"}));
  // Against the three columns, rows[0] is written first, rows[2] second and rows[1] third:
  // rows[2]'s index 5 and fill flag appear second, and rows[1]'s text style third. rows[0]'s true
  // colour leaves 62 at 0, while its layer fill gives 63 = 256.
  EXPECT_EQ(plain->values(62), (std::vector<std::string>{"0", "5", "0"}));
  EXPECT_EQ(plain->values(63), (std::vector<std::string>{"256", "7", "7"}));
  EXPECT_EQ(plain->values(283), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(plain->values(140), (std::vector<std::string>{"2.5", "3.5", "2.5"}));
  EXPECT_EQ(plain->values(1070), (std::vector<std::string>{"35", "18", "0", "0"}));
  // The default row height also travels in extended data, as the first 1040 value.
  EXPECT_EQ(plain->values(1040).front(), "7.5");

  const auto read = readBack(folder);
  const engine::TableStyle* back = read->tableStyles.findByName("Plain");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->hasTitle);
  EXPECT_FALSE(back->hasHeader);
  EXPECT_TRUE(back->flowUp);
  // The row height survives the round trip through the extended data.
  EXPECT_EQ(back->defaultRowHeight, 7.5);
  EXPECT_EQ(back->rows[1].textStyle, "Fancy");
}

// ---- layer filters and layer states ----

TEST(DxfWriteLayerFilters, FilterExpressions) {
  struct Case {
    std::string pattern;
    std::int32_t on, frozen, locked, colour;
    std::string expression;
  };
  // A blank pattern adds no NAME term unless no other term is set, in which case the expression is
  // NAME=="*". ON is True for 1 and False for any other nonzero value; FROZEN and LOCKED are True
  // for 2 and False for 1. COLOR appears for 0 and up, and quotes in the pattern are not escaped.
  const Case cases[] = {
      {"A*", 0, 2, 0, 1, "NAME==\"A*\" AND FROZEN==\"True\" AND COLOR==\"1\""},
      {"", 1, 0, 0, -1, "ON==\"True\""},
      {"", 0, 0, 0, -1, "NAME==\"*\""},
      {"", 2, 1, 1, 0, "ON==\"False\" AND FROZEN==\"False\" AND LOCKED==\"False\" AND COLOR==\"0\""},
      {"x\"y", 7, 0, 2, -5, "NAME==\"x\"y\" AND ON==\"False\" AND LOCKED==\"True\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filterExpression(c.pattern, c.on, c.frozen, c.locked, c.colour), c.expression) << c.expression;
  }
}

// Follows the LAYER table's one 360 handle to its extension dictionary. It throws when the table
// has none or several, or when the handle matches no record.
const WrittenRecord& layerTableExtension(const std::vector<WrittenRecord>& records) {
  for (const WrittenRecord& r : records) {
    if (r.type == "TABLE" && r.value(2) == "LAYER") {
      const auto values = r.values(360);
      if (values.size() != 1) break;
      const WrittenRecord* found = recordByHandle(records, values.front());
      if (found != nullptr) return *found;
    }
  }
  throw std::runtime_error("the LAYER table has no extension dictionary");
}

TEST(DxfWriteLayerFilters, FilterTreeWithoutLayerStates) {
  ObjectsFolder folder;
  engine::Drawing d;
  d.layers.add("L1");
  d.layers.add("L2");
  // Beta has only a name pattern, and alpha has its own expression beside an on filter. Walls is a
  // group child of Beta spelt BETA, and Orphan names a parent that does not exist.
  d.layerFilters.add("Beta", false)->namePattern = "B*";
  engine::LayerFilter& alpha = *d.layerFilters.add("alpha", false);
  alpha.expression = "NAME==\"kept\"";
  alpha.onFilter = 1;
  engine::LayerFilter& child = *d.layerFilters.add("Walls", true);
  child.parent = "BETA";
  child.members = {"L1", "gone", "l2"};
  d.layerFilters.add("Orphan", false)->parent = "nobody";
  const auto records = writtenRecords(writtenChecked(d, folder));

  const WrittenRecord& extension = layerTableExtension(records);
  EXPECT_EQ(extension.values(3), std::vector<std::string>{"ACLYDICTIONARY"});
  const WrittenRecord* top = dictionaryEntry(records, extension, "ACLYDICTIONARY");
  ASSERT_NE(top, nullptr);
  // Top-level filters are named *A1 onward in the order alpha, Beta, Orphan. Walls sits under
  // Beta, and Orphan, lacking its parent, sits at the top.
  EXPECT_EQ(top->values(3), (std::vector<std::string>{"*A1", "*A2", "*A3"}));
  const WrittenRecord* first = dictionaryEntry(records, *top, "*A1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->value(300), "alpha");
  // The explicit expression is written as it is; alpha's on filter adds nothing to it.
  EXPECT_EQ(first->value(301), "NAME==\"kept\"");
  const WrittenRecord* beta = dictionaryEntry(records, *top, "*A2");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->value(300), "Beta");
  EXPECT_EQ(beta->value(301), "NAME==\"B*\"");
  EXPECT_EQ(dictionaryEntry(records, *top, "*A3")->value(300), "Orphan");

  // Beta's children hang from its own extension dictionary, numbered anew.
  ASSERT_EQ(beta->values(360).size(), 1u);
  const WrittenRecord* betaExtension = recordByHandle(records, beta->value(360));
  ASSERT_NE(betaExtension, nullptr);
  const WrittenRecord* nested = dictionaryEntry(records, *betaExtension, "ACLYDICTIONARY");
  ASSERT_NE(nested, nullptr);
  const WrittenRecord* walls = dictionaryEntry(records, *nested, "*A1");
  ASSERT_NE(walls, nullptr);
  // A group filter is marked AcLyLayerGroup and has no expression.
  EXPECT_EQ(walls->value(1), "AcLyLayerGroup");
  EXPECT_EQ(walls->values(301), std::vector<std::string>{});
  const auto members = walls->values(330);
  // The reactor, the owner, then L1 and L2 without "gone".
  EXPECT_EQ(members, (std::vector<std::string>{nested->value(5), nested->value(5),
                                               tableRecordHandle(records, "LAYER", "L1"),
                                               tableRecordHandle(records, "LAYER", "L2")}));

  const auto read = readBack(folder);
  const engine::LayerFilter* back = read->layerFilters.find("Walls");
  ASSERT_NE(back, nullptr);
  // The parent reads back matching Beta regardless of case, and l2 comes back in the layer's own
  // spelling, L2.
  EXPECT_TRUE(engine::equalsCaseFree(back->parent, "Beta"));
  EXPECT_EQ(back->members, (std::vector<std::string>{"L1", "L2"}));
}

TEST(DxfWriteLayerFilters, FiltersNamingEachOtherAreLeftOut) {
  ObjectsFolder folder;
  engine::Drawing d;
  // A names B as its parent, and B names a, which is A regardless of case, so neither has a root.
  d.layerFilters.add("A", false)->parent = "B";
  d.layerFilters.add("B", false)->parent = "a";
  const auto records = writtenRecords(writtenChecked(d, folder));
  const WrittenRecord& extension = layerTableExtension(records);
  // Both are left out: the LAYER extension dictionary still exists but lists nothing, and no
  // filter XRECORD is written.
  EXPECT_TRUE(extension.values(3).empty());
  EXPECT_TRUE(recordsOfType(records, "XRECORD").empty());
}

TEST(DxfWriteLayerFilters, FilterTreeStopsAtItsDepth) {
  ObjectsFolder folder;
  engine::Drawing d;
  // A chain of 40 filters, each the child of the one before.
  for (int i = 0; i < 40; ++i) {
    engine::LayerFilter& filter = *d.layerFilters.add("F" + std::to_string(100 + i), false);
    if (i > 0) filter.parent = "F" + std::to_string(99 + i);
  }
  const auto records = writtenRecords(writtenChecked(d, folder));
  // Depths 0 to 32 are written; the filters below are not.
  EXPECT_EQ(recordsOfType(records, "XRECORD").size(), 33u);
}

TEST(DxfWriteLayerFilters, LayerStateRecords) {
  ObjectsFolder folder;
  engine::Drawing d;
  d.layers.add("Doors");
  d.linetypes.add("Dashed");
  d.layers.add("Walls")->linetype = "Dashed";
  engine::LayerProperties locked;
  locked.locked = true;
  locked.linetype = "dashed";
  locked.transparency = 50;
  engine::LayerProperties hidden;
  hidden.on = false;
  hidden.frozen = true;
  hidden.plottable = false;
  hidden.color = engine::Color::fromRgb(255, 0, 0);
  hidden.linetype = "NoSuchLinetype";
  // Within b, walls resolves to Walls and Removed matches no layer; b and B stay two separate
  // states.
  d.setLayerStateLayer("b", "walls", locked);
  d.setLayerStateLayer("b", "Doors", hidden);
  d.setLayerStateLayer("b", "Removed", locked);
  d.setLayerStateLayer("B", "Doors", locked);
  // Only B gets a mask of its own.
  d.setLayerStateMask("B", 5);
  d.layers.currentName = "Walls";
  const auto records = writtenRecords(writtenChecked(d, folder));

  const WrittenRecord& extension = layerTableExtension(records);
  EXPECT_EQ(extension.values(3), std::vector<std::string>{"ACAD_LAYERSTATES"});
  const WrittenRecord* states = dictionaryEntry(records, extension, "ACAD_LAYERSTATES");
  ASSERT_NE(states, nullptr);
  // B is listed before b.
  EXPECT_EQ(states->values(3), (std::vector<std::string>{"B", "b"}));
  EXPECT_EQ(dictionaryEntry(records, *states, "B")->value(91), "5");
  const WrittenRecord* b = dictionaryEntry(records, *states, "b");
  ASSERT_NE(b, nullptr);
  // With no mask of its own, b is written with 2047.
  EXPECT_EQ(b->value(91), "2047");
  // The current layer, Walls, is recorded in 302.
  EXPECT_EQ(b->value(302), "Walls");
  // Doors, then walls; "Removed" is no layer of the file.
  EXPECT_EQ(b->values(90), (std::vector<std::string>{"3", "12"}));
  EXPECT_EQ(b->values(62), (std::vector<std::string>{"1", "7"}));
  // Only walls's linetype, dashed, resolves, to Dashed; NoSuchLinetype adds no 331.
  EXPECT_EQ(b->values(331), std::vector<std::string>{tableRecordHandle(records, "LTYPE", "Dashed")});
  // Doors, with no transparency set, gives 0; walls with transparency 50 gives 33554432 + 128.
  EXPECT_EQ(b->values(440), (std::vector<std::string>{"0", std::to_string(33554432 + 128)}));
  // Only the red true colour adds a 92 group, its value cast to int32; group 62 holds 1 for it and
  // 7 for the default colour of walls.
  EXPECT_EQ(b->values(92), std::vector<std::string>{std::to_string(static_cast<std::int32_t>(0xC2FF0000u))});

  const auto read = readBack(folder);
  EXPECT_EQ(read->layerStateNames().size(), 2u);
  // B's mask comes back as written.
  EXPECT_EQ(read->layerStateMask("B"), 5);
  const auto found = read->layerStates.find("b");
  ASSERT_NE(found, read->layerStates.end());
  ASSERT_TRUE(found->second.contains("Doors"));
  // The Doors entry of b keeps its off and frozen settings.
  EXPECT_FALSE(found->second.at("Doors").on);
  EXPECT_TRUE(found->second.at("Doors").frozen);
}

}  // namespace
}  // namespace torv::io::dxf
