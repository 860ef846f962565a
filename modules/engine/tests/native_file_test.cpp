/*
 * Tests saving and loading a drawing as indented JSON through saveNative and loadNative. Each call
 * returns an empty string on success and a message with a fixed prefix on failure. Every test gets
 * its own temporary folder from NativeFolder. The tests either save a drawing there, or write
 * hand-made JSON text there and load it. They then check the returned message and the drawing's
 * state. A recurring rule is that a refused load must leave the drawing exactly as constructed,
 * with modificationCount still zero, so parsing and type checks must finish before anything is
 * written into the drawing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "torv/engine/drawing.hpp"
#include "torv/engine/native_file.hpp"

namespace torv::engine {
namespace {

namespace fs = std::filesystem;
using io::native::drawingBeingSaved;
using io::native::loadNative;
using io::native::saveNative;

// A folder of its own for each test, removed afterwards.
class NativeFolder {
 public:
  NativeFolder() {
    // The static atomic counter together with the process id keeps folder names distinct, both
    // between tests in one run and between runs that happen at the same time. For example, process
    // 4242's second folder is native_file_test_4242_1.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("native_file_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // This overload throws when the folder cannot be made, so the test stops before any file work.
    fs::create_directories(path_);
  }
  ~NativeFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails, for example
    // while a test is unwinding after a failed assertion.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path file(const char* name) const { return path_ / name; }
  // Every write goes to the same in.kxcad and overwrites it, so each load within one test sees
  // only the latest text.
  fs::path write(const std::string& text) const {
    const fs::path p = file("in.kxcad");
    // Binary mode writes the bytes unchanged, including the deliberately bad ones. The temporary
    // stream is flushed and closed at the end of this statement, before any load opens the file.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  fs::path path_;
};

std::string nativeRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The file is read whole, byte for byte. If the file cannot be opened the stream fails at once
  // and the result is an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The saved text of a drawing, or the failure.
std::string nativeSavedText(const Drawing& d, const NativeFolder& folder) {
  const fs::path out = folder.file("out.kxcad");
  const std::string failure = saveNative(d, out);
  // The prefix keeps a failure from ever matching a real saved text in the equality checks, and it
  // shows the message when a test fails.
  return failure.empty() ? nativeRead(out) : "failed: " + failure;
}

std::string nativeLoadText(Drawing& d, const NativeFolder& folder, const std::string& text) {
  return loadNative(d, folder.write(text));
}

TEST(NativeFile, AFileOfOnlyItsFormatLeavesANewDrawingAsConstructed) {
  NativeFolder folder;
  Drawing fresh;
  const std::string expected = nativeSavedText(fresh, folder);
  // Both a file with only the format and one that adds an unrecognised version number must load
  // without error.
  for (const char* text : {R"({"format": "skelmar"})", R"({"format": "skelmar", "version": 7})"}) {
    SCOPED_TRACE(text);
    Drawing d;
    EXPECT_EQ(nativeLoadText(d, folder, text), "");
    // The count stays zero, so a member that is absent from the file sets nothing at all.
    EXPECT_EQ(d.modificationCount, 0u);
    EXPECT_EQ(nativeSavedText(d, folder), expected);
  }
}

TEST(NativeFile, FilesThatAreNoDrawingAreRefusedUntouched) {
  NativeFolder folder;
  const struct {
    const char* text;
    const char* startsWith;
    const char* holds;
  } cases[] = {
      {R"({"format": "Skelmar", "tilemode": 0})", "Not an Skelmar file", ""},
      {"{}", "Not an Skelmar file", ""},
      {R"({"format": ""})", "Not an Skelmar file", ""},
      {"[]", "JSON parse error: ", "cannot use value() with array"},
      {R"({"format": 5})", "JSON parse error: ", "type must be string"},
      {R"({"format": "skelmar")", "JSON parse error: ", ""},
      {R"({"format": "skelmar"} // note)", "JSON parse error: ", ""},
      {R"({"format": "skelmar"} {})", "JSON parse error: ", ""},
      {"{\"format\": \"skelmar\", \"title\": \"\xff\"}", "JSON parse error: ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Drawing d;
    const std::string result = nativeLoadText(d, folder, c.text);
    // rfind with position 0 is a starts-with test. For holds, find("") returns 0, so an empty
    // holds always passes.
    EXPECT_EQ(result.rfind(c.startsWith, 0), 0u) << result;
    EXPECT_NE(result.find(c.holds), std::string::npos) << result;
    // The first case carries tilemode 0. A TILEMODE still at 1 proves the file was refused before
    // any member was applied.
    EXPECT_EQ(d.intVariable("TILEMODE"), 1);
  }
  Drawing d;
  const fs::path missing = folder.file("missing.kxcad");
  EXPECT_EQ(loadNative(d, missing), "Cannot open file: " + missing.string());
}

// Reparsing and dumping with a two-space indent gives a canonical text. The JSON object type
// orders keys alphabetically, so equality proves the saved file is sorted, indented by two spaces,
// and ends without a newline.
TEST(NativeFile, ANewDrawingIsWrittenSortedIndentedAndWithoutOptionalMembers) {
  NativeFolder folder;
  Drawing d;
  const std::string text = nativeSavedText(d, folder);
  const nlohmann::json root = nlohmann::json::parse(text);
  // Sorted keys, two-space indent, no line end after the last brace.
  EXPECT_EQ(text, root.dump(2));
  EXPECT_EQ(text.back(), '}');
  // This order follows only from the key sorting, not from the order in which the members are
  // written.
  EXPECT_LT(text.find("\"basePointX\""), text.find("\"basePointY\""));
  EXPECT_EQ(root["format"], "skelmar");
  EXPECT_EQ(root["version"], 2);
  EXPECT_EQ(root["tilemode"], 1);
  EXPECT_EQ(root["currentLayer"], "0");
  EXPECT_EQ(root["currentColor"], nlohmann::json({{"method", "ByLayer"}}));
  EXPECT_TRUE(root["entities"].is_array());
  const auto& variables = root["systemVariables"];
  EXPECT_EQ(variables["LUNITS"], 2);
  EXPECT_EQ(variables["LUPREC"], 4);
  EXPECT_TRUE(variables["LTSCALE"].is_number_float());
  // TILEMODE is stored as the top-level tilemode member rather than among the variables. The other
  // three names listed here must not be written at all.
  for (const char* absent : {"TILEMODE", "CTAB", "ISAVEBAK", "SAVETIME"}) EXPECT_FALSE(variables.contains(absent)) << absent;
  // Each optional member is left out when the drawing has nothing for it. A fresh drawing
  // therefore writes none of these members.
  for (const char* absent : {"layouts", "activeLayout", "appIds", "objectDictionary", "dimStyleOverrides",
                             "dimStyleNameOverrides", "properties"})
    EXPECT_FALSE(root.contains(absent)) << absent;
}

// A NaN or infinity anywhere refuses the save. The message names the JSON key that holds the bad
// number.
TEST(NativeFile, NumbersThatAreNotFiniteRefuseTheSave) {
  NativeFolder folder;
  const fs::path out = folder.file("out.kxcad");
  Drawing d;
  d.setBasePoint({std::numeric_limits<double>::quiet_NaN(), 0});
  EXPECT_EQ(saveNative(d, out), "Save error: the drawing holds a number that is not finite (\"basePointX\")");
  // No file is created, so the finiteness check runs before the output file is opened.
  EXPECT_FALSE(fs::exists(out));
  Drawing e;
  e.setRealVariable("MYREAL", std::numeric_limits<double>::infinity());
  EXPECT_EQ(saveNative(e, out), "Save error: the drawing holds a number that is not finite (\"MYREAL\")");
  Drawing f;
  f.setLimitsUpper({1, -std::numeric_limits<double>::infinity()});
  // The key named is the inner one, upper, and not the key of the enclosing limits object.
  EXPECT_EQ(saveNative(f, out), "Save error: the drawing holds a number that is not finite (\"upper\")");
}

TEST(NativeFile, FailuresToWriteAreReported) {
  NativeFolder folder;
  Drawing d;
  // The parent folders do not exist, so opening the file fails before anything is written.
  const fs::path nowhere = folder.file("no/such/folder.kxcad");
  EXPECT_EQ(saveNative(d, nowhere), "Cannot open file for writing: " + nowhere.string());
  // On Linux, writes to /dev/full fail with no space left. The check is skipped where the device
  // is absent, and it asks only for a non-empty reason after the prefix.
  if (fs::exists("/dev/full")) {
    const std::string result = saveNative(d, "/dev/full");
    EXPECT_EQ(result.rfind("Save error: ", 0), 0u) << result;
    EXPECT_GT(result.size(), std::string("Save error: ").size());
  }
  // The title ends in an incomplete byte sequence, so the JSON dump fails. The message must
  // mention UTF-8.
  d.setTitle("bad \xc3");
  const std::string result = saveNative(d, folder.file("out.kxcad"));
  EXPECT_EQ(result.rfind("Save error: ", 0), 0u) << result;
  EXPECT_NE(result.find("UTF-8"), std::string::npos) << result;
  // Even after a failed save, drawingBeingSaved must be null again, so whatever sets it during a
  // save also clears it on the error path.
  EXPECT_EQ(drawingBeingSaved(), nullptr);
}

TEST(NativeFile, TheDrawingsOwnMembersSurviveARoundTrip) {
  NativeFolder folder;
  Drawing d;
  d.setTitle("Plate");
  d.setKeywords("steel, cut");
  d.setBasePoint({1.5, -2});
  d.setLimitsLower({-10, -20});
  d.setLimitsUpper({100, 0.1});
  d.setLimitCheck(true);
  d.setSnapBase({0.25, 3});
  d.setCurrentColor(Color::fromRgb(10, 20, 30));
  // A layer other than "0" makes the layer table part of the compared text.
  ASSERT_TRUE(d.layers.add("Walls"));
  d.setIntVariable("MYINT", -4);
  d.setRealVariable("MYREAL", 3.0);
  d.setStringVariable("MYTEXT", "ünï");
  d.setIntVariable("LUPREC", 6);
  d.setIntVariable("TILEMODE", 0);
  d.objectDictionary["ACAD_GROUP"] = 0xD;
  d.appIds.insert("ZETA");
  d.appIds.insert("ALPHA");
  d.handles.lastHandle = 0x400;
  const std::string first = nativeSavedText(d, folder);
  const nlohmann::json root = nlohmann::json::parse(first);
  // Application ids are written in sorted order (ALPHA before ZETA) whatever order they were
  // inserted in.
  EXPECT_EQ(root["appIds"], nlohmann::json({"ALPHA", "ZETA"}));
  // Title and keywords are nested under properties rather than written at the top level.
  EXPECT_EQ(root["properties"], nlohmann::json({{"keywords", "steel, cut"}, {"title", "Plate"}}));

  Drawing back;
  ASSERT_TRUE(back.layers.add("Walls"));
  EXPECT_EQ(loadNative(back, folder.file("out.kxcad")), "");
  EXPECT_EQ(back.title, "Plate");
  EXPECT_EQ(back.basePoint, (math::Vector2{1.5, -2}));
  EXPECT_EQ(back.limitsUpper, (math::Vector2{100, 0.1}));
  EXPECT_TRUE(back.limitsCheck);
  EXPECT_EQ(back.currentColor, Color::fromRgb(10, 20, 30));
  EXPECT_EQ(back.intVariables.at("MYINT"), -4);
  EXPECT_EQ(back.realVariables.at("MYREAL"), 3.0);
  EXPECT_EQ(back.intVariable("TILEMODE"), 0);
  EXPECT_EQ(back.intVariable("LUPREC"), 6);
  EXPECT_EQ(back.objectDictionary.at("ACAD_GROUP"), 0xDu);
  // lastHandle is atomic, hence the explicit load() call.
  EXPECT_EQ(back.handles.lastHandle.load(), 0x400u);
  // Saving the loaded drawing reproduces the first text byte for byte, so load followed by save
  // loses nothing that save writes.
  EXPECT_EQ(nativeSavedText(back, folder), first);
}

// Each variable goes to a map chosen by its JSON type. Integers go to intVariables, numbers with a
// fraction part to realVariables, and strings to stringVariables. Booleans and null are dropped.
TEST(NativeFile, SystemVariablesGoToTheMapTheirTypeNames) {
  NativeFolder folder;
  Drawing d;
  const std::int32_t osmode = d.intVariable("OSMODE");
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "systemVariables":
      {"OSMODE": 5, "FOO": 3, "BAR": 3.0, "BAZ": true, "QUX": "text", "NUL": null, "BIG": 4294967297}})"),
            "");
  // OSMODE keeps the value it had before the load even though the file gives 5.
  EXPECT_EQ(d.intVariable("OSMODE"), osmode);
  EXPECT_EQ(d.intVariables.at("FOO"), 3);
  EXPECT_FALSE(d.realVariables.contains("FOO"));
  // 3.0 parses as a floating-point JSON number, so it lands among the reals and not the ints.
  EXPECT_EQ(d.realVariables.at("BAR"), 3.0);
  EXPECT_FALSE(d.intVariables.contains("BAR"));
  EXPECT_FALSE(d.intVariables.contains("BAZ") || d.realVariables.contains("BAZ") || d.stringVariables.contains("BAZ"));
  EXPECT_EQ(d.stringVariables.at("QUX"), "text");
  EXPECT_FALSE(d.intVariables.contains("NUL"));
  // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
  EXPECT_EQ(d.intVariables.at("BIG"), 1);  // low 32 bits
  // Null or an empty array counts as no variables.
  for (const char* text : {R"({"format": "skelmar", "systemVariables": null})",
                           R"({"format": "skelmar", "systemVariables": []})"}) {
    Drawing e;
    EXPECT_EQ(nativeLoadText(e, folder, text), "") << text;
  }
  Drawing e;
  // A non-empty array fails, so an array is not rejected up front. The error comes while reading
  // its element.
  const std::string result = nativeLoadText(e, folder, R"({"format": "skelmar", "systemVariables": [1]})");
  EXPECT_EQ(result.rfind("JSON parse error: ", 0), 0u) << result;
}

// TILEMODE from systemVariables overrides the top-level tilemode member, so it must be applied
// after it.
TEST(NativeFile, TilemodeInsideTheVariablesWins) {
  NativeFolder folder;
  Drawing d;
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "tilemode": 0, "systemVariables": {"TILEMODE": 1}})"),
            "");
  EXPECT_EQ(d.intVariable("TILEMODE"), 1);
  Drawing e;
  // A fractional tilemode is truncated: 0.9 becomes 0.
  EXPECT_EQ(nativeLoadText(e, folder, R"({"format": "skelmar", "tilemode": 0.9})"), "");
  EXPECT_EQ(e.intVariable("TILEMODE"), 0);
}

// Dimension variables read from the file are held back and then applied to every dimension style,
// not just the current one. valueOverrides is empty once the load ends.
TEST(NativeFile, HeldBackDimensionValuesReachEveryStyle) {
  NativeFolder folder;
  Drawing d;
  ASSERT_TRUE(d.dimStyles.add("Second"));
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "systemVariables":
      {"DIMSCALE": 2.5, "DIMTOH": 1, "DIMCEN": "x"}})"),
            "");
  for (const char* name : {"Standard", "Second"}) {
    SCOPED_TRACE(name);
    const DimStyle* style = d.dimStyles.findByName(name);
    EXPECT_EQ(style->scaleFactor, 2.5);
    EXPECT_TRUE(style->textOutsideHorizontal);
    EXPECT_EQ(style->centerMark, 2.5);
  }
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
  Drawing e;
  // A negative DIMSCALE is not applied, so the scale factor keeps its default of 1.0.
  EXPECT_EQ(nativeLoadText(e, folder, R"({"format": "skelmar", "systemVariables": {"DIMSCALE": -1}})"), "");
  EXPECT_EQ(e.dimStyles.current()->scaleFactor, 1.0);
}

// Records whose type is unknown or missing are skipped without error, and the loop moves on to the
// next record.
TEST(NativeFile, EntityRecordsOfUnknownKindsAreSkippedAndTheWalkGoesOn) {
  NativeFolder folder;
  Drawing d;
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "entities": [{"type": "Unknown"}, {}, {"a": 1}]})"),
            "");
  EXPECT_TRUE(d.entities().empty());
  // The null after the skipped record is reached, and fails.
  const std::string result =
      nativeLoadText(d, folder, R"({"format": "skelmar", "entities": [{"type": "Unknown"}, null]})");
  EXPECT_EQ(result.rfind("JSON parse error: ", 0), 0u) << result;
  // A null entities member counts as an empty list.
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "entities": null})"), "");
}

// The current layer is looked up without regard to case and takes the spelling stored in the
// table. An unknown name leaves the current layer at "0".
TEST(NativeFile, TheCurrentLayerMustExistAndTakesTheTablesSpelling) {
  NativeFolder folder;
  Drawing d;
  ASSERT_TRUE(d.layers.add("Walls"));
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "currentLayer": "Doors"})"), "");
  EXPECT_EQ(d.layers.currentName, "0");
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "currentLayer": "WALLS"})"), "");
  EXPECT_EQ(d.layers.currentName, "Walls");
  // The active layout name is taken as written, even though no layout is shown being added under
  // that name.
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "activeLayout": "Nowhere"})"), "");
  EXPECT_EQ(d.layouts.currentName, "Nowhere");
}

// nextHandle can only raise the handle counter. 16 is below 0x100 and is ignored, 4096.7 is
// truncated to 4096, and 1e30 does not fit and ends the load.
TEST(NativeFile, TheHandleCounterNeverGoesDown) {
  NativeFolder folder;
  Drawing d;
  d.handles.lastHandle = 0x100;
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "nextHandle": 16})"), "");
  EXPECT_EQ(d.handles.lastHandle.load(), 0x100u);
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "nextHandle": 4096.7})"), "");
  EXPECT_EQ(d.handles.lastHandle.load(), 4096u);
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "nextHandle": 1e30})"),
            "Load error: \"nextHandle\" holds a number out of range");
}

// Some members of the wrong type are skipped quietly. Others raise the JSON library's type error,
// which ends the load with the parse-error prefix.
TEST(NativeFile, MembersOfTheWrongTypeAreIgnoredOrEndTheLoad) {
  NativeFolder folder;
  const struct {
    const char* members;
    bool fails;
  } cases[] = {
      {R"("properties": 5)", false},
      {R"("limits": [1, 2])", false},
      {R"("limits": {"lower": [1]})", false},
      {R"("snapBase": [1, 2, 3])", false},
      {R"("tilemode": true)", false},
      {R"("appIds": "ONE")", false},
      {R"("objectDictionary": [])", false},
      {R"("properties": {"title": 5})", true},
      {R"("currentLayer": 0)", true},
      {R"("activeLayout": null)", true},
      {R"("basePointX": "1")", true},
      {R"("basePointX": 1, "basePointY": false)", true},
      {R"("limits": {"check": 1})", true},
      {R"("limits": {"upper": [1, "2"]})", true},
      {R"("snapBase": [1, null])", true},
      {R"("tilemode": "1")", true},
      {R"("objectDictionary": {"A": "x"})", true},
      {R"("objectDictionary": 3)", true},
      {R"("currentColor": 5)", true},
      {R"("nextHandle": true)", true},
      {R"("appIds": [1])", true},
      {R"("entities": [3])", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    Drawing d;
    const std::string result = nativeLoadText(d, folder, std::string(R"({"format": "skelmar", )") + c.members + "}");
    if (c.fails) {
      EXPECT_EQ(result.rfind("JSON parse error: ", 0), 0u) << result;
    } else {
      EXPECT_EQ(result, "");
    }
  }
  Drawing d;
  // An appIds string is taken as one id, while a boolean tilemode is ignored and TILEMODE stays at
  // 1.
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "appIds": "ONE", "tilemode": true})"), "");
  EXPECT_TRUE(d.appIds.contains("ONE"));
  EXPECT_EQ(d.intVariable("TILEMODE"), 1);
}

// Every proper prefix of a saved file, from the empty file upward, must fail to parse and leave
// the drawing unchanged. ASSERT stops at the first length that breaks this.
TEST(NativeFile, EveryCutOfASavedFileIsRefusedAndLeavesTheDrawingUntouched) {
  NativeFolder folder;
  Drawing d;
  d.setTitle("Cut");
  d.setBasePoint({1, 2});
  d.setRealVariable("MYREAL", 0.5);
  d.appIds.insert("APP");
  const std::string text = nativeSavedText(d, folder);
  const fs::path path = folder.file("cut.kxcad");
  for (std::size_t length = 0; length < text.size(); ++length) {
    // trunc removes the previous, longer cut before the shorter one is written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, length);
    Drawing cut;
    const std::string result = loadNative(cut, path);
    ASSERT_EQ(result.rfind("JSON parse error: ", 0), 0u) << "cut at " << length << " of " << text.size();
    ASSERT_EQ(cut.modificationCount, 0u) << "cut at " << length;
  }
  Drawing whole;
  // The uncut file from the same save still loads, so each failure above is caused by the cut
  // alone.
  EXPECT_EQ(loadNative(whole, folder.file("out.kxcad")), "");
  EXPECT_EQ(whole.title, "Cut");
}

// basePointY is read only when basePointX is present, and it defaults to 0. A lone basePointY
// leaves the point from the previous load, (1, 0), unchanged.
TEST(NativeFile, AMissingBasePointYCountsAsZero) {
  NativeFolder folder;
  Drawing d;
  d.setBasePoint({5, 5});
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "basePointX": 2, "basePointY": 3})"), "");
  EXPECT_EQ(d.basePoint, (math::Vector2{2, 3}));
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "basePointX": 1})"), "");
  EXPECT_EQ(d.basePoint, (math::Vector2{1, 0}));
  EXPECT_EQ(nativeLoadText(d, folder, R"({"format": "skelmar", "basePointY": 9})"), "");
  EXPECT_EQ(d.basePoint, (math::Vector2{1, 0}));
}

}  // namespace
}  // namespace torv::engine
