#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torv/engine/drawing.hpp"
#include "torv/engine/raw_group.hpp"

// The finishing steps of a DXF load, after the last section, in the order
// the driver runs them.
namespace torv::io::dxf {

// Every entity of the drawing by id: model space, layouts and blocks. The
// pending lists name entities by id; one index serves a whole step. It is
// built on the first lookup, so a step with nothing pending costs no pass
// over a large drawing.
class EntityIdIndex {
 public:
  explicit EntityIdIndex(engine::Drawing& drawing) : drawing_(drawing) {}
  [[nodiscard]] engine::Entity* find(std::uint64_t id) const;
  template <class Kind>
  [[nodiscard]] Kind* find(std::uint64_t id) const {
    return dynamic_cast<Kind*>(find(id));
  }

 private:
  void build() const;

  engine::Drawing& drawing_;
  mutable bool built_ = false;
  mutable std::unordered_map<std::uint64_t, engine::Entity*> byId_;
};

// Calls `visit` for every entity: model space, then every block in table
// order, then every layout in table order.
template <class Visit>
void forEachEntity(engine::Drawing& drawing, Visit&& visit) {
  for (const auto& entity : drawing.entities()) visit(*entity);
  for (auto& [name, block] : drawing.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
  for (auto& [name, layout] : drawing.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
}

// Entry handle to entry name over every dictionary; a later entry wins.
[[nodiscard]] std::unordered_map<std::string, std::string> dictionaryEntryNames();

void linkBlockReferences(engine::Drawing& drawing);
void resolveGroups(engine::Drawing& drawing);
void resolveDimStyleReferences(engine::Drawing& drawing);
void applyHeaderSettings(engine::Drawing& drawing);
void resolveLayerStates(engine::Drawing& drawing);
void resolveLayerFilters(engine::Drawing& drawing);
void resolveMLeaderStyles(engine::Drawing& drawing);
void resolveMaterialsAndVisualStyles(engine::Drawing& drawing);
// Procedural records of 3D solids from their solid history; part of the
// step above.
void applySolidHistories(engine::Drawing& drawing, const EntityIdIndex& index);
void resolveMLeaderReferences(engine::Drawing& drawing);
void resolveTableStyles(engine::Drawing& drawing);
void applyCurrentStyles(engine::Drawing& drawing);
void resolveTableEntities(engine::Drawing& drawing);
void resolveImageDefinitions(engine::Drawing& drawing);
void resolvePlotStyleNames(engine::Drawing& drawing);
void resolveClipBoundaries(engine::Drawing& drawing);
void applyApplicationData(engine::Drawing& drawing);
void resolveShapeFiles(engine::Drawing& drawing, const std::filesystem::path& folder);
void selectCurrentLayout(engine::Drawing& drawing);

// The drawing properties an XRECORD "DWGPROPS COOKIE" or a SUMMARYINFO
// object carries; other objects change nothing.
void readDrawingPropertiesObject(std::string_view type, const std::vector<engine::RawGroup>& pairs,
                                 engine::Drawing& drawing);

}  // namespace torv::io::dxf

#include "torv/math/matrix.hpp"

namespace torv::engine {
class Entity;
}

namespace torv::io::dxf {

// What the ACIS data of a solid says about its body: the first body's
// frame, the face, edge and vertex counts and the box of its points.
struct AcisFingerprint {
  bool valid = false;
  math::Matrix4 frame;
  std::int64_t faces = 0;
  std::int64_t edges = 0;
  std::int64_t vertices = 0;
  math::Vector3 minimum;
  math::Vector3 maximum;
};

// Compares the frame record (its reals and integers in order) with the
// fingerprint, then keeps, moves or drops the procedural records.
void applyAcisFrameRecord(engine::Entity& solid, const std::vector<double>& reals,
                          const std::vector<std::int32_t>& integers, const AcisFingerprint& fingerprint);

}  // namespace torv::io::dxf
