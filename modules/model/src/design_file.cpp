/*
 * Turns a design into the bytes of a zip archive and reads it back. packDesign puts a manifest,
 * the design's recipe text, its given shapes, an optional thumbnail, links and an optional results
 * cache into one archive, and turns any exception into a single refusal. saveDesign packs with the
 * target's folder as the base folder and hands the bytes to the platform's whole-file replacement.
 * loadDesign reads a file's bytes and unpacks them through DesignFile::unpack, then resolves
 * externals against the file's folder only when the design has external components or derived
 * features. Unpacking takes the design's state and history out first and puts them back if reading
 * throws, so a failed load leaves the design as it was.
 */
#include "recipe_internal.hpp"
#include "torv/model/results_cache.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/kernel_version.hpp"

// Packing a design into the bytes of a design file, saving them over a file
// on disk, and reading a file or a buffer back into a design.
namespace torv::kest::model {
namespace {

using file_detail::kFormat;

constexpr const char* kNotPacked = "the design could not be packed";
constexpr const char* kOpenPrefix = "The file cannot be opened: ";

// An absent unit gives an empty symbol instead of dereferencing null.
std::string symbolText(const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); }

// Builds every manifest key except the stamp, which packSteps adds once the given shapes are
// known; the hash passed in is the hash of the recipe text.
Json manifestStart(const Design& design, const SaveOptions& options, const std::string& hash) {
  const geom::KernelVersion kernel = geom::kernelVersion();
  Json manifest = Json::object();
  manifest["format"] = kFormat;
  manifest["application"] = options.application;
  Json identity = Json::object();
  identity["name"] = kernel.name;
  identity["version"] = kernel.version;
  manifest["kernel"] = std::move(identity);
  manifest["design"] = design.identifier;
  Json units = Json::object();
  units["length"] = symbolText(design.settings.units.length);
  units["angle"] = symbolText(design.settings.units.angle);
  manifest["units"] = std::move(units);
  manifest["recipeHash"] = hash;
  return manifest;
}

// The steps of packing; the JSON library's strict dump throws for a text of
// the design that is not UTF-8, which the caller turns into its refusal.
core::Result<std::vector<std::uint8_t>> packSteps(const Design& design, const SaveOptions& options) {
  const std::string text = file_detail::strictRecipeText(design);
  // Hashed once and shared by the manifest, the stamp and the results cache, so all three name the
  // same text.
  const std::string hash = textHash(text);
  Json manifest = manifestStart(design, options, hash);
  auto shapes = givenShapes(design);
  // Shapes are gathered before anything goes into the archive, so their error returns as it is and
  // no partial archive is built.
  if (core::isError(shapes)) return core::errorOf(shapes);
  manifest["stamp"] = designStamp(text, hash, design);

  ZipWriter zip;
  // Indented by two spaces, with non-ASCII text kept as is; the strict handler throws on invalid
  // UTF-8 instead of writing it.
  zip.add("manifest.json", manifest.dump(2, ' ', false, Json::error_handler_t::strict) + "\n");
  zip.add("design.json", text);
  for (const auto& [name, bytes] : core::valueOf(shapes)) zip.add(name, bytes);
  // An empty thumbnail means there is no thumbnail entry at all.
  if (!options.thumbnailPng.empty()) zip.add("thumbnail.png", options.thumbnailPng);
  if (file_detail::hasLinks(design)) file_detail::writeLinks(design, options.baseFolder, zip);
  if (options.writeCache) writeResultsCache(design, hash, zip);
  auto bytes = zip.finish();
  // An empty result from finish() is the only failure of packing that is not an exception.
  if (!bytes) return core::Error(core::code::writeFailed, kNotPacked);
  return std::move(*bytes);
}

// Only a failed move reports the system's own message for its error number; the create step and
// every other step get a fixed plain reason.
std::string saveReason(const core::platform::WriteFailure& failure) {
  switch (failure.step) {
    case core::platform::WriteFailure::create: return "the folder cannot be written to";
    case core::platform::WriteFailure::move: return std::error_code(failure.error, std::generic_category()).message();
    default: return "the disk is full or cannot be written to";
  }
}

// True when something must be resolved from outside the file after unpacking; loadDesign skips
// resolution otherwise.
bool hasExternals(const Design& design) {
  for (const Component& c : design.components)
    if (c.external) return true;
  for (const Feature& f : design.features)
    if (f.derived) return true;
  return false;
}

// What unpacking takes out of the design before reading, to put back
// exactly when the reading fails.
struct TakenBeforeReading {
  DesignState content;
  std::uint64_t counter = 0;
  std::string identifier;
  std::vector<Design::UndoStep> open, undo, redo;
};

// The history lists are moved out and then cleared, so the design's lists are surely empty while
// reading.
TakenBeforeReading takeBeforeReading(Design& design) {
  TakenBeforeReading kept{design.state(), design.ids.value, design.identifier, std::move(design.openTransactions),
            std::move(design.undoList), std::move(design.redoList)};
  design.openTransactions.clear();
  design.undoList.clear();
  design.redoList.clear();
  return kept;
}

// Undoes everything takeBeforeReading took, including the id counter and identifier that reading
// may have changed.
void putBackAfterFailure(Design& design, TakenBeforeReading& kept) {
  design.restoreState(std::move(kept.content));
  design.ids.value = kept.counter;
  design.openTransactions = std::move(kept.open);
  design.undoList = std::move(kept.undo);
  design.redoList = std::move(kept.redo);
  design.identifier = std::move(kept.identifier);
}

// For example, openingError(code, "x cannot be read") gives "The file cannot be opened: x cannot
// be read." under that code.
core::Error openingError(int code, const std::string& text) { return core::Error(code, kOpenPrefix + text + "."); }

}  // namespace

core::Result<std::vector<std::uint8_t>> packDesign(const Design& design, const SaveOptions& options) {
  try {
    return packSteps(design, options);
  } catch (const std::exception&) {
    // The strict dump of a text that is not UTF-8, or memory running out.
    return core::Error(core::code::writeFailed, kNotPacked);
  }
}

core::Result<bool> saveDesign(const Design& design, const std::filesystem::path& target, const SaveOptions& options) {
  // A copy, so the caller's options keep their own base folder while links are written against the
  // target's folder.
  SaveOptions own = options;
  // If absolute() fails, the error is ignored; the path it returns is then empty, and so is its
  // parent.
  std::error_code ignored;
  own.baseFolder = std::filesystem::absolute(target, ignored).parent_path();
  auto bytes = packDesign(design, own);
  if (core::isError(bytes)) return core::errorOf(bytes);
  const std::vector<std::uint8_t>& b = core::valueOf(bytes);
  // The bytes are written through a side file with the ".saving" suffix; an empty result means
  // success.
  auto failure = core::platform::replaceWhole(
      target, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), ".saving");
  if (!failure) return true;
  return core::Error(core::code::writeFailed, "The design could not be saved to " + core::platform::pathText(target) +
                                                  ": " + saveReason(*failure) + ". The file that was there is untouched.");
}

core::Result<LoadReport> loadDesign(Design& design, const std::filesystem::path& file, const ResolveOptions& options) {
  std::vector<std::uint8_t> bytes;
  const FileRead read = readFileBytes(file, bytes);
  if (read == FileRead::notOpened)
    return openingError(core::code::cannotOpen, core::platform::pathText(file) + " cannot be read");
  if (read == FileRead::readError)
    return openingError(core::code::writeFailed, core::platform::pathText(file) + " could not be read to the end");
  auto unpacked = DesignFile::unpack(design, bytes);
  // A failed unpack, or a design with nothing external, is returned unchanged.
  if (core::isError(unpacked) || !hasExternals(design)) return unpacked;
  ResolveOptions own = options;
  std::error_code ignored;
  own.folder = std::filesystem::absolute(file, ignored).parent_path();
  LoadReport& report = core::valueOf(unpacked);
  report.externals = loadExternals(design, own);
  // Each link status that has a note also adds that note to the report's general notes.
  for (const LinkStatus& s : report.externals)
    if (!s.note.empty()) report.notes.push_back(s.note);
  return unpacked;
}

core::Result<LoadReport> DesignFile::unpack(Design& design, std::span<const std::uint8_t> bytes) {
  ZipReader zip(bytes);
  // Bytes that do not open as an archive are refused before the design is touched.
  if (!zip.isOpen()) return openingError(core::code::damaged, "it is not a Quorvane design");
  std::optional<TakenBeforeReading> taken;
  try {
    taken.emplace(takeBeforeReading(design));  // copies the content first: a failure there changes nothing
  } catch (const std::exception& e) {
    return openingError(core::code::readFailed, e.what());
  }
  TakenBeforeReading& kept = *taken;
  // Every catch puts the design back before returning. A core::Error keeps its own code, Bad and
  // JSON errors become damaged, and anything else becomes readFailed.
  try {
    return read(design, zip, false);
  } catch (const core::Error& e) {
    putBackAfterFailure(design, kept);
    return openingError(e.code, e.message);
  } catch (const Bad& e) {
    putBackAfterFailure(design, kept);
    return openingError(core::code::damaged, e.what());
  } catch (const nlohmann::json::exception& e) {
    putBackAfterFailure(design, kept);
    return openingError(core::code::damaged, std::string("its contents are malformed (") + e.what() + ")");
  } catch (const std::exception& e) {
    putBackAfterFailure(design, kept);
    return openingError(core::code::readFailed, e.what());
  } catch (...) {
    putBackAfterFailure(design, kept);
    return openingError(core::code::readFailed, "it could not be read");
  }
}

}  // namespace torv::kest::model
