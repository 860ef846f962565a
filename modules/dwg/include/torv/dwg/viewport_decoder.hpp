#pragma once

#include <cstdint>
#include <memory>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/view_entities.hpp"

namespace kdraw::dwg {

// VIEWPORT: reads from a data cursor that stands after the common entity
// data; never fails and never gives an empty pointer. `frozenLayerCount`
// receives the number of frozen-layer references near the end of the
// handle stream, in every release. Before R2007 the UCS, render and shade
// fields are not read and keep their defaults.
[[nodiscard]] std::unique_ptr<ViewportEntity> decodeViewport(BitReader& data, bool r2007Plus,
                                                             std::int32_t& frozenLayerCount);

}  // namespace kdraw::dwg
