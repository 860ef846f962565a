#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Extended data: the values that registered applications hang on entities and
// objects, and their encoding inside a DWG extended-data record.
namespace kdraw {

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
};

}  // namespace kdraw

namespace kdraw::dwg {

struct XdataDecodeContext {
  // Names the layer of a 1003 item's handle; without it the name is empty.
  std::function<std::string(std::uint64_t)> layerName;
};

struct XdataEncodeContext {
  // Gives the handle of a 1003 item's layer; without it the handle is 0.
  std::function<std::uint64_t(const std::string&)> layerHandle;
};

// The items of one record's bytes. `unicode` (R2007 and later) reads texts as
// UTF-16. Decoding stops at an unknown item byte or an item cut by the end,
// returning the items before it.
[[nodiscard]] std::vector<XdataItem> decodeXdataItems(const std::vector<std::uint8_t>& bytes, bool unicode,
                                                      const XdataDecodeContext& context);

// The bytes of one record. Codes without an encoding (1001, 1006...) write
// nothing; texts are cut to 65535 units (unicode) or 255 bytes.
[[nodiscard]] std::vector<std::uint8_t> encodeXdataItems(const std::vector<XdataItem>& items, bool unicode,
                                                         const XdataEncodeContext& context);

// The 8 bytes at the position, most significant first; bytes past the end
// read as zero. The position advances by 8.
[[nodiscard]] std::uint64_t readBigEndian64(const std::vector<std::uint8_t>& bytes, std::size_t& position);
void appendBigEndian64(std::vector<std::uint8_t>& bytes, std::uint64_t value);

}  // namespace kdraw::dwg
