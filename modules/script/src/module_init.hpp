#pragma once

#include <pybind11/pybind11.h>

namespace torv::kest::script {

// Defines everything the module `quorvane` holds, in its fixed order.
void initModule(pybind11::module_& module);

}  // namespace torv::kest::script
