#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Extended data: the values that registered applications hang on entities,
// table records and objects. Kept apart from the codecs so that every record
// can carry it without their includes.
namespace kdraw {

struct DxfPair;

// One extended-data value; which members hold it depends on the code.
struct XdataItem {
  std::int32_t code = 1000;  // DXF group code, 1000 to 1071
  std::string text;          // 1000, 1002 ("{" or "}"), 1003 (layer name), 1005 (handle in upper-case hexadecimal)
  std::vector<std::uint8_t> binary;  // 1004
  double x = 0;                      // 1010 to 1013
  double y = 0;
  double z = 0;
  double real = 0;           // 1040 to 1042
  std::int32_t integer = 0;  // 1070 (its low 16 bits count) and 1071
  // For 1005: the table ("STYLE", "BLOCK_RECORD", "LTYPE", "LAYER") and name
  // of the record the handle points at, so that a writer can renumber it.
  std::string refTable;
  std::string refName;
};

// The extended data of one registered application.
struct XdataApp {
  std::string appName;
  std::vector<XdataItem> items;

  // Takes one DXF pair of codes 1000 to 1071 other than 1001, which starts
  // the next application. 1020 to 1033 complete the point of the last item
  // when it has the matching code and are dropped otherwise; every other
  // code appends an item.
  void addItem(const DxfPair& pair);
};

}  // namespace kdraw
