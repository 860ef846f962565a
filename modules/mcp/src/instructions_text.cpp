/*
 * Builds the instructions text the server gives a client at initialize. The text is a fixed list
 * of topic paragraphs joined by newlines. The Python module guide is kept as its own constant and
 * placed among the topics in reading order.
 */
#include "torv/mcp/mcp_server.hpp"

namespace torv::kest::headless {
namespace {

// The guide to the Python module names only what the module offers; it
// grows with the module, in the order of the topics the client reads.
constexpr const char* kPythonGuide =
    "- run_python runs Python with the module `quorvane`: d = quorvane.design() is this design. "
    "quorvane.open(path) opens a design file for the script and quorvane.units() lists the units that values "
    "may be written in (\"25 mm\", \"2 in\", \"90 deg\"). "
    "Materials: quorvane.materials() and quorvane.material_libraries() list them, "
    "quorvane.load_material_library(path) and quorvane.save_material_library(path) read and write a library, "
    "quorvane.appearances() lists the appearances bodies can be given. "
    "Files: quorvane.import_step(path), quorvane.import_iges(path) and quorvane.import_stl(path) read shapes, "
    "quorvane.pack_and_go(...) gathers a design with what it links to, and quorvane.rename_design(...) renames a "
    "design file with the links to it. "
    "Errors are quorvane.Error. What print() writes is returned.";

}  // namespace

// Each entry becomes one line of the text, in the order written here. A new topic needs only a new
// entry, since the loop walks the whole array.
std::string instructionsText() {
  const char* lines[] = {
      "Quorvane is a parametric mechanical CAD program (parts and assemblies built from parameters and a timeline "
      "of features). This server drives one design without the user interface.",
      "- A design has parameters (named values with expressions such as \"width / 2\" or \"25 mm\"), components "
      "(the root, and others placed in it as occurrences), bodies and features. Changing a parameter or a feature "
      "regenerates the bodies; a feature that cannot be computed is in error and says why.",
      "- Look with design_info, list_parameters, list_features, list_components and render_image. Numbers are in "
      "the design's units, which each result names.",
      "- Change parameters with set_parameters ({\"values\": {\"width\": \"30 mm\"}}): all are applied or none.",
      kPythonGuide,
      "- What is shown: bodies, occurrences and features can each be hidden or shown, and so can the origin's "
      "planes, axes and point; hidden things still count in every result.",
      "- Drawn as by hand, a sketch draws a rectangle, a circle, an arc, a point, a polygon, a slot or a spline; "
      "each takes reach (how far a new end looks for one to meet), suppress (the relations not to add) and "
      "construction.",
      "- The timeline's groups and the design's own views: features can be gathered in groups of the timeline and "
      "views saved by name. Neither changes anything that is computed.",
      "- Nothing is saved unless save_design is called. undo and redo step through the changes made.",
  };
  std::string text;
  // The newline goes before every entry but the first, so the text never ends with one. Three
  // entries give two newlines.
  for (const char* line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace torv::kest::headless
