#include <cmath>
#include <cstdint>

#include "dxf_entities.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

engine::Color colourFromIndex(std::int32_t index) {
  if (index == 0) return engine::Color::byBlock();
  if (index >= 1 && index <= 255) return engine::Color::fromIndex(static_cast<std::uint8_t>(index));
  return engine::Color::byLayer();
}

// A (0, 0, -1) normal mirrors the entity into the world XY plane where the
// kind allows, so that it draws and edits like any other; the flag lets the
// writer give it its normal back.
void foldNegativeNormal(engine::Entity& entity) {
  if (!isNegativeZNormal(entity.normal.x, entity.normal.y, entity.normal.z)) return;
  bool elevationUnchanged = false;
  if (!flipEntityNormal(entity, elevationUnchanged)) return;
  if (!elevationUnchanged) entity.elevation = -entity.elevation;
  entity.normal = {0, 0, 1};
  entity.extrusionFlipped = true;
}

// Extended data go to the entity their own record built, and only there.
void attachXdata(engine::Entity& entity, PendingEntity& record, bool registerApplications) {
  for (auto& [application, items] : record.xdata) {
    if (registerApplications) record.drawing.appIds.insert(application);
    entity.setXdata(application, std::move(items));
  }
  record.xdata.clear();
  record.xdataApp.clear();
}

// A new entity lands at the end of model space; the layout pass takes it
// from there when nothing has moved it by then.
void notePaperSpaceEntity(const engine::Drawing& drawing, const engine::Entity& added) {
  DxfReadState& state = readState();
  state.paperSpaceHandles.push_back(added.handle);
  const auto& entities = drawing.entities();
  const bool last = !entities.empty() && entities.back().get() == &added;
  state.paperSpacePositions.push_back(last ? entities.size() - 1 : SIZE_MAX);
}

}  // namespace

bool isNegativeZNormal(double x, double y, double z) noexcept {
  return std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9 && z < 0;
}

void applyCommonProperties(engine::Entity& entity, const PendingEntity& r, double elevation) {
  if (!r.layer.empty()) entity.setLayer(r.layer);
  entity.color = colourFromIndex(r.color);
  if (r.trueColor >= 0) {
    entity.color = engine::Color::fromRgb(static_cast<std::uint8_t>((r.trueColor >> 16) & 0xFF),
                                          static_cast<std::uint8_t>((r.trueColor >> 8) & 0xFF),
                                          static_cast<std::uint8_t>(r.trueColor & 0xFF));
  }
  entity.lineweight = static_cast<std::int16_t>(r.lineweight);
  if (!r.linetype.empty()) entity.linetype = r.linetype;
  if (std::fabs(r.linetypeScale - 1.0) > 1e-9) entity.linetypeScale = r.linetypeScale;
  if (r.handle != 0) entity.handle = r.handle;
  if (std::fabs(elevation) > 1e-9) entity.elevation = elevation;
  if (r.entityThickness != 0 || std::isnan(r.entityThickness)) entity.thickness = r.entityThickness;
  if (!r.entityMaterialHandle.empty()) readState().pendingEntityMaterials.emplace_back(entity.id, r.entityMaterialHandle);
  if (std::fabs(r.extrusionX) > 1e-9 || std::fabs(r.extrusionY) > 1e-9 || std::fabs(r.extrusionZ - 1) > 1e-9) {
    entity.normal = {r.extrusionX, r.extrusionY, r.extrusionZ};
  }
  if (r.flag290) entity.annotative = true;
  if (r.transparency != 0) entity.transparency = transparencyPercent(r.transparency);
  if (!r.plotStyle.empty()) entity.plotStyleName = r.plotStyle;
  foldNegativeNormal(entity);
}

void buildEntity(PendingEntity& record) {
  if (record.kind.empty()) return;
  std::unique_ptr<engine::Entity> entity = makeEntity(record, false);
  releaseRegionLoopPolylines(record, [&record](std::unique_ptr<engine::Entity> polyline) {
    record.drawing.addEntity(std::move(polyline));
  });
  if (entity) {
    attachXdata(*entity, record, true);
    // The drawing renumbers a handle another entity holds; the layout pass
    // finds the entity at its place, or else by the handle it ended with.
    const engine::Entity* added = record.drawing.addEntity(std::move(entity));
    if (record.paperSpace == 1 && record.handle != 0) notePaperSpaceEntity(record.drawing, *added);
  }
  record.reset();
}

void buildBlockEntity(PendingEntity& record, const EntitySink& sink, bool blockOpen, bool paperSpaceBlock) {
  if (record.kind.empty() || (!blockOpen && !paperSpaceBlock)) return;
  std::unique_ptr<engine::Entity> entity = makeEntity(record, true);
  releaseRegionLoopPolylines(record, sink);
  if (entity) {
    attachXdata(*entity, record, false);
    sink(std::move(entity));
  }
  record.reset();
}

}  // namespace torv::io::dxf
