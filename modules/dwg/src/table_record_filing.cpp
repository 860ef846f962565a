/*
 * Turns decoded symbol-table records into the database's blocks, layers, text styles, linetypes
 * and dimension styles. It also holds the small converters those records need: anonymous block
 * renaming, linetype dash texts read from a strings area, layer extended data, an active viewport
 * built from typed values and a blank visual-style property list. addTableRecord dispatches on the
 * record kind, and any other kind is dropped. Handle references between records are not resolved
 * here; each record is filed under its own name only.
 */
#include "torv/dwg/table_record_filing.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "decode_fields.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/table_record_decoders.hpp"
#include "torv/dwg/text_escapes.hpp"
#include "torv/dwg/visual_style.hpp"

namespace kdraw {
namespace {

// A strings area of this size holds UTF-16 texts, two bytes per unit.
constexpr std::size_t kUnicodeStringsArea = 512;
// Indexes 0 to 13 of the value list are read below, so a shorter list leaves the viewport at its
// defaults.
constexpr std::size_t kActiveViewportValues = 14;
// The blank visual-style list has this many entries from R2013 on and kPropertiesBefore entries
// for older files.
constexpr std::size_t kPropertiesR2013 = 58;
constexpr std::size_t kPropertiesBefore = 28;

// A true colour keeps the three low bytes of trueColor, high byte first, after the leading 0 and
// 1: 0x00FF8040 gives 255, 128, 64. Otherwise only the colour index is kept. The record's on flag
// is stored inverted as off.
Layer layerOfRecord(const dwg::DecodedTableRecord& r) {
  Layer layer;
  layer.name = r.name;
  if (r.isTrueColor) {
    layer.color = Color{0, 1, static_cast<std::uint8_t>(r.trueColor >> 16), static_cast<std::uint8_t>(r.trueColor >> 8),
                        static_cast<std::uint8_t>(r.trueColor)};
  } else {
    layer.color = Color{r.colorIndex, 0, 0, 0, 0};
  }
  layer.lineweight = r.lineweight;
  layer.frozen = r.frozen;
  layer.locked = r.locked;
  layer.off = !r.on;
  layer.plot = r.plottable;
  return layer;
}

// A shape-file record becomes no text style at all; only its font file name is listed. A style
// without a font file gets "txt".
void fileTextStyle(Database& database, const dwg::DecodedTableRecord& r) {
  if (r.isShapeFile) {
    // Shape files are listed once each, compared byte by byte.
    std::vector<std::string>& files = database.shapeFiles;
    if (!r.fontFile.empty() && std::find(files.begin(), files.end(), r.fontFile) == files.end())
      files.push_back(r.fontFile);
    return;
  }
  TextStyle style;
  style.name = r.name;
  style.fontFile = r.fontFile.empty() ? std::string("txt") : r.fontFile;
  style.bigFontFile = r.bigFontFile;
  style.height = r.fixedHeight;
  style.widthFactor = r.widthFactor;
  // The file keeps radians; the library's text styles keep degrees.
  style.obliqueAngle = r.obliqueAngle * dwg::detail::kDegreesPerRadian;
  style.vertical = r.isVertical;
  style.generationFlags = r.generation;
  database.textStyles.put(std::move(style));
}

// A dash whose shape flags have bit 2 set is a text element. Its shape code is then an index into
// the record's strings area rather than a shape number, so the shape number stays 0. Rotation goes
// from radians to degrees, so 1.5708 becomes about 90.
Linetype linetypeOfRecord(const dwg::DecodedTableRecord& r) {
  Linetype linetype;
  linetype.name = r.name;
  linetype.description = r.description;
  linetype.dashes = r.dashLengths;
  bool anyFlags = false;
  for (const dwg::LinetypeDash& dash : r.dashes) {
    LinetypeElement element;
    const bool isText = (dash.shapeFlags & 2) != 0;
    element.flags = dash.shapeFlags;
    element.shapeNumber = isText ? 0 : dash.shapeCode;
    element.scale = dash.scale;
    element.rotation = dash.rotation * 180 / 3.141592653589793;
    element.offsetX = dash.xOffset;
    element.offsetY = dash.yOffset;
    if (isText) element.text = linetypeDashText(r.stringsArea, dash.shapeCode);
    linetype.elements.push_back(std::move(element));
    // If no dash has any flag set, the elements built here are cleared below, and later per-dash
    // style names then find no element to land on.
    anyFlags = anyFlags || dash.shapeFlags != 0;
  }
  // Plain dashes need no elements.
  if (!anyFlags) linetype.elements.clear();
  return linetype;
}

DimStyle dimStyleOfRecord(const dwg::DecodedTableRecord& r) {
  DimStyle style;
  style.name = r.name;
  style.values = r.values;
  style.postfix = r.dimPost;
  style.altPostfix = r.dimAPost;
  return style;
}

// Only the 52 ASCII letters count; no byte outside ASCII is taken as a letter.
bool isAsciiLetterByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// A block keeps only its name, base point and insert units. Each kind is put into its table by
// name, so a repeated name is handled as that table's put handles it.
void addTableRecord(Database& database, const dwg::DecodedTableRecord& record) {
  switch (record.kind) {
    case dwg::tablekind::block: {
      Block block;
      block.name = record.name;
      block.basePoint = record.basePoint;
      block.insertUnits = record.insertUnits;
      database.blocks.put(std::move(block));
      break;
    }
    case dwg::tablekind::layer: database.layers.put(layerOfRecord(record)); break;
    case dwg::tablekind::textStyle: fileTextStyle(database, record); break;
    case dwg::tablekind::linetype: database.linetypes.put(linetypeOfRecord(record)); break;
    case dwg::tablekind::dimStyle: database.dimStyles.put(dimStyleOfRecord(record)); break;
    default: break;
  }
}

// Only an exact two-byte name of '*' and a letter is renamed; "*U5" or "*Model_Space" come back
// unchanged. The letter is upper-cased and shares one counter per letter across calls. With
// counters['U'] at 0 and "*U1" already a block, "*u" first tries "*U1", then returns "*U2" and
// leaves the counter at 2.
std::string uniqueAnonymousBlockName(const Database& database, const std::string& name,
                                     AnonymousNameCounters& counters) {
  if (name.size() != 2 || name[0] != '*' || !isAsciiLetterByte(name[1])) return name;
  const char letter = name[1] >= 'a' ? static_cast<char>(name[1] - 'a' + 'A') : name[1];
  // Each number is given out once; at most as many are skipped as the
  // table holds blocks, so the search ends.
  for (;;) {
    const std::int32_t number = ++counters[letter];
    std::string candidate = std::string("*") + letter + std::to_string(number);
    if (database.blocks.find(candidate) == nullptr) return candidate;
  }
}

// Reads one zero-terminated text starting at unit index. A 512-byte area holds little-endian
// 16-bit units, and an area of any other size holds single bytes taken as code points. In the
// 512-byte case index 3 starts at byte 6 and reads bytes 6 and 7 as low and high, while index 256
// starts at byte 512, past the end, and gives an empty text.
std::string linetypeDashText(const std::vector<std::uint8_t>& stringsArea, std::uint16_t index) {
  const std::size_t area = stringsArea.size();
  const bool unicode = area == kUnicodeStringsArea;
  const std::size_t step = unicode ? 2 : 1;
  std::size_t at = std::size_t{index} * step;
  std::string text;
  if (at + step - 1 >= area) return text;
  for (;;) {
    const std::uint32_t unit = unicode ? stringsArea[at] + 256u * stringsArea[at + 1] : stringsArea[at];
    if (unit == 0) break;
    appendUtf8(text, unit);  // a lone surrogate is written as its own value
    at += step;
    if (at + step - 1 >= area) break;  // no terminating zero: the area's end ends the text
  }
  return text;
}

// Returns whether the application is one of the two it knows. For AcAecLayerStandard only the
// second 1000 string becomes the description, so a single string changes nothing. For
// AcCmTransparency the last 1071 integer wins.
bool applyLayerXdata(Layer& layer, const XdataApp& app) {
  if (equalsIgnoreCase(app.appName, "AcAecLayerStandard")) {
    int texts = 0;
    for (const XdataItem& item : app.items) {
      if (item.code != 1000) continue;
      if (++texts == 2) layer.description = item.text;
    }
    return true;
  }
  if (equalsIgnoreCase(app.appName, "AcCmTransparency")) {
    for (const XdataItem& item : app.items)
      if (item.code == 1071) layer.transparency = item.integer;
    return true;
  }
  return false;
}

// With fewer than 14 values the view keeps height 1, aspect 1, direction (0,0,1) and lens 50. The
// aspect is values[1] over values[0], so 16 over 10 gives 1.6, and a zero height gives 1. The mode
// bits match those decodeView builds: perspective and front clipping on with values[12] zero give
// 1 + 2 + 16 = 19.
ActiveViewport activeViewportFromValues(const std::vector<dwg::TypedValue>& values) {
  ActiveViewport view;
  view.height = 1.0;
  view.aspectRatio = 1.0;
  view.direction = {0, 0, 1};
  view.lensLength = 50.0;
  if (values.size() < kActiveViewportValues) return view;
  view.height = values[0].real;
  view.aspectRatio = values[0].real == 0.0 ? 1.0 : values[1].real / values[0].real;
  view.center = {values[2].point.x, values[2].point.y};
  view.target = values[3].point;
  view.direction = values[4].point;
  view.twist = values[5].real;
  view.lensLength = values[6].real;
  view.frontClip = values[7].real;
  view.backClip = values[8].real;
  std::int32_t mode = 0;
  if (values[9].integer != 0) mode |= 1;   // perspective
  if (values[10].integer != 0) mode |= 2;  // front clipping
  if (values[11].integer != 0) mode |= 4;  // back clipping
  if (values[12].integer == 0) mode |= 16;  // the front clip is not at the eye
  view.viewMode = mode;
  view.renderMode = static_cast<std::int32_t>(values[13].integer);
  return view;
}

// Every property is default-constructed except its kind, which is taken from its index.
std::vector<dwg::VisualStylePropData> blankVisualStyleProperties(bool r2013OrLater) {
  std::vector<dwg::VisualStylePropData> properties(r2013OrLater ? kPropertiesR2013 : kPropertiesBefore);
  for (std::size_t i = 0; i < properties.size(); ++i)
    properties[i].kind = visualStylePropKind(static_cast<int>(i));
  return properties;
}

}  // namespace kdraw
