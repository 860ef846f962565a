#include "dxf_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/region.hpp"

// A region written as one LWPOLYLINE per loop, each carrying "TORV_REGION"
// (loop index, loop count). The loops gather until the last one; the
// polylines wait beside them, so that a sequence that breaks off gives them
// back rather than losing them.
namespace torv::io::dxf {
namespace {

struct LoopTag {
  std::int32_t index = 0;
  std::int32_t count = 0;
};

std::optional<LoopTag> loopTag(const engine::XdataMap& xdata) {
  const auto found = xdata.find("TORV_REGION");
  if (found == xdata.end() || found->second.size() < 2) return std::nullopt;
  const auto* index = std::get_if<std::int32_t>(&found->second[0].value);
  const auto* count = std::get_if<std::int32_t>(&found->second[1].value);
  if (index == nullptr || count == nullptr || *count < 1) return std::nullopt;
  return LoopTag{*index, *count};
}

engine::RegionLoop loopOf(const engine::PolylineEntity& polyline) {
  engine::RegionLoop loop{polyline.vertices, polyline.bulges};
  loop.bulges.resize(loop.vertices.size(), 0.0);
  return loop;
}

}  // namespace

std::unique_ptr<engine::Entity> regionFromLoopPolyline(PendingEntity& r, std::unique_ptr<engine::PolylineEntity> polyline) {
  const std::optional<LoopTag> tag = loopTag(r.xdata);
  if (!tag) return polyline;
  RegionLoopSequence& sequence = r.regionSequence;
  if (tag->index == 0) sequence.releaseHeld();
  sequence.loops.push_back(loopOf(*polyline));
  if (tag->index + 1 < tag->count) {
    for (auto& [application, items] : r.xdata) polyline->setXdata(application, std::move(items));
    r.xdata.clear();
    r.xdataApp.clear();
    sequence.held.push_back(std::move(polyline));
    return nullptr;
  }
  auto region = std::make_unique<engine::RegionEntity>();
  region->setLoops(std::move(sequence.loops));
  sequence.loops.clear();
  sequence.held.clear();
  applyCommonProperties(*region, r, r.elevation38);
  return region;
}

void releaseRegionLoopPolylines(PendingEntity& record, const EntitySink& sink, bool endOfSequence) {
  RegionLoopSequence& sequence = record.regionSequence;
  if (endOfSequence) sequence.releaseHeld();
  for (auto& polyline : sequence.released) sink(std::move(polyline));
  sequence.released.clear();
}

void RegionLoopSequence::releaseHeld() {
  loops.clear();
  for (auto& polyline : held) released.push_back(std::move(polyline));
  held.clear();
}

}  // namespace torv::io::dxf
