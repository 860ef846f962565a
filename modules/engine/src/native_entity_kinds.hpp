#pragma once

// The record readers and writers of each entity kind, joined into one list
// by entity_json.cpp. A reader builds the entity from the kind's members
// only; the common members follow.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "json_encodings.hpp"
#include "torv/engine/entity.hpp"

namespace torv::engine::records {

using Reader = std::unique_ptr<Entity> (*)(const Json& record);
using Writer = void (*)(const Entity& entity, Json& record);

#define TORV_ENTITY_RECORD(Name)                          \
  [[nodiscard]] std::unique_ptr<Entity> read##Name(const Json& record); \
  void write##Name(const Entity& entity, Json& record);

TORV_ENTITY_RECORD(Line)
TORV_ENTITY_RECORD(Circle)
TORV_ENTITY_RECORD(Arc)
TORV_ENTITY_RECORD(Polyline)
TORV_ENTITY_RECORD(Point)
TORV_ENTITY_RECORD(Text)
TORV_ENTITY_RECORD(MText)
TORV_ENTITY_RECORD(Hatch)
TORV_ENTITY_RECORD(Dimension)
TORV_ENTITY_RECORD(BlockReference)
TORV_ENTITY_RECORD(Image)
TORV_ENTITY_RECORD(Spline)
TORV_ENTITY_RECORD(Ellipse)
TORV_ENTITY_RECORD(Xline)
TORV_ENTITY_RECORD(Ray)
TORV_ENTITY_RECORD(Wipeout)
TORV_ENTITY_RECORD(Region)
TORV_ENTITY_RECORD(Leader)
TORV_ENTITY_RECORD(MLine)
TORV_ENTITY_RECORD(MLeader)
TORV_ENTITY_RECORD(Table)
TORV_ENTITY_RECORD(Tolerance)
TORV_ENTITY_RECORD(AttributeDefinition)
TORV_ENTITY_RECORD(Viewport)
TORV_ENTITY_RECORD(Light)
TORV_ENTITY_RECORD(Section)
TORV_ENTITY_RECORD(Face3D)
TORV_ENTITY_RECORD(Polyline3D)
TORV_ENTITY_RECORD(Mesh)
TORV_ENTITY_RECORD(Solid3D)
TORV_ENTITY_RECORD(Solid2D)
TORV_ENTITY_RECORD(Polyface)
TORV_ENTITY_RECORD(Shape)
TORV_ENTITY_RECORD(SubDMesh)

#undef TORV_ENTITY_RECORD

// Helpers shared by the kinds' readers and writers.

inline double real(const Json& record, std::string_view key, double fallback = 0.0) {
  return memberOr<double>(record, key, fallback);
}

inline math::Vector2 xyOf(const Json& record, std::string_view x, std::string_view y) {
  return {real(record, x), real(record, y)};
}

inline std::vector<double> realList(const Json& list, std::string_view member) {
  std::vector<double> values;
  for (const Json& element : list) values.push_back(jsonAs<double>(element, member));
  return values;
}

inline Json pointObject(math::Vector2 point) { return {{"x", point.x}, {"y", point.y}}; }

// Every element must be a point object.
inline std::vector<math::Vector2> pointObjects(const Json& list) {
  std::vector<math::Vector2> points;
  for (const Json& element : list) points.push_back(xyOf(element, "x", "y"));
  return points;
}

inline Json pointObjectList(const std::vector<math::Vector2>& points) {
  Json list = Json::array();
  for (const math::Vector2& point : points) list.push_back(pointObject(point));
  return list;
}

// The value when it lies in [low, high], else the fallback.
template <class T>
inline T withinOr(std::int64_t value, std::int64_t low, std::int64_t high, T fallback) {
  return value >= low && value <= high ? static_cast<T>(value) : fallback;
}


}  // namespace torv::engine::records
