#pragma once

#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/model/regeneration.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

// A design of its own, loaded from the file, brought up to date and with its
// joints placed, on a new holder that owns it and is never the current one.
// The holder's notes are the load's, then how the results computed now
// differ from those the file stored. A load refusal raises its message and
// keeps nothing.
[[nodiscard]] Ref openDesignFile(const std::string& path, const pybind11::handle& searchFolders);
// "recomputed" (Feature wrappers of the features still in the design),
// "errors" and "warnings".
[[nodiscard]] pybind11::dict regenerationDict(const Ref& ref, const model::RegenReport& report);

}  // namespace torv::kest::script
