#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model::testing {

using Bytes = std::vector<std::uint8_t>;
using FileJson = nlohmann::ordered_json;

// Something of every record design.json holds: properties, parameters, a
// placed component, given bodies with looks, a face look and a material.
inline void fillDesign(Design& d) {
  d.author = "Ann";
  d.properties.partNumber = "P-7";
  d.properties.description = "A bracket";
  d.properties.custom = {{"b", "2"}, {"a", "1"}};
  const std::uint64_t width = ok(d.parameters.add(params::Parameter::user, "width", params::kLength, "20 mm", "outer"));
  d.parameters.setFavourite(width, true);
  (void)ok(d.parameters.add(params::Parameter::model, "count", params::kNumber, "width / 5 mm", ""));
  const OccurrenceId placed = ok(d.addComponent(d.root, "Bracket", math::Matrix4::translation({10, 20, 30})));
  const ComponentId bracket = d.findOccurrence(placed)->component;
  d.findComponent(bracket)->bom = BomKind::purchased;
  d.findComponent(bracket)->originVisible[2] = true;
  const BodyId plate = ok(d.addBody(d.root, box(10), "Plate"));
  Appearance look;
  look.rgb = 0x336699;
  look.opacity = 0.5;
  look.appearance = "Paint - Blue";
  EXPECT_TRUE(d.setBodyAppearance(plate, look));
  Material steel;
  steel.name = "Steel";
  steel.density = 7850;
  (void)ok(d.putMaterial(steel));
  EXPECT_TRUE(d.setBodyMaterial(plate, std::string("Steel")));
  Appearance red;
  red.rgb = 0xFF0000;
  red.roughness = 0.25;
  (void)ok(d.setFaceAppearance(ok(d.nameSubshape(plate, 0, 2)), red));
  (void)ok(d.addBody(bracket, box(2), "Pin"));
}

inline Bytes packedDesign(const Design& d, const SaveOptions& options = {}) {
  auto r = packDesign(d, options);
  return core::isError(r) ? Bytes{} : core::valueOf(r);
}

inline std::string entryText(const Bytes& file, std::string_view name) {
  ZipReader zip(file);
  return zip.readText(name).value_or("");
}

inline FileJson entryJson(const Bytes& file, std::string_view name) {
  return FileJson::parse(entryText(file, name));
}

// A package of these entries in this order.
inline Bytes packageOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  ZipWriter zip;
  for (const auto& [name, content] : entries) zip.add(name, content);
  return zip.finish().value_or(Bytes{});
}

inline std::string dumped(const FileJson& json) { return json.dump(2) + "\n"; }

// The package of a design with its design.json and manifest replaced, its
// given shapes kept.
inline Bytes repacked(const Design& d, const FileJson& manifest, const FileJson& document) {
  std::vector<std::pair<std::string, std::string>> entries{{"manifest.json", dumped(manifest)},
                                                           {"design.json", dumped(document)}};
  auto shapes = givenShapes(d);
  if (!core::isError(shapes))
    for (const auto& [name, bytes] : core::valueOf(shapes)) entries.emplace_back(name, std::string(bytes.begin(), bytes.end()));
  return packageOf(entries);
}

// A saved body whose header names another kernel version: the first
// character of its kernel text changed and the trailing FNV-1a hash made
// again.
inline std::string fromAnotherKernel(std::string record) {
  record[16] = record[16] == '9' ? '8' : '9';
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i + 8 < record.size(); ++i) {
    hash ^= static_cast<std::uint8_t>(record[i]);
    hash *= 0x100000001b3ull;
  }
  for (std::size_t i = 0; i < 8; ++i) record[record.size() - 8 + i] = static_cast<char>(hash >> (8 * i));
  return record;
}

// Everything a refused load must leave as it was.
struct Before {
  std::string recipe;
  std::uint64_t counter = 0;
  std::string identifier;
  std::vector<std::string> undo, redo;
  std::size_t open = 0;

  explicit Before(const Design& d)
      : recipe(recipeText(d)), counter(d.ids.value), identifier(d.identifier), undo(d.undoNames()),
        redo(d.redoNames()), open(d.openTransactions.size()) {}
  bool operator==(const Before&) const = default;
};

// A design with an undo and a redo step, so that a refused load shows
// whether it kept the history.
inline void withHistory(Design& d) {
  {
    auto t = d.beginTransaction("First");
    (void)ok(d.parameters.add(params::Parameter::user, "h1", params::kLength, "1 mm", ""));
    t.commit();
  }
  {
    auto t = d.beginTransaction("Second");
    (void)ok(d.parameters.add(params::Parameter::user, "h2", params::kLength, "2 mm", ""));
    t.commit();
  }
  ASSERT_TRUE(d.undo());
}

// A fresh folder per test, removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("quorvane-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

}  // namespace torv::kest::model::testing
