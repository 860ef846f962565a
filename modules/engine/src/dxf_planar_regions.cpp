/*
 * Replaces REGION-kind 3D solids with native region entities when their body lies in one plane and
 * lays out as a single face. It works through model space, then each layout's own list, then each
 * block definition. For each list, collectRegions builds every replacement before any entry is
 * touched, and the swaps are then made by entity id. planarRegionOfBody finds the common plane,
 * turns its normal to a fixed sign, derives the object coordinate system and elevation, and lays
 * the face out in that frame. It then rounds every number to twelve significant digits and gives
 * each loop a fixed direction and start point. Each new region keeps a clone of its solid and a
 * copy of the layout as its source.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "dxf_planar_regions.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/geom/profile.hpp"

namespace torv::io::dxf {
namespace {

using CollectedRegions = std::vector<std::pair<std::uint64_t, std::unique_ptr<engine::Entity>>>;

// Signed area of a closed loop of lines and bulge arcs; positive when
// counter-clockwise.
double regionLoopArea(const std::vector<math::Vector2>& points, const std::vector<double>& bulges) {
  const std::size_t n = points.size();
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const math::Vector2 a = points[i];
    const math::Vector2 b = points[(i + 1) % n];
    // Shoelace term of the straight chord; the bulge term below adds or removes the circular
    // segment between chord and arc.
    area += (a.x * b.y - b.x * a.y) / 2;
    // Reads one bulge per point, so bulges must be at least as long as points; normaliseRegionLoop
    // resizes them first.
    const double bulge = bulges[i];
    if (bulge == 0) continue;
    const double chord = math::distance(a, b);
    // A bulge is tan(sweep/4). With chord 2 and bulge 1, the sweep is π, the radius is 2·2/4 = 1
    // and the segment is 1/2·(π−0) = π/2, a half disc.
    const double sweep = 4 * std::atan(std::fabs(bulge));
    const double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    const double segment = radius * radius / 2 * (sweep - std::sin(sweep));
    area += bulge > 0 ? segment : -segment;
  }
  return area;
}

// The solid-to-region conversions of one list, collected before any change.
CollectedRegions collectRegions(const std::vector<std::unique_ptr<engine::Entity>>& entities) {
  CollectedRegions found;
  for (const auto& entity : entities) {
    // Only 3D solids are tried; regionFromPlanarSolid then keeps just those of region kind that
    // lay out as one planar face.
    if (entity->type() != engine::EntityType::Solid3D) continue;
    if (auto region = regionFromPlanarSolid(*entity)) found.emplace_back(entity->id, std::move(region));
  }
  return found;
}

void convertPlanarRegionsInBlock(engine::Block& block) {
  CollectedRegions found = collectRegions(block.entities);
  for (auto& [id, region] : found) {
    for (auto& slot : block.entities) {
      // Matches by id and replaces only the first slot with that id; the old solid is destroyed
      // when its slot is overwritten.
      if (slot->id != id) continue;
      region->handle = slot->handle;
      slot = std::move(region);
      break;
    }
  }
}

// The turned unit normal: towards +z, else +y, else +x.
math::Vector3 turnedNormal(math::Vector3 normal) {
  const double length = normal.length();
  // A normal of near-zero length yields the zero vector rather than dividing by it.
  if (length < 1e-10) return {0, 0, 0};
  normal = {normal.x / length, normal.y / length, normal.z / length};
  // The 1e-12 tolerance decides which component is treated as zero. For example, (0,0,-2) becomes
  // (0,0,-1) and is flipped to (0,0,1), and (0,-1,0) becomes (0,1,0).
  const bool flip = normal.z < -1e-12 || (std::fabs(normal.z) <= 1e-12 && normal.y < -1e-12) ||
                    (std::fabs(normal.z) <= 1e-12 && std::fabs(normal.y) <= 1e-12 && normal.x < 0);
  return flip ? math::Vector3{-normal.x, -normal.y, -normal.z} : normal;
}

std::optional<std::vector<geom::ProfileLoop>> singleFaceLoops(const geom::Body& body, const geom::Frame& frame) {
  try {
    auto faces = geom::planarFaceLoops(body, frame);
    // No face or more than one face means the body is not one region.
    if (!faces || faces->size() != 1) return std::nullopt;
    return std::move(faces->front());
  } catch (...) {
    // The kernel failing to lay the face out counts as no region.
    return std::nullopt;
  }
}

}  // namespace

double roundToTwelveDigits(double value) {
  if (std::fabs(value) < 1e-10) return 0;
  const std::optional<double> read = core::parseNumber(core::generalText(value, 12));
  // If the twelve-digit text does not parse back, the unrounded value is kept.
  return read ? *read : value;
}

void normaliseRegionLoop(std::vector<math::Vector2>& points, std::vector<double>& bulges, bool counterClockwise) {
  // Pads bulges with zeros, or cuts them, to one per point.
  bulges.resize(points.size(), 0.0);
  const std::size_t n = points.size();
  if (n < 2) return;
  const double area = regionLoopArea(points, bulges);
  // The test !(area > 0) also catches a zero-area loop, so such a loop asked to be
  // counter-clockwise is reversed.
  if ((counterClockwise && !(area > 0)) || (!counterClockwise && area > 0)) {
    std::vector<math::Vector2> reversedPoints(n);
    std::vector<double> reversedBulges(n);
    for (std::size_t i = 0; i < n; ++i) {
      reversedPoints[i] = points[n - 1 - i];
      // Bulge i belongs to the edge from point i to point i+1, and reversing an edge negates its
      // bulge. With n = 3, the new bulges are the negations of old bulges 1, 0 and 2.
      reversedBulges[i] = -bulges[(2 * n - i - 2) % n];
    }
    points = std::move(reversedPoints);
    bulges = std::move(reversedBulges);
  }
  std::size_t start = 0;
  // Picks the point with the smallest x; x values within 1e-9 count as equal and are then decided
  // by the smaller y.
  for (std::size_t i = 1; i < n; ++i) {
    const double dx = points[i].x - points[start].x;
    if (dx < -1e-9 || (std::fabs(dx) <= 1e-9 && points[i].y < points[start].y - 1e-9)) start = i;
  }
  // Points and bulges rotate by the same amount, so each bulge stays with the point its edge
  // starts from.
  std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start), points.end());
  std::rotate(bulges.begin(), bulges.begin() + static_cast<std::ptrdiff_t>(start), bulges.end());
}

std::optional<PlanarRegionLayout> planarRegionOfBody(const geom::Body& body) {
  const auto plane = geom::commonPlane(body);
  if (!plane) return std::nullopt;
  PlanarRegionLayout layout;
  layout.normal = turnedNormal(plane->second);
  const engine::Ocs ocs = engine::ocsFromNormal(layout.normal);
  // The elevation is the plane's point measured along the OCS z axis, so the frame below places
  // the layout plane at that height.
  layout.elevation = roundToTwelveDigits(math::dot(plane->first, ocs.zAxis));
  const geom::Frame frame{ocs.zAxis * layout.elevation, ocs.zAxis, ocs.xAxis};
  auto loops = singleFaceLoops(body, frame);
  if (!loops) return std::nullopt;
  for (geom::ProfileLoop& loop : *loops) {
    engine::RegionLoop read;
    read.vertices = std::move(loop.points);
    read.bulges = std::move(loop.bulges);
    read.bulges.resize(read.vertices.size(), 0.0);
    for (math::Vector2& p : read.vertices) p = {roundToTwelveDigits(p.x), roundToTwelveDigits(p.y)};
    for (double& b : read.bulges) b = roundToTwelveDigits(b);
    // Only the first loop laid out is turned counter-clockwise; every later loop is turned
    // clockwise.
    normaliseRegionLoop(read.vertices, read.bulges, layout.loops.empty());
    layout.loops.push_back(std::move(read));
  }
  return layout;
}

std::unique_ptr<engine::Entity> regionFromPlanarSolid(const engine::Entity& entity) {
  const auto* solid = dynamic_cast<const engine::Solid3DEntity*>(&entity);
  // Returns null for anything that is not a 3D solid of region kind.
  if (solid == nullptr || solid->kind != engine::SolidKind::Region) return nullptr;
  const core::Result<geom::Body>& body = solid->body();
  // A solid whose body fails to build is left unconverted.
  if (core::isError(body)) return nullptr;
  std::optional<PlanarRegionLayout> layout = planarRegionOfBody(core::valueOf(body));
  if (!layout) return nullptr;
  auto region = std::make_unique<engine::RegionEntity>();
  region->copyPropertiesFrom(*solid, true);
  // The loops are copied here because they are moved into the source further down.
  region->setLoops(std::vector<engine::RegionLoop>(layout->loops));
  region->normal = layout->normal;
  region->elevation = layout->elevation;
  region->handle = solid->handle;
  auto source = std::make_shared<engine::RegionSource>();
  // The source holds its own clone, so the original solid can be destroyed when the region
  // replaces it.
  source->solid = std::shared_ptr<const engine::Entity>(solid->clone());
  source->loops = std::move(layout->loops);
  source->normal = layout->normal;
  source->elevation = layout->elevation;
  region->source = std::move(source);
  return region;
}

void convertPlanarRegionsInModelSpace(engine::Drawing& drawing) {
  CollectedRegions found = collectRegions(drawing.entities());
  // A region whose solid has gone is destroyed with the list.
  for (auto& [id, region] : found) drawing.replaceEntity(id, std::move(region));
}

void convertPlanarRegionsInLayout(engine::Layout& layout) {
  CollectedRegions found = collectRegions(layout.entities());
  for (auto& [id, region] : found) layout.replace(id, std::move(region));
}

void convertPlanarRegions(engine::Drawing& drawing) {
  convertPlanarRegionsInModelSpace(drawing);
  // Null layout and block records are skipped.
  for (auto& [name, layout] : drawing.layouts.records) {
    if (layout) convertPlanarRegionsInLayout(*layout);
  }
  for (auto& [name, block] : drawing.blocks.records) {
    if (block) convertPlanarRegionsInBlock(*block);
  }
}

}  // namespace torv::io::dxf
