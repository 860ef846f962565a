#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/entity_type.hpp"
#include "torv/engine/xdata.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

struct LoftRecord;
struct PrimitiveRecord;
struct RevolveRecord;
struct SweepRecord;

using XdataMap = std::unordered_map<std::string, std::vector<XdataValue>>;

// The base of every drawing entity: its identity, the properties all kinds
// share, the applications' extended data and the operations that drawing
// code uses without knowing the kind. Entities are owned through
// std::unique_ptr by a drawing, a layout or a block, and copied only by
// `clone`. One thread at a time changes an entity.
class Entity {
 public:
  // Unique among all entities made in this process run; never reused or copied.
  const std::uint64_t id;
  // The handle in its drawing; 0 until the drawing gives one.
  std::uint64_t handle = 0;
  // Handles of linked objects; carried and copied, not interpreted.
  std::vector<std::uint64_t> reactorHandles;
  // Arrived with the normal (0, 0, -1) and was mirrored onto (0, 0, 1).
  bool extrusionFlipped = false;
  std::string layer = "0";
  Color color;
  std::string linetype = "ByLayer";
  double linetypeScale = 1.0;
  // Hundredths of a millimetre; -1 by layer, -2 by block, -3 default.
  std::int16_t lineweight = -1;
  std::int32_t transparency = 0;  // 0: none set
  bool visible = true;
  double elevation = 0;
  double thickness = 0;
  math::Vector3 normal{0, 0, 1};
  std::string material;
  std::string plotStyleName = "ByLayer";
  bool annotative = false;
  double annotationScale = 1.0;
  // Names of the attached annotation scales; null until set.
  std::unique_ptr<std::vector<std::string>> objectScales;

  Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity();

  [[nodiscard]] virtual EntityType type() const = 0;
  // The box in the entity's own plane; empty when it has no geometry.
  [[nodiscard]] virtual math::Bounds2 bounds() const = 0;
  virtual void transform(const math::Matrix4& matrix) = 0;
  // A deep copy with properties and xdata, a new id and handle 0.
  [[nodiscard]] virtual std::unique_ptr<Entity> clone() const = 0;
  // Classes without a rule of their own call Entity::distanceTo: the
  // distance to closestPoint.
  [[nodiscard]] virtual double distanceTo(math::Vector2 point) const = 0;
  [[nodiscard]] virtual math::Vector2 closestPoint(math::Vector2 point) const = 0;
  [[nodiscard]] virtual std::vector<math::Vector2> gripPoints() const = 0;
  // An index the class does not know is ignored.
  virtual void moveGrip(std::size_t index, math::Vector2 target) = 0;

  void setLayer(std::string name) { layer = std::move(name); }
  // Copies every common property but id and handle; the xdata only when asked.
  void copyPropertiesFrom(const Entity& source, bool withXdata);

  // The list stored under exactly this application name, or null.
  [[nodiscard]] const std::vector<XdataValue>* xdata(std::string_view application) const;
  // Replaces any list under the name; `values` is left empty.
  void setXdata(const std::string& application, std::vector<XdataValue>&& values);
  // True when a list was erased. An emptied store is freed.
  bool removeXdata(const std::string& application);
  // The whole store; null while the entity has no xdata.
  [[nodiscard]] const XdataMap* xdataMap() const noexcept { return xdata_.get(); }
  // The application names holding xdata, in the store's order; empty
  // without xdata.
  [[nodiscard]] std::vector<std::string> xdataApplications() const;

  // Procedural records kept in the xdata (torv/engine/procedural_records.hpp):
  // none without a list or when it does not parse. A setter replaces the list.
  [[nodiscard]] std::optional<LoftRecord> loftRecord() const;
  [[nodiscard]] std::optional<PrimitiveRecord> primitiveRecord() const;
  [[nodiscard]] std::optional<RevolveRecord> revolveRecord() const;
  [[nodiscard]] std::optional<SweepRecord> sweepRecord() const;
  void setLoftRecord(const LoftRecord& record);
  void setPrimitiveRecord(const PrimitiveRecord& record);
  void setRevolveRecord(const RevolveRecord& record);
  void setSweepRecord(const SweepRecord& record);
  // Whether any of the four procedural applications is present, parsed or not.
  [[nodiscard]] bool hasProceduralRecord() const;

  // A planar kind whose normal is not (0, 0, +z): its geometry lies in an
  // object coordinate system of its own.
  [[nodiscard]] bool hasObjectCoordinateSystem() const;
  // `bounds` carried into the drawing's x and y through the OCS.
  [[nodiscard]] math::Bounds2 worldBounds() const;
  // The distance from a drawing point to the entity, the point moved along +z
  // onto the entity's plane; the largest double when there is nothing to
  // measure to.
  [[nodiscard]] double distanceToInDrawing(math::Vector2 point) const;

 private:
  std::unique_ptr<XdataMap> xdata_;
};

}  // namespace torv::engine
