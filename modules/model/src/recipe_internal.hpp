#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "field_readers.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"

// Shared by the writer and the reader of design.json and by the container.
namespace torv::kest::model::file_detail {

inline constexpr std::uint64_t kFormat = 1;  // written, and the highest read

// What reading design.json carries from step to step. Up to the settling of
// the id counter the records go into `content`, which then replaces the
// design's content whole; later members go into the design itself.
struct RecipeReading {
  Design& design;
  const Json& document;
  ZipReader& zip;
  LoadReport& report;
  bool& shapesMissing;
  DesignState content;
  std::unordered_set<std::uint64_t> claimed;  // every id met in this file
  // Each component's place in content.components, so that a file of many
  // records is read in time that grows with its size, not its square.
  std::unordered_map<std::uint64_t, std::size_t> componentAt;

  [[nodiscard]] Component* component(std::uint64_t id);

  // Takes the id as seen; one seen before is refused with place + ": id " +
  // id + " is used twice".
  void claim(std::uint64_t id, std::string_view place);
};

// Writing design.json's members.
void writeComponents(const Design& design, Json& document);
void writeOccurrences(const Design& design, Json& document);
void writeBodies(const Design& design, Json& document);
void writeMaterials(const Design& design, Json& document);
// The look's members that differ from the default, into `object`.
void writeLook(const Appearance& look, Json& object);
// Sixteen numbers row after row: element 4r + c is row r, column c.
[[nodiscard]] Json transformJson(const math::Matrix4& m);

// Reading design.json's members, in the reader's order.
void readSettings(RecipeReading& r);
void readProperties(RecipeReading& r);
void readComponents(RecipeReading& r);
void readRoot(RecipeReading& r);
void readOccurrences(RecipeReading& r);
void checkPlacement(const RecipeReading& r);
void readMaterials(RecipeReading& r);
void readBodies(RecipeReading& r);
void readParameters(RecipeReading& r);
void checkContainment(RecipeReading& r);
// Custom properties by name; the file's member order is not kept.
[[nodiscard]] std::map<std::string, std::string> readCustom(const Json& object, std::string_view place);
[[nodiscard]] math::Matrix4 transformOf(const Json& list, std::string_view place);

// The timeline, then the marker, the groups, the assembly relations and the
// named views.
void writeFeatures(const Design& design, Json& document);
void writeRelations(const Design& design, Json& document);
void readFeatures(RecipeReading& r);
void readRelations(RecipeReading& r);
// Made bodies whose feature is in the design are listed in its results;
// the others are dropped with a note.
void closeBodies(RecipeReading& r);

// Links to other designs (refs.json).
[[nodiscard]] bool hasLinks(const Design& design);
void writeLinks(const Design& design, const std::filesystem::path& baseFolder, ZipWriter& zip);

// The entry of the cache's shape n: "cache/shape/" + n + ".brep".
[[nodiscard]] std::string cacheShapeEntry(std::uint64_t n);
// The results another kernel version stored, when the cache holds them:
// the file read again into a design of its own and summarised.
void readStoredResults(Design& design, ZipReader& zip, std::string_view recipeHash, LoadReport& report);
// Regenerates after a cache load: true when nothing had to be computed.
[[nodiscard]] bool cacheCoveredEverything(Design& design);

// The recipe text; throws the JSON library's error for text that is not UTF-8.
[[nodiscard]] std::string strictRecipeText(const Design& design);

// The records as a list under `key`, left out when there are none.
template <class Records, class ToJson>
void writeRecordList(Json& document, std::string_view key, const Records& records, ToJson toJson) {
  if (records.empty()) return;
  Json list = Json::array();
  for (const auto& record : records) list.push_back(toJson(record));
  document[std::string(key)] = std::move(list);
}

}  // namespace torv::kest::model::file_detail
