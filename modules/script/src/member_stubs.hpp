#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "member_tables.hpp"

// Members whose surface is fixed now and whose work arrives later: each is
// registered with its real argument and result types, so its signature and
// docstring are final, and raises "<Class.member> is not available yet.".
namespace torv::kest::script {

// A callable taking `Args` and giving `Result` that only says `what` is
// not available yet.
template <class Result, class... Args>
auto notYet(const char* what) {
  return [what](Args...) -> Result { notAvailableYet(what); };
}

// The result and argument types as the member lists name them.
namespace member_types {
using Object = pybind11::object;
using List = pybind11::list;
using Dict = pybind11::dict;
using Tuple = pybind11::tuple;
using Kwargs = pybind11::kwargs;
using Text = std::string;
using Texts = std::vector<std::string>;
using Int = std::int64_t;
}  // namespace member_types

}  // namespace torv::kest::script
