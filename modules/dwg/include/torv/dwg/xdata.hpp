#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "torv/dwg/xdata_app.hpp"

// The encoding of extended data inside a DWG extended-data record.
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
