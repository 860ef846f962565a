/*
 * Saves whole drawings with saveDxf and inspects the files: a solid whose primitive record yields
 * a history object, and a light carrying an extension. The saved text is checked for its section
 * layout and split into records by the testing helpers, and linked records are followed by handle.
 * The solid's file is loaded back twice: once as written, and once with the primitive xdata
 * stripped so that only the history can supply the record. Each file lives in a temporary folder
 * for the length of its test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_structure_checker.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/history_node.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/geom/primitives.hpp"

// Whole files: a solid with its history and a light with its dictionary,
// saved, checked record by record and (for the solid) read back.
namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;
using testing::DxfRecord;

// The solid's file carries an ACDSDATA section after OBJECTS; the light's file is checked against
// the six sections without it.
const std::vector<std::string> fileSections{"HEADER", "CLASSES", "TABLES", "BLOCKS",
                                            "ENTITIES", "OBJECTS", "ACDSDATA"};
const std::vector<std::string> plainSections{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};

using HistoryFolder = testing::TempFolder;

// Linear scan in file order; returns the first record of that type, or null when there is none.
const DxfRecord* recordOfType(const std::vector<DxfRecord>& records, const std::string& type) {
  for (const DxfRecord& r : records) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

// Same scan by handle; handles compare as written text, so case matters.
const DxfRecord* recordWithHandle(const std::vector<DxfRecord>& records, const std::string& handle) {
  for (const DxfRecord& r : records) {
    if (r.handle == handle) return &r;
  }
  return nullptr;
}

// The value of the first group of that code in the record with that handle.
std::string groupOfRecord(const std::string& text, const std::string& handle, int code) {
  // Reads the text as code/value line pairs. A 0 group ends the current record, and a 5 group
  // decides whether the following groups belong to the wanted handle, so a value is returned only
  // between that record's handle and its next 0 group. Returns empty when nothing matches;
  // std::stoi throws on a code line that is not a number.
  std::istringstream in(text);
  std::string codeLine;
  std::string value;
  bool inside = false;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    const int c = std::stoi(codeLine);
    if (c == 0) inside = false;
    if (c == 5) inside = value == handle;
    if (inside && c == code) return value;
  }
  return {};
}

// The text without the named xdata record: the file as a program that keeps
// only the solid's history would have written it.
std::string withoutXdata(const std::string& text, const std::string& application) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string codeLine;
  std::string value;
  bool skipping = false;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    const int code = std::stoi(codeLine);
    // A 1001 group opens xdata for one application; skipping starts only when it names the one to
    // drop, and a 1001 for another application ends it. Any code below 1000 leaves xdata, so the
    // next ordinary group or the next record is kept.
    if (code == 1001) skipping = value == application;
    if (code < 1000) skipping = false;
    if (!skipping) out << codeLine << '\n' << value << '\n';
  }
  return out.str();
}

void writeText(const fs::path& path, const std::string& text) {
  // Binary mode writes the text byte for byte, with no newline translation.
  std::ofstream(path, std::ios::binary) << text;
}

// Same dimensions as the body built with makeBox in the first test, so the record agrees with the
// geometry.
engine::PrimitiveRecord boxPrimitive() {
  engine::PrimitiveRecord box;
  box.kindName = "Box";
  box.origin = {0, 0, 0};
  box.xAxis = {1, 0, 0};
  box.zAxis = {0, 0, 1};
  box.parameters = {{"Length", 10}, {"Width", 20}, {"Height", 30}};
  return box;
}

// The drawing's one entity, checked to be a solid holding the 10 x 20 x 30
// box record; null when it is not a solid.
const engine::Solid3DEntity* expectBox(const engine::Drawing& read) {
  EXPECT_EQ(read.entities().size(), 1u);
  if (read.entities().empty()) return nullptr;
  const auto* back = dynamic_cast<const engine::Solid3DEntity*>(read.entities().front().get());
  EXPECT_NE(back, nullptr);
  if (back == nullptr) return nullptr;
  const auto record = back->primitiveRecord();
  EXPECT_TRUE(record.has_value());
  // After a missing record is reported, the solid is still returned so callers can check other
  // fields. Each box parameter must match within 1e-9.
  if (!record) return back;
  EXPECT_EQ(record->kindName, "Box");
  for (const auto& [name, value] : boxPrimitive().parameters) {
    EXPECT_TRUE(record->has(name)) << name;
    EXPECT_NEAR(record->value(name), value, 1e-9) << name;
  }
  return back;
}

TEST(DxfWriteHistory, ABoxWithItsHistoryIsSavedSoundAndReadBackAsTheSameBox) {
  engine::Drawing drawing;
  auto solid = std::make_unique<engine::Solid3DEntity>();
  auto box = geom::makeBox(geom::Frame{}, 10, 20, 30);
  ASSERT_FALSE(core::isError(box));
  ASSERT_FALSE(core::isError(solid->setBody(core::valueOf(box))));
  solid->setPrimitiveRecord(boxPrimitive());
  drawing.addEntity(std::move(solid));

  const HistoryFolder folder;
  const fs::path path = folder.path() / "box.dxf";
  // saveDxf and loadDxf report failure as a message; an empty string means success.
  ASSERT_EQ(saveDxf(drawing, path), "");
  const std::string text = testing::dxfReadBackFileText(path);
  EXPECT_EQ(testing::dxfStructureProblems(text, fileSections), std::vector<std::string>{});

  const std::vector<DxfRecord> records = testing::dxfRecordsOf(text);
  const DxfRecord* written = recordOfType(records, "3DSOLID");
  ASSERT_NE(written, nullptr);
  // Group 350 on the solid holds the history handle; "0" would mean the writer made no history for
  // the primitive.
  const std::string history = groupOfRecord(text, written->handle, 350);
  ASSERT_NE(history, "0");
  const DxfRecord* historyRecord = recordWithHandle(records, history);
  ASSERT_NE(historyRecord, nullptr) << history;
  EXPECT_EQ(historyRecord->type, "ACSH_HISTORY_CLASS");

  // As written, the solid's own record comes back from its xdata.
  engine::Drawing read;
  ASSERT_EQ(loadDxf(read, path), "");
  expectBox(read);

  // Without that record, the reader rebuilds it from the history alone.
  const std::string historyOnly = withoutXdata(text, std::string(engine::kPrimitiveApplication));
  // Proves there was xdata to strip; otherwise the second load would only repeat the first.
  ASSERT_NE(historyOnly, text);
  const fs::path historyPath = folder.path() / "history_only.dxf";
  writeText(historyPath, historyOnly);
  engine::Drawing fromHistory;
  ASSERT_EQ(loadDxf(fromHistory, historyPath), "");
  const auto* rebuilt = expectBox(fromHistory);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(rebuilt->hasHistory);
}

TEST(DxfWriteLights, ALightsDictionaryIsWrittenAndPointsBackAtTheLight) {
  engine::Drawing drawing;
  auto light = std::make_unique<engine::LightEntity>();
  light->name = "Lamp";
  light->position = {1, 2, 3};
  // The extension entry is expected to come out as one XRECORD under a DICTIONARY that belongs to
  // the light.
  light->setExtension({engine::ExtensionEntry{"LAMP_DATA", {{1, "warm"}, {40, "2.5"}}}});
  drawing.addEntity(std::move(light));

  const HistoryFolder folder;
  const fs::path path = folder.path() / "lamp.dxf";
  ASSERT_EQ(saveDxf(drawing, path), "");
  const std::string text = testing::dxfReadBackFileText(path);
  EXPECT_EQ(testing::dxfStructureProblems(text, plainSections), std::vector<std::string>{});

  const std::vector<DxfRecord> records = testing::dxfRecordsOf(text);
  const DxfRecord* written = recordOfType(records, "LIGHT");
  ASSERT_NE(written, nullptr);
  ASSERT_FALSE(written->extensionDictionary.empty());
  const DxfRecord* dictionary = recordWithHandle(records, written->extensionDictionary);
  ASSERT_NE(dictionary, nullptr) << written->extensionDictionary;
  EXPECT_EQ(dictionary->type, "DICTIONARY");
  // Ownership is checked in both directions: the light names the dictionary and the dictionary's
  // owner names the light, and the entry likewise points back at the dictionary.
  EXPECT_EQ(dictionary->owner, written->handle);
  ASSERT_EQ(dictionary->entries.size(), 1u);
  const DxfRecord* entry = recordWithHandle(records, dictionary->entries.front());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type, "XRECORD");
  EXPECT_EQ(entry->owner, dictionary->handle);
}

}  // namespace
}  // namespace torv::io::dxf
