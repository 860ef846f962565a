#pragma once

#include <string>
#include <vector>

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "sketch_scope_fixture.hpp"

namespace torv::kest::script::testing {

// A 40 x 20 rectangle sketched on the root's XY plane, its profile as
// `profile`, the root as `c` and the design as `d` beside the module `q`.
// `extrude()` adds "Base", the profile extruded 10 (design units) by a
// script, as `f`.
struct ScriptFeaturesScope : SketchScope {
  explicit ScriptFeaturesScope(const char* unit = "mm") : SketchScope(unit) {
    (void)rectangle(s, 0, 0, 40, 20);
    scope["profile"] = pybind11::cast(PyProfile{ref, readersOneOk(design.profileRefOf(s.id, 0))});
    scope["c"] = pybind11::cast(PyComponent{ref, design.root});
    scope["d"] = pybind11::cast(PyDesign{ref});
    design.clearHistory();
  }

  void extrude() {
    run("f = c.add_feature('extrude', profile=profile, distance=10, name='Base')");
    design.clearHistory();
  }
  std::string text(const std::string& expression) { return eval(expression).cast<std::string>(); }
  std::vector<std::string> undoNames() const { return design.undoNames(); }
  // A KeyError's first argument, or what `raised` says of any other outcome.
  std::string keyError(const std::string& code) {
    try {
      pybind11::exec(code, scope);
    } catch (const pybind11::error_already_set& e) {
      if (!e.matches(PyExc_KeyError)) return "not a KeyError";
      const pybind11::tuple args = e.value().attr("args");
      return "KeyError: " + pybind11::str(args[0]).cast<std::string>();
    }
    return "";
  }
};

}  // namespace torv::kest::script::testing
