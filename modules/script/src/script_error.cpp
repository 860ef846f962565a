#include "torv/script/script_error.hpp"

#include <pybind11/pybind11.h>

#include "error_class.hpp"

namespace torv::kest::script {

void raiseScriptError(const std::string& message) { throw ScriptError(message); }

void translateScriptError(std::exception_ptr pending) {
  if (!pending) return;
  try {
    std::rethrow_exception(pending);
  } catch (const ScriptError& e) {
    PyErr_SetString(errorClass(), e.what());
  }
  // Anything else leaves this translator and meets the binding library's own.
}

}  // namespace torv::kest::script
