/*
 * Builds an application's extended-data items from DXF pairs by parsing each value according to
 * its group code. addItem appends a new item for each pair, except the Y and Z coordinate codes,
 * which complete the point item just before them.
 */
#include "torv/dwg/xdata_app.hpp"

#include "torv/dwg/dxf_pairs.hpp"

namespace kdraw {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits per byte from the start, up to the first pair holding another
// character; a last lone digit is ignored.
std::vector<std::uint8_t> hexPairBytes(const std::string& text) {
  // "0aFz" gives the single byte 0x0A; the pair "Fz" stops the loop.
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace

void XdataApp::addItem(const DxfPair& pair) {
  const std::int32_t code = pair.code;
  if (code >= 1020 && code <= 1033) {
    // 1021 fills the y of a preceding 1011, and 1031 fills its z. A coordinate with no matching
    // point right before it is dropped.
    const std::int32_t pointCode = code <= 1029 ? code - 10 : code - 20;
    if (items.empty() || items.back().code != pointCode) return;
    (code <= 1029 ? items.back().y : items.back().z) = parseDxfReal(pair.value);
    return;
  }
  XdataItem& item = items.emplace_back();
  item.code = code;
  if (code >= 1010 && code <= 1013) {
    item.x = parseDxfReal(pair.value);
  } else if (code >= 1040 && code <= 1042) {
    item.real = parseDxfReal(pair.value);
  } else if (code == 1070 || code == 1071) {
    item.integer = parseDxfInt(pair.value);
  } else if (code == 1004) {
    item.binary = hexPairBytes(pair.value);
  } else {
    item.text = pair.value;
  }
}

}  // namespace kdraw
