/*
 * Collects a POLYLINE's VERTEX entities in the heavyPolyline state that the PendingEntity carries
 * between calls. A POLYLINE resets that state and saves its slots, and each VERTEX appends a
 * vertex and its handle. The SEQEND then builds the entity, applies the saved properties and
 * clears the state.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"

// POLYLINE opens a run of VERTEX entities that its SEQEND closes; the run
// becomes one entity carrying the POLYLINE's own properties.
namespace torv::io::dxf {
namespace {

// If none of these flag bits is set, openPolyline takes the elevation from code 30 when code 38 is
// zero.
constexpr std::int32_t kNot2D = 8 | 16 | 64;

void openPolyline(PendingEntity& r, bool inBlocks) {
  HeavyPolylineState& state = r.heavyPolyline;
  state.open = true;
  state.xdata.clear();
  // Outside blocks the POLYLINE's xdata is held back until SEQEND; inside blocks it is dropped.
  if (!inBlocks) {
    state.xdata = std::move(r.xdata);
    r.xdata.clear();
    r.xdataApp.clear();
  }
  state.vertices.clear();
  state.handles.clear();
  // Copies only the PendingSlots part, so later VERTEX pairs that overwrite r leave the POLYLINE's
  // values intact.
  state.saved = static_cast<const PendingSlots&>(r);
  state.elevation = r.elevation38;
  if ((r.int70 & kNot2D) == 0 && std::fabs(r.elevation38) <= 1e-9) state.elevation = r.z30;
}

void addVertex(PendingEntity& r) {
  PolylineVertex vertex;
  vertex.x = r.x10;
  vertex.y = r.y20;
  vertex.z = r.z30;
  vertex.startWidth = r.real40;
  vertex.endWidth = r.real41;
  vertex.bulge = r.real42;
  vertex.flags = r.int70;
  vertex.index71 = r.int71;
  vertex.index72 = r.int72;
  vertex.index73 = r.int73;
  vertex.index74 = r.int74;
  r.heavyPolyline.vertices.push_back(vertex);
  // Handles are kept parallel to the vertices.
  r.heavyPolyline.handles.push_back(r.handle);
}

std::unique_ptr<engine::Entity> closePolyline(PendingEntity& r, bool inBlocks) {
  HeavyPolylineState& state = r.heavyPolyline;
  const PendingSlots& saved = state.saved;
  std::vector<std::unique_ptr<engine::Entity>> made;
  buildPolyline(made, saved.int70, saved.int75, saved.int71, saved.int72, saved.real40, saved.real41,
                state.vertices);
  std::unique_ptr<engine::Entity> entity = std::move(made.front());
  // The SEQEND handle is placed last in the reactor list, after every vertex handle.
  state.handles.push_back(r.handle);
  entity->reactorHandles = std::move(state.handles);
  state.handles.clear();
  // The POLYLINE's properties, but the material the SEQEND names.
  PendingEntity properties(r.drawing);
  static_cast<PendingSlots&>(properties) = saved;
  properties.entityMaterialHandle = r.entityMaterialHandle;
  applyCommonProperties(*entity, properties, state.elevation);
  entity->thickness = saved.entityThickness;
  state.vertices.clear();
  if (!inBlocks) {
    // Merges the held xdata back in; an application the SEQEND already carries keeps the SEQEND's
    // items.
    for (auto& [application, items] : state.xdata) {
      if (r.xdata.count(application) == 0) r.xdata[application] = std::move(items);
    }
  }
  state.xdata.clear();
  state.saved = PendingSlots{};
  state.open = false;
  return entity;
}

}  // namespace

std::unique_ptr<engine::Entity> buildHeavyPolylineKind(PendingEntity& r, bool inBlocks) {
  // A second POLYLINE while one is open restarts the run and discards the vertices collected so
  // far. A VERTEX or SEQEND with no open run is ignored, and only a closing SEQEND returns
  // non-null.
  if (r.kind == "POLYLINE") {
    openPolyline(r, inBlocks);
  } else if (r.kind == "VERTEX" && r.heavyPolyline.open) {
    addVertex(r);
  } else if (r.kind == "SEQEND" && r.heavyPolyline.open) {
    return closePolyline(r, inBlocks);
  }
  return nullptr;
}

}  // namespace torv::io::dxf
