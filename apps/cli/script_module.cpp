#include <pybind11/embed.h>

#include "torv/script/module_entry.hpp"

// The module `quorvane` joins the interpreter's table of built-in modules
// before main runs, so that scripts import it from any interpreter this
// program starts. It lives here and not in the script library: an object
// file that only registers something is never pulled out of a static
// library by the linker.
static pybind11::detail::embedded_module quorvaneModuleEntry("quorvane", PyInit_quorvane);
