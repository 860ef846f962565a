#pragma once

#include <memory>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/simple_entities.hpp"

// Decoders of the planar entities with a function of their own. Each reads
// its fields from a data cursor that stands after the common entity data;
// none fails, a short record reads zero bits. The dispatch sets colour,
// lineweight, linetype scale and handle afterwards.
namespace kdraw::dwg {

// 3DFACE: corners after the first default to the previous corner.
[[nodiscard]] std::unique_ptr<Face3DEntity> decodeFace3D(BitReader& data);
// SOLID and TRACE: four plane corners at the elevation.
[[nodiscard]] std::unique_ptr<SolidEntity> decodeSolidOrTrace(BitReader& data, bool isTrace);
// SHAPE: the number only; the name comes from the style's shape file.
[[nodiscard]] std::unique_ptr<ShapeEntity> decodeShape(BitReader& data);

}  // namespace kdraw::dwg
