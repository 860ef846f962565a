/*
 * Assigns handles for the entities and the objects the DXF writer emits, filling the shared
 * WriterContext before anything is written. planHandles runs the steps in a fixed order. It
 * gathers entities, gives each a handle, and links hatches, leaders and group members to the
 * entities they depend on as extra reactors. It then draws handles for layouts, block records,
 * dictionaries, styles and other objects. Each drawn handle comes from nextFreeHandle, which steps
 * over reserved reactor handles, so the order of draws here fixes the numbers in the file.
 */
#include <algorithm>
#include <limits>
#include <set>

#include "dxf_writer_context.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mline.hpp"

namespace torv::io::dxf {
namespace {

// Handles from here up are renumbered like duplicates, so that one more than
// the largest kept handle, and the seed, can never wrap round to 0 ("none").
constexpr std::uint64_t kFirstUnkeptHandle = std::uint64_t{1} << 63;

bool keepable(std::uint64_t handle) { return handle != 0 && handle < kFirstUnkeptHandle; }

std::string drawHandle(WriterContext& c) { return handleToHex(nextFreeHandle(c)); }

// The order is model space, then blocks, then layouts. When handles collide, the entity met first
// keeps its handle.
void gatherEntities(WriterContext& c) {
  for (const auto& entity : c.drawing.entities()) c.gathered.push_back(entity.get());
  for (const auto& [name, block] : c.drawing.blocks.records) {
    for (const auto& entity : block->entities) c.gathered.push_back(entity.get());
  }
  for (const auto& [name, layout] : c.drawing.layouts.records) {
    for (const auto& entity : layout->entities()) c.gathered.push_back(entity.get());
  }
}

void assignEntityHandles(WriterContext& c) {
  // Fresh handles start one above the largest keepable entity handle. Keepable reactor handles are
  // reserved so that fresh handles step around them.
  std::uint64_t largest = 0;
  for (const auto* entity : c.gathered) {
    if (keepable(entity->handle)) largest = std::max(largest, entity->handle);
  }
  for (const auto* entity : c.gathered) {
    for (const std::uint64_t handle : entity->reactorHandles) {
      if (keepable(handle)) c.reservedHandles.insert(handle);
    }
  }
  // A reactor handle that equals an entity handle is not reserved; the entity claims it below.
  for (const auto* entity : c.gathered) c.reservedHandles.erase(entity->handle);
  c.nextHandle = largest + 1;

  // The first holder keeps a handle. If two entities both carry 0x2A, the first keeps 2A and the
  // second gets a fresh handle. Zero and too-large handles are always renumbered.
  std::unordered_set<std::uint64_t> claimed;
  for (const auto* entity : c.gathered) {
    std::uint64_t handle = entity->handle;
    if (keepable(handle) && !claimed.contains(handle)) {
      c.keptHandles.insert(handle);
    } else {
      handle = nextFreeHandle(c);
    }
    c.entityHandles[entity] = handle;
    claimed.insert(handle);
  }
  // This runs after every entity is placed, so an entity's handle beats a reactor's. A reactor
  // handle already claimed by an entity or an earlier reactor is recorded as 0.
  for (const auto* entity : c.gathered) {
    std::vector<std::uint64_t> subRecords;
    for (const std::uint64_t handle : entity->reactorHandles) {
      const bool free = keepable(handle) && claimed.insert(handle).second;
      subRecords.push_back(free ? handle : 0);
    }
    c.subRecordHandles[entity] = std::move(subRecords);
  }
}

// The source boundary handles a hatch names, one per loop; empty when the
// list does not name exactly one gathered entity per loop.
std::vector<const engine::Entity*> hatchSourcesOf(const WriterContext& c, const engine::HatchEntity& hatch,
                                                  const std::unordered_map<std::uint64_t, const engine::Entity*>& byHandle) {
  const auto* items = hatch.xdata("TORV_ASSOC");
  if (items == nullptr) return {};
  std::vector<const engine::Entity*> sources;
  // Items are read in pairs, and a pair that is not an int32 under 1071 followed by an item under
  // 1070 is skipped. A named handle that matches no gathered entity voids the whole list.
  for (std::size_t i = 0; i + 1 < items->size(); i += 2) {
    const auto& first = (*items)[i];
    const auto* handle = std::get_if<std::int32_t>(&first.value);
    if (first.code != 1071 || handle == nullptr || (*items)[i + 1].code != 1070) continue;
    const auto found = byHandle.find(static_cast<std::uint32_t>(*handle));
    if (found == byHandle.end()) return {};
    sources.push_back(found->second);
  }
  if (sources.empty() || sources.size() != hatch.loops.size()) return {};
  return sources;
}

// Sources are matched by the handles entities carried in, not the planned ones. With duplicates,
// emplace keeps the first entity. The hatch becomes a reactor of each source, and each source's
// planned handle is recorded for the hatch.
void associateHatches(WriterContext& c) {
  std::unordered_map<std::uint64_t, const engine::Entity*> byHandle;
  for (const auto* entity : c.gathered) {
    if (entity->handle != 0) byHandle.emplace(entity->handle, entity);
  }
  for (const auto* entity : c.gathered) {
    if (entity->type() != engine::EntityType::Hatch) continue;
    const auto& hatch = static_cast<const engine::HatchEntity&>(*entity);
    const auto sources = hatchSourcesOf(c, hatch, byHandle);
    if (sources.empty()) continue;
    const std::string hatchHandle = handleToHex(c.entityHandles.at(entity));
    for (const auto* source : sources) {
      c.extraReactors[source].push_back(hatchHandle);
      c.hatchSources[entity].push_back(handleToHex(c.entityHandles.at(source)));
    }
  }
}

// A leader pointing at an annotation that kept its handle becomes one of
// the annotation's reactors.
void associateLeaders(WriterContext& c) {
  // No leader reactors are added for DWG-bound output.
  if (dwgBoundOutput()) return;
  std::unordered_map<std::uint64_t, const engine::Entity*> kept;
  for (const auto* entity : c.gathered) {
    const std::uint64_t handle = c.entityHandles.at(entity);
    // Only entities whose planned handle equals the one they carried count, so a leader's stored
    // annotation handle still names that entity in the file.
    if (handle == entity->handle && c.keptHandles.contains(handle)) kept.emplace(handle, entity);
  }
  for (const auto* entity : c.gathered) {
    if (entity->type() != engine::EntityType::Leader) continue;
    const auto& leader = static_cast<const engine::LeaderEntity&>(*entity);
    // Leaders with annotation text of their own, or with no annotation handle, are skipped.
    if (!leader.annotation.empty() || leader.annotationHandle == 0) continue;
    const auto found = kept.find(leader.annotationHandle);
    if (found != kept.end()) c.extraReactors[found->second].push_back(handleToHex(c.entityHandles.at(entity)));
  }
}

// Tab order, then name in byte order; the current layout (named exactly) is
// active, else the first.
void planLayouts(WriterContext& c) {
  std::vector<const engine::Layout*> ordered;
  for (const auto& [name, layout] : c.drawing.layouts.records) ordered.push_back(layout.get());
  std::sort(ordered.begin(), ordered.end(), [](const engine::Layout* a, const engine::Layout* b) {
    return a->tabOrder != b->tabOrder ? a->tabOrder < b->tabOrder : a->name < b->name;
  });
  // With no layouts, one paper-space entry still gets a block record handle, and its layout handle
  // is "0".
  if (ordered.empty()) {
    c.layouts.push_back({"*Paper_Space", drawHandle(c), "0", nullptr});
    return;
  }
  const auto active = std::find_if(ordered.begin(), ordered.end(), [&](const engine::Layout* layout) {
    return layout->name == c.drawing.layouts.currentName;
  });
  const engine::Layout* activeLayout = active == ordered.end() ? ordered.front() : *active;
  int number = 0;
  for (const engine::Layout* layout : ordered) {
    LayoutEntry entry;
    // The active layout takes "*Paper_Space", and the others are numbered from 0 in sorted order.
    // For example, three layouts with the second active give *Paper_Space0, *Paper_Space and
    // *Paper_Space1.
    entry.blockName = layout == activeLayout ? "*Paper_Space" : "*Paper_Space" + std::to_string(number++);
    entry.blockRecordHandle = drawHandle(c);
    entry.layoutHandle = drawHandle(c);
    entry.layout = layout;
    c.layouts.push_back(std::move(entry));
  }
}

// Model space, then each layout, then each block: the order the anonymous
// blocks are numbered in.
template <class Visit>
void visitEntities(const engine::Drawing& d, Visit visit) {
  for (const auto& entity : d.entities()) visit(*entity);
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
}

// prefix + the first number from `counter` on whose name no block has.
std::string anonymousBlockName(const WriterContext& c, const std::string& prefix, int& counter) {
  std::string name;
  do {
    // The counter is incremented first, so the first try is prefix1. The counter is left at the
    // number used, so the next call starts after it. If a block "*D1" exists, the first name is
    // "*D2".
    name = prefix + std::to_string(++counter);
  } while (c.drawing.blocks.findByName(name) != nullptr);
  return name;
}

// The material dictionary handle is drawn before its entries. Keys are upper-cased, so two names
// differing only in case both draw handles, but the map keeps the second.
void planObjectsBeforeDictionary(WriterContext& c) {
  const auto& d = c.drawing;
  if (!d.materials.empty()) {
    c.materialDictionary = drawHandle(c);
    for (const auto& material : d.materials) {
      const std::string handle = drawHandle(c);
      c.materialHandles[core::asciiUpper(material.name)] = handle;
      c.materialOrder.push_back(handle);
    }
  }
  const bool hasSection = std::any_of(c.gathered.begin(), c.gathered.end(), [](const engine::Entity* entity) {
    return entity->type() == engine::EntityType::Section;
  });
  // One section manager handle is drawn however many section entities there are.
  if (hasSection) c.sectionManager = drawHandle(c);
  if (d.sun) c.sunHandle = drawHandle(c);
  if (!d.visualStyles.empty()) {
    c.visualStyleDictionary = drawHandle(c);
    for (std::size_t i = 0; i < d.visualStyles.size(); ++i) c.visualStyleHandles.push_back(drawHandle(c));
  }
}

// Members are the entities the group names by id; each member gets the
// group among its reactors.
void planGroups(WriterContext& c) {
  std::unordered_map<std::uint64_t, const engine::Entity*> byId;
  // Members are matched by id, not by handle. With duplicate ids the first gathered entity wins,
  // and ids not found are ignored.
  for (const auto* entity : c.gathered) byId.emplace(entity->id, entity);
  for (const auto& [name, group] : c.drawing.groups.groups) {
    const std::string handle = drawHandle(c);
    c.groupHandles.emplace_back(name, handle);
    for (const std::uint64_t member : group->members) {
      const auto found = byId.find(member);
      if (found != byId.end()) c.extraReactors[found->second].push_back(handle);
    }
  }
}

void planAnonymousBlocks(WriterContext& c) {
  // The counter is shared across the visit, so dimensions are named *D1, *D2 and so on in visit
  // order, skipping names existing blocks use.
  int dimensions = 0;
  visitEntities(c.drawing, [&](const engine::Entity& entity) {
    if (entity.type() != engine::EntityType::Dimension) return;
    const std::string name = anonymousBlockName(c, "*D", dimensions);
    c.blockRecordHandles[name] = drawHandle(c);
    c.dimensionBlockNames[&entity] = name;
  });
}

// Arrowhead names in the order they are met: the styles' own, the drawing's
// overrides, the multileader styles', then each dimension's overrides and
// each leader's.
std::vector<std::string> arrowheadNames(const engine::Drawing& d) {
  std::vector<std::string> names;
  for (const auto& [key, style] : d.dimStyles.records) {
    // Each dimension style contributes four names, empty ones included.
    for (const auto* name : {&style->arrowBlock, &style->arrowBlock1, &style->arrowBlock2, &style->leaderArrowBlock}) {
      names.push_back(*name);
    }
  }
  for (const auto& [key, value] : d.dimStyles.textOverrides) {
    if (key != "DIMTXSTY") names.push_back(value);
  }
  for (const auto& [key, style] : d.mleaderStyles.records) names.push_back(style->arrowBlock);
  visitEntities(d, [&](const engine::Entity& entity) {
    if (entity.type() == engine::EntityType::Dimension) {
      for (const auto& [key, value] : static_cast<const engine::DimensionEntity&>(entity).nameOverrides) {
        if (key != "DIMTXSTY") names.push_back(value);
      }
    } else if (entity.type() == engine::EntityType::Leader) {
      names.push_back(static_cast<const engine::LeaderEntity&>(entity).arrowBlock);
    }
  });
  return names;
}

// A built-in arrowhead gets a block of its own unless the drawing defines
// one under its name, with or without the leading underscore.
void planArrowheadBlocks(WriterContext& c) {
  std::set<std::string> seen;
  for (const std::string& name : arrowheadNames(c.drawing)) {
    const std::string key = engine::arrowBlockKey(name);
    // Names with an empty key, names that are not built in, and keys already seen are skipped.
    if (key.empty() || !engine::isBuiltInArrowhead(key) || !seen.insert(key).second) continue;
    const std::string bare = name.starts_with('_') ? name.substr(1) : name;
    if (c.drawing.blocks.findByName(name) != nullptr || c.drawing.blocks.findByName("_" + bare) != nullptr) continue;
    // Named as first met: "_Dot" and "Dot" both give "_Dot".
    const std::string handle = drawHandle(c);
    c.arrowheadBlocks.emplace_back("_" + bare, handle);
    c.blockRecordHandles["_" + bare] = handle;
  }
}

void planTableBlocks(WriterContext& c) {
  int tables = 0;
  visitEntities(c.drawing, [&](const engine::Entity& entity) {
    if (entity.type() != engine::EntityType::Table) return;
    std::string name = anonymousBlockName(c, "*T", tables);
    const std::string handle = drawHandle(c);
    c.blockRecordHandles[name] = handle;
    c.tableBlocks.push_back({&entity, std::move(name), handle});
  });
}

void planImages(WriterContext& c) {
  visitEntities(c.drawing, [&](const engine::Entity& entity) {
    if (entity.type() != engine::EntityType::Image) return;
    const std::string& path = static_cast<const engine::ImageEntity&>(entity).filePath;
    // One definition handle is drawn per distinct file path, the first time the path is met, plus
    // one reactor handle per image.
    if (!c.imageDefinitionHandles.contains(path)) c.imageDefinitionHandles[path] = drawHandle(c);
    c.imageReactorHandles[&entity] = drawHandle(c);
  });
}

// "Normal", the layers' names and the entities' own names, in byte order.
void planPlotStyles(WriterContext& c) {
  // The set both removes duplicates and sorts, so handles rise in byte order of the names. Only
  // entity names are filtered for ByLayer and ByBlock, in any case.
  std::set<std::string> names{"Normal"};
  for (const auto& [key, layer] : c.drawing.layers.records) {
    if (!layer->plotStyleName.empty()) names.insert(layer->plotStyleName);
  }
  for (const auto* entity : c.gathered) {
    const std::string& name = entity->plotStyleName;
    if (!name.empty() && !engine::equalsCaseFree(name, "ByLayer") && !engine::equalsCaseFree(name, "ByBlock")) {
      names.insert(name);
    }
  }
  for (const std::string& name : names) c.plotStyleHandles[name] = drawHandle(c);
}

void planClipsAndLights(WriterContext& c) {
  visitEntities(c.drawing, [&](const engine::Entity& entity) {
    if (entity.type() != engine::EntityType::BlockReference) return;
    const auto& reference = static_cast<const engine::BlockReferenceEntity&>(entity);
    if (reference.clipBoundary.empty()) return;
    c.extensionDictionaries[&entity] = drawHandle(c);
    auto& handles = c.clipHandles[&entity];
    // A clipped reference gets an extension dictionary handle, then four clip handles if inverted
    // or two otherwise.
    const int count = reference.clipInverted ? 4 : 2;
    for (int i = 0; i < count; ++i) handles.push_back(drawHandle(c));
  });
  visitEntities(c.drawing, [&](const engine::Entity& entity) {
    if (entity.type() != engine::EntityType::Light) return;
    if (!static_cast<const engine::LightEntity&>(entity).extension.empty()) {
      c.extensionDictionaries[&entity] = drawHandle(c);
    }
  });
}

// One style per element count, ascending; two elements always.
void planMultilineStyles(WriterContext& c) {
  std::set<std::int32_t> counts{2};
  for (const auto* entity : c.gathered) {
    if (entity->type() == engine::EntityType::MLine) {
      counts.insert(static_cast<const engine::MLineEntity&>(*entity).elements);
    }
  }
  // Handles are drawn in ascending element count.
  for (const std::int32_t count : counts) c.multilineStyleHandles[count] = drawHandle(c);
}

void planDictionariesAndStyles(WriterContext& c) {
  planObjectsBeforeDictionary(c);
  // The named object dictionary handle follows the material, section, sun and visual-style
  // handles.
  c.namedObjectDictionary = drawHandle(c);
  c.groupDictionary = drawHandle(c);
  planGroups(c);
  c.layoutDictionary = drawHandle(c);
  c.modelLayout = drawHandle(c);
  c.blockRecordHandles["*Model_Space"] = drawHandle(c);
  planLayouts(c);
  for (const auto& [name, block] : c.drawing.blocks.records) c.blockRecordHandles[name] = drawHandle(c);
  planAnonymousBlocks(c);
  planArrowheadBlocks(c);
  planTableBlocks(c);
  for (const auto& [name, style] : c.drawing.tableStyles.records) c.tableStyleHandles[name] = drawHandle(c);
  c.tableStyleDictionary = drawHandle(c);
  c.variableDictionary = drawHandle(c);
  const std::pair<const char*, std::string> variables[] = {
      {"CANNOSCALE", c.drawing.stringVariable("CANNOSCALE")},
      {"CMLEADERSTYLE", c.drawing.mleaderStyles.currentName},
      {"CTABLESTYLE", c.drawing.tableStyles.currentName},
  };
  // A handle is drawn for each variable even when its value is empty and it is not listed, so
  // later handles do not shift with those values.
  for (const auto& [name, value] : variables) {
    const std::string handle = drawHandle(c);
    if (!value.empty()) c.dictionaryVariables.emplace_back(name, handle);
  }
  planImages(c);
  c.imageDictionary = drawHandle(c);
  planPlotStyles(c);
  c.plotStyleDictionary = drawHandle(c);
  planClipsAndLights(c);
  planMultilineStyles(c);
  c.multilineStyleDictionary = drawHandle(c);
  for (const auto& [name, style] : c.drawing.mleaderStyles.records) c.multileaderStyleHandles[name] = drawHandle(c);
  c.multileaderStyleDictionary = drawHandle(c);
  const auto& d = c.drawing;
  if (!d.title.empty() || !d.author.empty() || !d.subject.empty() || !d.keywords.empty()) {
    // A summary record handle is drawn only when at least one of title, author, subject or
    // keywords is set.
    c.summaryRecord = drawHandle(c);
  }
}

}  // namespace

// Returns the first unreserved handle at or after nextHandle and leaves nextHandle one past it.
// For example, with next at 5 and handles 5 and 6 reserved, it returns 7 and leaves 8.
std::uint64_t nextFreeHandle(WriterContext& context) {
  while (context.reservedHandles.contains(context.nextHandle)) ++context.nextHandle;
  return context.nextHandle++;
}

// Entity handles must be settled first, because the hatch and leader steps read entityHandles with
// at(), which throws on a missing entity. All object handles are then drawn above them.
void planHandles(WriterContext& context) {
  gatherEntities(context);
  assignEntityHandles(context);
  associateHatches(context);
  associateLeaders(context);
  planDictionariesAndStyles(context);
}

}  // namespace torv::io::dxf
