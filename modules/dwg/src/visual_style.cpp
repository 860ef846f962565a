/*
 * Holds the 58 numbered properties of a visual style and converts them to and from two forms, each
 * property's kind coming from a fixed table. In xrecords only properties 28 to 57 round-trip: each
 * is a 102 marker text "RTVSPost2010Prop" plus a number and optional suffix, then a value item,
 * closed by an Op marker and its 70 item. parseVisualStyleProps and writeVisualStyleProps both pad
 * the list with defaults first, so indexing by property number is always in range.
 * parseDxfVisualStyle reads a header and then numbers properties in order, each closed by a 176
 * group.
 */
#include "torv/dwg/visual_style.hpp"

#include <charconv>
#include <string_view>

#include "torv/dwg/dxf_pairs.hpp"

namespace kdraw {
namespace {

// The size of a complete property list; kKinds holds one entry per property.
constexpr std::size_t kPropertyCount = 58;
// Only properties in this closed range are written to xrecords or accepted from a marker.
constexpr int kFirstRoundTrip = 28;
constexpr int kLastRoundTrip = 57;
constexpr std::string_view kMarker = "RTVSPost2010Prop";
// The RGB item's value for a colour that is not an RGB colour (0xFF000000).
constexpr std::int64_t kNoRgb = -16777216;

// The kind of each property by number, read only through visualStylePropKind.
constexpr std::int32_t kKinds[kPropertyCount] = {
    0, 0, 0, 0, 1, 1, 2, 0, 0, 2,  // 0 to 9
    2, 0, 0, 1, 0, 2, 1, 0, 0, 0,  // 10 to 19
    2, 0, 0, 0, 3, 0, 1, 0, 3, 3,  // 20 to 29
    3, 3, 3, 3, 3, 3, 3, 0, 1, 1,  // 30 to 39
    0, 2, 0, 0, 2, 3, 0, 0, 0, 3,  // 40 to 49
    0, 2, 1, 0, 4, 3, 1, 1,        // 50 to 57
};

// 256 maps to by-layer, 0 to by-block and 257 to none. Any other index keeps its low byte under
// the index tag, so 300 becomes packed::index | 0x2C.
std::uint32_t packedOfIndex(std::int32_t index) {
  if (index == 256) return packed::byLayer;
  if (index == 0) return packed::byBlock;
  if (index == 257) return packed::none;
  return packed::index | (static_cast<std::uint32_t>(index) & 0xFF);
}

// Numbers not listed keep VisualStyleProp's own defaults apart from the kind taken from the table.
VisualStyleProp defaultProperty(int n) {
  VisualStyleProp p;
  p.kind = visualStylePropKind(n);
  switch (n) {
    case 29: case 30: p.intValue = 1; break;
    case 37: case 42: case 46: case 47: case 48: case 50: p.intValue = 50; break;
    case 43: p.intValue = 3; break;
    case 53: p.intValue = 2; break;
    case 39: case 56: case 57: p.realValue = 1.0; break;
    case 41: p.colorIndex = 18; p.color = packed::rgb; break;
    case 44: p.colorIndex = 5; p.color = packed::rgb | 0x0000FF; break;
    case 51: p.colorIndex = 256; p.color = packed::byLayer; p.op = 0; break;
    case 52: p.realValue = 1.0; p.op = 0; break;
    case 54: p.text = "strokes_ogs.tif"; break;
    default: break;
  }
  return p;
}

xrecord::Item marker(std::string text) {
  xrecord::Item item;
  item.code = 102;
  item.text = std::move(text);
  return item;
}

xrecord::Item integerItem(std::int32_t code, std::int64_t value) {
  xrecord::Item item;
  item.code = code;
  item.integer = value;
  return item;
}

// A marker's property number and what it names ("Op", "ColorIndex",
// "ColorRGB" or empty); -1 when it names no round-trip property.
int parseMarker(std::string_view text, std::string& subName) {
  // "RTVSPost2010Prop41ColorIndex" gives 41 with "ColorIndex", and "RTVSPost2010PropOp30" gives 30
  // with "Op". Any text after the digits of an Op marker is ignored.
  if (text.substr(0, kMarker.size()) != kMarker) return -1;
  std::string_view rest = text.substr(kMarker.size());
  subName.clear();
  if (rest.substr(0, 2) == "Op") {
    subName = "Op";
    rest.remove_prefix(2);
  }
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return -1;
  int number = -1;
  const auto result = std::from_chars(rest.data(), rest.data() + digits, number);
  // subName is set even when the number is out of range and -1 is returned.
  if (subName.empty()) subName = rest.substr(digits);
  if (result.ec != std::errc() || number < kFirstRoundTrip || number > kLastRoundTrip) return -1;
  return number;
}

// A ColorIndex value is only remembered; it is applied when the following ColorRGB arrives. For
// example, index 5 followed by RGB 0x0000FF gives colorIndex 5 and rgb|0x0000FF. An RGB value of
// kNoRgb widens to a top byte of 0xFF, so it falls back to packedOfIndex(5).
void applyValue(VisualStyleProp& p, const std::string& subName, const xrecord::Item& item, std::int32_t& rememberedIndex) {
  if (subName == "Op") {
    p.op = static_cast<std::int32_t>(item.integer);
  } else if (subName == "ColorIndex") {
    rememberedIndex = static_cast<std::int32_t>(item.integer);
  } else if (subName == "ColorRGB") {
    p.colorIndex = rememberedIndex;
    const auto v = static_cast<std::uint64_t>(item.integer);
    p.color = ((v >> 24) & 0xFF) == 0xFF ? packedOfIndex(rememberedIndex) : packed::rgb | (v & 0xFFFFFF);
  } else if (p.kind == vsprop::real) {
    p.realValue = item.x;
  } else if (p.kind == vsprop::text) {
    p.text = item.text;
  } else {
    p.intValue = item.integer;
  }
}

// Writes items in the same shape that parseVisualStyleProps reads. A colour becomes an index pair
// and an RGB pair; any other kind becomes one marker and one value whose group code follows the
// kind. Every property ends with its Op marker and a 70 item.
void appendPropertyItems(std::vector<xrecord::Item>& items, int n, const VisualStyleProp& p) {
  const std::string number = std::to_string(n);
  const std::string name = std::string(kMarker) + number;
  if (p.kind == vsprop::color) {
    const bool isRgb = (p.color & 0xFF000000u) == packed::rgb;
    // An RGB colour with a known index keeps that index; otherwise the index is derived from the
    // packed colour.
    const std::int32_t index = isRgb && p.colorIndex >= 0 ? p.colorIndex : colorIndexOf(p.color);
    items.push_back(marker(name + "ColorIndex"));
    items.push_back(integerItem(90, index));
    items.push_back(marker(name + "ColorRGB"));
    // A colour that is not RGB writes kNoRgb, which the reader's top-byte test turns back into the
    // index.
    items.push_back(integerItem(90, isRgb ? std::int64_t{p.color & 0xFFFFFF} : kNoRgb));
  } else {
    items.push_back(marker(name));
    if (p.kind == vsprop::real) {
      xrecord::Item value;
      value.code = 140;
      value.x = p.realValue;
      items.push_back(value);
    } else if (p.kind == vsprop::boolean) {
      items.push_back(integerItem(280, p.intValue));
    } else if (p.kind == vsprop::text) {
      xrecord::Item value;
      value.code = 1;
      value.text = p.text;
      items.push_back(value);
    } else {
      items.push_back(integerItem(90, p.intValue));
    }
  }
  items.push_back(marker(std::string(kMarker) + "Op" + number));
  items.push_back(integerItem(70, p.op));
}

// The property that a DXF property list closes with a 176 group; `pending`
// are the groups since the last 176.
VisualStyleProp dxfProperty(int n, const std::vector<DxfGroup>& groups, const std::vector<std::size_t>& pending,
                            const DxfGroup& closing) {
  // The value comes from the first pending group. For a colour, a second group with a 420 to 429
  // code and a non-negative value gives RGB; otherwise the index is used. With nothing pending,
  // only the kind and op are set.
  VisualStyleProp p;
  p.kind = visualStylePropKind(n);
  if (!pending.empty()) {
    const DxfGroup& first = groups[pending[0]];
    if (p.kind == vsprop::real) {
      p.realValue = parseDxfReal(first.text);
    } else if (p.kind == vsprop::text) {
      p.text = first.text;
    } else if (p.kind == vsprop::color) {
      p.colorIndex = parseDxfInt(first.text);
      const DxfGroup* rgb = pending.size() > 1 ? &groups[pending[1]] : nullptr;
      const std::int32_t rgbValue = rgb ? parseDxfInt(rgb->text) : -1;
      if (rgb && rgb->code >= 420 && rgb->code <= 429 && rgbValue >= 0) {
        p.color = packed::rgb | (static_cast<std::uint32_t>(rgbValue) & 0xFFFFFF);
      } else {
        p.color = packedOfIndex(p.colorIndex);
      }
    } else {
      p.intValue = parseDxfInt(first.text);
    }
  }
  p.op = parseDxfInt(closing.text);
  return p;
}

}  // namespace

std::int32_t visualStylePropKind(int n) noexcept {
  // A number outside the table counts as an integer property.
  return n >= 0 && static_cast<std::size_t>(n) < kPropertyCount ? kKinds[n] : vsprop::integer;
}

void defaultVisualStyleProps(VisualStyle& style) {
  // Entries already present are left as they are; a list of 58 or more entries is unchanged.
  while (style.properties.size() < kPropertyCount)
    style.properties.push_back(defaultProperty(static_cast<int>(style.properties.size())));
}

void parseVisualStyleProps(VisualStyle& style, const std::vector<xrecord::Item>& items) {
  // Padding first guarantees that properties[current] exists for every number parseMarker can
  // return, 28 to 57.
  defaultVisualStyleProps(style);
  int current = -1;
  std::string subName;
  std::int32_t rememberedIndex = -1;  // kept from one property to the next
  for (const xrecord::Item& item : items) {
    if (item.code == 102) {
      // A marker that names no round-trip property sets current to -1, so the items after it are
      // skipped until the next valid marker.
      current = parseMarker(item.text, subName);
    } else if (current >= 0) {
      applyValue(style.properties[static_cast<std::size_t>(current)], subName, item, rememberedIndex);
    }
  }
}

std::vector<xrecord::Item> writeVisualStyleProps(const VisualStyle& style) {
  // Works on a copy so that padding does not change the caller's style.
  VisualStyle complete = style;
  defaultVisualStyleProps(complete);
  std::vector<xrecord::Item> items;
  // This writes 30 properties, from 28 to 57, in ascending order.
  for (int n = kFirstRoundTrip; n <= kLastRoundTrip; ++n)
    appendPropertyItems(items, n, complete.properties[static_cast<std::size_t>(n)]);
  return items;
}

// The header ends at the 291 group; if no 291 appears, every group is taken as header and no
// properties are read. Only the first 70 sets the type. A 70 right after the 291 is taken as a
// property count, which is skipped and lowers a positive value177 by one.
VisualStyle parseDxfVisualStyle(const std::vector<DxfGroup>& groups, bool* noPropertyCount) {
  VisualStyle style;
  std::size_t at = 0;
  bool typeSeen = false;
  while (at < groups.size()) {
    const DxfGroup& g = groups[at++];
    if (g.code == 2) {
      style.name = g.text;
    } else if (g.code == 70 && !typeSeen) {
      style.type = parseDxfInt(g.text);
      typeSeen = true;
    } else if (g.code == 177) {
      style.value177 = parseDxfInt(g.text);
    } else if (g.code == 291) {
      style.internalUseOnly = parseDxfInt(g.text) != 0;
      break;
    }
  }
  const bool hasCount = at < groups.size() && groups[at].code == 70;
  if (hasCount) {
    ++at;
    if (style.value177 > 0) --style.value177;
  }
  // noPropertyCount may be null, in which case nothing is reported.
  if (noPropertyCount) *noPropertyCount = !hasCount;

  std::vector<std::size_t> pending;
  for (; at < groups.size(); ++at) {
    if (groups[at].code != 176) {
      pending.push_back(at);
      continue;
    }
    // Parsing stops after 58 properties; groups left after the last 176 are dropped.
    if (style.properties.size() >= kPropertyCount) break;
    const int n = static_cast<int>(style.properties.size());
    style.properties.push_back(dxfProperty(n, groups, pending, groups[at]));
    pending.clear();
  }
  return style;
}

}  // namespace kdraw
