/*
 * Keeps the drawing's entities in three structures that must stay in step: the draw order owns
 * them, entityById_ indexes them by id, and the handle registry pairs each id with a handle in
 * both directions. Removal records the draw-order index, so a later add or replace puts the entity
 * back where it was. New drawings get unit variables and two default layouts.
 */
#include "torv/engine/drawing.hpp"

#include "draw_order.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {

Drawing::Drawing() {
  fillDefaultVariables();
  adoptProcessDefaults();
}

Drawing::~Drawing() = default;

// Any unit name other than in, ft, cm or m keeps millimetres, and MEASUREMENT is 0 only for in and
// ft. A layer named other than 0 is added.
std::unique_ptr<Drawing> Drawing::makeDrawing(std::string_view unitName, std::string_view layerName) {
  auto drawing = std::make_unique<Drawing>();
  std::int32_t units = 4;  // millimetres
  if (unitName == "in") units = 1;
  else if (unitName == "ft") units = 2;
  else if (unitName == "cm") units = 5;
  else if (unitName == "m") units = 6;
  drawing->setIntVariable("INSUNITS", units);
  drawing->setIntVariable("MEASUREMENT", unitName == "in" || unitName == "ft" ? 0 : 1);
  if (layerName != "0") drawing->layers.add(layerName);
  drawing->ensureLayouts();
  return drawing;
}

Entity* Drawing::addEntity(std::unique_ptr<Entity> entity) {
  if (!entity) return nullptr;
  // A handle already paired with another entity (a damaged file) would
  // make the two share it; the newcomer gets a fresh one instead.
  const auto taken = handles.idByHandle.find(entity->handle);
  // A zero handle counts as unassigned and also gets a fresh one.
  if (entity->handle == 0 || (taken != handles.idByHandle.end() && taken->second != entity->id))
    entity->handle = nextHandle();
  handles.idByHandle[entity->handle] = entity->id;
  handles.handleById[entity->id] = entity->handle;
  // lastHandle is kept above every registered handle: adding handle 64 while it is 10 sets it to
  // 65.
  if (entity->handle >= handles.lastHandle.load()) handles.lastHandle.store(entity->handle + 1);
  for (const std::uint64_t reactor : entity->reactorHandles) {
    std::uint64_t last = handles.lastHandle.load();
    // A reactor handle at or above lastHandle becomes the new lastHandle. The compare-exchange
    // retries when another thread has changed the value, so nextHandle later returns a handle
    // above it.
    while (reactor >= last && !handles.lastHandle.compare_exchange_weak(last, reactor)) {
    }
  }
  entityById_[entity->id] = entity.get();
  Entity* added = placeInDrawOrder(entities_, removedPositions_, std::move(entity));
  // A fresh style cache is used for each add.
  TextStyleSpecCache styles;
  refreshTextMetrics(this, *added, 0, styles);
  return added;
}

std::unique_ptr<Entity> Drawing::removeEntity(std::uint64_t id) {
  const auto found = entityById_.find(id);
  if (found == entityById_.end()) return nullptr;
  const Entity* entity = found->second;
  entityById_.erase(found);
  if (const auto paired = handles.handleById.find(id); paired != handles.handleById.end()) {
    // Only while the handle still names this entity: else removing one
    // entity would unlink another.
    const auto back = handles.idByHandle.find(paired->second);
    if (back != handles.idByHandle.end() && back->second == id) handles.idByHandle.erase(back);
    handles.handleById.erase(paired);
  }
  // If the entity is indexed by id but absent from the draw order, the result is null, and its id
  // and handle entries are already gone.
  return takeFromDrawOrder(entities_, removedPositions_, entity);
}

Entity* Drawing::replaceEntity(std::uint64_t id, std::unique_ptr<Entity> replacement) {
  if (!replacement) return nullptr;
  const std::unique_ptr<Entity> replaced = removeEntity(id);
  if (!replaced) return nullptr;
  // The old entity's remembered index moves to the replacement's id, so addEntity inserts it at
  // the same place. The old handle is carried over as well.
  if (const auto at = removedPositions_.find(id); at != removedPositions_.end()) {
    removedPositions_[replacement->id] = at->second;
    removedPositions_.erase(at);
  }
  replacement->handle = replaced->handle;
  return addEntity(std::move(replacement));
}

Entity* Drawing::entityById(std::uint64_t id) const {
  const auto found = entityById_.find(id);
  return found == entityById_.end() ? nullptr : found->second;
}

Entity* Drawing::entityByHandle(std::uint64_t handle) const {
  const auto found = handles.idByHandle.find(handle);
  return found == handles.idByHandle.end() ? nullptr : entityById(found->second);
}

// Returns the incremented value: with lastHandle at 65 it returns 66 and leaves 66.
std::uint64_t Drawing::nextHandle() noexcept { return handles.lastHandle.fetch_add(1) + 1; }

void Drawing::ensureLayouts() {
  // TILEMODE is forced to 1 only when the two layouts are created. Otherwise TILEMODE and
  // PSTYLEMODE are added only if absent.
  if (layouts.records.empty()) {
    layouts.add("Layout1")->tabOrder = 1;
    layouts.add("Layout2")->tabOrder = 2;
    layouts.setCurrentName("Layout1");
    intVariables["TILEMODE"] = 1;
  }
  intVariables.try_emplace("TILEMODE", 1);
  intVariables.try_emplace("PSTYLEMODE", 1);
}

void Drawing::resetAnnotationScales() { annotationScales = builtInAnnotationScales(); }

Ucs Drawing::currentUcs() const {
  // In paper space an unset UCS yields a default one named World. In model space a replacement UCS
  // takes precedence over modelUcs.
  if (ucsInPaperSpace) {
    if (paperSpaceUcs) return *paperSpaceUcs;
    Ucs world;
    world.name = "World";
    return world;
  }
  return replacementUcs ? *replacementUcs : modelUcs;
}

void HandleRegistry::add(std::uint64_t handle, std::uint64_t id) {
  idByHandle[handle] = id;
  handleById[id] = handle;
  // Same bookkeeping as addEntity, but without checking whether the handle is already paired with
  // another id.
  if (handle >= lastHandle.load()) lastHandle.store(handle + 1);
}

std::vector<AnnotationScale> builtInAnnotationScales() {
  return {{"1:1", 1, 1},   {"1:2", 1, 2},   {"1:4", 1, 4},   {"1:5", 1, 5},    {"1:8", 1, 8},    {"1:10", 1, 10},
          {"1:16", 1, 16}, {"1:20", 1, 20}, {"1:30", 1, 30}, {"1:40", 1, 40},  {"1:50", 1, 50},  {"1:100", 1, 100},
          {"2:1", 2, 1},   {"4:1", 4, 1},   {"8:1", 8, 1},   {"10:1", 10, 1},  {"100:1", 100, 1}};
}

}  // namespace torv::engine
