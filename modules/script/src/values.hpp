#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/model/naming.hpp"
#include "wrappers.hpp"

// Expressions and objects across the boundary.
namespace torv::kest::script {

// A text as it stands, or a number as the shortest text that reads back to
// it; `name` names the argument in the refusal.
[[nodiscard]] std::string expressionArg(const pybind11::handle& value, const std::string& name);
// Name wrappers on the holder, in the order given.
[[nodiscard]] pybind11::list nameList(const Ref& ref, const std::vector<model::SubshapeName>& names);
// The wrapper of what the id names, or the id as an int for what has none.
[[nodiscard]] pybind11::object objectToPython(const Ref& ref, std::uint64_t id);
// Each item of a list or tuple, or the value itself once, to `read`.
void forEachItem(const pybind11::handle& value, const std::function<void(const pybind11::handle&)>& read);

}  // namespace torv::kest::script
