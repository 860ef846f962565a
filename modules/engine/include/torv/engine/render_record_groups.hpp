#pragma once

// Visual styles and render materials as group lists, the form both the
// drawing file and DXF keep them in.

#include <vector>

#include "torv/engine/drawing_records.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/engine/raw_group.hpp"

namespace torv::engine {

// The extended form: a header, the count and every property of a completed
// copy of the style, each closed by its flags.
[[nodiscard]] std::vector<GroupValue> visualStyleToGroups(const VisualStyle& style);
// Reads the older form too; at most the full count of properties.
[[nodiscard]] VisualStyle visualStyleFromGroups(const std::vector<RawGroup>& groups);

// Only values that differ from a new material's, the name always.
[[nodiscard]] std::vector<GroupValue> materialToGroups(const Material& material);
// Codes are taken in phases: a group of an earlier section after a later
// one is ignored.
[[nodiscard]] Material materialFromGroups(const std::vector<RawGroup>& groups);

}  // namespace torv::engine
