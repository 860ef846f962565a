#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"

// Placing another design's file in a design as a linked component, and the
// steps that updating and saving linked components share with it. The
// other file is only read, through the design-file readers, into a design
// of its own that lives for the call.
namespace torv::kest::model {

// A new linked component under the parent, placed by the rigid placement,
// holding the file's bodies where the file places them, its materials in
// use and its root component's part number, description, custom
// properties, material and kind. An empty name asks for the file's stem.
// Undo is the caller's: materials copied before a later refusal stay
// until the caller cancels its transaction.
[[nodiscard]] core::Result<OccurrenceId> insertComponent(Design& design, const std::filesystem::path& file,
                                                         ComponentId parent, const math::Matrix4& placement,
                                                         std::string_view name);
// Loads the file into the fresh design (made on the same registry) and
// regenerates it when it needs it; a loading failure comes back unchanged.
[[nodiscard]] core::Result<bool> loadLinkedDesign(Design& fresh, const std::filesystem::path& file);
// Copies into the design, in name order, each material the other design
// uses (its placed bodies' and its root's) that this design lacks; one of
// the same name here stays as it is.
void copyUsedMaterials(Design& design, const Design& other);
// The other design's bodies with a shape, as placed from its root, made
// ready for the linked component `receiving`: named by the occurrences on
// their way ("Housing:1/Body1"), keyed by their ids ("12-15/3"), their
// names prefixed ("x42-12-15"). A body that cannot be moved into place is
// left out and its failure written into `failure` (the last one wins).
[[nodiscard]] std::vector<Design::ExternalBody> bodiesFrom(const Design& other, ComponentId receiving,
                                                           std::string& failure);

}  // namespace torv::kest::model
