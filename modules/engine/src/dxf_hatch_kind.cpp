/*
 * Builds a HatchEntity from a pending HATCH record. Loops come from the boundary paths when those
 * give any, and otherwise from the point loops gathered while reading. The fill kind, pattern
 * data, associations, seed points, gradient and common properties are then set, with the pattern
 * scale and angle in place before the pattern is resolved.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"

namespace torv::io::dxf {
namespace {

constexpr double kHatchKindRadiansPerDegree = 0.017453292519943295;

// The plain point loops the reader gathered, for a hatch whose boundary
// paths give nothing.
std::vector<engine::HatchLoop> pointLoops(PendingEntity& r) {
  // The loop still being gathered is moved into the finished list with its flags, so the last loop
  // is not lost.
  if (!r.hatchCurrentLoop.empty()) {
    r.hatchPointLoops.push_back(std::move(r.hatchCurrentLoop));
    r.hatchPointLoopFlags.push_back(r.hatchCurrentFlags);
    r.hatchCurrentLoop.clear();
  }
  std::vector<engine::HatchLoop> loops;
  for (std::size_t i = 0; i < r.hatchPointLoops.size(); ++i) {
    // Loops with fewer than 3 points are dropped; a loop with no flags entry counts as not inner.
    if (r.hatchPointLoops[i].size() < 3) continue;
    engine::HatchLoop loop;
    loop.vertices = std::move(r.hatchPointLoops[i]);
    loop.inner = i < r.hatchPointLoopFlags.size() && (r.hatchPointLoopFlags[i] & 1) == 0;
    loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<HatchPatternLineRecord> patternLines(const PendingEntity& r) {
  std::vector<HatchPatternLineRecord> records;
  for (const GroupCodePair& pair : r.hatchPatternPairs) readHatchPatternLine(pair.code, toReal(pair.value), records);
  return records;
}

}  // namespace

std::unique_ptr<engine::Entity> buildHatchKind(PendingEntity& r, bool) {
  std::vector<engine::HatchLoop> loops = pointLoops(r);
  std::vector<engine::HatchLoop> paths = readHatchBoundaryPaths(r.hatchBoundaryPairs);
  if (!paths.empty()) loops = std::move(paths);
  std::uint8_t fill = 1;
  // 70 = 1 gives fill 0; otherwise pattern type 0 gives 2, and every other case gives 1.
  if (r.int70 == 1) {
    fill = 0;
  } else if (r.hatchPatternType == 0) {
    fill = 2;
  }
  auto hatch = std::make_unique<engine::HatchEntity>(std::move(loops), fill, r.name2);
  hatch->patternScale = r.real41;
  hatch->patternDouble = r.hatchPatternDouble;
  // An island style outside 0 to 2 becomes 0.
  hatch->islandStyle = r.hatchStyle >= 0 && r.hatchStyle <= 2 ? r.hatchStyle : 0;
  if (r.int71 == 1) readHatchAssociations(*hatch, r.hatchBoundaryPairs);
  // The angle is converted to radians before resolveHatchPattern, which reads it along with
  // patternScale.
  hatch->patternAngle = r.angle52 * kHatchKindRadiansPerDegree;
  resolveHatchPattern(*hatch, r.drawing, patternLines(r));
  hatch->setSeedPoints(std::move(r.hatchExtras.seedPoints));
  hatch->setGradient(std::move(r.hatchExtras.gradient));
  applyCommonProperties(*hatch, r, entityElevation(r.kind, r.elevation38, r.z30));
  return hatch;
}

}  // namespace torv::io::dxf
