#include <fstream>

#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/script/module_entry.hpp"

// The module joins the interpreter's built-in table before any interpreter
// exists, as the command-line program registers it.
static pybind11::detail::embedded_module quorvaneEntry("quorvane", PyInit_quorvane);

namespace torv::kest::script::testing {

std::filesystem::path TempFolder::write(const std::string& name, const std::string& text) const {
  auto file = path_ / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace torv::kest::script::testing
