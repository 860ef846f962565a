#include "dxf_acis.hpp"
#include "dxf_entities.hpp"
#include "torv/engine/region.hpp"

namespace torv::io::dxf {

// A REGION written as loops of points; one without loops is left to the
// solid reader.
std::unique_ptr<engine::Entity> buildRegionKind(PendingEntity& r, bool inBlocks) {
  if (r.regionLoops.empty()) return buildAcisKind(r, inBlocks);
  auto region = std::make_unique<engine::RegionEntity>();
  for (engine::RegionLoop& loop : r.regionLoops) {
    if (loop.vertices.empty()) continue;
    loop.bulges.resize(loop.vertices.size(), 0.0);
    region->addLoop(std::move(loop));
  }
  applyCommonProperties(*region, r, entityElevation(r.kind, r.elevation38, r.z30));
  return region;
}

}  // namespace torv::io::dxf
