#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "torv/dwg/object_decoders.hpp"

// The decode records of a table style and of the cell styles and content
// formats that table styles and table entities share.
namespace kdraw::dwg {

struct ObjectRecord;

// How a cell's value is shown.
struct ContentFormatData {
  std::int64_t propertyOverrideFlags = 0;
  std::int64_t propertyFlags = 0;
  std::int64_t valueDataType = 0;
  std::int64_t valueUnitType = 0;
  std::int64_t alignment = 0;
  std::vector<std::uint16_t> valueFormat;
  double rotation = 0;
  double blockScale = 1.0;
  double textHeight = 0;
  CmColor textColor;
  HandleRef textStyleHandle;
};

struct CellBorderData {
  std::int64_t edgeFlags = 0;  // 1, 2, 4, 8, 16, 32; 0: no further fields
  std::int64_t propertyOverrides = 0;
  std::int64_t borderType = 1;
  std::int64_t lineweight = 0;
  std::int64_t invisibility = 0;  // 1 invisible
  CmColor color;
  HandleRef linetypeHandle;
  double doubleLineSpacing = 0;
};

struct CellStyleData {
  std::int64_t type = 1;
  std::int64_t dataFlags = 0;  // 0: nothing else follows
  std::int64_t propertyOverrides = 0;
  std::int64_t mergeFlags = 0;  // bit 16 of a table's own cell style: flow direction
  std::int64_t contentLayout = 1;
  std::int64_t marginOverrides = 0;  // bit 0: the six margins follow
  CmColor backgroundColor;
  ContentFormatData contentFormat;
  // Vertical, horizontal, bottom, right, merged horizontal, merged vertical.
  std::array<double, 6> margins{};
  std::vector<CellBorderData> borders;
};

// A cell style with its identity.
struct CellStyleEntry {
  CellStyleData cellStyle;
  std::int64_t leadingId = 0;  // read only for listed cell styles
  std::int64_t id = 0;
  std::int64_t styleClass = 2;
  std::vector<std::uint16_t> name;
};

struct TableStyleData : ObjectCommon {
  std::int64_t flags = 0;
  std::int64_t value1 = 0;  // kept without use
  std::int64_t value2 = 0;
  std::vector<std::uint16_t> description;
  HandleRef styleHandle;  // kept without use
  CellStyleEntry tableCellStyle;  // the table as a whole
  std::vector<CellStyleEntry> cellStyles;
};

[[nodiscard]] bool decodeTableStyle(const ObjectRecord& record, bool isR2013OrLater, TableStyleData& out);

}  // namespace kdraw::dwg
