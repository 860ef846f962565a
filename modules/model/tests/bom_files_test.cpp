/*
 * Checks how a bill of materials becomes a table of text cells, a CSV text and a one-sheet
 * spreadsheet package, and how writeBom puts either one on disk. The header row carries the
 * design's mass unit, and the sheet holds the same cells, with quantity and mass written as
 * numbers. Helpers build rows and boms, read the package back entry by entry through Workbook, and
 * rebuild the expected sheet XML with inlineCell and headerRow. The writeBom tests write through a
 * neighbour file ending in .part, check that it is gone after success, and use FileSizeLimit to
 * force a short write.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <limits>

#include "design_file_fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/core/zip.hpp"
#include "torv/model/bom_files.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::ScratchFolder;
using testing::sharedRegistry;

namespace fs = std::filesystem;

// Builds a row at item 1 with quantity 1 and no other text, so each test sets only the fields it
// checks; mass stays absent unless given, which leaves the Mass cell empty.
BomRow rowNamed(std::string name, std::optional<double> mass = std::nullopt) {
  BomRow row;
  row.item = "1";
  row.name = std::move(name);
  row.quantity = 1;
  row.mass = mass;
  return row;
}

Bom bomOfRows(std::vector<BomRow> rows, std::vector<std::string> customNames = {}) {
  Bom bom;
  bom.rows = std::move(rows);
  bom.customNames = std::move(customNames);
  return bom;
}

// Seven fixed columns ending in CRLF: the whole CSV expected for a bom with no rows, also compared
// against the files written to disk.
const char* const kHeader = "Item,Name,Part Number,Description,Material,Quantity,Mass (kg)\r\n";

// Reads the file as raw bytes, so CRLF endings and a zip signature come back unchanged.
std::string fileText(const fs::path& path) {
  const testing::Bytes bytes = testing::fileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The entries of a workbook, read back by name.
struct Workbook {
  // Owns the package bytes while the reader holds a span over them; members are destroyed in
  // reverse order, so zip goes before bytes.
  std::string bytes;
  std::unique_ptr<core::zip::Reader> zip;

  explicit Workbook(std::string b) : bytes(std::move(b)) {
    zip = std::make_unique<core::zip::Reader>(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  std::string entry(std::string_view name) {
    // Reads one entry, capped at 1 << 20 bytes; a missing entry fails the test with its name and
    // yields an empty string, so later comparisons fail rather than crash.
    auto content = zip->read(name, 1 << 20);
    EXPECT_TRUE(content) << name;
    return content ? std::string(content->begin(), content->end()) : std::string();
  }
};

// The sheet's rows between <sheetData> and </sheetData>.
std::string sheetRows(Workbook& book) {
  const std::string sheet = book.entry("xl/worksheets/sheet1.xml");
  // 11 is the length of "<sheetData>", so from points just past the opening tag.
  const std::size_t from = sheet.find("<sheetData>") + 11, to = sheet.find("</sheetData>");
  return sheet.substr(from, to - from);
}

// The inline-string cell the writer is expected to emit, with whitespace preserved.
std::string inlineCell(const std::string& reference, const std::string& text) {
  return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

// Row 1 as the sheet should hold it, columns A to G; mass sets the unit shown in the last header.
std::string headerRow(const std::string& mass = "kg") {
  std::string row = "<row r=\"1\">";
  const char* columns[] = {"A", "B", "C", "D", "E", "F", "G"};
  const std::string texts[] = {"Item", "Name", "Part Number", "Description", "Material", "Quantity", "Mass (" + mass + ")"};
  for (int i = 0; i < 7; ++i) row += inlineCell(std::string(columns[i]) + "1", texts[i]);
  return row + "</row>";
}

TEST(BomTable, AnEmptyBomIsTheHeaderAlone) {
  Design d{sharedRegistry()};
  const Bom empty;
  EXPECT_EQ(bomCsv(d, empty), kHeader);
  // With no rows the table still holds one row, the header, and the sheet holds only that header
  // row.
  EXPECT_EQ(bomTable(d, empty).size(), 1u);
  Workbook book(ok(bomXlsx(d, empty)));
  EXPECT_EQ(sheetRows(book), headerRow());
}

TEST(BomTable, MassesAreShownInTheDesignsUnitAtFifteenDigits) {
  Design d{sharedRegistry()};
  const struct {
    double kg;
    const char* unit;
    const char* text;
  } cases[] = {
      {2.5, "kg", "2.5"},          {0.1 + 0.2, "kg", "0.3"},  {10000, "kg", "10000"},
      {100000, "kg", "1e+05"},     {0.001, "kg", "0.001"},    {0.0001, "kg", "1e-04"},
      {0.00785, "g", "7.85"},      {-2.5e-7, "kg", "-2.5e-07"},
      {std::numeric_limits<double>::infinity(), "kg", ""}, {std::nan(""), "kg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case switches the design's mass unit through setUnits before building the table:
    // 0.00785 kg shown in g is 7.85, 0.1 + 0.2 is 0.3, 10000 stays plain while 100000 is 1e+05,
    // and infinity or NaN leave the cell empty.
    params::DesignUnits units = d.settings.units;
    units.mass = params::unitBySymbol(c.unit);
    DesignSettings settings = d.settings;
    settings.units = units;
    ASSERT_TRUE(ok(d.setUnits(settings)));
    const BomTable table = bomTable(d, bomOfRows({rowNamed("Plate", c.kg)}));
    // Column 6 is Mass; its header follows the unit chosen for this case.
    EXPECT_EQ(table[0][6], "Mass (" + std::string(c.unit) + ")");
    EXPECT_EQ(table[1][6], c.text);
  }
}

TEST(BomTable, CustomColumnsFollowTheFixedOnes) {
  Design d{sharedRegistry()};
  BomRow row = rowNamed("Pin");
  row.item = "2.1";
  row.partNumber = "P-9";
  row.quantity = -3;
  row.custom = {{"cost", "4"}};
  // Vendor has no value in the row, so its cell is empty; custom columns follow the seven fixed
  // ones in customNames order, and a negative quantity is shown as it is.
  const BomTable table = bomTable(d, bomOfRows({row}, {"Vendor", "cost"}));
  EXPECT_EQ(table[0], (std::vector<std::string>{"Item", "Name", "Part Number", "Description", "Material", "Quantity",
                                                "Mass (kg)", "Vendor", "cost"}));
  EXPECT_EQ(table[1], (std::vector<std::string>{"2.1", "Pin", "P-9", "", "", "-3", "", "", "4"}));
}

TEST(BomCsv, CellsWithCommasQuotesOrLineBreaksAreQuoted) {
  Design d{sharedRegistry()};
  BomRow broken = rowNamed("Bar");
  broken.description = "two\r\nlines";
  // A comma, a double quote or a line break forces quoting, with inner quotes doubled; a leading
  // space or a control byte alone does not.
  const Bom bom = bomOfRows({rowNamed("Plate, 3 mm", 0.5), rowNamed("Say \"hi\""), rowNamed(" spaced\x01"), broken});
  EXPECT_EQ(bomCsv(d, bom), std::string(kHeader) +
                                "1,\"Plate, 3 mm\",,,,1,0.5\r\n"
                                "1,\"Say \"\"hi\"\"\",,,,1,\r\n"
                                "1, spaced\x01,,,,1,\r\n"
                                "1,Bar,,\"two\r\nlines\",,1,\r\n");
}

TEST(BomXlsx, FiveEntriesOfMinimalSpreadsheetXml) {
  Design d{sharedRegistry()};
  Workbook book(ok(bomXlsx(d, Bom{})));
  // Content types, package relationships, workbook, workbook relationships and the one sheet named
  // BOM.
  EXPECT_EQ(book.zip->entryCount(), 5u);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  EXPECT_EQ(book.entry("[Content_Types].xml"),
            declaration +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                "</Types>");
  EXPECT_EQ(book.entry("_rels/.rels"),
            declaration +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/></Relationships>");
  EXPECT_EQ(book.entry("xl/workbook.xml"),
            declaration +
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheets><sheet name=\"BOM\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  EXPECT_EQ(book.entry("xl/_rels/workbook.xml.rels"),
            declaration +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  EXPECT_EQ(book.entry("xl/worksheets/sheet1.xml"),
            declaration + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                headerRow() + "</sheetData></worksheet>");
}

TEST(BomXlsx, QuantityAndMassAreNumbersBelowTheHeaderAndEmptyCellsAreLeftOut) {
  Design d{sharedRegistry()};
  BomRow row = rowNamed("Plate", 1.5);
  row.quantity = 12;
  row.custom = {{"cost", "7"}};
  BomRow light = rowNamed("Pin");
  light.item = "2";
  light.partNumber = "P-2";
  Workbook book(ok(bomXlsx(d, bomOfRows({row, light}, {"cost"}))));
  const std::string rows = sheetRows(book);
  // Drops the header's closing "</row>" (6 characters) to append H1 for the custom column; Pin has
  // no cells for its empty description, material, mass or cost, and quantity and mass are plain v
  // values with no inline type.
  const std::string want = headerRow().substr(0, headerRow().size() - 6) + inlineCell("H1", "cost") + "</row>" +
                           "<row r=\"2\">" + inlineCell("A2", "1") + inlineCell("B2", "Plate") +
                           "<c r=\"F2\"><v>12</v></c><c r=\"G2\"><v>1.5</v></c>" + inlineCell("H2", "7") + "</row>" +
                           "<row r=\"3\">" + inlineCell("A3", "2") + inlineCell("B3", "Pin") + inlineCell("C3", "P-2") +
                           "<c r=\"F3\"><v>1</v></c></row>";
  EXPECT_EQ(rows, want);
}

TEST(BomXlsx, ColumnsBeyondZContinueWithTwoLetters) {
  Design d{sharedRegistry()};
  std::vector<std::string> names;
  // Twenty custom names pa to pt after the seven fixed columns make 27 columns: ps, the 19th,
  // lands in column 26, Z, and pt in 27, AA; there is no AB.
  for (char c = 'a'; c < 'a' + 20; ++c) names.push_back(std::string("p") + c);
  Workbook book(ok(bomXlsx(d, bomOfRows({}, names))));
  const std::string rows = sheetRows(book);
  EXPECT_NE(rows.find(inlineCell("Z1", "ps")), std::string::npos);
  EXPECT_NE(rows.find(inlineCell("AA1", "pt")), std::string::npos);
  EXPECT_EQ(rows.find("AB1"), std::string::npos);
}

TEST(BomXlsx, InlineTextIsMadeSafeForXml) {
  Design d{sharedRegistry()};
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
      {"tab\tLF\nCR\rbell\x07nul" + std::string(1, '\0') + ".", "tab\tLF\nCR\rbellnul."},
      {"Zürich ½ ✓ 😀", "Zürich ½ ✓ 😀"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"nonchar \xEF\xBF\xBF", "nonchar \xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Workbook book(ok(bomXlsx(d, bomOfRows({rowNamed(c.name)}))));
    EXPECT_NE(sheetRows(book).find(inlineCell("B2", c.text)), std::string::npos);
  }
}

// Holds the size a file may grow to, so that writes beyond it fail (the
// signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  // Lowers only the soft limit and keeps the hard one; the old limit and the SIGXFSZ handler are
  // saved first so the destructor can restore both, and with the signal ignored a write past the
  // limit fails instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the handler, so no write can reach the lower limit once the signal
  // is handled again.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  void (*previous_)(int) = nullptr;
};

TEST(WriteBom, TheExtensionChoosesTheFormat) {
  ScratchFolder folder("bom-extension");
  Design d{sharedRegistry()};
  const struct {
    const char* name;
    bool workbook;
  } cases[] = {{"BOM.XLSX", true}, {"bom.Xlsx", true},        {"bom.xls", false},    {"bom.txt", false},
               {"bom", false},     {".xlsx", false},          {"bom.xlsx:x", false}, {"bom.", false},
               {"a.b.xlsx", true}, {"..xlsx", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.path() / c.name;
    ASSERT_TRUE(ok(writeBom(d, Bom{}, file)));
    const std::string text = fileText(file);
    // A workbook is recognised by the zip signature PK at the start; every other name must hold
    // the CSV header alone.
    EXPECT_EQ(text.rfind("PK", 0) == 0, c.workbook);
    if (!c.workbook) EXPECT_EQ(text, kHeader);
    // After success the .part neighbour used while writing must not remain.
    EXPECT_FALSE(fs::exists(core::platform::neighbourOf(file, ".part")));
  }
}

TEST(WriteBom, AnOldFileAndAnOldNeighbourAreReplaced) {
  ScratchFolder folder("bom-replace");
  Design d{sharedRegistry()};
  const fs::path file = folder.path() / "bom.csv";
  const fs::path part = folder.path() / "bom.csv.part";
  // An old file longer than the new text shows that the target is replaced whole, leaving no old
  // tail; a stale .part is cleared too.
  testing::writeFile(file, testing::Bytes(100, 'x'));
  testing::writeFile(part, testing::Bytes(5, 'y'));
  ASSERT_TRUE(ok(writeBom(d, Bom{}, file)));
  EXPECT_EQ(fileText(file), kHeader);
  EXPECT_FALSE(fs::exists(part));
}

TEST(WriteBom, FailuresLeaveTheTargetAsItWas) {
  ScratchFolder folder("bom-failures");
  Design d{sharedRegistry()};
  const fs::path file = folder.path() / "bom.csv";
  const fs::path part = folder.path() / "bom.csv.part";
  const std::string quotedFile = core::quoted(core::platform::pathText(file));
  testing::writeFile(file, testing::Bytes{'o', 'l', 'd'});

  // A folder where the .part file would go stops the write before the target is touched.
  fs::create_directory(part);
  expectRefusal(writeBom(d, Bom{}, file), core::code::refused,
                "the bill of materials cannot be written to " + quotedFile);
  fs::remove(part);

  {
    // 16 bytes is shorter than the header alone, so the write stops part way; the limit is lifted
    // when this block ends, before the checks below read files.
    FileSizeLimit limit(16);
    expectRefusal(writeBom(d, bomOfRows({rowNamed(std::string(100, 'n'))}), file), core::code::refused,
                  "the bill of materials could not be written whole to " + quotedFile);
  }
  EXPECT_TRUE(fs::exists(part));  // kept for the user to see
  EXPECT_EQ(fileText(file), "old");

  // A folder at the target path, with content, is refused with its own message; no .part is left
  // and the folder's content stays.
  const fs::path folderTarget = folder.path() / "taken";
  fs::create_directories(folderTarget / "inside");
  expectRefusal(writeBom(d, Bom{}, folderTarget), core::code::refused,
                "the bill of materials cannot be put at " + core::quoted(core::platform::pathText(folderTarget)));
  EXPECT_FALSE(fs::exists(core::platform::neighbourOf(folderTarget, ".part")));
  EXPECT_TRUE(fs::is_directory(folderTarget / "inside"));

  // A missing parent folder gives the same message as a blocked .part.
  const fs::path nowhere = folder.path() / "none" / "bom.csv";
  expectRefusal(writeBom(d, Bom{}, nowhere), core::code::refused,
                "the bill of materials cannot be written to " + core::quoted(core::platform::pathText(nowhere)));
}

}  // namespace
}  // namespace torv::kest::model
