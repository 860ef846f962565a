#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_annotations_fixture.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/material.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/sketch/sketch.hpp"

// Designs with real geometry for the drawing bindings' Design members: a
// script saves them, draws them with new_drawing and add_view and then
// annotates what the views computed.
namespace torv::kest::script::testing {

// Runs scripts on the design in a fresh working folder; the drawing is
// "d.kxcad" there.
struct DesignDrawing : ReadersOneDesign {
  TempFolder folder;
  WorkingFolder working;
  std::filesystem::path path;

  explicit DesignDrawing(const std::string& name)
      : folder("drawing-design-" + name), working(folder.path()), path(folder.path() / "d.kxcad") {}

  std::string printed(const std::string& script) {
    const auto r = xactRun(design, script);
    EXPECT_TRUE(r.ok) << r.error;
    return r.output;
  }

  [[nodiscard]] drawing::DrawingFile reopened() const {
    auto opened = drawing::DrawingFile::open(path);
    EXPECT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    return std::move(core::valueOf(opened));
  }
};

// A 60 x 40 rectangle sketched on the root's XY plane, its width and depth
// dimensioned, extruded 10 upwards, and a Hole feature "Bolt holes" of
// two through holes 8 across at (15, 20) and (45, 20), drilled upwards from
// the sketch. The root is of steel, described "Holed plate", part "HP-7".
struct HoledPlateDrawing : DesignDrawing {
  model::FeatureId hole;

  explicit HoledPlateDrawing(const std::string& name) : DesignDrawing(name) {
    const auto sketchId = readersOneOk(design.addSketch(design.root, originPlane(), "Sketch1"));
    std::vector<std::uint64_t> ids;
    auto drawn = design.editSketch(sketchId, [&](sketch::Sketch& s) -> core::Result<bool> {
      const math::Vector2 corners[] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
      for (int k = 0; k < 4; ++k) {
        ids.push_back(std::get<0>(s.addEntity(sketch::Line{corners[k], corners[(k + 1) % 4]}, false)));
      }
      ids.push_back(std::get<0>(s.addEntity(sketch::Point{{15, 20}}, false)));
      ids.push_back(std::get<0>(s.addEntity(sketch::Point{{45, 20}}, false)));
      return true;
    });
    EXPECT_FALSE(core::isError(drawn));
    const std::pair<sketch::ConstraintKind, const char*> sizes[] = {
        {sketch::ConstraintKind::horizontalDistance, "60 mm"}, {sketch::ConstraintKind::verticalDistance, "40 mm"}};
    for (const auto& [kind, value] : sizes) {
      sketch::Constraint dimension;
      dimension.kind = kind;
      dimension.points = {{ids[0], sketch::PointRole::start, 0}, {ids[1], sketch::PointRole::end, 0}};
      (void)readersOneOk(design.addSketchDimension(sketchId, dimension, value, true));
    }
    const auto profile = readersOneOk(design.profileRefOf(sketchId, 0));
    (void)readersOneOk(design.addFeature("extrude", design.root,
                                         {{"profile", std::vector<model::ProfileRef>{profile}},
                                          {"distance", std::string("10 mm")}},
                                         "Plate"));
    hole = readersOneOk(design.addFeature("hole", design.root,
                                          {{"points", std::vector<std::uint64_t>{ids[4], ids[5]}},
                                           {"type", std::string("simple")},
                                           {"tap", std::string("none")},
                                           {"diameter", std::string("8 mm")},
                                           {"extent", std::string("through_all")},
                                           {"flipped", true}},
                                          "Bolt holes"));
    model::Material steel;
    steel.name = "Steel";
    steel.density = 7850;
    (void)readersOneOk(design.putMaterial(steel));
    design.setComponentMaterial(design.root, "Steel");
    design.properties.description = "Holed plate";
    design.properties.partNumber = "HP-7";
    EXPECT_EQ(model::regenerate(design).errors, 0u);
  }
};

// Two parts under the root: "Plate", a 40 x 20 x 5 box at the origin, and
// "Pin", a 10 mm cube placed beside it, from x 50 to 60.
struct PartsAssemblyDrawing : DesignDrawing {
  model::ComponentId plate;
  model::ComponentId pin;

  explicit PartsAssemblyDrawing(const std::string& name) : DesignDrawing(name) {
    plate = part("Plate", {0, 0, 0}, 40, 20, 5);
    pin = part("Pin", {50, 0, 0}, 10, 10, 10);
  }

  model::ComponentId part(const char* name, math::Vector3 offset, double x, double y, double z) {
    const auto placed = readersOneOk(design.addComponent(design.root, name, math::Matrix4::translation(offset)));
    const model::ComponentId component = design.findOccurrence(placed)->component;
    (void)readersOneOk(design.addBody(component, readersOneOk(geom::makeBox(geom::Frame{}, x, y, z)), name));
    return component;
  }
};

}  // namespace torv::kest::script::testing
