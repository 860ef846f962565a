/*
 * Builds leader, multileader and subdivision-mesh entities from a pending record and applies the
 * common properties. For multileaders, it also queues style and block handles against the entity
 * id in the shared read state.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::io::dxf {

std::unique_ptr<engine::Entity> buildLeaderKind(PendingEntity& r, bool inBlocks) {
  // In blocks, the noPendingVertex flag decides whether x10/y20 still holds a vertex. Elsewhere, a
  // non-empty list implies it does. Fewer than two vertices yields null.
  const bool pending = inBlocks ? !r.noPendingVertex : !r.leaderVertices.empty();
  if (pending) r.leaderVertices.push_back({r.x10, r.y20});
  if (r.leaderVertices.size() < 2) return nullptr;
  auto leader = std::make_unique<engine::LeaderEntity>(std::move(r.leaderVertices), r.text);
  leader->hasArrow = r.leaderInt71 != 0;
  leader->splined = r.int72 == 1;
  if (r.real40 > 0) leader->textHeight = r.real40;
  leader->arrowSize = r.drawing.dimStyles.effectiveArrowSize(r.text3, acadXdataOverride(r.xdata, 41),
                                                             acadXdataOverride(r.xdata, 40));
  completeLeader(*leader, r.leaderExtras, r.xdata, r.drawing.dimStyles, r.text3);
  // Its dimension overrides have been used.
  r.xdata.erase("ACAD");
  applyCommonProperties(*leader, r, entityElevation(r.kind, r.elevation38, r.z30));
  return leader;
}

std::unique_ptr<engine::Entity> buildMLeaderKind(PendingEntity& r, bool) {
  MLeaderRead read = readMLeader(r.rawPairs);
  double elevation = 0;
  // A nonzero group 38 elevation wins over the first context elevation.
  if (std::fabs(r.elevation38) > 1e-9) {
    elevation = r.elevation38;
  } else if (read.elevation) {
    elevation = *read.elevation;
  }
  r.flag290 = read.annotative;
  applyCommonProperties(*read.entity, r, elevation);
  if (!read.styleHandle.empty()) readState().pendingMLeaderStyles.emplace_back(read.entity->id, read.styleHandle);
  if (!read.blockHandle.empty()) readState().pendingMLeaderBlocks.emplace_back(read.entity->id, read.blockHandle);
  return std::move(read.entity);
}

std::unique_ptr<engine::Entity> buildMeshKind(PendingEntity& r, bool) {
  std::unique_ptr<engine::SubDMeshEntity> mesh = readSubDMesh(r.rawPairs);
  if (!mesh) return nullptr;
  applyCommonProperties(*mesh, r, 0);
  return mesh;
}

}  // namespace torv::io::dxf
