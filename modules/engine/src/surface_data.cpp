/*
 * Each surface class is given a fixed, ordered field layout that lists every field's value type,
 * group code, and how that field moves under a transform. `SurfaceData::transform` looks up the
 * layout by class name and moves `fields[i]` as `layout[i]` prescribes, matching them by position.
 * It returns the number of embedded curves that failed to move. Layouts are built once and shared
 * by reference. `mappedNormal` maps a normal vector and normalizes it again.
 */
#include "torv/engine/surface_data.hpp"

#include <cmath>

#include "row_matrix.hpp"

namespace torv::engine {
namespace {

using Type = SurfaceValueType;
using Move = SurfaceTransformKind;
using FieldLayout = std::vector<SurfaceFieldSpec>;

// A field marked `Move::Vector` is turned as a direction, without translation. A field marked
// `Move::Point` gets the full transform. Fields marked `Move::None` keep their values.
FieldLayout extrudedLayout() {
  return {{Type::Curves, 90, Move::Curves}, {Type::Point, 10, Move::Vector},  {Type::Matrix, 40, Move::Matrix},
          {Type::Real, 42, Move::None},     {Type::Real, 43, Move::None},     {Type::Real, 44, Move::None},
          {Type::Real, 45, Move::None},     {Type::Real, 48, Move::None},     {Type::Real, 49, Move::None},
          {Type::Matrix, 46, Move::Matrix}, {Type::Matrix, 47, Move::None},   {Type::Bool, 290, Move::None},
          {Type::Int, 70, Move::None},      {Type::Int, 71, Move::None},      {Type::Bool, 292, Move::None},
          {Type::Bool, 293, Move::None},    {Type::Bool, 294, Move::None},    {Type::Bool, 295, Move::None},
          {Type::Bool, 296, Move::None},    {Type::Point, 11, Move::Vector}};
}

// Unlike the extruded surface's, the matrix of code 47 moves with the surface.
FieldLayout sweptLayout() {
  return {{Type::Curves, 90, Move::Curves}, {Type::Curves, 91, Move::Curves}, {Type::Matrix, 40, Move::Matrix},
          {Type::Matrix, 41, Move::Matrix}, {Type::Real, 42, Move::None},     {Type::Real, 43, Move::None},
          {Type::Real, 44, Move::None},     {Type::Real, 45, Move::None},     {Type::Real, 48, Move::None},
          {Type::Real, 49, Move::None},     {Type::Matrix, 46, Move::Matrix}, {Type::Matrix, 47, Move::Matrix},
          {Type::Bool, 290, Move::None},    {Type::Int, 70, Move::None},      {Type::Int, 71, Move::None},
          {Type::Bool, 292, Move::None},    {Type::Bool, 293, Move::None},    {Type::Bool, 294, Move::None},
          {Type::Bool, 295, Move::None},    {Type::Bool, 296, Move::None},    {Type::Point, 11, Move::Vector}};
}

FieldLayout revolvedLayout() {
  return {{Type::Curves, 90, Move::Curves}, {Type::Point, 10, Move::Point}, {Type::Point, 11, Move::Vector},
          {Type::Real, 40, Move::None},     {Type::Real, 41, Move::None},   {Type::Matrix, 42, Move::Matrix},
          {Type::Real, 43, Move::None},     {Type::Real, 44, Move::None},   {Type::Real, 45, Move::None},
          {Type::Real, 46, Move::None},     {Type::Bool, 290, Move::None},  {Type::Bool, 291, Move::None}};
}

FieldLayout loftedLayout() {
  FieldLayout layout = {{Type::Matrix, 40, Move::Matrix}, {Type::Curves, 90, Move::Curves},
                   {Type::Curves, 91, Move::Curves}, {Type::Curves, 92, Move::Curves},
                   {Type::Int, 70, Move::None},      {Type::Real, 41, Move::None},
                   {Type::Real, 42, Move::None},     {Type::Real, 43, Move::None},
                   {Type::Real, 44, Move::None}};
  // The eight flags with codes 290 through 297 come last, in ascending order, after the nine fixed
  // fields.
  for (std::int32_t code = 290; code <= 297; ++code) layout.push_back({Type::Bool, code, Move::None});
  return layout;
}

// The control points of a NURBS surface live in its ACIS data; these points
// are never moved.
FieldLayout nurbsLayout() {
  return {{Type::Int, 170, Move::None},  {Type::Bool, 290, Move::None}, {Type::Point, 10, Move::None},
          {Type::Point, 11, Move::None}, {Type::Point, 12, Move::None}, {Type::Point, 13, Move::None}};
}

// Matrix fields are stored as rows. They are converted to a matrix, premultiplied by `m`, and
// converted back. Curves are moved one by one, and each failure adds one to `failed` without
// stopping the others.
void transformField(SurfaceField& field, SurfaceTransformKind kind, const math::Matrix4& m, std::int32_t& failed) {
  switch (kind) {
    case Move::Point:
      field.p = m.transformPoint(field.p);
      break;
    case Move::Vector:
      field.p = m.transformDirection(field.p);
      break;
    case Move::Matrix:
      field.m = toRows(m * fromRows(field.m));
      break;
    case Move::Curves:
      for (EmbeddedEntity& curve : field.curves)
        if (!curve.transform(m)) ++failed;
      break;
    case Move::None:
      break;
  }
}

}  // namespace

// Names are compared exactly and case-sensitively. An unknown class gets the shared empty layout.
const std::vector<SurfaceFieldSpec>& surfaceFieldLayout(std::string_view className) {
  // Function statics: built once, on first use, safely from any thread.
  static const FieldLayout extruded = extrudedLayout();
  static const FieldLayout swept = sweptLayout();
  static const FieldLayout revolved = revolvedLayout();
  static const FieldLayout lofted = loftedLayout();
  static const FieldLayout nurbs = nurbsLayout();
  static const FieldLayout none;
  if (className == "EXTRUDEDSURFACE") return extruded;
  if (className == "SWEPTSURFACE") return swept;
  if (className == "REVOLVEDSURFACE") return revolved;
  if (className == "LOFTEDSURFACE") return lofted;
  if (className == "NURBSURFACE") return nurbs;
  return none;
}

std::int32_t SurfaceData::transform(const math::Matrix4& m) {
  const FieldLayout& layout = surfaceFieldLayout(className);
  // A class with no layout, or a field count that does not match the layout, leaves every field
  // unchanged and returns 0. A result of 0 therefore does not prove that anything moved.
  if (layout.empty() || fields.size() != layout.size()) return 0;
  std::int32_t failed = 0;
  // Fields pair with specs by index, so the order of `fields` must follow the layout.
  for (std::size_t i = 0; i < layout.size(); ++i) transformField(fields[i], layout[i].transformKind, m, failed);
  return failed;
}

math::Vector3 mappedNormal(const math::Matrix4& m, math::Vector3 normal) noexcept {
  const math::Vector3 v = m.transformDirection(normal);
  const double length = v.length();
  // A zero or NaN length keeps the input normal unchanged, rather than dividing by it.
  if (!(length > 1e-12)) return normal;
  if (length < 1e-10) return {};
  return v.divided(length);
}

}  // namespace torv::engine
