#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/solid_history.hpp"

// Entities that carry a solid modeller's model: regions, bodies, 3D solids
// and surfaces. The library carries the model's bytes or text only; turning
// them into shapes is the business of the modelling side.
namespace kdraw {

// The model is held as SAT text or as SAB bytes, or not at all.
template <class T, std::int32_t K>
struct AcisEntityBase : EntityBase<T, K> {
  std::vector<std::string> satLines;  // one line per element, without line ends
  std::int32_t modelerVersion = 1;
  std::vector<std::uint8_t> sabData;
  std::string guid;  // in braces, when the file gives one
};

struct RegionEntity : AcisEntityBase<RegionEntity, entitykind::region> {};

struct BodyEntity : AcisEntityBase<BodyEntity, entitykind::body> {};

struct Solid3DEntity : AcisEntityBase<Solid3DEntity, entitykind::solid3d> {
  // The creation history read from the solid's history node; copied whole.
  std::optional<SolidHistory> history;
};

// Raw data of a property slot: the slot code's value, the following bit
// count and the bytes of the hexadecimal text.
struct SurfacePropertyChunk {
  std::int32_t tag = 0;
  std::int32_t bitCount = 0;
  std::vector<std::uint8_t> bytes;  // (bitCount + 7) / 8 after a DXF read
};

// The value of one slot of a surface class's property schema; the slot's
// kind says which member holds it.
struct SurfaceProperty {
  std::int32_t intValue = 0;  // integer and flag slots
  double realValue = 0.0;
  Point3 point;
  std::array<double, 16> matrix = kIdentityTransform;  // in the order read
  std::vector<SurfacePropertyChunk> chunks;
};

struct SurfaceEntity : AcisEntityBase<SurfaceEntity, entitykind::surface> {
  // "SURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE",
  // "SWEPTSURFACE", "PLANESURFACE" or "NURBSURFACE".
  std::string surfaceClass = "SURFACE";
  std::int32_t uIsolines = 6;
  std::int32_t vIsolines = 6;
  std::vector<SurfaceProperty> properties;  // one per schema slot, in schema order
};

}  // namespace kdraw
