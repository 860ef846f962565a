#pragma once

#include <pybind11/embed.h>

#include <string>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script::testing {

// A sketch on the root's XY plane in the given units, as `s` beside the
// module `q` in the scope the snippets run in.
struct SketchScope : ReadersOneDesign {
  PySketch s = sketch("Sketch1");
  pybind11::dict scope;

  explicit SketchScope(const char* unit = "mm", const char* angle = "rad") : ReadersOneDesign(unit) {
    auto settings = design.settings;
    settings.units.angle = params::unitBySymbol(angle);
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
    design.clearHistory();
    scope["q"] = pybind11::module_::import("quorvane");
    scope["s"] = pybind11::cast(s);
  }
  pybind11::object eval(const std::string& expression) { return pybind11::eval(expression, scope); }
  bool holds(const std::string& expression) { return eval(expression).cast<bool>(); }
  void run(const std::string& code) { pybind11::exec(code, scope); }
  // "" when the code runs; the module's errors as "Error: " + text, others
  // by their type's name.
  std::string raised(const std::string& code) {
    try {
      pybind11::exec(code, scope);
    } catch (const pybind11::error_already_set& e) {
      const std::string type = pybind11::str(e.type().attr("__name__"));
      return type == "Error" ? "Error: " + pybind11::str(e.value()).cast<std::string>() : type;
    }
    return "";
  }
};

}  // namespace torv::kest::script::testing
