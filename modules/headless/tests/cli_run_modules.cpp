#include <stdexcept>
#include <string>

#include <pybind11/embed.h>

#include "torv/model/design.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"

// The script module joins the interpreter's built-in table before any
// interpreter exists, as the command-line program registers it.
static pybind11::detail::embedded_module cliRunQuorvaneEntry("quorvane", PyInit_quorvane);

namespace {

torv::kest::model::Design& cliRunCurrentDesign() {
  const auto& current = torv::kest::script::currentDesignRef();
  if (!current || !current->design) throw std::runtime_error("no current design");
  return *current->design;
}

template <class T>
T cliRunValue(const torv::core::Result<T>& result) {
  if (torv::core::isError(result)) throw std::runtime_error(torv::core::errorOf(result).message);
  return std::get<0>(result);
}

}  // namespace

// What a test script needs to see and change the current design while the
// script module's own members are still few: its path, a user parameter added
// or set, and a feature added.
PYBIND11_EMBEDDED_MODULE(cli_run_probe, m) {
  m.def("path", [] {
    const auto& current = torv::kest::script::currentDesignRef();
    return current ? current->path.string() : std::string("(none)");
  });
  m.def("add", [](const std::string& name, const std::string& expression) {
    (void)cliRunValue(cliRunCurrentDesign().parameters.add(torv::kest::params::Parameter::user, name,
                                                           torv::kest::params::kLength, expression, ""));
  });
  m.def("set", [](const std::string& name, const std::string& expression) {
    auto& design = cliRunCurrentDesign();
    const auto* parameter = design.parameters.findByName(name);
    if (!parameter) throw std::runtime_error("no parameter " + name);
    (void)cliRunValue(design.parameters.setExpressions({{parameter->id, expression}}));
  });
  m.def("add_feature", [](const std::string& type, const std::string& name) {
    auto& design = cliRunCurrentDesign();
    (void)cliRunValue(design.addFeature(type, design.root, {}, name));
  });
}
