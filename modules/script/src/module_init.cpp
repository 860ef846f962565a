/*
 * Builds the Python module: the error class, the wrapper classes with their member tables, and the
 * material, drawing and general functions, each with its docstring. Each class is created and
 * given its members in one call, and initModule fixes the order of all registrations. Design is
 * registered by hand because it needs a constructor. A new design lives in a shared DesignRef that
 * owns it, so it stays alive while any wrapper holds that ref. The module-level design() wraps the
 * shared current ref instead of making one.
 */
#include "module_init.hpp"

#include <pybind11/stl.h>

#include "design_core.hpp"
#include "design_opening.hpp"
#include "error_class.hpp"
#include "exchange_members.hpp"
#include "external_checks.hpp"
#include "material_access.hpp"
#include "member_tables.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// Creates the pybind11 class and runs its member table on it at once, so the class is never added
// to the module without its members.
template <class Record>
Class<Record> defineClass(py::module_& m, const char* name, const char* doc,
                          void (*members)(Class<Record>&)) {
  Class<Record> c(m, name, doc);
  members(c);
  return c;
}

// The order of these calls is the order in which the classes are added to the module. FeatureGroup
// and Design are registered later, in initModule.
void defineClassesUpToTransaction(py::module_& m) {
  defineClass<PyShape>(m, "Shape",
      "A solid that is not in a design yet: give it to Component.add_body(). Sizes are in millimetres.",
      defineShapeMembers);
  defineClass<PyReference>(m, "Reference",
      "One thing an input of a feature refers to: a face, edge or vertex by name, an object, or a profile.",
      defineReferenceMembers);
  defineClass<PyName>(m, "Name",
      "The persistent name of a face, an edge or a vertex: what a feature's sub-shape input takes.",
      defineNameMembers);
  defineClass<PyParameter>(m, "Parameter", "A named value of the design.", defineParameterMembers);
  defineClass<PyParameters>(m, "Parameters", "The design's parameters, by name.", defineParametersMembers);
  defineClass<PyBody>(m, "Body", "A body of a component. Sizes are in the design's length unit.",
      defineBodyMembers);
  defineClass<PyFeature>(m, "Feature",
      "A step of the timeline. Its inputs are read and set by the names of its type's schema.",
      defineFeatureMembers);
  defineClass<PyJointOrigin>(m, "JointOrigin",
      "Where one side of a joint is: made by occurrence.origin_at(...) or component.origin_at(...).",
      defineJointOriginMembers);
  defineClass<PyJoint>(m, "Joint",
      "Relates two components' places (Phase 82: rigid; the motion of the other types comes with the "
      "assembly solver).",
      defineJointMembers);
  defineClass<PyOccurrence>(m, "Occurrence", "A component placed in another.", defineOccurrenceMembers);
  defineClass<PyComponent>(m, "Component",
      "A part or a sub-assembly: bodies, features and placed components.", defineComponentMembers);
  defineClass<PyEntity>(m, "SketchEntity",
      "A point, line, circle or arc of a sketch, in the sketch's own coordinates and the design's units.",
      defineEntityMembers);
  defineClass<PyPoint>(m, "SketchPoint",
      "One point of a sketch entity (line.start_point, arc.center_point, ...): what a constraint is put on.",
      definePointMembers);
  defineClass<PyPattern>(m, "SketchPattern",
      "A pattern in a sketch that stays one: its count and its spacing (or angle) are parameters of the "
      "design, and its instances are reference entities that follow them. (A pattern is known by its "
      "place in sketch.patterns: removing an earlier one moves the later ones up.)",
      definePatternMembers);
  defineClass<PyProfile>(m, "SketchProfile",
      "A closed region of a sketch, named by the sketch entities that bound it: it is the same profile "
      "after the sketch changes size or shape, for as long as those entities bound a region.",
      defineProfileMembers);
  defineClass<PyConstraint>(m, "SketchConstraint", "A constraint or a dimension of a sketch.",
      defineConstraintMembers);
  defineClass<PySketch>(m, "Sketch",
      "2D geometry on a plane. Coordinates are the sketch's own (x, y), in the design's length unit; "
      "angles in its angle unit.",
      defineSketchMembers);
  defineClass<PyTransaction>(m, "Transaction", "Use as `with design.transaction(\"name\"):`.",
      defineTransactionMembers);
}

// For "materials", a library of None stands for every library, as its docstring says.
void defineMaterialFunctions(py::module_& m) {
  m.def("material_libraries", &materialLibraryNames,
        "The names of the material libraries this program knows; the first is the one it comes with.");
  m.def("materials", &libraryMaterials,
        "library"_a = py::none(), "The materials of a library (or of all), each a dict of its figures.");
  m.def("load_material_library", &loadMaterialLibraryFile,
        "Read a library file (JSON) and add it to those known, in the place of one of the same name. "
        "Returns its name.");
  m.def("save_material_library", &saveMaterialLibraryAs,
        "Write a library as a file that can be edited and passed on.");
}

// A missing ref and a ref whose design pointer is null both count as no open design. The wrapper
// that is returned shares the current ref.
PyDesign currentDesign() {
  const auto& current = currentDesignRef();
  if (!current || !current->design)
    raiseScriptError("No design is open: make one with quorvane.Design() or open one with quorvane.open(path).");
  return PyDesign{current};
}

void defineGeneralFunctions(py::module_& m) {
  // The keyword names and defaults given here are what scripts pass. search_paths defaults to an
  // empty list of strings.
  m.def("pack_and_go", &packAndGo,
        "design"_a, "destination"_a, "search_paths"_a = std::vector<std::string>{},
        "Pack and Go: a saved design and every design it places or derives from, at any depth, copied "
        "into a folder (or a .zip) with their links made relative, so the copy opens anywhere. Returns "
        "{files: [(from, name in the copy)], missing: [...]}.");
  m.def("rename_design", &renameDesign,
        "source"_a, "destination"_a, "project"_a,
        "Moves or renames a design file, and points every design under the project folder that places or "
        "derives from it at its new place (saving them). Returns those files.");
  m.def("appearances", &appearanceNames,
        "The names of the appearances that come with the program, for body.appearance and "
        "body.set_face_appearance.");
  m.def("design", &currentDesign,
        "The design that is open: the user's, or the one `quorvane-cli run` was given.");
  // units defaults to "mm" because the file format carries no unit of its own.
  m.def("import_stl", &importStlDesign,
        "path"_a, "units"_a = "mm",
        "Phase 109 - an STL file as a new design: one body made of the mesh's triangles (a solid when it "
        "closes, else a surface, said as a Python warning). units is the file's: STL says none.");
  m.def("import_iges", &importIgesDesign,
        "path"_a, "heal"_a = true,
        "Phase 111 - an IGES file (.igs, .iges) as a new design: each solid a body (IGES keeps no "
        "assembly), faces that close stitched into solids when healing; what healing cannot mend is kept "
        "and said as a Python warning.");
  m.def("import_step", &importStepDesign,
        "path"_a, "heal"_a = true,
        "Phase 107 - a STEP file (.step, .stp; AP203, AP214, AP242) as a new design: its assemblies and "
        "parts as components and occurrences, its shapes as bodies with their names, body and face "
        "colours, in millimetres. What healing could not mend is kept and said as a Python warning.");
  // search_paths stays a Python object, so either a single folder or a list reaches
  // openDesignFile. The ref it returns is wrapped as a PyDesign.
  m.def("open", [](const std::string& path, py::object searchPaths) {
        return PyDesign{openDesignFile(path, searchPaths)}; },
        "path"_a, "search_paths"_a = py::none(),
        "Open a design file. Its external components' files are looked for at their stored paths, in its "
        "folder, then in `search_paths` (a folder or a list).");
  m.def("units", &unitSymbols, "Every unit symbol there is.");
}

}  // namespace

// The error class comes first, FeatureGroup follows the material functions, and Design follows
// FeatureGroup. The drawing and general functions come last.
void initModule(py::module_& m) {
  m.doc() = "Quorvane: parametric designs from Python.";
  // Drops as many leading characters as "Quorvane " has, which leaves the bare version when
  // versionText begins with that prefix.
  m.attr("__version__") = versionText().substr(std::string("Quorvane ").size());
  addErrorClass(m);
  defineClassesUpToTransaction(m);
  defineMaterialFunctions(m);
  defineClass<PyGroup>(m, "FeatureGroup",
      "Features that follow one another in the timeline, shown as one when collapsed. A group changes "
      "nothing that is computed.",
      defineGroupMembers);
  // Design is built here rather than through defineClass because its constructor has to be added
  // before its members.
  Class<PyDesign> design(m, "Design", "A design: `Design()` is a new, empty one.");
  design.def(py::init([] {
    // The new design is the holder's own and lives while a wrapper holds it.
    auto ref = std::make_shared<DesignRef>();
    ref->owned = std::make_unique<model::Design>(*scriptRegistry());
    ref->design = ref->owned.get();
    return PyDesign{ref};
  }));
  defineDesignMembers(design);
  defineDrawingFunctions(m);
  defineGeneralFunctions(m);
}

}  // namespace torv::kest::script

// The extension's entry point. The name given here has to match the built library's file name, or
// Python cannot import it.
PYBIND11_MODULE(quorvane, m) { torv::kest::script::initModule(m); }
