#include <filesystem>
#include <ostream>

#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/failure.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::headless {
namespace {

// Results that differ by less than this are the same result.
constexpr double kCompatTolerance = 1e-6;

// Narrow file names are UTF-8 here, which is what the words arrive in.
std::filesystem::path pathOf(const std::string& word) { return std::filesystem::path(word); }

void writeNotes(const std::vector<std::string>& notes, std::ostream& err) {
  for (const std::string& note : notes) err << "Note: " << note << "\n";
}

}  // namespace

model::LoadReport openDesign(model::Design& design, const std::string& path, std::ostream& err) {
  auto loaded = model::loadDesign(design, pathOf(path), model::ResolveOptions{});
  if (core::isError(loaded)) throw Failure(core::errorOf(loaded).message);
  model::LoadReport report = std::move(core::valueOf(loaded));
  writeNotes(report.notes, err);
  // Features that fail keep their error in their health, where the
  // commands look for it; the regeneration's own report adds nothing.
  if (!report.cacheUsed) (void)model::regenerate(design, model::RegenOptions{});
  writeNotes(model::compatReport(design, report, kCompatTolerance), err);
  return report;
}

void saveDesignFile(const model::Design& design, const std::string& path) {
  model::SaveOptions options;
  options.writeCache = true;
  options.application = versionText();
  auto saved = model::saveDesign(design, pathOf(path), options);
  if (core::isError(saved)) throw Failure(core::errorOf(saved).message);
}

}  // namespace torv::kest::headless
