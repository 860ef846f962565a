/*
 * Checks that a written DXF file reads back whole. dxfReadBackProblems writes the drawing to two
 * files and compares their bytes. It runs dxfStructureProblems on the first file's text, loads
 * that file into a fresh Drawing and hands both drawings to dxfDrawingDifferences. That function
 * compares model space, then the sets of layer, layout and block names, then the entity lists of
 * the layouts and blocks found on both sides. Each entity becomes JSON and is walked by
 * dxfJsonDifferences. Every message carries a path such as "block Door[0].center.x", so one list
 * can gather differences from every level.
 */
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dxf_structure_checker.hpp"
#include "entity_json.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"

// What a written DXF file must give back: the file read with loadDxf holds
// the same entities with the same handles and layers, every value within
// 1e-9 and every text byte for byte; and the same drawing written twice
// gives the same bytes. Each function lists every difference, empty when
// there is none.
namespace torv::io::dxf::testing {

// The bound is absolute, not relative to the size of the value: a coordinate near 1e6 must still
// come back within 1e-9.
inline constexpr double kDxfReadBackTolerance = 1e-9;

inline void dxfJsonDifferences(const engine::Json& written, const engine::Json& read, const std::string& where,
                               std::vector<std::string>& out) {
  if (written.is_number() && read.is_number()) {
    const double a = written.get<double>();
    const double b = read.get<double>();
    // The test is written as a negated <=, so a NaN on either side counts as a difference, because
    // every comparison with NaN is false. For example, 10 read as 10.0000000001 passes, while 10
    // read as 10.00000001 is reported.
    if (!(std::abs(a - b) <= kDxfReadBackTolerance)) out.push_back(where + ": " + written.dump() + " read as " + read.dump());
    return;
  }
  if (written.is_object() && read.is_object()) {
    // Keys from both sides are gathered into one sorted set. Messages then come in key order, and
    // a key present on only one side is reported once, as either not written or not read back.
    std::set<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.insert(key);
    for (const auto& [key, value] : read.items()) keys.insert(key);
    for (const std::string& key : keys) {
      if (!written.contains(key)) out.push_back(where + "." + key + ": not written, read as " + read[key].dump());
      else if (!read.contains(key)) out.push_back(where + "." + key + ": " + written[key].dump() + " not read back");
      else dxfJsonDifferences(written[key], read[key], where + "." + key, out);
    }
    return;
  }
  if (written.is_array() && read.is_array()) {
    // After a size mismatch the items are not compared, since one lost item would shift every
    // later pair and flood the list.
    if (written.size() != read.size()) {
      out.push_back(where + ": " + std::to_string(written.size()) + " items read as " + std::to_string(read.size()));
      return;
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
      dxfJsonDifferences(written[i], read[i], where + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  // Texts compare byte for byte, and so does anything of another kind.
  if (written != read) out.push_back(where + ": " + written.dump() + " read as " + read.dump());
}

// Entities are matched by position, not by handle, so the reader must give them back in the order
// they were written.
inline void dxfEntityListDifferences(const std::vector<std::unique_ptr<engine::Entity>>& written,
                                     const std::vector<std::unique_ptr<engine::Entity>>& read,
                                     const std::string& space, std::vector<std::string>& out) {
  // A count mismatch is one message, because a positional comparison after a lost entity would
  // misalign every later pair.
  if (written.size() != read.size()) {
    out.push_back(space + ": " + std::to_string(written.size()) + " entities read as " + std::to_string(read.size()));
    return;
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    const engine::Entity& a = *written[i];
    const engine::Entity& b = *read[i];
    const std::string where = space + "[" + std::to_string(i) + "]";
    // When the kinds differ, the JSON is not compared, because the two kinds would have unrelated
    // fields.
    if (a.type() != b.type()) {
      out.push_back(where + ": of another kind");
      continue;
    }
    if (a.handle != b.handle) out.push_back(where + ": handle " + std::to_string(a.handle) + " read as " + std::to_string(b.handle));
    if (a.layer != b.layer) out.push_back(where + ": layer " + a.layer + " read as " + b.layer);
    // Besides handle and layer, every value that entityToJson gives for the entity is compared,
    // within the tolerance for numbers and byte for byte for text.
    dxfJsonDifferences(engine::entityToJson(a), engine::entityToJson(b), where, out);
  }
}

// Only record names are collected and the map key is ignored, so this works for any table whose
// records point to objects with a name.
template <class Table>
std::set<std::string> dxfRecordNames(const Table& table) {
  std::set<std::string> names;
  for (const auto& [key, record] : table.records) names.insert(record->name);
  return names;
}

// The name sets are compared in both directions, so a lost name and an extra name each give their
// own message.
inline void dxfNameDifferences(const std::set<std::string>& written, const std::set<std::string>& read,
                               const std::string& what, std::vector<std::string>& out) {
  for (const std::string& name : written) {
    if (!read.contains(name)) out.push_back(what + " " + name + " not read back");
  }
  for (const std::string& name : read) {
    if (!written.contains(name)) out.push_back(what + " " + name + " read but not written");
  }
}

// Model space, every layout's and every block's entities, and the layers.
inline std::vector<std::string> dxfDrawingDifferences(const engine::Drawing& written, const engine::Drawing& read) {
  std::vector<std::string> out;
  dxfEntityListDifferences(written.entities(), read.entities(), "model space", out);
  dxfNameDifferences(dxfRecordNames(written.layers), dxfRecordNames(read.layers), "layer", out);
  dxfNameDifferences(dxfRecordNames(written.layouts), dxfRecordNames(read.layouts), "layout", out);
  dxfNameDifferences(dxfRecordNames(written.blocks), dxfRecordNames(read.blocks), "block", out);
  // Entities are compared only for layouts found on both sides by name. A layout missing from one
  // side has already been reported by the name check above.
  for (const auto& [key, layout] : written.layouts.records) {
    const engine::Layout* other = read.layouts.findByName(layout->name);
    if (other != nullptr) dxfEntityListDifferences(layout->entities(), other->entities(), "layout " + layout->name, out);
  }
  for (const auto& [key, block] : written.blocks.records) {
    const engine::Block* other = read.blocks.findByName(block->name);
    if (other != nullptr) dxfEntityListDifferences(block->entities, other->entities, "block " + block->name, out);
  }
  return out;
}

// The file is opened in binary mode so that newline translation cannot change the bytes being
// compared. A file that cannot be opened yields an empty string.
inline std::string dxfReadBackFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the drawing twice into the folder, checks the file's structure,
// reads it back and compares.
inline std::vector<std::string> dxfReadBackProblems(const engine::Drawing& drawing, const std::filesystem::path& folder) {
  // The names are fixed, so a second call with the same folder overwrites the files of the first.
  const std::filesystem::path first = folder / "read_back_1.dxf";
  const std::filesystem::path second = folder / "read_back_2.dxf";
  for (const auto& path : {first, second}) {
    const std::string failed = saveDxf(drawing, path);
    // When the writer fails, only its message is returned and nothing else is checked.
    if (!failed.empty()) return {"written: " + failed};
  }
  const std::string text = dxfReadBackFileText(first);
  std::vector<std::string> out;
  // Writing one drawing twice must give identical bytes; any output that differs between runs is
  // reported here.
  if (text != dxfReadBackFileText(second)) out.push_back("written twice, the bytes differ");
  for (std::string& problem :
       dxfStructureProblems(text, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"})) {
    out.push_back(std::move(problem));
  }
  engine::Drawing read;
  // Only the first file is read back; the second serves only the byte comparison.
  const std::string failed = loadDxf(read, first);
  if (!failed.empty()) {
    out.push_back("read: " + failed);
    // Structure problems found so far are kept, but with no drawing loaded there is nothing to
    // compare.
    return out;
  }
  for (std::string& difference : dxfDrawingDifferences(drawing, read)) out.push_back(std::move(difference));
  return out;
}

}  // namespace torv::io::dxf::testing
