#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

// How a procedural surface was made (extruded, revolved, swept, lofted, or a
// NURBS surface), as drawing files give it. Nothing here builds geometry: the
// data only have to survive loading, moving and saving so that the surface
// still matches its history.
namespace torv::engine {

// One drawing entity kept inside another record, in the bit coding of DWG
// files. Only lines, arcs, circles and lightweight polylines can be moved.
struct EmbeddedEntity {
  std::int32_t type = 0;  // DWG object type: 17 arc, 18 circle, 19 line, 77 lightweight polyline ...
  std::int32_t bits = 0;  // meaningful bits of `data`
  std::vector<std::uint8_t> data;  // most significant bit of each byte first

  // False, changing nothing, for a type that cannot be moved and for data
  // that do not read; after a move `bits` is a whole number of bytes.
  bool transform(const math::Matrix4& matrix);

  [[nodiscard]] bool operator==(const EmbeddedEntity&) const = default;
};

enum class SurfaceValueType : std::uint8_t { Int = 0, Bool = 1, Real = 2, Point = 3, Matrix = 4, Curves = 5 };
enum class SurfaceTransformKind : std::uint8_t { None = 0, Point = 1, Vector = 2, Matrix = 3, Curves = 4 };

struct SurfaceFieldSpec {
  SurfaceValueType valueType = SurfaceValueType::Int;
  std::int32_t code = 0;  // the DXF group code
  SurfaceTransformKind transformKind = SurfaceTransformKind::None;
};

// Every field has every member; the layout says which one counts.
struct SurfaceField {
  std::int32_t i = 0;  // Int and Bool
  double d = 0;  // Real
  math::Vector3 p;  // Point, for points and vectors alike
  // Matrix: row-major, element of row r and column c at 4r + c.
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<EmbeddedEntity> curves;  // Curves

  [[nodiscard]] bool operator==(const SurfaceField&) const = default;
};

struct SurfaceData {
  std::string className = "SURFACE";
  std::int32_t u = 6;  // isolines, DXF codes 71 and 72
  std::int32_t v = 6;
  std::vector<SurfaceField> fields;  // in the order of the class's layout

  // Moves the fields by their layout; nothing changes when the class has no
  // layout or the fields do not match it. Returns how many embedded entities
  // could not be carried.
  std::int32_t transform(const math::Matrix4& matrix);
};

// The fields of a surface class, compared exactly, case included; empty for a
// class without fields. The tables live until the program ends.
[[nodiscard]] const std::vector<SurfaceFieldSpec>& surfaceFieldLayout(std::string_view className);

// The normal through the matrix's linear part, made unit length; kept as it
// was when its image is no longer than 1e-12, and zero below 1e-10.
[[nodiscard]] math::Vector3 mappedNormal(const math::Matrix4& matrix, math::Vector3 normal) noexcept;

}  // namespace torv::engine
