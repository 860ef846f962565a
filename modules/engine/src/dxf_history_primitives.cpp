/*
 * Turns a solid-history node whose values describe a box, wedge, cylinder, cone, sphere, torus or
 * pyramid into a PrimitiveRecord with named parameters and a placement. shapeOf picks the builder
 * by class name and by exact value count. primitiveFromHistoryNode takes the axes and translation
 * from the node matrix, then moves the centre down by the shape's half height to get the origin.
 */
#include "torv/engine/dxf_history_primitives.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torv::io::dxf {
namespace {

// Parameters and the half height that lifts the node's centre to its base.
struct PrimitiveShape {
  engine::PrimitiveRecord record;
  double halfHeight = 0;
};

// Values arrive as length, width and height, and the centre sits at half the height.
std::optional<PrimitiveShape> boxOrWedge(const engine::ProceduralRecords& node) {
  const auto& v = node.values;
  PrimitiveShape shape;
  shape.record.kindName = node.className == "ACSH_BOX_CLASS" ? "Box" : "Wedge";
  shape.record.parameters = {{"Length", v[0]}, {"Width", v[1]}, {"Height", v[2]}};
  shape.record.kindFlag = true;
  shape.halfHeight = v[2] / 2;
  return shape;
}

std::optional<PrimitiveShape> cylinderOrCone(const engine::ProceduralRecords& node) {
  const auto& v = node.values;
  PrimitiveShape shape;
  // Compares v[2] with v[1] using a tolerance relative to v[2] that never drops below 1e-9, so 3
  // and 2 count as elliptical while 2 and 2 do not.
  const bool elliptical = std::fabs(v[2] - v[1]) > 1e-9 * std::max(std::fabs(v[2]), 1.0);
  shape.record.kindFlag = elliptical;
  shape.halfHeight = v[0] / 2;
  if (node.className == "ACSH_CYLINDER_CLASS") {
    shape.record.kindName = "Cylinder";
    shape.record.parameters = elliptical ? decltype(shape.record.parameters){{"Major radius", v[2]},
                                                                              {"Minor radius", v[1]},
                                                                              {"Height", v[0]}}
                                         : decltype(shape.record.parameters){{"Radius", v[2]}, {"Height", v[0]}};
    return shape;
  }
  shape.record.kindName = "Cone";
  if (elliptical) {
    // The top radius v[3] is scaled by the base ratio, so v[1]=2, v[2]=3 and v[3]=1 give 1.5; a
    // v[1] of zero or below gives 0.
    const double topMajor = v[1] > 0 ? v[3] * v[2] / v[1] : 0.0;
    shape.record.parameters = {
        {"Base major radius", v[2]}, {"Base minor radius", v[1]}, {"Top major radius", topMajor}, {"Height", v[0]}};
  } else {
    shape.record.parameters = {{"Base radius", v[2]}, {"Top radius", v[3]}, {"Height", v[0]}};
  }
  return shape;
}

std::optional<PrimitiveShape> pyramid(const engine::ProceduralRecords& node) {
  const auto& v = node.values;
  const std::int32_t sides = node.sideCount;
  // Fewer than three sides gives no shape.
  if (sides < 3) return std::nullopt;
  // For example, 4 sides give cos(pi/4) ≈ 0.707, so a v[1] of 2 yields a second base radius of
  // about 1.414.
  const double c = std::cos(std::numbers::pi / sides);
  PrimitiveShape shape;
  shape.record.kindName = "Pyramid";
  shape.record.parameters = {{"Inscribed base radius", v[1]}, {"Circumscribed base radius", c * v[1]},
                             {"Inscribed top radius", v[2]},  {"Circumscribed top radius", c * v[2]},
                             {"Height", v[0]},                {"Number of sides", static_cast<double>(sides)}};
  shape.record.kindFlag = true;
  shape.halfHeight = v[0] / 2;
  return shape;
}

std::optional<PrimitiveShape> shapeOf(const engine::ProceduralRecords& node) {
  const std::string& name = node.className;
  const std::size_t count = node.values.size();
  // The value count must match exactly, which covers every index the builders read. Spheres and
  // tori keep a half height of 0, so their origin is the matrix translation itself.
  if ((name == "ACSH_BOX_CLASS" || name == "ACSH_WEDGE_CLASS") && count == 3) return boxOrWedge(node);
  if ((name == "ACSH_CYLINDER_CLASS" || name == "ACSH_CONE_CLASS") && count == 4) return cylinderOrCone(node);
  if (name == "ACSH_SPHERE_CLASS" && count == 1) {
    PrimitiveShape shape;
    shape.record.kindName = "Sphere";
    shape.record.parameters = {{"Radius", node.values[0]}};
    return shape;
  }
  if (name == "ACSH_TORUS_CLASS" && count == 2) {
    PrimitiveShape shape;
    shape.record.kindName = "Torus";
    shape.record.parameters = {{"Torus radius", node.values[0]}, {"Tube radius", node.values[1]}};
    return shape;
  }
  if (name == "ACSH_PYRAMID_CLASS" && count == 3) return pyramid(node);
  return std::nullopt;
}

}  // namespace

std::optional<engine::PrimitiveRecord> primitiveFromHistoryNode(const engine::ProceduralRecords& node) {
  const auto& m = node.nodeMatrix;
  // The matrix is read as four rows of four: column 0 is the x axis, column 2 is the z axis, and
  // elements 3, 7 and 11 are the translation.
  const math::Vector3 xAxis{m[0], m[4], m[8]};
  const math::Vector3 zAxis{m[2], m[6], m[10]};
  // An axis of near-zero length cannot be normalised, so the node is rejected.
  if (xAxis.length() <= 1e-12 || zAxis.length() <= 1e-12) return std::nullopt;
  std::optional<PrimitiveShape> shape = shapeOf(node);
  if (!shape) return std::nullopt;
  engine::PrimitiveRecord record = std::move(shape->record);
  record.xAxis = xAxis.normalized();
  record.zAxis = zAxis.normalized();
  // For example, a translation of (0,0,5) and a box of height 10 along +z give an origin of
  // (0,0,0).
  record.origin = math::Vector3{m[3], m[7], m[11]} - shape->halfHeight * record.zAxis;
  return record;
}

}  // namespace torv::io::dxf
