/*
 * Tests loadDxf and loadDxfStream as a whole: the size limit, files that cannot be opened, empty
 * and CRLF files, refusal of input whose first line has no number, the byte order mark, and how
 * the section loop passes over or stops at odd input. Custom stream buffers check two things: an
 * exception deep in a section becomes a message with a line number and a drawing reset to new, and
 * the result does not depend on how the stream splits its bytes. Files on disk go in a temporary
 * folder for each test, and readState() is checked to be empty after a load.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>

#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;
using testing::DxfTextWriter;

// A folder of its own for each test, removed afterwards.
class DxfLoadFolder {
 public:
  // The process id plus an atomic counter keeps folder names distinct across concurrent test
  // processes and within one process.
  DxfLoadFolder() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() / ("dxf_load_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(path_);
  }
  // remove_all takes an error_code so a failed removal never throws from the destructor.
  ~DxfLoadFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copying is refused so two objects never remove the same folder.
  DxfLoadFolder(const DxfLoadFolder&) = delete;
  DxfLoadFolder& operator=(const DxfLoadFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Feeds text through the stream entry point, passing its length as the stream size.
std::string dxfLoadText(engine::Drawing& drawing, const std::string& text) {
  std::istringstream in(text);
  return loadDxfStream(drawing, in, text.size(), {});
}

// A HEADER section that sets ANGBASE, seen in the drawing when it was read.
DxfTextWriter& dxfLoadHeader(DxfTextWriter& writer, double angle) {
  return writer.section("HEADER").variable("$ANGBASE").pair(50, angle).endSection();
}

TEST(DxfLoad, FileOfExactlyTheLimitIsReadAndOneByteMoreRefused) {
  DxfLoadFolder folder;
  const fs::path path = folder.path() / "large.dxf";
  DxfTextWriter().endOfFile().writeTo(path);
  // The file is padded with zero bytes after the 0 EOF pair, so it is exactly kMaxDxfBytes long
  // and still loads.
  fs::resize_file(path, kMaxDxfBytes);  // sparse: the tail is a hole
  engine::Drawing drawing;
  EXPECT_EQ(loadDxf(drawing, path), "");

  // One byte over the limit is refused before anything changes: the earlier layer and the stale
  // current-layer name both survive.
  fs::resize_file(path, kMaxDxfBytes + 1);
  engine::Drawing refused;
  ASSERT_NE(refused.layers.add("Kept"), nullptr);
  readState().currentLayerName = "from an earlier load";
  EXPECT_EQ(loadDxf(refused, path), "DXF file rejected: size exceeds the 256 MB safety limit.");
  EXPECT_NE(refused.layers.findByName("Kept"), nullptr);
  EXPECT_EQ(readState().currentLayerName, "from an earlier load");
  // Clears the stale layer name set above so later tests start clean.
  resetReadState();
}

// A path that does not exist and a path that is a folder give the same open failure.
TEST(DxfLoad, MissingFileOrFolderCannotBeOpened) {
  DxfLoadFolder folder;
  engine::Drawing drawing;
  const fs::path missing = folder.path() / "missing.dxf";
  EXPECT_EQ(loadDxf(drawing, missing), "Failed to open file: " + missing.string());
  EXPECT_EQ(loadDxf(drawing, folder.path()), "Failed to open file: " + folder.path().string());
}

TEST(DxfLoad, EmptyFileIsAnEmptyDrawing) {
  DxfLoadFolder folder;
  const fs::path path = folder.path() / "empty.dxf";
  DxfTextWriter().writeTo(path);
  engine::Drawing drawing;
  EXPECT_EQ(loadDxf(drawing, path), "");
}

TEST(DxfLoad, ReadsAFileFromDiskWithCarriageReturns) {
  DxfLoadFolder folder;
  const fs::path path = folder.path() / "crlf.dxf";
  DxfTextWriter writer;
  writer.lineEnding("\r\n");
  dxfLoadHeader(writer, 30.0).endOfFile().writeTo(path);
  engine::Drawing drawing;
  EXPECT_EQ(loadDxf(drawing, path), "");
  EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), 30.0);
}

// The first line holds no group-code number, so the input is refused and the drawing keeps its
// layer.
TEST(DxfLoad, FirstLineWithoutNumberIsNotATextDxf) {
  engine::Drawing drawing;
  ASSERT_NE(drawing.layers.add("Kept"), nullptr);
  const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x02SECTION";
  EXPECT_EQ(dxfLoadText(drawing, binary), "DXF file rejected: it is not a text DXF file.");
  EXPECT_NE(drawing.layers.findByName("Kept"), nullptr);
}

TEST(DxfLoad, ByteOrderMarkBeforeTheFirstPairIsSkipped) {
  DxfTextWriter writer;
  dxfLoadHeader(writer, 30.0).endOfFile();
  engine::Drawing drawing;
  // The three-byte UTF-8 mark in front is skipped and the header reads as usual.
  EXPECT_EQ(dxfLoadText(drawing, "\xEF\xBB\xBF" + writer.text()), "");
  EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), 30.0);
  // Only the whole mark is skipped: a part of it is a first line without a number.
  engine::Drawing other;
  EXPECT_EQ(dxfLoadText(other, "\xEF\xBB" + writer.text()), "DXF file rejected: it is not a text DXF file.");
}

// Each text is read from the start; ANGBASE tells whether the last HEADER
// section was read.
struct DxfLoadWalkCase {
  const char* what;
  std::string text;
  // The ANGBASE value expected after the load; 0 means no HEADER section was read.
  double angle;
};

class DxfLoadWalk : public ::testing::TestWithParam<DxfLoadWalkCase> {};

TEST_P(DxfLoadWalk, ReadsOnlyTheSectionsItShould) {
  engine::Drawing drawing;
  EXPECT_EQ(dxfLoadText(drawing, GetParam().text), "");
  EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), GetParam().angle);
}

DxfLoadWalkCase dxfLoadLowerCaseName() {
  DxfTextWriter w;
  w.section("header").variable("$ANGBASE").pair(50, 30.0).endSection().endOfFile();
  return {"a section name in lower case is passed over", w.text(), 0.0};
}

DxfLoadWalkCase dxfLoadEofInClasses() {
  DxfTextWriter w;
  w.section("CLASSES").pair(0, "CLASS").pair(1, "X").endOfFile();
  // The HEADER written after the 0 EOF is never reached, so the angle stays 0.
  dxfLoadHeader(w, 30.0);
  return {"0 EOF inside CLASSES ends the read", w.text(), 0.0};
}

DxfLoadWalkCase dxfLoadLettersBetweenSections() {
  DxfTextWriter w;
  // The letters stand where a group code should be, so the second HEADER (45) is not read and 30
  // stays.
  dxfLoadHeader(w, 30.0).line("abc").line("0");
  dxfLoadHeader(w, 45.0).endOfFile();
  return {"a code line of letters between sections ends the loop", w.text(), 30.0};
}

DxfLoadWalkCase dxfLoadAfterEntitiesEof() {
  DxfTextWriter w;
  w.section("ENTITIES").pair(0, "LINE").pair(8, "0").endOfFile();
  // Unlike in CLASSES, 0 EOF here ends only ENTITIES, and the HEADER after it sets 45.
  dxfLoadHeader(w, 45.0);
  return {"a section after the 0 EOF that ended ENTITIES is read", w.text(), 45.0};
}

DxfLoadWalkCase dxfLoadSectionAfterSection() {
  DxfTextWriter w;
  // The lone 0 SECTION has no 2 name pair, and the HEADER that follows is not opened either,
  // leaving 0.
  w.pair(0, "SECTION");
  dxfLoadHeader(w, 30.0).endOfFile();
  return {"0 SECTION right after 0 SECTION opens nothing", w.text(), 0.0};
}

DxfLoadWalkCase dxfLoadPairsOutsideSections() {
  DxfTextWriter w;
  w.pair(999, "comment").pair(0, "ENDSEC").pair(5, "1F");
  dxfLoadHeader(w, 30.0).pair(0, "JUNK");
  // The first HEADER sets 30 and the second overwrites it with 60, which shows the junk pairs
  // around them were passed over.
  dxfLoadHeader(w, 60.0).endOfFile();
  return {"pairs before and between sections are passed over", w.text(), 60.0};
}

DxfLoadWalkCase dxfLoadEndsInsideEntities() {
  DxfTextWriter w;
  // No ENDSEC or 0 EOF follows the LINE, yet the load succeeds and keeps the HEADER's 30.
  dxfLoadHeader(w, 30.0).section("ENTITIES").pair(0, "LINE").pair(10, 1.0);
  return {"input ending inside a section keeps what was read", w.text(), 30.0};
}

DxfLoadWalkCase dxfLoadLettersInsideEntities() {
  // The letters end ENTITIES; the driver takes "LINE" as a code line and
  // ends there, so the HEADER after it is never reached.
  DxfTextWriter w;
  w.section("ENTITIES").line("abc").line("LINE").endSection();
  dxfLoadHeader(w, 45.0).endOfFile();
  return {"letters inside ENTITIES end the section, then the loop", w.text(), 0.0};
}

DxfLoadWalkCase dxfLoadLettersInsideEntitiesReadOn() {
  // Here the line after the letters holds a number: the driver reads on.
  DxfTextWriter w;
  w.section("ENTITIES").line("abc").line("999").line("x").endSection();
  dxfLoadHeader(w, 45.0).endOfFile();
  return {"after letters inside ENTITIES the driver reads on", w.text(), 45.0};
}

DxfLoadWalkCase dxfLoadEofInHeader() {
  DxfTextWriter w;
  w.section("HEADER").variable("$ANGBASE").pair(50, 30.0).endOfFile();
  // The header reader passes over the 0 EOF inside HEADER, so the 45 from the pairs after it is
  // read.
  dxfLoadHeader(w, 45.0);
  return {"0 EOF inside HEADER is skipped by the header reader", w.text(), 45.0};
}

// Cases are named by index because the descriptions contain spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(Files, DxfLoadWalk,
                         ::testing::Values(dxfLoadLowerCaseName(), dxfLoadEofInClasses(), dxfLoadLettersBetweenSections(),
                                           dxfLoadAfterEntitiesEof(), dxfLoadSectionAfterSection(),
                                           dxfLoadPairsOutsideSections(), dxfLoadEndsInsideEntities(),
                                           dxfLoadLettersInsideEntities(), dxfLoadLettersInsideEntitiesReadOn(),
                                           dxfLoadEofInHeader()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A stream that gives its text and then fails with an exception, standing
// for a reader deep inside a section that gives up.
class DxfLoadFailingBuffer : public std::streambuf {
 public:
  DxfLoadFailingBuffer(std::string text, std::function<void()> fail) : text_(std::move(text)), fail_(std::move(fail)) {}

 protected:
  // The first refill hands out the whole text at once; the next one, reached only when the text is
  // used up, calls fail_, which throws in each case below. If fail_ returned, the stream would
  // simply end.
  int_type underflow() override {
    if (!given_) {
      given_ = true;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      return traits_type::to_int_type(*gptr());
    }
    fail_();
    return traits_type::eof();
  }

 private:
  std::string text_;
  std::function<void()> fail_;
  bool given_ = false;
};

struct DxfLoadFailureCase {
  std::function<void()> fail;
  const char* message;
};

TEST(DxfLoad, FailureInsideReadingLeavesANewDrawingAndSaysWhere) {
  const DxfLoadFailureCase cases[] = {
      {[] { throw DxfRejection("a list is longer than the file"); },
       "DXF file rejected near line 8: a list is longer than the file."},
      {[] { throw std::bad_alloc(); }, "DXF file rejected near line 8: it needs more memory than is available."},
      {[] { throw std::runtime_error("internal"); }, "DXF file rejected near line 8: its content could not be read."},
  };
  for (const auto& c : cases) {
    DxfTextWriter w;
    w.section("HEADER").variable("$ANGBASE").pair(50, 30.0);
    DxfLoadFailingBuffer buffer(w.text(), c.fail);
    std::istream in(&buffer);
    engine::Drawing drawing;
    ASSERT_NE(drawing.layers.add("Earlier"), nullptr);
    EXPECT_EQ(loadDxfStream(drawing, in, w.text().size(), {}), c.message);
    // After a failure the drawing is a new one: the earlier layer is gone, ANGBASE is back to 0
    // though it was read, and layer 0 exists.
    EXPECT_EQ(drawing.layers.findByName("Earlier"), nullptr);
    EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), 0.0);
    EXPECT_NE(drawing.layers.findByName("0"), nullptr);
    // The header dimension values gathered while reading are cleared too.
    EXPECT_TRUE(readState().headerDimValues.empty());
  }
}

// A stream that hands out one byte per refill, as a slow pipe would.
class DxfLoadTrickleBuffer : public std::streambuf {
 public:
  explicit DxfLoadTrickleBuffer(std::string text) : text_(std::move(text)) {}

 protected:
  // Each refill exposes just the next byte, so every read crosses a buffer boundary; past the end
  // it reports eof.
  int_type underflow() override {
    if (next_ >= text_.size()) return traits_type::eof();
    char* at = text_.data() + next_++;
    setg(at, at, at + 1);
    return traits_type::to_int_type(*at);
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

DxfTextWriter dxfLoadHeaderFile() {
  DxfTextWriter w;
  w.section("HEADER").variable("$ANGBASE").pair(50, 30.0).variable("$LIMMAX").pair(10, 100.0).pair(20, 50.0);
  // The CTAB value holds a ^J and two trailing spaces, which the test below expects to become a
  // newline and be dropped.
  w.variable("$CTAB").pair(1, "Sheet^J1  ").endSection().endOfFile();
  return w;
}

TEST(DxfLoad, ByteByByteReadsAsWhole) {
  const std::string text = dxfLoadHeaderFile().text();
  DxfLoadTrickleBuffer buffer(text);
  std::istream in(&buffer);
  engine::Drawing drawing;
  EXPECT_EQ(loadDxfStream(drawing, in, text.size(), {}), "");
  EXPECT_DOUBLE_EQ(drawing.realVariable("ANGBASE"), 30.0);
  // The two LIMMAX pairs, 10 and 20, combine into one point.
  EXPECT_EQ(drawing.limitsUpper, (math::Vector2{100, 50}));
  // ^J became a newline and the trailing spaces were trimmed.
  EXPECT_EQ(drawing.stringVariable("CTAB"), "Sheet\n1");
}

// Every cut of a good file still loads: what was read stays, nothing fails.
TEST(DxfLoad, EveryCutOfAFileLoads) {
  const std::string text = dxfLoadHeaderFile().text();
  // Length 0 is included, and so is the full text.
  for (std::size_t length = 0; length <= text.size(); ++length) {
    engine::Drawing drawing;
    ASSERT_EQ(dxfLoadText(drawing, text.substr(0, length)), "") << "cut at " << length;
    const double angle = drawing.realVariable("ANGBASE");
    // A cut inside "30.0" can leave just "3", so 3 is a valid angle too; a cut before the value
    // leaves the default 0.
    EXPECT_TRUE(angle == 0.0 || angle == 30.0 || angle == 3.0) << "cut at " << length << ": " << angle;
  }
}

// State seeded before the load and state set while reading (CLAYER, DIMSCALE) must all be cleared
// once the load ends.
TEST(DxfLoad, ReaderStateIsEmptyAfterEveryLoad) {
  DxfTextWriter w;
  w.section("HEADER").variable("$CLAYER").pair(8, "Walls").variable("$DIMSCALE").pair(40, 2.0).endSection().endOfFile();
  engine::Drawing drawing;
  // A dictionary left from earlier must not survive a load that never mentions it.
  readState().dictionaries["1A"] = {{"ACAD_GROUP", "1B"}};
  EXPECT_EQ(dxfLoadText(drawing, w.text()), "");
  EXPECT_TRUE(readState().currentLayerName.empty());
  EXPECT_TRUE(readState().headerDimValues.empty());
  EXPECT_TRUE(readState().dictionaries.empty());
}

}  // namespace
}  // namespace torv::io::dxf
