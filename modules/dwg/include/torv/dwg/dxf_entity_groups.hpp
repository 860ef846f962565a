#pragma once

#include "torv/dwg/dxf_pairs.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// Takes one pair of the groups every DXF entity shares into the common part
// of an entity: 5 handle, 6 linetype, 8 layer, 39 thickness, 48 linetype
// scale, 62 colour index, 67 paper space, 347 material, 370 lineweight, 420
// true colour and 1000 to 1071 extended data. False for any other code, which
// the entity's own reader then applies.
//
// The material's handle is kept as the byte 0x01 and the handle's text
// until the reader, having read the whole file, names it. Extended data
// before the first 1001 has no application and is dropped.
bool readDxfCommonGroup(Entity& entity, const DxfPair& pair);

}  // namespace kdraw
