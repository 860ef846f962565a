#pragma once

#include <pybind11/pybind11.h>

namespace torv::kest::script {

// The module's exception class quorvane.Error (a RuntimeError), made once per
// process by the module's set-up; null before.
[[nodiscard]] PyObject* errorClass();
// Makes the class on the first call and adds it to the module as `Error`.
void addErrorClass(pybind11::module_& module);

}  // namespace torv::kest::script
