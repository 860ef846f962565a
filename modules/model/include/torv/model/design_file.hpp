#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/core/zip.hpp"
#include "torv/geom/body.hpp"
#include "torv/model/external_link.hpp"
#include "torv/model/id.hpp"

// The design file (.kxdesign): a zip package of JSON documents and saved
// shapes. Everything here runs on the calling thread and keeps no state
// between calls.
namespace torv::kest::model {

class Design;
struct ResultsSummary;

// How a design is packed and saved.
struct SaveOptions {
  bool writeCache = false;  // the results cache, under "cache/"
  std::string application;  // the manifest's "application", worded by the caller
  std::vector<std::uint8_t> thumbnailPng;  // written as thumbnail.png when not empty
  // Link paths are written relative to it; saveDesign puts the target's folder here.
  std::filesystem::path baseFolder;
};

// How the designs a loaded design links to are looked for.
struct ResolveOptions {
  // Relative link paths are tried against it first; loadDesign puts the
  // loaded file's folder here.
  std::filesystem::path folder;
  std::vector<std::filesystem::path> searchFolders;
  // Asked for a linked file that was not found; may be empty.
  std::function<std::optional<std::filesystem::path>(const Design&, ComponentId)> locate;
};

// What loading noticed beside its success.
struct LoadReport {
  int format = 0;  // always 1 in a returned report
  std::string application;
  std::string kernelVersion;
  bool cacheUsed = false;  // the results came from the file and nothing was computed again
  std::vector<std::string> notes;  // in the order they arose
  std::vector<LinkStatus> externals;  // filled by loadDesign only
  // The results the file stored when another kernel version made them.
  std::shared_ptr<const ResultsSummary> storedResults;
};

// The entries of an open design file. An entry over 1 GiB counts as absent,
// and so does any entry once 4 GiB were taken out of one package, so that a
// small hostile file cannot make a load inflate without end.
class ZipReader {
 public:
  explicit ZipReader(std::span<const std::uint8_t> bytes) : zip_(bytes) {}

  [[nodiscard]] bool isOpen() const { return zip_.isOpen(); }
  // Nothing when the reader is not open, no entry has the name (letter case
  // is ignored), the entry is too large, or it cannot be extracted.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> readEntry(std::string_view name);
  [[nodiscard]] std::optional<std::string> readText(std::string_view name);

 private:
  core::zip::Reader zip_;
  std::uint64_t taken_ = 0;
};

// A package being built: Deflate level 6, every entry dated 2026-01-01
// 00:00:00. Once an add failed, later adds are skipped; an entry over 1 GiB
// fails it.
class ZipWriter {
 public:
  void add(std::string_view name, std::span<const std::uint8_t> bytes);
  void add(std::string_view name, std::string_view text);
  [[nodiscard]] bool ok() const { return zip_.ok() && !tooLarge_; }
  // The package; nothing when an add or the finishing failed.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> finish();

 private:
  core::zip::Writer zip_{65536};
  bool tooLarge_ = false;  // an entry over 1 GiB, which a reader would take as absent
};

enum class FileRead : std::int32_t { whole = 0, notOpened = 1, readError = 2 };

// Appends the whole content of a regular file to `bytes`.
[[nodiscard]] FileRead readFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// The bytes of a design file (code 6 when they cannot be made).
[[nodiscard]] core::Result<std::vector<std::uint8_t>> packDesign(const Design& design, const SaveOptions& options);
// Writes the file through the ".saving" neighbour; a failure leaves the
// target as it was (code 6).
[[nodiscard]] core::Result<bool> saveDesign(const Design& design, const std::filesystem::path& target,
                                            const SaveOptions& options);
// Reads the file into the design, then finds the designs it links to. A
// failure leaves the design exactly as it was, undo history included.
[[nodiscard]] core::Result<LoadReport> loadDesign(Design& design, const std::filesystem::path& file,
                                                  const ResolveOptions& options);

struct DesignFile {
  // loadDesign for bytes in memory, without looking for linked designs.
  [[nodiscard]] static core::Result<LoadReport> unpack(Design& design, std::span<const std::uint8_t> bytes);
  [[nodiscard]] static core::Result<LoadReport> unpack(Design& design, const std::vector<std::uint8_t>& bytes) {
    return unpack(design, std::span<const std::uint8_t>(bytes));
  }
  // The reading steps behind unpack, which restores the design when they
  // throw (the design-file readers' Bad, a core::Error, or what the JSON and
  // standard libraries throw).
  static LoadReport read(Design& design, ZipReader& zip, bool anyKernel);
  // design.json into the design; notes go to the report, and `shapesMissing`
  // is set when a given body's shape could not be read.
  static void readRecipe(Design& design, const nlohmann::ordered_json& document, ZipReader& zip, LoadReport& report,
                         bool& shapesMissing);
  // refs.json into the design's links.
  static void readLinks(Design& design, ZipReader& zip);
};

// The design.json document, its text (indent 2, then "\n") and that text
// without the member "nextId", for comparing states whose counters differ.
[[nodiscard]] nlohmann::ordered_json recipeJson(const Design& design);
[[nodiscard]] std::string recipeText(const Design& design);
[[nodiscard]] std::string recipeTextWithoutNextId(const Design& design);
// FNV-1a 64 of the bytes, as 16 lower-case hexadecimal digits.
[[nodiscard]] std::string textHash(std::string_view text);

// A file's identifier and stamp, read without loading the design.
struct DesignStamp {
  std::string design;
  std::string stamp;  // "stamp", else "recipeHash", else empty
};

// The stamp of a recipe text with its hash and the design's given shapes.
[[nodiscard]] std::string designStamp(std::string_view recipe, std::string_view hash, const Design& design);
[[nodiscard]] core::Result<std::string> stampOf(const Design& design);
// Counts of faces, edges and vertices, then each face's surface kind, area
// and centroid to six decimals.
[[nodiscard]] std::string shapeFingerprint(const geom::Body& body);
[[nodiscard]] core::Result<DesignStamp> readDesignStamp(const std::filesystem::path& file);
// Empty when the file has no thumbnail.
[[nodiscard]] core::Result<std::vector<std::uint8_t>> readThumbnail(const std::filesystem::path& file);

// The shapes the recipe cannot make again, each with the entry it is saved
// under ("base/" + body id + ".brep" for a body no feature made).
[[nodiscard]] std::vector<std::pair<std::string, geom::Body>> givenShapeList(const Design& design);
// The same, saved (code 6 when one cannot be).
[[nodiscard]] core::Result<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>> givenShapes(
    const Design& design);

// One link of a design file on disk, as stored.
struct DesignLink {
  std::string path;
  std::string design;  // the linked design's identifier
};

// The links a file's refs.json lists, without loading the design; only
// entries with a text "path" and "design". Code 7 when the file cannot be
// read, 10 when it is no design file.
[[nodiscard]] core::Result<std::vector<DesignLink>> readDesignLinks(const std::filesystem::path& file);

// Finds the files of the design's links again: one record per external
// component, then per feature that takes from another design.
[[nodiscard]] std::vector<LinkStatus> loadExternals(Design& design, const ResolveOptions& options);

}  // namespace torv::kest::model
