/*
 * Writes the layer table's extension objects: a hard-owner dictionary that can hold the layer
 * states and the layer filter tree. planLayerFilterTree must run first. It numbers the filter tree
 * into the context and reserves the top filter dictionary handle, which writeLayerObjects later
 * checks. Filters are written recursively: each level is a dictionary whose entries are named *A1,
 * *A2 and so on, each entry is an XRECORD, and a node with children gets an extension dictionary
 * pointing at a nested dictionary. Layer states are written in name order and paired by position
 * with pre-reserved handles. Each layer is resolved through layerHandleOf, and layers that cannot
 * be resolved are skipped.
 */
#include <algorithm>
#include <memory>
#include <ostream>

#include "dxf_write_objects.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/file_encodings.hpp"

namespace torv::io::dxf {
namespace {

constexpr std::uint32_t kLayerStateRgbValue = 0xC2000000u;

// A filter of 0 means no condition and yields an empty term, which filterExpression drops.
// Otherwise, for example, ("ON", 1, 1) gives ON=="True" and ("ON", 2, 1) gives ON=="False".
std::string filterStateTerm(std::string_view key, std::int32_t filter, std::int32_t trueWhen) {
  if (filter == 0) return {};
  return std::string(key) + "==\"" + (filter == trueWhen ? "True" : "False") + "\"";
}

// By layer and by block save as white.
std::int32_t savedColourIndex(const engine::Color& colour) {
  switch (colour.method) {
    case engine::ColorMethod::Aci: return colour.index;
    // An RGB colour saves its nearest index here; its exact value is written separately under
    // group 92.
    case engine::ColorMethod::Rgb: return engine::nearestAci(colour.red, colour.green, colour.blue);
    default: return 7;
  }
}

std::int32_t savedLayerFlags(const engine::LayerProperties& layer) {
  // Off adds 1, frozen 2, locked 4 and plottable 8; an on, thawed, unlocked, plottable layer gives
  // 8.
  return (layer.on ? 0 : 1) + (layer.frozen ? 2 : 0) + (layer.locked ? 4 : 0) + (layer.plottable ? 8 : 0);
}

void writeFilterRecord(std::ostream& out, const WriterContext& c, const LayerFilterNode& node,
                       std::string_view dictionary) {
  const engine::LayerFilter& filter = *node.filter;
  const bool group = filter.kind == engine::LayerFilter::Kind::Group;
  writeString(out, 0, "XRECORD");
  writeString(out, 5, node.handle);
  // The extension dictionary link is written only when the node has children, matching
  // writeLayerFilterDictionary, which writes that dictionary only then.
  if (!node.children.empty()) {
    writeString(out, 102, "{ACAD_XDICTIONARY");
    writeString(out, 360, node.extensionDictionaryHandle);
    writeString(out, 102, "}");
  }
  // The parent dictionary is named both as reactor and as owner.
  writeString(out, 102, "{ACAD_REACTORS");
  writeString(out, 330, dictionary);
  writeString(out, 102, "}");
  writeString(out, 330, dictionary);
  writeString(out, 100, "AcDbXrecord");
  writeInt(out, 280, 1);
  writeString(out, 1, group ? "AcLyLayerGroup" : "AcLyLayerFilter");
  writeInt(out, 90, 1);
  writeString(out, 300, filter.name);
  if (group) {
    for (const std::string& member : filter.members) {
      const std::string handle = layerHandleOf(c, member);
      // Member names that resolve to no layer handle are left out of the group.
      if (!handle.empty()) writeString(out, 330, handle);
    }
  } else {
    // A stored expression is used as is; otherwise one is built from the separate name, state and
    // colour criteria.
    writeString(out, 301, !filter.expression.empty()
                              ? filter.expression
                              : filterExpression(filter.namePattern, filter.onFilter, filter.frozenFilter,
                                                 filter.lockedFilter, filter.colorFilter));
  }
}

void writeLayerStateRecord(std::ostream& out, const WriterContext& c, const std::string& state,
                           const std::string& handle) {
  writeXrecordHeader(out, handle, c.layerStateDictionary);
  writeInt(out, 91, c.drawing.layerStateMask(state));
  writeString(out, 301, "");
  writeInt(out, 290, 0);
  writeString(out, 302, c.drawing.layers.currentName);
  std::vector<std::pair<std::string, engine::LayerProperties>> layers;
  layerStateEntries(c.drawing, state, layers);
  for (const auto& [name, layer] : layers) {
    const std::string layerHandle = layerHandleOf(c, name);
    // Layers without a handle are skipped entirely, so none of their properties are written.
    if (layerHandle.empty()) continue;
    writeString(out, 330, layerHandle);
    writeInt(out, 90, savedLayerFlags(layer));
    writeInt(out, 62, savedColourIndex(layer.color));
    writeInt(out, 370, layer.lineweight);
    const auto linetype = c.linetypeHandles.find(layer.linetype);
    // The linetype reference is written only when the linetype has a reserved handle.
    if (linetype != c.linetypeHandles.end()) writeString(out, 331, linetype->second);
    writeString(out, 1, layer.plotStyle);
    // A transparency of 0 stays 0; any other value goes through transparencyValue.
    writeInt(out, 440, layer.transparency == 0 ? 0 : transparencyValue(layer.transparency));
    if (layer.color.method == engine::ColorMethod::Rgb) {
      // The addition is done in unsigned arithmetic and then cast to a signed 32-bit value for
      // writing.
      writeInt(out, 92, static_cast<std::int32_t>(kLayerStateRgbValue + static_cast<std::uint32_t>(rgbOf(layer.color))));
    }
  }
}

std::vector<std::string> sortedLayerStateNames(const engine::Drawing& d) {
  std::vector<std::string> names;
  for (const auto& [name, layers] : d.layerStates) names.push_back(name);
  // Sorting gives a fixed order, independent of the map; names are paired with layerStateHandles
  // by this position.
  std::sort(names.begin(), names.end());
  return names;
}

void writeLayerStates(std::ostream& out, const WriterContext& c) {
  if (c.layerStateDictionary.empty()) return;
  const std::vector<std::string> names = sortedLayerStateNames(c.drawing);
  DictionaryEntries entries;
  // Pairing stops at the shorter list, so a state with no reserved handle is not written.
  for (std::size_t i = 0; i < names.size() && i < c.layerStateHandles.size(); ++i) {
    entries.emplace_back(names[i], c.layerStateHandles[i]);
  }
  writeOwnedDictionary(out, c.layerStateDictionary, c.layerExtensionDictionary, entries);
  for (const auto& [name, handle] : entries) writeLayerStateRecord(out, c, name, handle);
}

}  // namespace

void planLayerFilterTree(WriterContext& context) {
  auto tree = std::make_shared<std::vector<LayerFilterNode>>(numberLayerFilters(context, nullptr, 0));
  // The top dictionary handle is reserved only when the tree has at least one node.
  // writeLayerObjects writes the ACLYDICTIONARY entry only when this handle is set.
  if (!tree->empty()) context.layerFilterDictionary = handleToHex(nextFreeHandle(context));
  context.layerFilterTree = std::move(tree);
}

std::string filterExpression(std::string_view namePattern, std::int32_t onFilter, std::int32_t frozenFilter,
                             std::int32_t lockedFilter, std::int32_t colorFilter) {
  // Terms are joined with " AND " in the fixed order NAME, ON, FROZEN, LOCKED, COLOR, and a
  // negative colour adds no term. For example, pattern "A*", onFilter 1 and colour 3 give
  // NAME=="A*" AND ON=="True" AND COLOR=="3".
  std::vector<std::string> terms;
  if (!namePattern.empty()) terms.push_back("NAME==\"" + std::string(namePattern) + "\"");
  terms.push_back(filterStateTerm("ON", onFilter, 1));
  terms.push_back(filterStateTerm("FROZEN", frozenFilter, 2));
  terms.push_back(filterStateTerm("LOCKED", lockedFilter, 2));
  if (colorFilter >= 0) terms.push_back("COLOR==\"" + std::to_string(colorFilter) + "\"");
  std::string expression;
  for (const std::string& term : terms) {
    if (term.empty()) continue;
    if (!expression.empty()) expression += " AND ";
    expression += term;
  }
  // With no terms at all, the expression matches every name.
  return expression.empty() ? std::string("NAME==\"*\"") : expression;
}

void writeLayerFilterDictionary(std::ostream& out, const WriterContext& context, std::string_view handle,
                                std::string_view owner, const std::vector<LayerFilterNode>& entries) {
  DictionaryEntries numbered;
  // Entry names are 1-based positions, so the third node is named *A3.
  for (std::size_t i = 0; i < entries.size(); ++i) numbered.emplace_back("*A" + std::to_string(i + 1), entries[i].handle);
  writeOwnedDictionary(out, handle, owner, numbered);
  for (const LayerFilterNode& node : entries) {
    writeFilterRecord(out, context, node, handle);
    if (node.children.empty()) continue;
    // A node with children gets an extension dictionary whose single ACLYDICTIONARY entry points
    // at the nested dictionary. The recursion then writes that nested dictionary, owned by the
    // extension dictionary, to whatever depth the tree has.
    writeSingleEntryDictionary(out, node.extensionDictionaryHandle, node.handle, false, "ACLYDICTIONARY",
                               node.nestedDictionaryHandle);
    writeLayerFilterDictionary(out, context, node.nestedDictionaryHandle, node.extensionDictionaryHandle,
                               node.children);
  }
}

void writeLayerObjects(std::ostream& out, const WriterContext& c) {
  // Without a reserved extension dictionary handle, no layer objects are written at all.
  if (c.layerExtensionDictionary.empty()) return;
  DictionaryEntries entries;
  if (!c.layerStateDictionary.empty()) entries.emplace_back("ACAD_LAYERSTATES", c.layerStateDictionary);
  if (!c.layerFilterDictionary.empty()) entries.emplace_back("ACLYDICTIONARY", c.layerFilterDictionary);
  writeHardOwnerDictionary(out, c.layerExtensionDictionary, c.layerTableHandle, false, entries);
  // The filter tree needs both its dictionary handle and a planned tree.
  if (!c.layerFilterDictionary.empty() && c.layerFilterTree) {
    writeLayerFilterDictionary(out, c, c.layerFilterDictionary, c.layerExtensionDictionary, *c.layerFilterTree);
  }
  writeLayerStates(out, c);
}

// An exact match is tried first, then the first case-insensitive match in map order. An empty
// string means no layer, and callers skip on it.
std::string layerHandleOf(const WriterContext& context, std::string_view name) {
  const auto exact = context.layerHandles.find(std::string(name));
  if (exact != context.layerHandles.end()) return exact->second;
  for (const auto& [layer, handle] : context.layerHandles) {
    if (engine::equalsCaseFree(layer, name)) return handle;
  }
  return {};
}

}  // namespace torv::io::dxf
