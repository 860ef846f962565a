/*
 * Reads and writes a whole material library as JSON and as a file. Reading needs an object with a
 * "materials" array and takes an optional text "library" name. It converts each entry with
 * materialFromJson and refuses at the first bad entry or repeated material name. Loading parses
 * without exceptions, puts the file path in front of errors and names an unnamed library after the
 * file's stem. Saving adds a "units" object, writes with two-space indentation and goes through
 * writeWhole.
 */
#include "torv/model/material_library.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "torv/core/platform.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/material_json.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using LibraryJson = nlohmann::ordered_json;

const LibraryJson* libraryMember(const LibraryJson& object, std::string_view key) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == key) return &it.value();
  return nullptr;
}

std::string libraryPlace(const std::filesystem::path& file) {
  return "The material library " + core::quoted(core::platform::pathText(file));
}

}  // namespace

core::Result<MaterialLibrary> materialLibraryFromJson(const LibraryJson& document) {
  // A document that is not an object gets no member lookup, so arrays, numbers and the like meet
  // the same refusal as a missing list.
  const LibraryJson* list = document.is_object() ? libraryMember(document, "materials") : nullptr;
  if (!list || !list->is_array()) return refused("A material library must be an object with a list of \"materials\"");
  MaterialLibrary library;
  // Names seen so far; a second entry with the same name stops the read instead of replacing the
  // first.
  std::set<std::string> names;
  if (const LibraryJson* name = libraryMember(document, "library")) {
    if (!name->is_string()) return refused("A material library's name must be text");
    library.name = name->get<std::string>();
  }
  // Entries are checked in order and the first failure returns at once, so a library is read whole
  // or not at all.
  for (const LibraryJson& entry : *list) {
    auto material = materialFromJson(entry);
    if (core::isError(material)) return core::errorOf(material);
    Material& m = core::valueOf(material);
    if (!names.insert(m.name).second)
      return refused("Material " + core::quoted(m.name) + " is in the library twice");
    library.materials.push_back(std::move(m));
  }
  return library;
}

LibraryJson materialLibraryToJson(const MaterialLibrary& library) {
  LibraryJson out = LibraryJson::object();
  out["library"] = library.name;
  LibraryJson units = LibraryJson::object();
  for (const MaterialValue& row : materialValueTable)
    if (!row.unit.empty()) units[std::string(row.key)] = std::string(row.unit);
  out["units"] = std::move(units);
  LibraryJson materials = LibraryJson::array();
  for (const Material& m : library.materials) materials.push_back(materialToJson(m));
  out["materials"] = std::move(materials);
  return out;
}

core::Result<MaterialLibrary> loadMaterialLibrary(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  if (readFileBytes(file, bytes) != FileRead::whole)
    return core::Error(core::code::writeFailed, libraryPlace(file) + " cannot be opened");
  // Exceptions are turned off, so a parse failure gives a discarded value that is checked below.
  // Comments in the file are not accepted.
  const LibraryJson document = LibraryJson::parse(bytes.begin(), bytes.end(), nullptr, false, false);
  if (document.is_discarded()) return refused(libraryPlace(file) + " is not JSON");
  auto library = materialLibraryFromJson(document);
  if (core::isError(library))
    return refused(core::quoted(core::platform::pathText(file)) + ": " + core::errorOf(library).message);
  MaterialLibrary& read = core::valueOf(library);
  // For example, a nameless library read from "tools/steels.json" is named "steels".
  if (read.name.empty()) read.name = core::platform::pathText(file.stem());
  return std::move(read);
}

core::Result<bool> saveMaterialLibrary(const MaterialLibrary& library, const std::filesystem::path& file) {
  const core::Error failed(core::code::writeFailed, libraryPlace(file) + " cannot be written");
  std::string text;
  try {
    // The strict handler throws, instead of replacing bytes, when text is not valid UTF-8; the
    // catch below turns that into the same write failure as a failed write.
    text = materialLibraryToJson(library).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict) + "\n";
  } catch (const nlohmann::json::exception&) {  // a name that is not UTF-8
    return failed;
  }
  // Through a neighbour, so that a failed save leaves the old library whole.
  if (core::isError(core::platform::writeWhole(file, text, ".part"))) return failed;
  // Success carries no other information; every failure comes back as the error.
  return true;
}

}  // namespace torv::kest::model
