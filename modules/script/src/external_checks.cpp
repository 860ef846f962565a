/*
 * Serves the Python members that look after a design's links to other design files, and the module
 * functions that copy or rename design files and list the unit symbols. Each function turns UTF-8
 * text paths into paths with pathFromText, calls one model routine through script::valueOf, and
 * builds Python lists and dicts from its report, writing paths back with genericPathText. Only
 * updateExternals goes through edited and so makes an undo step; the other functions read the
 * design or work on files on disk.
 */
#include "external_checks.hpp"

#include <pybind11/stl.h>

#include "edit_step.hpp"
#include "parameter_kind_and_folders.hpp"
#include "path_text.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/external_updates.hpp"
#include "torv/model/pack_and_go.hpp"
#include "torv/model/rename_design.hpp"
#include "torv/params/units.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The marks that checking and loading left: a linked component or a Derive
// feature whose file changed since its data were taken.
bool someLinkOutOfDate(const model::Design& design) {
  // A listed id that finds no component, or a component without link data, is skipped rather than
  // counted.
  for (auto id : design.externalComponents()) {
    const auto* component = design.findComponent(id);
    if (component && component->external && component->external->outOfDate) return true;
  }
  // Derive features are checked after components; one out-of-date mark of either kind is enough,
  // so both loops return at the first.
  for (auto id : design.deriveFeatures()) {
    const auto* feature = design.feature(id);
    if (feature && feature->derived && feature->derived->link.outOfDate) return true;
  }
  return false;
}

}  // namespace

py::list checkExternals(const PyDesign& d) {
  py::list out;
  auto& design = designOf(d.ref);
  for (const auto& note : model::externalNotes(design)) {
    py::dict link;
    link["component"] = py::cast(PyComponent{d.ref, note.component});
    link["resolved"] = note.resolved;
    link["out_of_date"] = note.outOfDate;
    link["note"] = note.note;
    out.append(link);
  }
  return out;
}

std::int64_t updateExternals(const PyDesign& d) {
  // The marks are read before edited runs, so model::updateExternals is only called when it has
  // something to take; its count is what is returned.
  if (!someLinkOutOfDate(designOf(d.ref))) return 0;
  const auto updated = edited(d.ref, "Update", [](model::Design& design) {
    return script::valueOf(model::updateExternals(design));
  });
  return static_cast<std::int64_t>(updated);
}

py::list resolveExternals(const PyDesign& d, const py::object& searchPaths) {
  model::ResolveOptions options;
  // An unsaved design has an empty path, so no folder of its own is passed and only the search
  // folders are given.
  if (!d.ref->path.empty()) options.folder = d.ref->path.parent_path();
  options.searchFolders = pathListArg(searchPaths);
  py::list out;
  auto& design = designOf(d.ref);
  // loadExternals works on the design directly, not inside edited, so resolving links makes no
  // undo step.
  for (const auto& note : model::loadExternals(design, options)) {
    py::dict link;
    link["component"] = py::cast(PyComponent{d.ref, note.component});
    link["resolved"] = note.resolved;
    // The found path is written with '/' separators, as every path in these results is.
    link["found"] = genericPathText(note.found);
    link["by"] = std::string(model::linkResolutionText(note.by));
    link["note"] = note.note;
    out.append(link);
  }
  return out;
}

py::dict packAndGo(const std::string& design, const std::string& destination,
                   const std::vector<std::string>& searchPaths) {
  std::vector<std::filesystem::path> folders;
  for (const auto& text : searchPaths) folders.push_back(pathFromText(text));
  const auto report = script::valueOf(model::packAndGo(pathFromText(design), pathFromText(destination), folders));
  py::list files;
  // Each copied file becomes a (source path, name) tuple, in the report's order.
  for (const auto& [source, name] : report.files) files.append(py::make_tuple(genericPathText(source), name));
  py::dict out;
  out["files"] = files;
  out["missing"] = py::cast(report.missing);
  return out;
}

std::vector<std::string> renameDesign(const std::string& source, const std::string& destination,
                                      const std::string& project) {
  const auto changed = script::valueOf(
      model::renameWithReferences(pathFromText(source), pathFromText(destination), pathFromText(project)));
  std::vector<std::string> out;
  // Every file the rename reports as changed is returned as '/' text.
  for (const auto& path : changed) out.push_back(genericPathText(path));
  return out;
}

std::vector<std::string> unitSymbols() {
  std::vector<std::string> symbols;
  // Symbols keep the order in which params::units lists the units.
  for (const auto& unit : params::units()) symbols.emplace_back(unit.symbol);
  return symbols;
}

}  // namespace torv::kest::script
