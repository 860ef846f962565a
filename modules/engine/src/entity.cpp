/*
 * Base entity behaviour: a process-wide unique id, copying of display properties, a
 * per-application xdata map that is allocated on first use and freed when its last entry is
 * removed, and the check for a non-default extrusion normal.
 */
#include "torv/engine/entity.hpp"

#include <atomic>
#include <cmath>

#include "planar_kind.hpp"

namespace torv::engine {
namespace {

// Entities may be made on several threads at once (readers, display lists);
// an atomic counter keeps their ids unique without a lock.
std::atomic<std::uint64_t> entityCounter{0};

}  // namespace

// fetch_add returns the old value, so ids start at 1; relaxed ordering suffices because only
// uniqueness is needed.
Entity::Entity() : id(entityCounter.fetch_add(1, std::memory_order_relaxed) + 1) {}

Entity::~Entity() = default;

double Entity::distanceTo(math::Vector2 point) const { return math::distance(point, closestPoint(point)); }

// When the source is this entity, names, handles and owned copies are skipped, and only plain
// values are reassigned. Without withXdata, the existing xdata is kept.
void Entity::copyPropertiesFrom(const Entity& source, bool withXdata) {
  if (&source != this) {
    layer = source.layer;
    linetype = source.linetype;
    plotStyleName = source.plotStyleName;
    material = source.material;
    reactorHandles = source.reactorHandles;
  }
  color = source.color;
  linetypeScale = source.linetypeScale;
  lineweight = source.lineweight;
  transparency = source.transparency;
  visible = source.visible;
  elevation = source.elevation;
  thickness = source.thickness;
  normal = source.normal;
  extrusionFlipped = source.extrusionFlipped;
  annotative = source.annotative;
  annotationScale = source.annotationScale;
  if (&source == this) return;
  objectScales = source.objectScales ? std::make_unique<std::vector<std::string>>(*source.objectScales) : nullptr;
  if (withXdata) xdata_ = source.xdata_ ? std::make_unique<XdataMap>(*source.xdata_) : nullptr;
}

const std::vector<XdataValue>* Entity::xdata(std::string_view application) const {
  if (!xdata_) return nullptr;
  auto found = xdata_->find(std::string(application));
  return found == xdata_->end() ? nullptr : &found->second;
}

// Replaces the application's values entirely and leaves the caller's vector empty.
void Entity::setXdata(const std::string& application, std::vector<XdataValue>&& values) {
  if (!xdata_) xdata_ = std::make_unique<XdataMap>();
  (*xdata_)[application] = std::move(values);
  values.clear();
}

// Freeing an emptied map keeps a null map as the only form of "no xdata".
bool Entity::removeXdata(const std::string& application) {
  if (!xdata_) return false;
  const bool erased = xdata_->erase(application) > 0;
  if (xdata_->empty()) xdata_.reset();
  return erased;
}

// For example, a planar entity with normal (0, 0, -1) has an OCS, while one with (0, 0, 1) does
// not.
bool Entity::hasObjectCoordinateSystem() const {
  if (!isPlanarKind(type())) return false;
  return std::fabs(normal.x) >= 1e-12 || std::fabs(normal.y) >= 1e-12 || !(normal.z > 0);
}

}  // namespace torv::engine
