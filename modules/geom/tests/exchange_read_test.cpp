/*
 * Tests reading STEP and IGES files back into a step::Model. Files written by this process are
 * read in-process. Others are handed to a separate reader program, named by an environment
 * variable, which returns an encoded answer. The helpers build a model with names, colours, a
 * placed two-component assembly and roots, compare models field by field, and write or damage
 * files in a scratch folder. The tests cover equal results on both paths, refusals for damaged,
 * cut or flipped files, cancellation, failing reader programs, and the answer encoding and request
 * arguments on their own.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "exchange_answer.hpp"
#include "exchange_read.hpp"
#include "fixtures.hpp"
#include "scratch_folder.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/history.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/step.hpp"

namespace torv::geom {
namespace {

namespace fs = std::filesystem;

using testing::at;
using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::fileText;
using testing::ScratchFolder;

// The damaged sample files sit in step and iges subfolders below this path.
const fs::path kDamaged = fs::path(QUORVANE_GEOM_TEST_DATA) / "damaged";

// Names another reader program for the length of a test.
class ReaderProgramGuard {
 public:
  explicit ReaderProgramGuard(const char* program) {
    // Remembers any earlier value so the destructor can put it back; if there was none, the
    // destructor unsets the variable instead.
    if (const char* earlier = std::getenv(kVariable)) earlier_ = earlier;
    ::setenv(kVariable, program, 1);
  }
  ~ReaderProgramGuard() {
    if (earlier_) {
      ::setenv(kVariable, earlier_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  // A copy would restore the variable a second time when it is destroyed, so copying is forbidden.
  ReaderProgramGuard(const ReaderProgramGuard&) = delete;
  ReaderProgramGuard& operator=(const ReaderProgramGuard&) = delete;

 private:
  static constexpr const char* kVariable = "QUORVANE_EXCHANGE_READER";
  // An empty optional means the variable was unset before the guard was created.
  std::optional<std::string> earlier_;
};

// An instance names a part or an assembly. The decoding tests refuse instances where both or
// neither index is non-negative.
step::Instance instance(std::int32_t part, std::int32_t assembly, std::string name = {},
                        math::Matrix4 placement = {}) {
  step::Instance i;
  i.part = part;
  i.assembly = assembly;
  i.name = std::move(name);
  i.placement = placement;
  return i;
}

// Everything an answer carries: names, part and face colours, an assembly
// with named and placed components, placed roots.
step::Model richModel() {
  std::vector<SubshapeTag> tags(6);
  // Only face 2 of the six gets a colour tag, and the rest keep default tags, so a round trip must
  // keep a tag list of length six.
  tags[2] = SubshapeColor{0, 0x00FF00};
  step::Model model;
  model.parts.push_back({"Cube", box(10, 10, 10).withFaceTags(tags), 0xFF0000});
  // The ball has no part colour, so a missing colour must come back as nullopt.
  model.parts.push_back({"Ball", expectValue(makeSphere(at(1, 2, 3), 5)), std::nullopt});
  // A quarter turn about z followed by a translation, so the second component carries a placement
  // with both rotation and offset.
  const math::Matrix4 turned =
      math::Matrix4::translation({30, 5, 0}) * math::Matrix4::rotation({0, 0, 1}, 1.5707963267948966);
  model.assemblies.push_back({"Pair", {instance(0, -1, "left"), instance(0, -1, "right", turned)}});
  // The first root places the assembly, and the second places the ball 50 along y.
  model.roots = {instance(-1, 0), instance(1, -1, {}, math::Matrix4::translation({0, 50, 0}))};
  return model;
}

// The red cube alone, with a root that carries its placement into the geometry.
step::Model cubeModel() {
  step::Model model;
  model.parts.push_back({"Cube", box(10, 10, 10), 0xFF0000});
  model.roots = {instance(0, -1)};
  return model;
}

void expectSameInstances(const std::vector<step::Instance>& a, const std::vector<step::Instance>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].part, b[i].part);
    EXPECT_EQ(a[i].assembly, b[i].assembly);
    EXPECT_EQ(a[i].name, b[i].name);
    // Placements are compared element by element with exact equality, so both read paths must
    // produce identical doubles.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(a[i].placement.m[k], b[i].placement.m[k]) << "element " << k;
  }
}

void expectSameModel(const step::Model& a, const step::Model& b) {
  ASSERT_EQ(a.parts.size(), b.parts.size());
  for (std::size_t i = 0; i < a.parts.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    EXPECT_EQ(a.parts[i].name, b.parts[i].name);
    EXPECT_EQ(a.parts[i].color, b.parts[i].color);
    EXPECT_EQ(a.parts[i].body.faceTags(), b.parts[i].body.faceTags());
    EXPECT_EQ(a.parts[i].body.kind(), b.parts[i].body.kind());
    // Bodies are compared by face tags, kind and volume to within 1e-9, not vertex by vertex.
    EXPECT_NEAR(testing::volumeOf(a.parts[i].body), testing::volumeOf(b.parts[i].body), 1e-9);
  }
  ASSERT_EQ(a.assemblies.size(), b.assemblies.size());
  for (std::size_t i = 0; i < a.assemblies.size(); ++i) {
    SCOPED_TRACE("assembly " + std::to_string(i));
    EXPECT_EQ(a.assemblies[i].name, b.assemblies[i].name);
    expectSameInstances(a.assemblies[i].components, b.assemblies[i].components);
  }
  expectSameInstances(a.roots, b.roots);
}

core::Result<step::Model> readAs(step::Exchange format, const fs::path& file, const step::ReadOptions& options = {}) {
  // Both readers take the same options and return the same model type, so tests can loop over the
  // two formats.
  return format == step::Exchange::step ? step::read(file, options) : iges::read(file, options);
}

void writeAs(step::Exchange format, const fs::path& file, const step::Model& model) {
  if (format == step::Exchange::step) {
    expectValue(step::write(file, model, {}));
  } else {
    expectValue(iges::write(file, model, {}));
  }
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  // Opens in binary mode with truncation, so exactly these bytes replace any earlier content.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string cannotReadText(step::Exchange format, const fs::path& file) {
  // Builds the exact text expected for a refused file, with the path rendered the way the platform
  // shows it.
  return std::string("Cannot read ") + step::kindName(format) + " file " + core::platform::pathText(file) + ".";
}

TEST(ExchangeRead, ReaderProgramAnswersWhatThisProcessReads) {
  for (auto format : {step::Exchange::step, step::Exchange::iges}) {
    SCOPED_TRACE(step::kindName(format));
    ScratchFolder folder;
    // The copy is not the file this process wrote, so it is read by the program.
    writeAs(format, folder / "written", richModel());
    fs::copy_file(folder / "written", folder / "outside");
    const step::Model here = expectValue(readAs(format, folder / "written"));
    const step::Model there = expectValue(readAs(format, folder / "outside"));
    // "here" was read in this process and "there" by the reader program, so equality shows the
    // encoded answer carries the whole model.
    expectSameModel(there, here);
    if (format == step::Exchange::step) {
      ASSERT_EQ(there.parts.size(), 2u);
      // STEP brings the cube's six face tags back through the program's answer.
      EXPECT_EQ(there.parts[0].body.faceTags().size(), 6u);
    }
  }
}

TEST(ExchangeRead, EveryDamagedFileGetsACleanError) {
  for (auto format : {step::Exchange::step, step::Exchange::iges}) {
    const fs::path folder = kDamaged / (format == step::Exchange::step ? "step" : "iges");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // An empty folder would let the loop below pass without checking anything.
    ASSERT_FALSE(files.empty()) << folder;
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      // Every damaged file must be refused with the same generic message, whatever failed while
      // reading it.
      expectError(readAs(format, file), core::code::refused, cannotReadText(format, file));
    }
  }
}

// A seeded sweep of copies of the writer's own output, cut short or with a
// few bytes flipped: each is read to a model or to an error of the reader's
// own, and the process lives through them all.
TEST(ExchangeRead, CutAndFlippedCopiesOfWrittenFilesGetCleanAnswers) {
  // The fixed seed makes every run try the same 16 variants.
  std::mt19937 random(102);
  for (auto format : {step::Exchange::step, step::Exchange::iges}) {
    SCOPED_TRACE(step::kindName(format));
    ScratchFolder folder;
    writeAs(format, folder / "written", richModel());
    const std::string written = fileText(folder / "written");
    for (int variant = 0; variant < 16; ++variant) {
      std::string bytes = written;
      std::string how;
      if (variant % 2 == 0) {
        // Even-numbered variants cut the file to a random length, from 0 up to one byte short of
        // its full size.
        bytes.resize(std::uniform_int_distribution<std::size_t>(0, written.size() - 1)(random));
        how = "cut to " + std::to_string(bytes.size());
      } else {
        for (int flips = std::uniform_int_distribution<int>(1, 8)(random); flips > 0; --flips) {
          const auto position = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
          // XOR with a value from 1 to 255 always changes the byte, though the same position may
          // be hit more than once.
          bytes[position] = char(bytes[position] ^ std::uniform_int_distribution<int>(1, 255)(random));
          how += " flipped " + std::to_string(position);
        }
      }
      SCOPED_TRACE(how);
      const fs::path file = folder / ("variant-" + std::to_string(variant));
      writeBytes(file, bytes);
      const auto read = readAs(format, file);
      // A damaged copy that still reads is acceptable; only the kind of error is checked.
      if (!core::isError(read)) continue;
      const core::Error& error = core::errorOf(read);
      // A refusal must name the file. Any other error must be a kernel error that begins with the
      // operation's name.
      if (error.code == core::code::refused) {
        EXPECT_NE(error.message.find(core::platform::pathText(file)), std::string::npos) << error.message;
      } else {
        EXPECT_EQ(error.code, core::code::kernel) << error.message;
        EXPECT_TRUE(error.message.starts_with(step::operationName(format))) << error.message;
      }
    }
  }
}

// The ball's centre at (1, 2, 3) is the one point written as "(1.,2.,3.)".
TEST(ExchangeRead, PointThatIsNoRealPlaceIsRefusedBeforeTheTransfer) {
  step::Model model;
  model.parts.push_back({"Ball", expectValue(makeSphere(at(1, 2, 3), 5)), std::nullopt});
  model.roots = {instance(0, -1)};
  ScratchFolder folder;
  expectValue(step::write(folder / "ball.step", model, {}));
  const std::string written = fileText(folder / "ball.step");
  const auto centre = written.find("(1.,2.,3.)");
  ASSERT_NE(centre, std::string::npos);
  // The centre text must occur exactly once, so replacing it changes only the ball's centre.
  ASSERT_EQ(written.find("(1.,2.,3.)", centre + 1), std::string::npos);
  const struct {
    const char* x;
    const char* shown;  // empty: the file reads
  } cases[] = {
      {"1.E308", "1e+308"},
      {"-2.5E306", "-2.5e+306"},
      {"1.E400", "inf"},
      {"1.00001E10", "10000100000"},
      {"-1.E10", ""},
  };
  // Each case swaps in a new x value. The refusal shows x as parsed, so 1.E400 overflows to inf,
  // and the cases bracket a limit: 1.00001E10 is refused while -1.E10 still reads.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    std::string bytes = written;
    // Ten characters is the length of "(1.,2.,3.)", so the whole point text is replaced and only
    // its x changes.
    bytes.replace(centre, 10, std::string("(") + c.x + ",2.,3.)");
    const fs::path file = folder / "far.step";
    writeBytes(file, bytes);
    const auto read = step::read(file, {});
    // An empty shown text marks a case that must read without error.
    if (*c.shown == '\0') {
      EXPECT_FALSE(core::isError(read));
      continue;
    }
    expectError(read, core::code::refused,
                "The STEP file " + core::platform::pathText(file) + " holds a point that is not a real place: (" +
                    c.shown + ", 2, 3).");
  }
}

// Answers true on its `stopAt`th question.
struct StoppingProgress {
  explicit StoppingProgress(int stopAt) {
    // cancel counts each call and answers true from the stopAt-th call on. The lambda captures
    // this, so the object must stay where it was constructed.
    progress.cancel = [this, stopAt] { return ++asked >= stopAt; };
  }
  Progress progress;
  int asked = 0;
};

TEST(ExchangeRead, CancelEndsTheReadingProgram) {
  ScratchFolder folder;
  writeAs(step::Exchange::step, folder / "written.step", cubeModel());
  fs::copy_file(folder / "written.step", folder / "outside.step");
  // A program that never ends by itself, so that only the cancel can end it.
  const ReaderProgramGuard endless("/usr/bin/yes");
  StoppingProgress stopping(3);
  expectError(step::read(folder / "outside.step", {.progress = &stopping.progress}), core::code::cancelled,
              "STEP read cancelled");
  // Exactly three questions are asked: once cancel answers true, the read stops asking and ends
  // the endless program.
  EXPECT_EQ(stopping.asked, 3);
}

TEST(ExchangeRead, CancelEndsAReadInThisProcess) {
  ScratchFolder folder;
  writeAs(step::Exchange::iges, folder / "written.igs", cubeModel());
  // The IGES file was just written here, so it is read in-process and cancelled on its first
  // question.
  StoppingProgress stopping(1);
  expectError(iges::read(folder / "written.igs", {.progress = &stopping.progress}), core::code::cancelled,
              "IGES read cancelled");
}

TEST(ExchangeRead, ReaderProgramThatFailsGivesTheReadsOwnError) {
  ScratchFolder folder;
  writeAs(step::Exchange::step, folder / "written.step", cubeModel());
  fs::copy_file(folder / "written.step", folder / "outside.step");
  {
    // Ends at once with no answer at all.
    const ReaderProgramGuard silent("/bin/true");
    // A program that gives no answer is treated like a damaged file: refused with the generic
    // message.
    expectError(step::read(folder / "outside.step", {}), core::code::refused,
                cannotReadText(step::Exchange::step, folder / "outside.step"));
  }
  // A program that cannot be started is a kernel error rather than a refusal.
  const ReaderProgramGuard missing("/nonexistent/quorvane-exchange-reader");
  expectError(step::read(folder / "outside.step", {}), core::code::kernel,
              "STEP read failed in the geometry kernel: the reader program could not be started");
}

// The program named by the guard only ever fails, so a read that succeeds
// was done in this process.
TEST(ExchangeRead, OnlyAFileJustWrittenHereIsReadInThisProcess) {
  ScratchFolder folder;
  const fs::path file = folder / "written.step";
  writeAs(step::Exchange::step, file, cubeModel());
  fs::copy_file(file, folder / "copy.step");
  const ReaderProgramGuard failing("/bin/true");
  // The file just written reads in-process despite the failing program.
  expectValue(step::read(file, {}));
  // A byte-identical copy at another path goes to the program and is refused.
  expectError(step::read(folder / "copy.step", {}), core::code::refused,
              cannotReadText(step::Exchange::step, folder / "copy.step"));
  // Asking for IGES on the file just written as STEP does not count as reading this process's own
  // file.
  expectError(iges::read(file, {}), core::code::refused, cannotReadText(step::Exchange::iges, file));
  // Appending a newline changes the contents, so the file no longer counts as just written here.
  writeBytes(file, fileText(file) + "\n");
  expectError(step::read(file, {}), core::code::refused, cannotReadText(step::Exchange::step, file));
}

TEST(ExchangeAnswer, ModelAndErrorRoundTrip) {
  // decodeAnswer yields an optional holding a Result, either a model or an error; an empty
  // optional means the bytes were rejected.
  const auto model = step::decodeAnswer(step::encodeAnswer(richModel()));
  ASSERT_TRUE(model.has_value());
  expectSameModel(expectValue(*model), richModel());
  const auto error = step::decodeAnswer(step::encodeAnswer(core::Error(core::code::kernel, "kernel says no")));
  ASSERT_TRUE(error.has_value());
  expectError(*error, core::code::kernel, "kernel says no");
}

TEST(ExchangeAnswer, EveryCutAnswerIsRejected) {
  const std::vector<std::uint8_t> bytes = step::encodeAnswer(cubeModel());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // Every strict prefix, the empty one included, is rejected, and so is one extra trailing byte:
    // an answer must be consumed exactly.
    EXPECT_FALSE(step::decodeAnswer(std::span(bytes).first(size)).has_value()) << "cut to " << size;
  }
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(step::decodeAnswer(longer).has_value());
}

TEST(ExchangeAnswer, SpoiledAnswersAreRejected) {
  // Offsets after the 13-byte head: the part count, then the first part's
  // name length (4 bytes of "Cube"), colour flag and colour, record length.
  const std::size_t partCount = 13;
  // 13 + 4 + 4 + 4 + 1 + 4 + 8 puts the start of the first body record at offset 38, and one case
  // flips a single bit 100 bytes into that record.
  const std::size_t record = partCount + 4 + 4 + 4 + 1 + 4 + 8;
  const struct {
    void (*spoil)(std::vector<std::uint8_t>&);
    const char* says;
  } cases[] = {
      {[](auto& b) { b[0] = 'X'; }, "magic"},
      {[](auto& b) { b[8] = 2; }, "format"},
      {[](auto& b) { b[12] = 7; }, "kind"},
      {[](auto& b) { std::fill_n(b.begin() + partCount, 4, 0xFF); }, "part count"},
      {[](auto& b) { std::fill_n(b.begin() + partCount + 4, 4, 0xFF); }, "name length"},
      {[](auto& b) { b[record + 100] ^= 1; }, "body record byte"},
      // The one root takes the last 140 bytes: indices, placement, empty name.
      {[](auto& b) { std::fill_n(b.end() - 140 - 4, 4, 0xFF); }, "root count"},
  };
  const std::vector<std::uint8_t> bytes = step::encodeAnswer(cubeModel());
  // The unspoiled answer must decode, so each rejection below comes from its own single change.
  ASSERT_TRUE(step::decodeAnswer(bytes).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::uint8_t> spoiled = bytes;
    c.spoil(spoiled);
    EXPECT_FALSE(step::decodeAnswer(spoiled).has_value());
  }
}

TEST(ExchangeAnswer, InstanceOutsideTheModelIsRejected) {
  const struct {
    step::Instance root;
    const char* says;
  } cases[] = {
      {instance(1, -1), "part past the end"},
      {instance(-1, 0), "assembly of a model without assemblies"},
      {instance(-1, -1), "neither"},
      {instance(0, 0), "both"},
      {instance(-2, -1), "negative part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    step::Model model = cubeModel();
    // Encoding takes the bad root as given; only decoding checks it against the model's parts and
    // assemblies.
    model.roots.push_back(c.root);
    EXPECT_FALSE(step::decodeAnswer(step::encodeAnswer(model)).has_value());
  }
}

TEST(ExchangeAnswer, RequestRoundTripsAndMalformedArgumentsAreRejected) {
  // The fields in order are format, length unit, heal, address space, CPU seconds and file. The
  // path contains a space and must still come back as one argument.
  const step::ReaderRequest request{step::Exchange::iges, 25.4, true, 1234, 56, "/some where/part.igs"};
  std::vector<std::string> arguments = step::requestArguments(request);
  // The pointers borrow from the strings, so the vector of strings must outlive each parse.
  const auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const auto& text : texts) out.push_back(text.c_str());
    return out;
  };
  const auto parsed = step::parseRequest(pointers(arguments));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->format, step::Exchange::iges);
  EXPECT_EQ(parsed->lengthUnit, 25.4);
  EXPECT_TRUE(parsed->heal);
  EXPECT_EQ(parsed->addressSpace, 1234u);
  EXPECT_EQ(parsed->cpuSeconds, 56u);
  EXPECT_EQ(parsed->file, request.file);
  const struct {
    std::size_t argument;
    const char* value;
  } cases[] = {{0, "dxf"}, {1, "nan"}, {1, "0"}, {2, "yes"}, {3, "-1"}, {4, "many"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> spoiled = arguments;
    spoiled[c.argument] = c.value;
    EXPECT_FALSE(step::parseRequest(pointers(spoiled)).has_value());
  }
  // Dropping the last argument, the file, leaves too few arguments to parse.
  arguments.pop_back();
  EXPECT_FALSE(step::parseRequest(pointers(arguments)).has_value());
}

}  // namespace
}  // namespace torv::geom
