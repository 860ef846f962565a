/*
 * Test fixture that lends a model::Design to scripts through a shared DesignRef holder, with
 * helpers that build bodies, names and sketches in it. readersOneOk unwraps each core::Result. The
 * constructor starts the host, points the holder at the design and sets the length unit, so every
 * later helper works in that unit. Tests then pair the holder with returned ids to make Py
 * wrappers.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <pybind11/pybind11.h>

#include "fixtures.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/params/units.hpp"
#include "torv/script/design_ref.hpp"
#include "wrappers.hpp"

namespace torv::kest::script::testing {

template <class T>
T readersOneOk(const core::Result<T>& r) {
  // An error adds a non-fatal failure carrying its message, so the test goes on running.
  if (core::isError(r)) ADD_FAILURE() << core::errorOf(r).message;
  return std::get<0>(r);
}

// A design lent to scripts through its own holder, in the given length unit.
struct ReadersOneDesign {
  // Built from the script registry; ref is declared after it and is pointed at the design in the
  // constructor.
  model::Design design{*scriptRegistry()};
  Ref ref = std::make_shared<DesignRef>();

  explicit ReadersOneDesign(const char* unit = "mm") {
    startedHost();
    ref->design = &design;
    // Copies the settings, changes only the length unit and sets them back through setUnits, which
    // returns an error if the unit is refused.
    auto settings = design.settings;
    settings.units.length = params::unitBySymbol(unit);
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
  }

  // Reads one entry of the root component's origin list; entry 0 is the one sketch() places its
  // sketches on.
  [[nodiscard]] std::uint64_t originPlane(int which = 0) { return design.findComponent(design.root)->origin[which]; }

  [[nodiscard]] model::BodyId addBody(const geom::Body& shape, const char* name) {
    return readersOneOk(design.addBody(design.root, shape, name));
  }

  [[nodiscard]] model::BodyId cube(double size = 10) {
    return addBody(readersOneOk(geom::makeBox(geom::Frame{}, size, size, size)), "Cube");
  }

  // kind and index go to nameSubshape unchanged; the result is wrapped with the shared holder.
  [[nodiscard]] PyName name(model::BodyId body, std::int32_t kind, std::int32_t index) {
    return PyName{ref, readersOneOk(design.nameSubshape(body, kind, index))};
  }

  [[nodiscard]] PySketch sketch(const char* name = "Sketch1") {
    return PySketch{ref, readersOneOk(design.addSketch(design.root, originPlane(), name))};
  }

  // Adds the entities to the sketch in one edit; their ids in order.
  std::vector<std::uint64_t> draw(const PySketch& sketch, const std::vector<sketch::Entity>& entities) {
    std::vector<std::uint64_t> ids;
    // All entities go in through one editSketch call, so together they make one edit. The first
    // failing add stops the loop, and its error becomes the callback's result.
    auto r = design.editSketch(sketch.id, [&](sketch::Sketch& s) -> core::Result<bool> {
      for (const auto& e : entities) {
        auto id = s.addEntity(e, false);
        if (core::isError(id)) return core::errorOf(id);
        ids.push_back(std::get<0>(id));
      }
      return true;
    });
    EXPECT_FALSE(core::isError(r)) << core::errorOf(r).message;
    return ids;
  }

  // A closed rectangle of four lines from (x0, y0) to (x1, y1), in mm.
  std::vector<std::uint64_t> rectangle(const PySketch& sketch, double x0, double y0, double x1, double y1) {
    // Each line starts where the previous one ends, and the last returns to (x0, y0), so the
    // outline is closed and the four ids come back in drawing order.
    return draw(sketch, {sketch::Line{{x0, y0}, {x1, y0}}, sketch::Line{{x1, y0}, {x1, y1}},
                         sketch::Line{{x1, y1}, {x0, y1}}, sketch::Line{{x0, y1}, {x0, y0}}});
  }
};

}  // namespace torv::kest::script::testing
