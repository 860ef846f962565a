/*
 * Writes the style objects of the OBJECTS section: the dictionaries listing multiline, multileader
 * and table styles, and the TABLESTYLE, MLEADERSTYLE and MLINESTYLE records themselves. Handles
 * come from maps in the WriterContext, looked up by record key or style name, and a missing entry
 * goes out as "0". Colours are turned into either an index (cellColourIndex) or a packed 32-bit
 * value (trueColourValue). Arrow and content blocks are matched by name regardless of letter case,
 * and only once later-section records are written.
 */
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_write_objects.hpp"
#include "dxf_write_sections.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"

namespace torv::io::dxf {
namespace {

// The high byte selects the colour method, and the low 24 bits carry the index or the RGB
// components.
constexpr std::uint32_t kByLayerValue = 0xC0000000u;
constexpr std::uint32_t kByBlockValue = 0xC1000000u;
constexpr std::uint32_t kRgbValue = 0xC2000000u;
constexpr std::uint32_t kIndexValue = 0xC3000000u;

// The style's handle from the map filled with the handles.
std::string styleHandleOf(const std::map<std::string, std::string>& handles, const std::string& key) {
  const auto found = handles.find(key);
  return found != handles.end() ? found->second : std::string("0");
}

// Gives the first name match in map order, or an empty string when none matches.
std::string caseFreeBlockHandle(const WriterContext& c, std::string_view name) {
  for (const auto& [block, handle] : c.blockRecordHandles) {
    if (engine::equalsCaseFree(block, name)) return handle;
  }
  return {};
}

// The record of a block the file writes under that name (any letter case),
// else of the block the writer adds for a built-in arrowhead; empty
// otherwise.
std::string styleBlockHandle(const WriterContext& c, const std::string& name) {
  // Without a name, or before later-section records are written, no block handle is given, so the
  // caller leaves out the 341 or 343 group.
  if (name.empty() || !laterSectionRecordsWritten()) return {};
  if (std::string handle = caseFreeBlockHandle(c, name); !handle.empty()) return handle;
  const std::string key = engine::arrowBlockKey(name);
  if (key.empty() || !engine::isBuiltInArrowhead(key)) return {};
  // A built-in arrowhead is looked up as an underscore-prefixed block: names N and _N both search
  // for _N.
  return caseFreeBlockHandle(c, "_" + (name.starts_with('_') ? name.substr(1) : name));
}

// An unknown name falls back to "Standard"; a found style writes its stored name rather than the
// given one.
std::string cellTextStyleName(const WriterContext& c, const std::string& name) {
  const engine::TextStyle* style = c.drawing.textStyles.findByName(name);
  return style != nullptr ? style->name : std::string("Standard");
}

// Writes one cell style's groups. RGB and ByBlock colours come out as 0 through cellColourIndex.
// Of the six lineweights, 275 and 278 take the grid weight and the rest the border weight,
// followed by six flags of 1 and six values of 0.
void writeTableCellStyle(std::ostream& out, const WriterContext& c, const engine::TableStyle& style,
                         const engine::TableCellStyle& cell, double height) {
  writeString(out, 7, cellTextStyleName(c, cell.textStyle));
  writeDouble(out, 140, height);
  writeInt(out, 170, cell.alignment);
  writeInt(out, 62, cellColourIndex(cell.textColor));
  writeInt(out, 63, cellColourIndex(cell.fillColor));
  writeInt(out, 283, cell.fillEnabled ? 1 : 0);
  writeInt(out, 90, 512);
  writeInt(out, 91, 0);
  writeString(out, 1, "");
  const std::int32_t border = style.borderLineweight;
  const std::int32_t grid = style.gridLineweight;
  for (const auto& [code, weight] : {std::pair{274, border}, {275, grid}, {276, border}, {277, border},
                                     {278, grid}, {279, border}}) {
    writeInt(out, code, weight);
  }
  for (const std::int32_t code : {284, 285, 286, 287, 288, 289}) writeInt(out, code, 1);
  for (const std::int32_t code : {64, 65, 66, 67, 68, 69}) writeInt(out, code, 0);
}

// An empty name, or one the file has no linetype for, points at "ByBlock".
std::string leaderLinetypeHandle(const WriterContext& c, const std::string& name) {
  if (!name.empty()) {
    const auto found = c.linetypeHandles.find(name);
    if (found != c.linetypeHandles.end()) return found->second;
  }
  // Falls back to "0" when no ByBlock linetype handle was recorded.
  return c.byBlockLinetypeHandle.empty() ? std::string("0") : c.byBlockLinetypeHandle;
}

// Writes a style whose elements are spread evenly from +0.5 down to -0.5: three elements get
// offsets 0.5, 0 and -0.5. No elements writes no element groups.
void writeMultilineStyle(std::ostream& out, const WriterContext& c, std::int32_t elements,
                         const std::string& handle) {
  writeString(out, 0, "MLINESTYLE");
  writeString(out, 5, handle);
  writeString(out, 330, c.multilineStyleDictionary);
  writeString(out, 100, "AcDbMlineStyle");
  writeString(out, 2, mlineStyleName(elements));
  writeInt(out, 70, 0);
  writeString(out, 3, "");
  writeInt(out, 62, 256);
  writeDouble(out, 51, 90.0);
  writeDouble(out, 52, 90.0);
  writeInt(out, 71, elements);
  // One element spreads nothing: its offset is not a number and goes out
  // as 0.
  for (std::int32_t k = elements - 1; k >= 0; --k) {
    writeDouble(out, 49, static_cast<double>(k) / static_cast<double>(elements - 1) - 0.5);
    writeInt(out, 62, 256);
    writeString(out, 6, "BYLAYER");
  }
}

}  // namespace

// Gives an index only: ByLayer is 256, ACI keeps its index, and ByBlock and RGB both become 0, so
// a true colour is lost.
std::int32_t cellColourIndex(const engine::Color& colour) noexcept {
  switch (colour.method) {
    case engine::ColorMethod::ByLayer: return 256;
    case engine::ColorMethod::Aci: return colour.index;
    case engine::ColorMethod::ByBlock:
    case engine::ColorMethod::Rgb: return 0;
  }
  // Reached only for a method value outside the listed cases.
  return 0;
}

// Packs the method and colour into one value: RGB (255, 128, 0) gives 0xC2FF8000, and ACI 5 gives
// 0xC3000005. The cast keeps the bit pattern, so each of these values comes out negative.
std::int32_t trueColourValue(const engine::Color& colour) noexcept {
  std::uint32_t value = kByLayerValue;
  switch (colour.method) {
    case engine::ColorMethod::ByLayer: value = kByLayerValue; break;
    case engine::ColorMethod::ByBlock: value = kByBlockValue; break;
    case engine::ColorMethod::Aci: value = kIndexValue + colour.index; break;
    case engine::ColorMethod::Rgb:
      value = kRgbValue + (std::uint32_t{colour.red} << 16) + (std::uint32_t{colour.green} << 8) + colour.blue;
      break;
  }
  return static_cast<std::int32_t>(value);
}

// Each dictionary is owned by the named object dictionary. Multileader and table entries follow
// record order, are named by the style's own name, and take their handles by record key.
void writeStyleDictionaries(std::ostream& out, const WriterContext& c) {
  DictionaryEntries multilines;
  for (const auto& [elements, handle] : c.multilineStyleHandles) multilines.emplace_back(mlineStyleName(elements), handle);
  writeDictionary(out, c.multilineStyleDictionary, c.namedObjectDictionary, multilines);
  DictionaryEntries multileaders;
  for (const auto& [key, style] : c.drawing.mleaderStyles.records) {
    multileaders.emplace_back(style->name, styleHandleOf(c.multileaderStyleHandles, key));
  }
  writeDictionary(out, c.multileaderStyleDictionary, c.namedObjectDictionary, multileaders);
  DictionaryEntries tables;
  for (const auto& [key, style] : c.drawing.tableStyles.records) {
    tables.emplace_back(style->name, styleHandleOf(c.tableStyleHandles, key));
  }
  writeDictionary(out, c.tableStyleDictionary, c.namedObjectDictionary, tables);
}

// The three cell styles go out as data, title, header from rows 0, 2, 1. The 280 and 281 flags are
// inverted, so 1 means no title or header, while the TORV_TABLESTYLE xdata repeats them uninverted
// beside the row height, column width and lineweights.
void writeTableStyle(std::ostream& out, const WriterContext& c, const engine::TableStyle& style) {
  writeString(out, 0, "TABLESTYLE");
  writeString(out, 5, styleHandleOf(c.tableStyleHandles, style.name));
  writeString(out, 330, c.tableStyleDictionary);
  writeString(out, 100, "AcDbTableStyle");
  writeInt(out, 280, 0);
  writeString(out, 3, style.name);
  writeInt(out, 70, style.flowUp ? 1 : 0);
  writeInt(out, 71, 0);
  writeDouble(out, 40, style.cellMargin);
  writeDouble(out, 41, style.verticalMargin);
  writeInt(out, 280, style.hasTitle ? 0 : 1);
  writeInt(out, 281, style.hasHeader ? 0 : 1);
  writeTableCellStyle(out, c, style, style.rows[0], style.textHeight);
  writeTableCellStyle(out, c, style, style.rows[2], style.titleTextHeight);
  writeTableCellStyle(out, c, style, style.rows[1], style.headerTextHeight);
  writeString(out, 1001, "TORV_TABLESTYLE");
  writeDouble(out, 1040, style.defaultRowHeight);
  writeDouble(out, 1040, style.defaultColWidth);
  writeInt(out, 1070, style.borderLineweight);
  writeInt(out, 1070, style.gridLineweight);
  writeInt(out, 1070, style.hasTitle ? 1 : 0);
  writeInt(out, 1070, style.hasHeader ? 1 : 0);
}

// The arrow (341) and content block (343) handles are written only when styleBlockHandle resolves
// one; a text style with no handle writes "0".
void writeMLeaderStyle(std::ostream& out, const WriterContext& c, const engine::MLeaderStyle& s) {
  writeString(out, 0, "MLEADERSTYLE");
  writeString(out, 5, styleHandleOf(c.multileaderStyleHandles, s.name));
  writeString(out, 330, c.multileaderStyleDictionary);
  writeString(out, 100, "AcDbMLeaderStyle");
  writeInt(out, 179, 2);
  writeInt(out, 170, s.contentType);
  writeInt(out, 171, s.drawMLeaderOrder);
  writeInt(out, 172, s.drawLeaderOrder);
  writeInt(out, 90, s.maxLeaderPoints);
  writeDouble(out, 40, s.firstSegmentAngle);
  writeDouble(out, 41, s.secondSegmentAngle);
  writeInt(out, 173, s.leaderLineType);
  writeInt(out, 91, trueColourValue(s.leaderColor));
  writeString(out, 340, leaderLinetypeHandle(c, s.leaderLinetype));
  writeInt(out, 92, s.leaderLineweight);
  writeInt(out, 290, s.hasLanding ? 1 : 0);
  writeDouble(out, 42, s.landingGap);
  writeInt(out, 291, s.hasDogleg ? 1 : 0);
  writeDouble(out, 43, s.landingDistance);
  writeString(out, 3, s.name);
  if (const std::string arrow = styleBlockHandle(c, s.arrowBlock); !arrow.empty()) writeString(out, 341, arrow);
  writeDouble(out, 44, s.arrowSize);
  writeString(out, 300, s.defaultText);
  const std::string textStyle = textStyleHandle(c.textStyleHandles, s.textStyle);
  writeString(out, 342, textStyle.empty() ? std::string("0") : textStyle);
  writeInt(out, 174, s.textLeftAttachment);
  writeInt(out, 178, s.textRightAttachment);
  writeInt(out, 175, s.textAngleType);
  writeInt(out, 176, s.textAlignment);
  writeInt(out, 93, trueColourValue(s.textColor));
  writeDouble(out, 45, s.textHeight);
  writeInt(out, 292, s.textFrame ? 1 : 0);
  writeInt(out, 297, s.textAlignAlwaysLeft ? 1 : 0);
  writeDouble(out, 46, s.alignSpace);
  if (const std::string block = styleBlockHandle(c, s.block); !block.empty()) writeString(out, 343, block);
  writeInt(out, 94, trueColourValue(s.blockColor));
  writeDouble(out, 47, s.blockScale.x);
  writeDouble(out, 49, s.blockScale.y);
  writeDouble(out, 140, s.blockScale.z);
  writeInt(out, 293, s.blockScaleEnabled ? 1 : 0);
  writeDouble(out, 141, s.blockRotation);
  writeInt(out, 294, s.blockRotationEnabled ? 1 : 0);
  writeInt(out, 177, s.blockConnection);
  writeDouble(out, 142, s.scaleFactor);
  writeInt(out, 295, 0);
  writeInt(out, 296, s.annotative ? 1 : 0);
  writeDouble(out, 143, s.breakGapSize);
  writeInt(out, 271, s.textAttachmentDirection);
  writeInt(out, 272, s.bottomTextAttachment);
  writeInt(out, 273, s.topTextAttachment);
  writeInt(out, 298, s.extendLeaderToText ? 1 : 0);
}

// Table styles first, then multileader styles, then one multiline style per element count in the
// multiline handle map.
void writeStyleObjects(std::ostream& out, const WriterContext& c) {
  for (const auto& [key, style] : c.drawing.tableStyles.records) writeTableStyle(out, c, *style);
  for (const auto& [key, style] : c.drawing.mleaderStyles.records) writeMLeaderStyle(out, c, *style);
  for (const auto& [elements, handle] : c.multilineStyleHandles) writeMultilineStyle(out, c, elements, handle);
}

}  // namespace torv::io::dxf
