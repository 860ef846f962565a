/*
 * Builds the bytes of an XLSX workbook for a bill of materials. Each XML part is assembled as a
 * string, and the parts are zipped under fixed paths by bomXlsx. The sheet is built from bomTable,
 * the same table the CSV output uses, so both outputs share the header and column order. Every
 * cell is an inline string except Quantity and Mass below the header, which are written as numeric
 * values. Empty cells are left out.
 */
#include <cstdint>
#include <string_view>

#include "torv/core/number_text.hpp"
#include "torv/core/xml_text.hpp"
#include "torv/model/bom_files.hpp"
#include "torv/model/design_file.hpp"

// The workbook of a bill of materials: the five parts of a minimal XLSX
// package, with the table on one sheet as inline strings and numbers.
namespace torv::kest::model {
namespace {

using core::refused;

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kPackageRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kSpreadsheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::string_view kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// Columns 6 and 7 (Quantity, Mass) below the header hold numbers.
constexpr std::size_t kFirstNumberColumn = 5, kLastNumberColumn = 6;  // from 0

// The two Default entries type every .rels and .xml part by its extension. The two Overrides give
// the workbook and the sheet their spreadsheet types, and their PartNames must match the paths
// that bomXlsx passes to zip.add.
std::string contentTypesXml() {
  std::string x(kXmlDeclaration);
  x += "<Types xmlns=\"" + std::string(kContentTypesNs) + "\">";
  x += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
  x += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  x += "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  x += "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  return x + "</Types>";
}

// Writes a single relationship, always with Id rId1. The package root uses it to point at the
// workbook, and the workbook uses it to point at its sheet.
std::string relationshipsXml(std::string_view type, std::string_view target) {
  std::string x(kXmlDeclaration);
  x += "<Relationships xmlns=\"" + std::string(kPackageRelationshipsNs) + "\">";
  x += "<Relationship Id=\"rId1\" Type=\"" + std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
  return x + "</Relationships>";
}

// The only sheet refers to rId1 through r:id, which must match the Id written in
// xl/_rels/workbook.xml.rels.
std::string workbookXml() {
  std::string x(kXmlDeclaration);
  x += "<workbook xmlns=\"" + std::string(kSpreadsheetNs) + "\" xmlns:r=\"" + std::string(kRelationshipsNs) + "\">";
  x += "<sheets><sheet name=\"BOM\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
  return x + "</workbook>";
}

// 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA: base 26 without a zero digit.
std::string columnName(std::size_t column) {
  std::string letters;
  // For example, column 28: (28-1)%26 is 1, giving 'B', and column becomes 27/26 = 1. Then
  // (1-1)%26 is 0, giving 'A' in front, and column becomes 0, so the result is "AB".
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  return letters;
}

std::string sheetCell(const std::string& text, std::size_t column, std::size_t row) {
  // The column comes in from 0 and the row from 1. For example, column 5 in row 3 becomes "F3".
  const std::string reference = columnName(column + 1) + core::integerText(static_cast<std::int64_t>(row));
  // Row 1 is the header, so "Quantity" and "Mass (...)" stay strings. The value goes in unescaped,
  // so the text must be number text. bomLine fills these columns with integerText and massText,
  // and sheetXml never passes an empty cell.
  if (row > 1 && column >= kFirstNumberColumn && column <= kLastNumberColumn)
    return "<c r=\"" + reference + "\"><v>" + text + "</v></c>";
  // xml:space="preserve" keeps leading and trailing spaces, and xmlText escapes the text for XML.
  return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + core::xmlText(text) + "</t></is></c>";
}

std::string sheetXml(const BomTable& table) {
  std::string x(kXmlDeclaration);
  x += "<worksheet xmlns=\"" + std::string(kSpreadsheetNs) + "\"><sheetData>";
  // Table row 0 is the header and becomes sheet row 1.
  for (std::size_t k = 0; k < table.size(); ++k) {
    const std::size_t row = k + 1;
    std::string cells;
    for (std::size_t column = 0; column < table[k].size(); ++column)
      if (!table[k][column].empty()) cells += sheetCell(table[k][column], column, row);
    const std::string start = "<row r=\"" + core::integerText(static_cast<std::int64_t>(row)) + "\"";
    // A row whose cells are all empty is still written, as an empty element.
    x += cells.empty() ? start + "/>" : start + ">" + cells + "</row>";
  }
  return x + "</sheetData></worksheet>";
}

}  // namespace

core::Result<std::string> bomXlsx(const Design& design, const Bom& bom) {
  ZipWriter zip;
  zip.add("[Content_Types].xml", contentTypesXml());
  zip.add("_rels/.rels", relationshipsXml(kOfficeDocumentType, "xl/workbook.xml"));
  zip.add("xl/workbook.xml", workbookXml());
  zip.add("xl/_rels/workbook.xml.rels", relationshipsXml(kWorksheetType, "worksheets/sheet1.xml"));
  zip.add("xl/worksheets/sheet1.xml", sheetXml(bomTable(design, bom)));
  // If the zip cannot be finished, the result is a refusal; otherwise the archive's bytes are
  // copied into a string.
  auto bytes = zip.finish();
  if (!bytes) return refused("the workbook cannot be made");
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace torv::kest::model
