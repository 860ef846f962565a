#include "design_opening.hpp"

#include "parameter_kind_and_folders.hpp"
#include "torv/assembly/solve.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/design_file.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Results that differ by less than this are the same result.
constexpr double kCompatTolerance = 1e-6;

void bringUpToDate(model::Design& design) {
  // Features that fail keep their error in their health; opening goes on.
  (void)model::regenerate(design, model::RegenOptions{});
}

}  // namespace

Ref openDesignFile(const std::string& path, const py::handle& searchFolders) {
  auto ref = std::make_shared<DesignRef>();
  ref->owned = std::make_unique<model::Design>(*scriptRegistry());
  ref->design = ref->owned.get();
  ref->path = pathFromText(path);
  model::ResolveOptions resolve;
  resolve.searchFolders = pathListArg(searchFolders);

  auto& design = *ref->design;
  model::LoadReport report = script::valueOf(model::loadDesign(design, ref->path, resolve));
  if (!report.cacheUsed) bringUpToDate(design);
  if (!design.joints.empty() || !design.occurrences.empty()) {
    // Conflicts stay with the joints, where the members that ask find them.
    const auto placed = assembly::solve(design, assembly::SolveOptions{});
    if (!placed.moved.empty() && design.needsRegen()) bringUpToDate(design);
  }
  ref->notes = report.notes;
  for (auto& line : model::compatReport(design, report, kCompatTolerance)) ref->notes.push_back(std::move(line));
  ref->loadReport = std::move(report);
  return ref;
}

py::dict regenerationDict(const Ref& ref, const model::RegenReport& report) {
  const auto& design = designOf(ref);
  py::list recomputed;
  for (auto id : report.recomputed)
    if (design.feature(id)) recomputed.append(py::cast(PyFeature{ref, id}));
  py::dict out;
  out["recomputed"] = recomputed;
  out["errors"] = report.errors;
  out["warnings"] = report.warnings;
  return out;
}

}  // namespace torv::kest::script
