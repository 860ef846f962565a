#include "torv/engine/solid3d.hpp"

#include <atomic>
#include <limits>
#include <utility>

#include "plane_math.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::engine {
namespace {

// One counter for every solid of every drawing on every thread, so that a
// revision never repeats within a run.
std::atomic<std::uint64_t> solidRevisions{1};

std::uint64_t freshRevision() noexcept { return solidRevisions.fetch_add(1, std::memory_order_relaxed); }

std::shared_ptr<const core::Result<geom::Body>> cachedResult(core::Result<geom::Body> result) {
  return std::make_shared<const core::Result<geom::Body>>(std::move(result));
}

// The kind a stored body makes: solids a 3D solid, a mix a body; sheets stay
// a surface, or become a region when flat, else a body.
SolidKind kindOfStored(geom::Body::Kind made, SolidKind before, const geom::Body& body) {
  if (made == geom::Body::Kind::solid) return SolidKind::Solid3D;
  if (made == geom::Body::Kind::mixed) return SolidKind::Body;
  if (before == SolidKind::Surface) return SolidKind::Surface;
  return body.isPlanar() ? SolidKind::Region : SolidKind::Body;
}

// Moves the ACIS data in the form in use; data that do not read or do not
// move stay as they were.
void moveAcisData(Solid3DEntity& solid, const math::Matrix4& m) {
  geom::acis::Model model;
  if (!solid.sab.empty() && geom::acis::parseSab(model, solid.sab)) {
    if (model.applyTransform(m)) solid.sab = model.sabBytes();
    return;
  }
  if (!solid.sat.empty() && geom::acis::parseSat(model, solid.sat) && model.applyTransform(m))
    solid.sat = model.satLines();
}

}  // namespace

Solid3DEntity::Solid3DEntity() : revision(freshRevision()) {}

Solid3DEntity::Solid3DEntity(SolidKind kind, std::vector<std::uint8_t> sab, std::vector<std::string> sat,
                             std::int32_t modelerVersion)
    : kind(kind), revision(freshRevision()) {
  setAcisData(std::move(sab), std::move(sat), modelerVersion);
}

const core::Result<geom::Body>& Solid3DEntity::body() const {
  if (!bodyCache) {
    // A failed reading is cached too: the reader is not asked again until
    // the data change.
    bodyCache = sab.empty() && sat.empty() ? cachedResult(core::refused("The solid has no ACIS model"))
                                           : cachedResult(geom::acis::toBody(sab, sat));
  }
  return *bodyCache;
}

core::Result<bool> Solid3DEntity::setBody(const geom::Body& body) {
  const geom::Body::Kind made = body.kind();
  if (made == geom::Body::Kind::empty || made == geom::Body::Kind::wire)
    return core::refused("A 3D solid needs a solid or surface body");
  core::Result<std::vector<std::string>> lines = geom::acis::fromBody(body);
  if (core::isError(lines)) return core::errorOf(lines);
  std::optional<std::vector<std::uint8_t>> bytes = geom::acis::satToSab(core::valueOf(lines));
  if (!bytes) return core::refused("The written ACIS model could not be converted to binary");

  const SolidKind now = kindOfStored(made, kind, body);
  if (kind == SolidKind::Surface && now == SolidKind::Surface) {
    surface.className = "SURFACE";
    surface.fields.clear();
  }
  kind = now;
  setAcisData(std::move(*bytes), {}, 1);
  // The body given is the model; it is not read back from the data.
  bodyCache = cachedResult(body);
  // The procedural records no longer describe the model.
  for (const char* application : {kPrimitiveApplication, kSweepApplication, kRevolveApplication, kLoftApplication})
    removeXdata(application);
  return true;
}

void Solid3DEntity::setAcisData(std::vector<std::uint8_t> bytes, std::vector<std::string> lines,
                                std::int32_t version) {
  if (bytes.empty() && !lines.empty()) {
    if (auto converted = geom::acis::satToSab(lines)) {
      bytes = std::move(*converted);
      lines.clear();
    }
  }
  sab = std::move(bytes);
  sat = std::move(lines);
  modelerVersion = version;
  renewGuid();
  wireframe = geom::acis::extractWireframe(sab, sat, 4);
  isolineCache.reset();
  bodyCache.reset();
  revision = freshRevision();
}

void Solid3DEntity::setSurfaceData(SurfaceData data) {
  surface.className = std::move(data.className);
  surface.u = data.u;
  surface.v = data.v;
  surface.fields = std::move(data.fields);
}

void Solid3DEntity::renewGuid() {
  if (!guid.empty()) guid = newGuidText();
}

math::Bounds2 Solid3DEntity::bounds() const {
  math::Bounds2 box;
  for (const auto& polyline : wireframe)
    for (const math::Vector3& p : polyline) box.add(math::Vector2{p.x, p.y});
  return box;
}

void Solid3DEntity::transform(const math::Matrix4& m) {
  for (auto& polyline : wireframe)
    for (math::Vector3& p : polyline) p = m.transformPoint(p);
  isolineCache.reset();
  revision = freshRevision();
  // The cached body is moved rather than read again; one that cannot move
  // is dropped.
  if (bodyCache && !core::isError(*bodyCache)) {
    core::Result<geom::Body> moved = core::valueOf(*bodyCache).transformed(m);
    bodyCache = core::isError(moved) ? nullptr : cachedResult(std::move(moved));
  } else {
    bodyCache.reset();
  }
  if (kind == SolidKind::Surface) untransformedCurves += surface.transform(m);
  renewGuid();
  moveAcisData(*this, m);
  transformProceduralRecords(*this, m);
}

std::unique_ptr<Entity> Solid3DEntity::clone() const {
  auto copy = std::make_unique<Solid3DEntity>();
  copy->kind = kind;
  copy->sab = sab;
  copy->sat = sat;
  copy->modelerVersion = modelerVersion;
  copy->guid = guid;
  copy->hasHistory = hasHistory;
  copy->surface = surface;
  copy->untransformedCurves = untransformedCurves;
  copy->wireframe = wireframe;
  copy->bodyCache = bodyCache;
  copy->isolineCache = isolineCache;
  copy->isolineCacheDensity = isolineCacheDensity;
  copy->revision = revision;
  // With the xdata, so that the procedural records travel with the copy.
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// The first segment of least distance wins; segments are taken in x and y.
math::Vector2 Solid3DEntity::closestPoint(math::Vector2 q) const {
  math::Vector2 best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& polyline : wireframe)
    for (std::size_t i = 1; i < polyline.size(); ++i) {
      const math::Vector2 a{polyline[i - 1].x, polyline[i - 1].y};
      const math::Vector2 b{polyline[i].x, polyline[i].y};
      const math::Vector2 candidate = nearestOnSegment(a, b, q, 1e-10);
      const double d = math::distance(q, candidate);
      if (d < bestDistance) {
        best = candidate;
        bestDistance = d;
      }
    }
  return best;
}

std::vector<math::Vector2> Solid3DEntity::gripPoints() const {
  const math::Bounds2 box = worldBounds();
  if (box.isEmpty()) return {};
  return {box.centre()};
}

void Solid3DEntity::moveGrip(std::size_t index, math::Vector2 target) {
  const std::vector<math::Vector2> grips = gripPoints();
  if (index >= grips.size()) return;
  const math::Vector2 by = target - grips[index];
  transformEntity(*this, math::Matrix4::translation({by.x, by.y, 0}));
}

}  // namespace torv::engine
