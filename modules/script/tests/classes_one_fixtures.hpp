#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "readers_one_fixtures.hpp"
#include "torv/model/regeneration.hpp"
#include "values.hpp"

namespace torv::kest::script::testing {

// A 40 x 20 plate extruded 10 mm from a sketch ("Extrude1", its body
// "Body1") and a user parameter "wall" of 25 mm, computed.
struct ClassesOneDesign : ReadersOneDesign {
  model::FeatureId extrude;
  std::uint64_t wall = 0;

  ClassesOneDesign() {
    auto outline = sketch();
    (void)rectangle(outline, 0, 0, 40, 20);
    auto profile = readersOneOk(design.profileRefOf(outline.id, 0));
    extrude = readersOneOk(design.addFeature("extrude", design.root,
                                             {{"profile", std::vector<model::ProfileRef>{profile}},
                                              {"operation", std::string("new_body")},
                                              {"direction", std::string("one_side")},
                                              {"extent", std::string("distance")},
                                              {"distance", std::string("10 mm")}},
                                             "Extrude1"));
    wall = readersOneOk(design.parameters.add(params::Parameter::user, "wall", params::kLength, "25 mm", ""));
    (void)model::regenerate(design);
  }

  [[nodiscard]] model::BodyId plate() const { return design.bodies.at(0).id; }
  // The wrapper of what the id names, as scripts are given it.
  [[nodiscard]] pybind11::object object(std::uint64_t id) const { return objectToPython(ref, id); }
};

// The message of the Python exception a call raises, or "" for none; a
// TypeError gives "TypeError". An attribute the call returns is read here.
template <class F>
std::string classesOneRaised(F&& call) {
  try {
    pybind11::object result = call();
  } catch (const pybind11::error_already_set& e) {
    if (e.matches(PyExc_TypeError)) return "TypeError";
    return pybind11::str(e.value());
  }
  return "";
}

}  // namespace torv::kest::script::testing
