#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dxf_writer_context.hpp"
#include "torv/engine/color.hpp"
#include "torv/engine/dxf_plot_settings.hpp"
#include "torv/engine/page_setup.hpp"
#include "torv/engine/raw_group.hpp"

namespace torv::engine {
class Drawing;
class Layout;
struct LayerFilter;
struct MLeaderStyle;
struct TableStyle;
}  // namespace torv::engine

// The OBJECTS section of a DXF write: dictionaries, layouts and plot
// settings, styles, layer filters and layer states.
namespace torv::io::dxf {

struct LayerFilterNode;

// (entry name, handle) in the order they are written.
using DictionaryEntries = std::vector<std::pair<std::string, std::string>>;

// Plain dictionary: soft entries (350), no reactor.
void writeDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                     const DictionaryEntries& entries);
// The same with the owner as its reactor.
void writeOwnedDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                          const DictionaryEntries& entries);
// Hard-owned entries (360), 280 1 before 281 1; the reactor only when asked.
void writeHardOwnerDictionary(std::ostream& out, std::string_view handle, std::string_view owner, bool withReactor,
                              const DictionaryEntries& entries);
void writeSingleEntryDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                                bool withReactor, std::string_view name, std::string_view entry);
// By name, each character lower-cased before comparing.
[[nodiscard]] DictionaryEntries sortedByName(DictionaryEntries entries);
// 0 "XRECORD" up to 280 1, the owner as reactor and as owner.
void writeXrecordHeader(std::ostream& out, std::string_view handle, std::string_view owner);

struct TypedValue {
  std::int32_t code = 0;
  std::variant<std::string, std::int32_t, double> value;
};
// Texts, integers, and reals to 17 digits.
void writeTypedValues(std::ostream& out, const std::vector<TypedValue>& values);
// Stored groups as they came, each value kept on its one line.
void writeRawValues(std::ostream& out, const std::vector<engine::RawGroup>& values);

// The OBJECTS section, after the ENTITIES section.
void writeObjectsSection(std::ostream& out, WriterContext& context);

// ---- layouts and plot settings ----

[[nodiscard]] PlotSettingsRecord plotSettingsOf(const engine::PageSetup& setup, bool model);
// The device file name of a known device (any case, with or without
// ".pc3"); any other name unchanged.
[[nodiscard]] std::string plotDeviceFileName(std::string_view device);
// On the PDF device a known paper gets its size in its name; blanks become
// underscores there.
[[nodiscard]] std::string plotPaperName(const engine::PageSetup& setup);
// The drawing's "*Model" page setup (any case), else the defaults.
[[nodiscard]] engine::PageSetup modelPageSetup(const engine::Drawing& drawing);
void writePlotSettingsPart(std::ostream& out, const engine::PageSetup& setup, bool model);
void writeLayoutPart(std::ostream& out, std::string_view name, std::int32_t tabOrder,
                     std::string_view blockRecordHandle, bool model, double paperWidth, double paperHeight);
void writePlotTransparency(std::ostream& out, const engine::PageSetup& setup);
void writeLayout(std::ostream& out, const WriterContext& context, std::string_view layoutHandle,
                 const engine::PageSetup& setup, std::string_view name, std::int32_t tabOrder,
                 std::string_view blockRecordHandle, bool model, const engine::Layout* layout);
// ACAD_LAYOUT and the LAYOUT objects, Model first.
void writeLayoutObjects(std::ostream& out, const WriterContext& context);
// The named page setups that get a PLOTSETTINGS object, in map order.
[[nodiscard]] std::vector<const engine::PageSetup*> plotSettingsPageSetups(const engine::Drawing& drawing);
void writePlotSettingsObjects(std::ostream& out, const WriterContext& context, std::string_view dictionary,
                              const std::vector<std::string>& handles);

// ---- table, multileader and multiline styles ----

// 62 and 63 of a table cell: by layer 256, by block and true colours 0.
[[nodiscard]] std::int32_t cellColourIndex(const engine::Color& colour) noexcept;
// The colour as the 32-bit true-colour value of groups 91, 93 and 94.
[[nodiscard]] std::int32_t trueColourValue(const engine::Color& colour) noexcept;
// ACAD_MLINESTYLE, ACAD_MLEADERSTYLE and ACAD_TABLESTYLE.
void writeStyleDictionaries(std::ostream& out, const WriterContext& context);
void writeTableStyle(std::ostream& out, const WriterContext& context, const engine::TableStyle& style);
void writeMLeaderStyle(std::ostream& out, const WriterContext& context, const engine::MLeaderStyle& style);
// TABLESTYLE, MLEADERSTYLE, then MLINESTYLE objects.
void writeStyleObjects(std::ostream& out, const WriterContext& context);

// ---- layer filters and layer states ----

// Draws the handles of the filter tree and its top-level dictionary, after
// those of the layer states.
void planLayerFilterTree(WriterContext& context);
[[nodiscard]] std::string filterExpression(std::string_view namePattern, std::int32_t onFilter,
                                           std::int32_t frozenFilter, std::int32_t lockedFilter,
                                           std::int32_t colorFilter);
void writeLayerFilterDictionary(std::ostream& out, const WriterContext& context, std::string_view handle,
                                std::string_view owner, const std::vector<LayerFilterNode>& entries);
// The LAYER table's extension dictionary, the filter tree and the layer
// states, when its handle was drawn.
void writeLayerObjects(std::ostream& out, const WriterContext& context);
// The handle of the layer of that name, any letter case; empty when the
// file has no such layer.
[[nodiscard]] std::string layerHandleOf(const WriterContext& context, std::string_view name);

}  // namespace torv::io::dxf
