/*
 * Reads an open design archive into a design. It checks the manifest, refuses newer formats, and
 * checks that design.json states the same format before reading the recipe and the links. Stored
 * results are tried only when no shapes were missing; when they are not used, forgetResults clears
 * computed results so the next regeneration rebuilds everything. Failures are thrown as Bad or
 * core::Error for DesignFile::unpack to catch and turn into opening errors.
 */
#include "recipe_internal.hpp"
#include "torv/model/results_cache.hpp"
#include "torv/core/number_text.hpp"

// Reading an open design file: the manifest's checks, design.json, the
// links, and whether the file's stored results are used.
namespace torv::kest::model {
namespace {

using file_detail::kFormat;

std::string decimalText(std::uint64_t n) { return core::integerText(static_cast<std::int64_t>(n)); }

// Without usable stored results everything is computed by the next
// regeneration; each feature keeps only the ids of the bodies it made, to
// give them again.
void forgetResults(Design& design) {
  // Each cached result is replaced by a default one that keeps only its created list.
  for (auto& [id, result] : design.cache) {
    FeatureResult fresh;
    fresh.created = std::move(result.created);
    result = std::move(fresh);
  }
  for (Feature& f : design.features) {
    f.health = FeatureHealth::notComputed;
    f.message.clear();
  }
}

}  // namespace

LoadReport DesignFile::read(Design& design, ZipReader& zip, bool anyKernel) {
  LoadReport report;
  const auto manifestText = zip.readText("manifest.json");
  const auto designText = zip.readText("design.json");
  if (!manifestText || !designText) throw Bad("it is not a Quorvane design");
  // Parsed without exceptions; a parse failure yields a discarded value, which is not an object
  // and is refused on the next line.
  const Json manifest = Json::parse(*manifestText, nullptr, false, false);
  if (!manifest.is_object()) throw Bad("its manifest cannot be read");
  const std::uint64_t format = idOf(memberOf(manifest, "format", "the manifest"), "the manifest's format");
  report.application = textMember(manifest, "application", "the manifest");
  // The application is read first so this message can name it; for example, format 5 against
  // kFormat 3 ends with "file format 5); this program reads formats up to 3".
  if (format > kFormat)
    throw core::Error(core::code::newerDesignFile, "it was saved by a newer Quorvane (" + report.application +
                                                       ", file format " + decimalText(format) +
                                                       "); this program reads formats up to " + decimalText(kFormat));
  if (format == 0) throw Bad("its manifest has no format number");
  report.format = static_cast<int>(format);
  report.kernelVersion = textMember(memberOf(manifest, "kernel", "the manifest"), "version", "the manifest");
  const std::string identifier = textMember(manifest, "design", "the manifest");

  const Json document = Json::parse(*designText, nullptr, false, false);
  if (!document.is_object()) throw Bad("its design.json cannot be read");
  if (idOf(memberOf(document, "format", "design.json"), "design.json's format") != format)
    throw Bad("its manifest and its design.json disagree on the format");
  bool shapesMissing = false;
  readRecipe(design, document, zip, report, shapesMissing);
  // An empty identifier in the manifest leaves whatever identifier reading the recipe set.
  if (!identifier.empty()) design.identifier = identifier;
  readLinks(design, zip);

  // Hashed from the raw design.json text, the same text whose hash packing wrote into the
  // manifest.
  const std::string hash = textHash(*designText);
  if (!shapesMissing) report.cacheUsed = readResultsCache(design, zip, hash, anyKernel);
  if (!report.cacheUsed) {
    // Stored results are read only when no shapes were missing and anyKernel is false;
    // forgetResults runs afterwards in either case.
    if (!shapesMissing && !anyKernel) file_detail::readStoredResults(design, zip, hash, report);
    forgetResults(design);
  } else if (!file_detail::cacheCoveredEverything(design)) {
    report.cacheUsed = false;
  }
  return report;
}

}  // namespace torv::kest::model
