// Writes the sample design that the first command of the README opens: a
// plate outline on the XY plane whose size follows two user parameters,
// the plate extruded from it and a clearance hole drilled through it.
// Everything goes through the public interface, as a program of the user's
// would, so the sample is never stored as a binary.
#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "design_building.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/occt.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace {

namespace model = torv::kest::model;
namespace sketch = torv::kest::sketch;
namespace params = torv::kest::params;
namespace core = torv::core;
using torv::samples::lengthOf;
using torv::samples::need;

// The outline and the point the hole is drilled at.
struct Outline {
  model::FeatureId sketch;
  std::uint64_t holeCentre = 0;
};

// The outline: a rectangle from the origin, its bottom as long as "width"
// and its right side as long as "height", with a point inside it.
Outline addOutline(model::Design& design) {
  const std::uint64_t xy = design.findComponent(design.root)->origin[0];
  const model::FeatureId outline = need(design.addSketch(design.root, xy, "Outline"), "the outline sketch");
  sketch::Made rectangle;
  std::uint64_t centre = 0;
  (void)need(design.editSketch(outline,
                               [&](sketch::Sketch& s) -> core::Result<bool> {
                                 auto made = sketch::rectangleByCorners(s, {0, 0}, {80, 40});
                                 if (core::isError(made)) return core::errorOf(made);
                                 rectangle = core::valueOf(made);
                                 auto point = s.addEntity(sketch::Point{{20, 20}}, false);
                                 if (core::isError(point)) return core::errorOf(point);
                                 centre = core::valueOf(point);
                                 return true;
                               }),
             "the rectangle");
  (void)need(design.addSketchDimension(outline, lengthOf(rectangle.entities[0]), "width", false), "the width");
  (void)need(design.addSketchDimension(outline, lengthOf(rectangle.entities[1]), "height", false), "the height");
  return {outline, centre};
}

// The plate goes down from the outline, so the outline lies on its top face
// and the hole drilled at its point goes into the material.
void addPlateAndHole(model::Design& design, const Outline& outline) {
  const model::ProfileRef region = need(design.profileRefOf(outline.sketch, 0), "the outline's profile");
  (void)need(design.addFeature("extrude", design.root,
                               {{"profile", std::vector<model::ProfileRef>{region}},
                                {"operation", std::string("new_body")},
                                {"direction", std::string("one_side")},
                                {"flipped", true},
                                {"extent", std::string("distance")},
                                {"distance", std::string("10 mm")}},
                               "Plate"),
             "the plate");
  (void)need(design.addFeature("hole", design.root,
                               {{"points", std::vector<std::uint64_t>{outline.holeCentre}},
                                {"type", std::string("simple")},
                                {"tap", std::string("clearance")},
                                {"thread", std::string("m6")},
                                {"fit", std::string("normal")},
                                {"extent", std::string("through_all")}},
                               "Fixing hole"),
             "the hole");
}

void writeSample(const std::string& path) {
  torv::kest::features::registerFeatures(model::featureRegistry());
  model::Design design(model::featureRegistry());
  (void)need(design.renameComponent(design.root, "Plate"), "the name");
  (void)need(design.parameters.add(params::Parameter::user, "width", params::kLength, "80 mm", "across the plate"),
             "the parameter width");
  (void)need(design.parameters.add(params::Parameter::user, "height", params::kLength, "width / 2", ""),
             "the parameter height");
  addPlateAndHole(design, addOutline(design));
  const model::RegenReport regenerated = model::regenerate(design);
  if (regenerated.errors > 0) throw std::runtime_error("a feature of the sample is in error");
  torv::kest::headless::saveDesignFile(design, path);
}

}  // namespace

int main(int argc, char** argv) {
  torv::geom::occt::catchKernelSignals();
  torv::geom::occt::quietKernelMessages();
  if (argc != 2) {
    std::cerr << "Usage: quorvane-sample-writer <design.kxdesign>\n";
    return 1;
  }
  try {
    writeSample(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "The sample design cannot be written: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
