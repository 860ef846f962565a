#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/subshape.hpp"

// The stamp of a design, the fingerprint of a shape that enters it, and the
// two readers that take the stamp and the thumbnail out of a file on disk
// without loading the design.
namespace torv::kest::model {
namespace {

// A face's text was formatted into a buffer of 160 bytes; longer texts
// (only absurd areas or centroids print that long) were cut there.
constexpr std::size_t kLongestFaceText = 159;

std::string faceFingerprint(const geom::Body& body, int face) {
  auto described = geom::faceGeometry(body, face);
  if (core::isError(described)) return ";?";
  const geom::FaceGeometry& g = core::valueOf(described);
  // Adding 0.0 turns a negative zero into zero, so it prints without a sign.
  std::string text = ";" + core::integerText(static_cast<std::int32_t>(g.surface)) + " " + core::fixedText(g.area, 6) +
                     " " + core::fixedText(g.centroid.x + 0.0, 6) + " " + core::fixedText(g.centroid.y + 0.0, 6) +
                     " " + core::fixedText(g.centroid.z + 0.0, 6);
  if (text.size() > kLongestFaceText) text.resize(kLongestFaceText);
  return text;
}

std::string stampFileName(const std::filesystem::path& file) { return core::platform::pathText(file.filename()); }

// The manifest of the file's package, parsed; nothing when the file is not
// a zip or has no manifest entry. `opened` tells a file that could not be
// read at all.
std::optional<Json> manifestOf(const std::filesystem::path& file, bool& opened) {
  std::vector<std::uint8_t> bytes;
  opened = readFileBytes(file, bytes) == FileRead::whole;
  if (!opened) return std::nullopt;
  ZipReader zip(bytes);
  auto text = zip.readText("manifest.json");
  if (!text) return std::nullopt;
  return Json::parse(*text, nullptr, false, false);
}

}  // namespace

std::string shapeFingerprint(const geom::Body& body) {
  const int faces = body.faceCount();
  std::string out = core::integerText(faces) + "/" + core::integerText(body.edgeCount()) + "/" +
                    core::integerText(body.vertexCount());
  for (int face = 0; face < faces; ++face) out += faceFingerprint(body, face);
  return out;
}

std::string designStamp(std::string_view recipe, std::string_view hash, const Design& design) {
  const auto shapes = givenShapeList(design);
  if (shapes.empty()) return std::string(hash);
  std::string text(recipe);
  for (const auto& [name, body] : shapes) text += "\n" + name + "\n" + shapeFingerprint(body);
  return textHash(text);
}

core::Result<std::string> stampOf(const Design& design) {
  const std::string text = recipeText(design);
  return designStamp(text, textHash(text), design);
}

core::Result<DesignStamp> readDesignStamp(const std::filesystem::path& file) {
  bool opened = false;
  auto manifest = manifestOf(file, opened);
  if (!opened) return core::Error(core::code::cannotOpen, stampFileName(file) + " cannot be read");
  const Json* design = manifest ? findMember(*manifest, "design") : nullptr;
  if (!design || !design->is_string())
    return core::Error(core::code::damaged, stampFileName(file) + " is not a Quorvane design");
  DesignStamp out;
  out.design = design->get<std::string>();
  const Json* stamp = findMember(*manifest, "stamp");
  const Json* hash = findMember(*manifest, "recipeHash");
  if (stamp && stamp->is_string())
    out.stamp = stamp->get<std::string>();
  else if (hash && hash->is_string())
    out.stamp = hash->get<std::string>();
  return out;
}

core::Result<std::vector<std::uint8_t>> readThumbnail(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  if (readFileBytes(file, bytes) != FileRead::whole)
    return core::Error(core::code::cannotOpen,
                       "The file cannot be opened: " + core::platform::pathText(file) + " cannot be read.");
  ZipReader zip(bytes);
  if (!zip.readEntry("manifest.json")) return core::refused(stampFileName(file) + " is not a Quorvane design");
  return zip.readEntry("thumbnail.png").value_or(std::vector<std::uint8_t>{});
}

}  // namespace torv::kest::model
