/*
 * Reads LAYOUT, PLOTSETTINGS and SCALE objects one at a time into DxfReadState, then settles them
 * once reading ends. resolveLayouts runs a fixed sequence: scales, named page setups and the model
 * page setup come first. Next, layouts are built from LAYOUT objects or, when there are none, from
 * paper-space blocks. Layouts still named after blocks are then renamed, and finally paper-space
 * entities move to the chosen layout. The move comes last because the target is found by the
 * layout names that the earlier steps settle.
 */
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "dxf_objects.hpp"
#include "dxf_sections.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/dxf_plot_settings.hpp"

// LAYOUT, PLOTSETTINGS and SCALE objects, and the step after the sections
// that turns them into the drawing's scales, page setups and layouts.
namespace torv::io::dxf {

// Group 5 counts as the handle only before the first 100 marker. Groups in the AcDbPlotSettings
// part, plus any code of 1000 or more, go to readPlotSettings. A layout named "Model" in any case
// sets the model page setup, and an unnamed layout is dropped.
void readLayoutOrPlotSettingsObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  const bool isLayout = type == "LAYOUT";
  if (!isLayout && type != "PLOTSETTINGS") return;
  std::string handle;
  std::string marker;
  PendingLayout layout;
  std::vector<engine::RawGroup> plotGroups;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5 && marker.empty()) {
      handle = pair.value;
    } else if (pair.code == 100) {
      marker = pair.value;
    } else if (pair.code >= 1000 || marker == "AcDbPlotSettings") {
      // Extended data carries the plot transparency, whatever the part.
      plotGroups.push_back(pair);
    } else if (marker == "AcDbLayout") {
      if (pair.code == 1) layout.name = pair.value;
      if (pair.code == 71) layout.tabOrder = toInt(pair.value);
      if (pair.code == 330) layout.ownerHandle = pair.value;
    }
  }
  engine::PageSetup setup = readPlotSettings(plotGroups);
  if (!isLayout) {
    state.pendingPlotSettings.push_back({std::move(handle), std::move(setup)});
  } else if (core::sameIgnoringAsciiCase(layout.name, "Model")) {
    state.modelPageSetup = std::move(setup);
  } else if (!layout.name.empty()) {
    layout.pageSetup = std::move(setup);
    state.pendingLayouts.push_back(std::move(layout));
  }
}

// The last group of each code wins. A record lacking a handle or a name is ignored, and a repeated
// handle replaces the earlier scale.
void readScaleObject(std::string_view type, const ObjectPairs& pairs, DxfReadState& state) {
  if (type != "SCALE") return;
  std::string handle;
  engine::AnnotationScale scale;
  for (const engine::RawGroup& pair : pairs) {
    if (pair.code == 5) handle = pair.value;
    if (pair.code == 300) scale.name = pair.value;
    if (pair.code == 140) scale.paperUnits = toReal(pair.value);
    if (pair.code == 141) scale.drawingUnits = toReal(pair.value);
  }
  if (!handle.empty() && !scale.name.empty()) state.scalesByHandle[handle] = std::move(scale);
}

namespace {

// ASCII-only and independent of locale.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The entries of every dictionary that an entry named `name` (any letter
// case) designates.
std::vector<const std::vector<DictionaryEntry>*> namedDictionaries(const DxfReadState& state, std::string_view name) {
  std::vector<const std::vector<DictionaryEntry>*> found;
  for (const auto& [handle, entries] : state.dictionaries) {
    for (const DictionaryEntry& entry : entries) {
      if (!core::sameIgnoringAsciiCase(entry.name, name)) continue;
      if (const auto named = state.dictionaries.find(entry.handle); named != state.dictionaries.end()) {
        found.push_back(&named->second);
      }
    }
  }
  return found;
}

// Letter and number of names like "A3": A0 to A9 first, then B0 to B9 and
// on to Z9; from 10 on the letter does not count. Any other name sorts last.
std::int64_t scaleSortKey(const std::string& name) {
  // kLast sorts non-matching names after every key computed below.
  constexpr std::int64_t kLast = std::int64_t{1} << 40;
  if (name.size() < 2 || !isAsciiLetter(name[0])) return kLast;
  // toInt reads what it can and never throws: "A99999999999" reads as 0.
  const std::int64_t number = toInt(std::string_view(name).substr(1));
  // Examples: "A3" gives 3, "b2" gives 12 and "Z9" gives 259. "A12" gives 262, so two-digit
  // numbers follow all letter-digit pairs. "1:1" gives kLast.
  if (number >= 10) return number + 250;
  return number + 10 * (core::asciiUpper(name[0]) - 'A');
}

void resolveAnnotationScales(engine::Drawing& drawing, const DxfReadState& state) {
  std::vector<std::pair<std::int64_t, std::string>> keyed;
  for (const auto* list : namedDictionaries(state, "ACAD_SCALELIST")) {
    for (const DictionaryEntry& entry : *list) keyed.emplace_back(scaleSortKey(entry.name), entry.handle);
  }
  // A stable sort keeps dictionary order among equal keys.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const engine::AnnotationScale*> scales;
  for (const auto& [key, handle] : keyed) {
    if (const auto found = state.scalesByHandle.find(handle); found != state.scalesByHandle.end()) {
      scales.push_back(&found->second);
    }
  }
  // If no scale resolves, the drawing's existing list is kept. Otherwise the list is replaced as a
  // whole.
  if (scales.empty()) return;
  drawing.annotationScales.clear();
  for (const engine::AnnotationScale* scale : scales) {
    drawing.annotationScales.add(scale->name, scale->paperUnits, scale->drawingUnits);
  }
}

void resolveNamedPageSetups(engine::Drawing& drawing, DxfReadState& state) {
  std::unordered_map<std::string, std::string> names;
  for (const auto* list : namedDictionaries(state, "ACAD_PLOTSETTINGS")) {
    // A handle listed in several dictionaries takes the name seen last.
    for (const DictionaryEntry& entry : *list) names[entry.handle] = entry.name;
  }
  for (const PendingPlotSettings& pending : state.pendingPlotSettings) {
    const auto named = names.find(pending.handle);
    if (named == names.end()) {
      // Settings without a dictionary name are kept in order for resolveBlockLayouts to hand out.
      state.unnamedPageSetups.push_back(pending.pageSetup);
      continue;
    }
    // Empty names and "*Model" are skipped.
    if (named->second.empty() || named->second == "*Model") continue;
    auto entry = drawing.namedPageSetups.find(named->second);
    engine::PageSetup* target = entry != drawing.namedPageSetups.end() ? &entry->second
                                                                       : drawing.namedPageSetups.add(named->second);
    // If add returns null, the setup is dropped.
    if (target == nullptr) continue;
    *target = pending.pageSetup;
    target->name = named->second;
  }
}

// The layout name of the last paper-space block owned by that block
// record; empty when none is.
std::string blockLayoutOfOwner(const DxfReadState& state, const std::string& owner) {
  if (owner.empty()) return {};
  // Scans backwards so that the last matching block wins.
  for (auto block = state.paperSpaceBlocks.rbegin(); block != state.paperSpaceBlocks.rend(); ++block) {
    if (block->second == owner) return block->first;
  }
  return {};
}

void resolveLayoutObjects(engine::Drawing& drawing, const DxfReadState& state) {
  for (const PendingLayout& pending : state.pendingLayouts) {
    const std::string blockLayout = blockLayoutOfOwner(state, pending.ownerHandle);
    // The layout made for the owner block is renamed to the LAYOUT object's name. Otherwise a
    // layout by that name is added if missing.
    if (!blockLayout.empty() && drawing.layouts.findByName(blockLayout) != nullptr) {
      static_cast<void>(drawing.layouts.rename(blockLayout, pending.name));
    } else if (drawing.layouts.findByName(pending.name) == nullptr) {
      static_cast<void>(drawing.layouts.add(pending.name));
    }
    // Looked up again because the rename or add may have failed, in which case the tab order and
    // page setup are not applied.
    if (engine::Layout* layout = drawing.layouts.findByName(pending.name)) {
      layout->tabOrder = pending.tabOrder;
      layout->setPageSetup(pending.pageSetup);
    }
  }
}

void resolveBlockLayouts(engine::Drawing& drawing, const DxfReadState& state) {
  const auto& blocks = state.paperSpaceBlocks;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Block layouts are renamed Layout1, Layout2 and so on, in block order. A missing one is added
    // only when there are unnamed page setups to give it.
    const std::string name = "Layout" + std::to_string(i + 1);
    if (drawing.layouts.findByName(blocks[i].first) != nullptr) {
      static_cast<void>(drawing.layouts.rename(blocks[i].first, name));
    } else if (!state.unnamedPageSetups.empty() && drawing.layouts.findByName(name) == nullptr) {
      if (engine::Layout* added = drawing.layouts.add(name)) added->tabOrder = static_cast<std::int32_t>(i + 1);
    }
  }
  const std::vector<std::string> names = drawing.layouts.namesInTabOrder();
  // The k-th unnamed page setup goes to the k-th layout in tab order. Any extra setups or layouts
  // are left out.
  for (std::size_t k = 0; k < names.size() && k < state.unnamedPageSetups.size(); ++k) {
    drawing.layouts.findByName(names[k])->setPageSetup(state.unnamedPageSetups[k]);
  }
}

void renameLeftoverBlockLayouts(engine::Drawing& drawing, const DxfReadState& state) {
  // next is never reset, so each rename takes a higher free number.
  int next = 1;
  for (const auto& [blockLayout, owner] : state.paperSpaceBlocks) {
    if (drawing.layouts.findByName(blockLayout) == nullptr) continue;
    while (drawing.layouts.findByName("Layout" + std::to_string(next)) != nullptr) ++next;
    static_cast<void>(drawing.layouts.rename(blockLayout, "Layout" + std::to_string(next)));
  }
}

// The layout that receives the paper-space entities; null when none can
// be had.
engine::Layout* paperSpaceTarget(engine::Drawing& drawing, const DxfReadState& state) {
  bool decided = false;
  engine::Layout* target = nullptr;
  for (const PendingLayout& pending : state.pendingLayouts) {
    const auto block = state.blockNamesByHandle.find(pending.ownerHandle);
    // The last LAYOUT owned by *PAPER_SPACE decides. If its layout is missing, null is returned
    // without trying the fallbacks.
    if (block == state.blockNamesByHandle.end() || core::asciiUpper(block->second) != "*PAPER_SPACE") continue;
    decided = true;
    target = drawing.layouts.findByName(pending.name);
  }
  if (target != nullptr || decided) return target;
  // Fallbacks, in order: the current layout, the first in tab order, then a newly added Layout1.
  if (engine::Layout* current = drawing.layouts.current()) return current;
  const std::vector<std::string> names = drawing.layouts.namesInTabOrder();
  if (!names.empty()) return drawing.layouts.findByName(names.front());
  engine::Layout* added = drawing.layouts.add("Layout1");
  if (added != nullptr) added->tabOrder = 1;
  return added;
}

// Whether the positions noted while reading still hold the listed
// entities: then these leave model space without a look-up each.
bool positionsStillHold(const engine::Drawing& drawing, const DxfReadState& state) {
  const std::vector<std::size_t>& positions = state.paperSpacePositions;
  const auto& entities = drawing.entities();
  // The positions and handles are parallel lists, so their lengths must match.
  if (positions.size() != state.paperSpaceHandles.size()) return false;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] >= entities.size() || entities[positions[i]]->handle != state.paperSpaceHandles[i]) return false;
  }
  return true;
}

void movePaperSpaceEntities(engine::Drawing& drawing, const DxfReadState& state) {
  if (state.paperSpaceHandles.empty()) return;
  engine::Layout* target = paperSpaceTarget(drawing, state);
  if (target == nullptr) return;
  // The fast path moves by the positions noted while reading. If they no longer match or the move
  // fails, the entities are detached by handle instead.
  const bool moved = positionsStillHold(drawing, state) &&
                     drawing.moveEntitiesToLayout(state.paperSpacePositions, *target);
  if (!moved) {
    const std::unordered_set<std::uint64_t> handles(state.paperSpaceHandles.begin(), state.paperSpaceHandles.end());
    target->addEntities(drawing.detachEntitiesByHandle(handles));
  }
  // The target becomes current only when no current name is set.
  if (drawing.layouts.currentName.empty()) drawing.layouts.setCurrentName(target->name);
}

}  // namespace

void resolveLayouts(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  resolveAnnotationScales(drawing, state);
  resolveNamedPageSetups(drawing, state);
  if (state.modelPageSetup) applyModelPageSetup(drawing, *state.modelPageSetup);
  if (!state.pendingLayouts.empty()) {
    resolveLayoutObjects(drawing, state);
  } else {
    resolveBlockLayouts(drawing, state);
  }
  renameLeftoverBlockLayouts(drawing, state);
  movePaperSpaceEntities(drawing, state);
}

}  // namespace torv::io::dxf
