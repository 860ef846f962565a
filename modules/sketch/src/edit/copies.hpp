#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "edit/edit_builder.hpp"
#include "torv/sketch/similarity.hpp"

namespace torv::kest::sketch {

// Adds the image of each chosen entity under the similarity, with its
// construction flag, then copies the constraints among the chosen entities
// that the image still meets: no dimensions or fixes, horizontal and vertical
// only under a pure translation, and under a mirror none on an ellipse's
// second axis point; arcs' ends change places under a mirror. Each chosen id
// maps to its copy (0 when the edit has failed).
std::map<std::uint64_t, std::uint64_t> copyTransformed(EditBuilder& edit, const std::vector<std::uint64_t>& ids,
                                                       const Similarity& similarity);

}  // namespace torv::kest::sketch
