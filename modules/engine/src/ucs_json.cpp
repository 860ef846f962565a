/*
 * Converts a UCS to and from a flat JSON object with one member per coordinate. Writing leaves out
 * zero parts, and reading fills any absent member from a default-constructed world-like system,
 * with the X axis (1, 0, 0) and the Y axis (0, 1, 0).
 */
#include "ucs_json.hpp"

#include <string>

namespace torv::engine {

Json ucsToJson(const Ucs& ucs) {
  Json object = {{"name", ucs.name},       {"originX", ucs.origin.x}, {"originY", ucs.origin.y},
                 {"xAxisX", ucs.xAxis.x},  {"xAxisY", ucs.xAxis.y},   {"yAxisX", ucs.yAxis.x},
                 {"yAxisY", ucs.yAxis.y}};
  if (ucs.origin.z != 0) object["originZ"] = ucs.origin.z;
  if (ucs.xAxis.z != 0) object["xAxisZ"] = ucs.xAxis.z;
  if (ucs.yAxis.z != 0) object["yAxisZ"] = ucs.yAxis.z;
  if (ucs.elevation != 0) object["elevation"] = ucs.elevation;
  if (ucs.baseType != 0) object["ortho"] = ucs.baseType;
  return object;
}

Ucs ucsFromJson(const Json& object) {
  Ucs ucs;
  ucs.name = memberOr<std::string>(object, "name", "");
  ucs.origin = {memberOr<double>(object, "originX", 0.0), memberOr<double>(object, "originY", 0.0),
                memberOr<double>(object, "originZ", 0.0)};
  ucs.xAxis = {memberOr<double>(object, "xAxisX", 1.0), memberOr<double>(object, "xAxisY", 0.0),
               memberOr<double>(object, "xAxisZ", 0.0)};
  ucs.yAxis = {memberOr<double>(object, "yAxisX", 0.0), memberOr<double>(object, "yAxisY", 1.0),
               memberOr<double>(object, "yAxisZ", 0.0)};
  ucs.elevation = memberOr<double>(object, "elevation", 0.0);
  const auto ortho = memberOr<std::int32_t>(object, "ortho", 0);
  // A baseType outside 1 to 6 is written as is but reads back as 0, so it does not survive a round
  // trip.
  ucs.baseType = ortho >= 1 && ortho <= 6 ? ortho : 0;
  return ucs;
}

}  // namespace torv::engine
