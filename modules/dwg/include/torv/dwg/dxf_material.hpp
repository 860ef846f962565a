#pragma once

#include <vector>

#include "torv/dwg/dxf_group.hpp"
#include "torv/dwg/material.hpp"

namespace kdraw {

// Fills a material, from its defaults, with the groups of one MATERIAL
// object. Several codes are used twice in such an object (an early texture
// map, a later setting); the order of the groups tells them apart: once a
// map has begun, earlier maps' groups are ignored, and once a late setting
// (93, 94, 148, 149, 282, 468) has come, only late settings count.
void parseDxfMaterial(Material& material, const std::vector<DxfGroup>& groups);

}  // namespace kdraw
