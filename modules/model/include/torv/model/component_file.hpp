#pragma once

#include <filesystem>

#include "torv/core/result.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {

class Design;

// Writes the component, with what it places and the features that build it,
// as a design file of its own at `target`, then makes the component a link to
// that file: it keeps its occurrences and the ids of its bodies. The target
// may not be `designFile` (the design's own file, when it has one) nor a file
// the design links to.
[[nodiscard]] core::Result<bool> saveComponentAsFile(Design& design, ComponentId component,
                                                     const std::filesystem::path& target, const SaveOptions& options,
                                                     const std::filesystem::path& designFile = {});

}  // namespace torv::kest::model
