#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/dxf_pairs.hpp"
#include "torv/dwg/raster_entities.hpp"

// The DXF readers of BODY, REGION, 3DSOLID, IMAGE and WIPEOUT entities.
namespace kdraw {

// The solid histories this thread's DXF reading has met: a 3DSOLID's handle
// to the handle of its history node, attached once the whole file is read.
[[nodiscard]] std::unordered_map<std::uint64_t, std::uint64_t>& historyHandles();

// The text of SAT lines in DXF is stored with every character of code 33
// to 126 replaced by 159 minus its code; decoding is the same mapping.
[[nodiscard]] std::string decodeDxfSatText(std::string_view text);

// Read an entity from the pair after its name up to the next code-0 pair,
// which they hand back to the reader, or to the end of the input.
[[nodiscard]] std::unique_ptr<BodyEntity> readDxfBody(DxfPairReader& reader);
[[nodiscard]] std::unique_ptr<RegionEntity> readDxfRegion(DxfPairReader& reader);
[[nodiscard]] std::unique_ptr<Solid3DEntity> readDxfSolid3d(DxfPairReader& reader);
[[nodiscard]] std::unique_ptr<ImageEntity> readDxfImage(DxfPairReader& reader);
[[nodiscard]] std::unique_ptr<WipeoutEntity> readDxfWipeout(DxfPairReader& reader);

}  // namespace kdraw
