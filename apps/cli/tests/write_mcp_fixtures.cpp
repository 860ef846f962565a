// Writes the designs the MCP client test opens, through the public interface
// as a user's program would: "plate.kxdesign", a rectangle whose sides follow
// the user parameters width and height, extruded into a plate; and
// "block_in.kxdesign", a design in inches holding one box.
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "design_building.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/params/units.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace {

namespace model = torv::kest::model;
namespace sketch = torv::kest::sketch;
namespace params = torv::kest::params;
namespace core = torv::core;
using torv::samples::lengthOf;
using torv::samples::need;

// Each step is wrapped in need with a label naming what it makes; the value it returns is used
// where a later step needs it, such as the sketch id and the profile reference.
void writePlate(const std::string& path) {
  model::Design design(model::featureRegistry());
  (void)need(design.parameters.add(params::Parameter::user, "width", params::kLength, "20 mm", ""), "width");
  (void)need(design.parameters.add(params::Parameter::user, "height", params::kLength, "10 mm", ""), "height");
  // The sketch goes on the first origin entry of the root component, and its id is kept to address
  // the rectangle, both dimensions and the profile.
  const model::FeatureId outline =
      need(design.addSketch(design.root, design.findComponent(design.root)->origin[0], "Sketch1"), "the sketch");
  sketch::Made rectangle;
  (void)need(design.editSketch(outline,
                               [&](sketch::Sketch& s) -> core::Result<bool> {
                                 // The corners give sides of 20 and 10, the same numbers as the
                                 // starting values of width and height, so the dimensions added
                                 // next agree with the drawn geometry.
                                 auto made = sketch::rectangleByCorners(s, {0, 0}, {20, 10});
                                 // An error from the rectangle is handed back out of the callback
                                 // so that editSketch reports it instead of going on.
                                 if (core::isError(made)) return core::errorOf(made);
                                 // The made entities are kept outside the callback: entities[0] is
                                 // then dimensioned by the expression "width" and entities[1] by
                                 // "height".
                                 rectangle = core::valueOf(made);
                                 return true;
                               }),
             "the rectangle");
  (void)need(design.addSketchDimension(outline, lengthOf(rectangle.entities[0]), "width", false), "its width");
  (void)need(design.addSketchDimension(outline, lengthOf(rectangle.entities[1]), "height", false), "its height");
  (void)need(design.addFeature("extrude", design.root,
                               {{"profile", std::vector<model::ProfileRef>{need(design.profileRefOf(outline, 0), "profile")}},
                                {"distance", std::string("5 mm")}},
                               "Plate"),
             "the plate");
  // The report's error count must be zero; otherwise the fixture is not written and main reports
  // the exception.
  if (model::regenerate(design).errors > 0) throw std::runtime_error("the plate is in error");
  torv::kest::headless::saveDesignFile(design, path);
}

// The box is given sides of 25.4 as numbers; only the design's length unit is switched to inches,
// before the body is added.
void writeInchBlock(const std::string& path) {
  model::Design design(model::featureRegistry());
  // The settings are copied, changed and handed back through setUnits rather than edited in place
  // on the design.
  model::DesignSettings settings = design.settings;
  settings.units.length = params::unitBySymbol("in");
  (void)need(design.setUnits(settings), "inches");
  (void)need(design.addBody(design.root, need(torv::geom::makeBox({}, 25.4, 25.4, 25.4), "the box"), "Block"),
             "the block");
  torv::kest::headless::saveDesignFile(design, path);
}

}  // namespace

int main(int argc, char** argv) {
  torv::geom::occt::catchKernelSignals();
  torv::geom::occt::quietKernelMessages();
  // Exactly one argument, the output folder, is accepted.
  if (argc != 2) {
    std::cerr << "Usage: write_mcp_fixtures <folder>\n";
    return 1;
  }
  try {
    // The feature types must be registered before writePlate asks the registry for "extrude".
    torv::kest::features::registerFeatures(model::featureRegistry());
    // Missing parent folders are made too, and a folder that already exists is not an error.
    std::filesystem::create_directories(argv[1]);
    writePlate((std::filesystem::path(argv[1]) / "plate.kxdesign").string());
    writeInchBlock((std::filesystem::path(argv[1]) / "block_in.kxdesign").string());
  } catch (const std::exception& e) {
    std::cerr << "The MCP fixtures cannot be written: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
