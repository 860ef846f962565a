#include "error_class.hpp"

#include <mutex>

#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {
PyObject* madeClass = nullptr;
}  // namespace

PyObject* errorClass() { return madeClass; }

void addErrorClass(py::module_& module) {
  static std::once_flag once;
  {
    // Another thread that waits on the once-guard while holding the
    // interpreter lock would otherwise deadlock with this one.
    py::gil_scoped_release unlocked;
    std::call_once(once, [] {
      py::gil_scoped_acquire locked;
      madeClass = PyErr_NewException("quorvane.Error", PyExc_RuntimeError, nullptr);
    });
  }
  if (!madeClass) throw std::runtime_error("The class quorvane.Error could not be made.");
  module.add_object("Error", py::handle(madeClass));
  py::register_exception_translator(&translateScriptError);
}

}  // namespace torv::kest::script
