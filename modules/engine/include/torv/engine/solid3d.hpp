#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/surface_data.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// Native file spellings: "Solid3D", "Body", "Region", "Surface".
enum class SolidKind : std::uint8_t { Solid3D = 0, Body = 1, Region = 2, Surface = 3 };

// A 3D solid, body, region or surface of a drawing. The engine models
// nothing itself: it keeps the ACIS model as data, a wireframe to show it,
// optional procedural surface data and, in its xdata, optional procedural
// records. Geometry goes in and out through the ACIS reader and writer of the
// geometry layer, and the body read is cached until the data change.
class Solid3DEntity : public Entity {
 public:
  using Wireframe = std::vector<std::vector<math::Vector3>>;

  SolidKind kind = SolidKind::Solid3D;
  // The model in use is `sab` when it is not empty, else `sat`.
  std::vector<std::uint8_t> sab;
  std::vector<std::string> sat;
  std::int32_t modelerVersion = 1;
  // Empty, or a braced UUID text; renewed whenever the model changes.
  std::string guid;
  // Came from a file with a creation history.
  bool hasHistory = false;
  SurfaceData surface;  // meaningful for a surface
  // Embedded surface curves that transforms could not carry.
  std::int32_t untransformedCurves = 0;
  // Display polylines at isoline density 4.
  Wireframe wireframe;
  // What `body` returns, failures included; filled lazily, shared with clones.
  mutable std::shared_ptr<const core::Result<geom::Body>> bodyCache;
  // A wireframe at `isolineCacheDensity`, filled by the display lists.
  std::shared_ptr<const Wireframe> isolineCache;
  std::int32_t isolineCacheDensity = 4;
  // Room for caches to come: released with the entity, never copied.
  std::array<std::shared_ptr<const void>, 2> spareCaches;
  // Changes whenever the ACIS data or the geometry change.
  std::uint64_t revision;

  Solid3DEntity();
  // The file readers' form: the data go through setAcisData.
  Solid3DEntity(SolidKind kind, std::vector<std::uint8_t> sab, std::vector<std::string> sat,
                std::int32_t modelerVersion);

  // The body of the ACIS data, read once per change of the data: code 1
  // without data, else the reader's result. Not to be called on one entity
  // from two threads at once.
  [[nodiscard]] const core::Result<geom::Body>& body() const;
  // Stores a body of solids or sheets as the model and drops the procedural
  // records. A failure changes nothing.
  [[nodiscard]] core::Result<bool> setBody(const geom::Body& body);
  // Takes both lists over; SAT lines alone are converted to SAB when they can be.
  void setAcisData(std::vector<std::uint8_t> sab, std::vector<std::string> sat, std::int32_t modelerVersion);
  void setSurfaceData(SurfaceData data);
  // A non-empty guid becomes a new one; an empty one stays empty.
  void renewGuid();
  // Gives the solid back the GUID text a file stored for it.
  void setGuid(std::string text) { guid = std::move(text); }

  [[nodiscard]] EntityType type() const override { return EntityType::Solid3D; }
  // The box of the wireframe's x and y.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Never fails: what cannot follow the matrix is dropped, kept or counted.
  void transform(const math::Matrix4& matrix) override;
  // Keeps guid and revision and shares the cached body and isolines.
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // On the wireframe seen from above; (0, 0) without a segment.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The centre of the box, when there is one.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Moves the whole solid.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

// A new random version-4 UUID: "{xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx}" in
// lower case, 38 characters. Each thread has its own generator.
[[nodiscard]] std::string newGuidText();

}  // namespace torv::engine
