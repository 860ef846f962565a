/*
 * End-to-end tests of the check, set and sweep commands through runCli, which returns the exit
 * code and both streams. Designs are built in memory with DesignBench, ParameterBench or
 * designWithUnknownFeature, saved into a TempFolder and then handed to the CLI as files. The
 * file's bytes are compared before and after a command to show whether it wrote. Two helpers fail
 * on purpose: unsoundCube breaks a body's geometry, and registerProbeType adds a feature type that
 * refuses above set sizes.
 */
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::headless::testing {
namespace {

using Json = nlohmann::ordered_json;

// Reads the whole file in binary so a byte-for-byte compare catches any rewrite; a missing file
// gives an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A cube whose first face has its wires reversed: the kernel's check fails.
geom::Body unsoundCube() {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  // The first face the explorer reaches; any face would do.
  const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(cube, TopAbs_FACE).Current());
  // EmptyCopied keeps the face's surface but none of its wires.
  TopoDS_Face broken = TopoDS::Face(face.EmptyCopied());
  BRep_Builder builder;
  // Every wire is added back reversed, so each boundary runs the wrong way.
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) builder.Add(broken, it.Current().Reversed());
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  // ReShape swaps the face inside the whole solid and leaves the other five faces as they were.
  reshape->Replace(face, broken);
  return geom::Body(reshape->Apply(cube));
}

// Saved by a program that also knows the type "zzz", which this one lacks:
// its feature stays in error whatever is regenerated.
std::string designWithUnknownFeature(const TempFolder& folder, const std::function<void(model::Design&)>& more) {
  // A separate registry, so "zzz" never reaches the process-wide featureRegistry that the CLI
  // opens designs with.
  model::FeatureRegistry other;
  model::registerModelTypes(other);
  model::FeatureType zzz;
  zzz.key = "zzz";
  zzz.label = "Zzz";
  // Computing succeeds in this registry; the error seen later comes from the CLI's registry
  // lacking the type.
  zzz.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  EXPECT_FALSE(core::isError(other.add(zzz)));
  model::Design d(other);
  // more runs before Odd is added, so the features it adds come earlier in the design.
  more(d);
  (void)ok(d.addFeature("zzz", d.root, {}, "Odd"));
  const std::string path = folder.file("odd.kxdesign");
  saveDesignFile(d, path);
  return path;
}

TEST(CheckCommand, AnEmptyDesignIsOk) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder);
  const Ran r = runCli({"check", path});
  EXPECT_EQ(r.code, 0);
  // An empty design has nothing to count, so every count is zero and the exit code is 0.
  EXPECT_EQ(r.out, "OK: 0 features, 0 in error, 0 with a warning, 0 unsound bodies\n");
  EXPECT_EQ(r.err, "");
  const Ran json = runCli({"check", path, "--json"});
  EXPECT_EQ(json.code, 0);
  // The exact text fixes the key order and the two-space indentation.
  EXPECT_EQ(json.out, "{\n  \"ok\": true,\n  \"features\": 0,\n  \"errors\": 0,\n  \"warnings\": 0,\n"
                      "  \"unsound_bodies\": 0,\n  \"problems\": []\n}\n");
}

TEST(CheckCommand, FeatureErrorsAndUnsoundBodiesMakeItNotOk) {
  TempFolder folder;
  const std::string path = designWithUnknownFeature(folder, [](model::Design& d) {
    // Eleven sketches plus Odd make the 12 features counted below, so the body Bent is not counted
    // as a feature.
    for (int i = 0; i < 11; ++i)
      (void)ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], "S" + std::to_string(i)));
    (void)ok(d.addBody(d.root, unsoundCube(), "Bent"));
  });
  const std::string featureLine = "Odd: error: \"zzz\" features cannot be computed by this program\n";
  const std::string bodyLine = "Bent: error: The body is not a sound shape (the kernel's check fails).\n";
  const Ran r = runCli({"check", path});
  // Exit code 2 means the design opened but is not OK, unlike 1 for a refused command.
  EXPECT_EQ(r.code, 2);
  // Feature lines come before body lines and then the summary; with a count of one it says
  // "unsound body".
  EXPECT_EQ(r.out, featureLine + bodyLine + "NOT OK: 12 features, 1 in error, 0 with a warning, 1 unsound body\n");

  // --json works before the design word as well as after it.
  const Ran json = runCli({"check", "--json", path});
  EXPECT_EQ(json.code, 2);
  const Json want{{"ok", false},
                  {"features", 12},
                  {"errors", 1},
                  {"warnings", 0},
                  {"unsound_bodies", 1},
                  {"problems",
                   {{{"feature", "Odd"},
                     {"health", "error"},
                     {"message", "\"zzz\" features cannot be computed by this program"}},
                    {{"body", "Bent"},
                     {"health", "error"},
                     {"message", "The body is not a sound shape (the kernel's check fails)."}}}}};
  EXPECT_EQ(json.out, want.dump(2) + "\n");
}

TEST(CheckCommand, NeedsExactlyOneDesign) {
  // Both zero and two design words fail with the usage text and code 1.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check"}, {"check", "a", "b"}}) {
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Usage: quorvane-cli check <design> [--json]\n");
  }
}

// Two user length parameters, where height depends on w: with w at 10 mm, height is 20 mm.
struct ParameterBench : DesignBench {
  ParameterBench() {
    (void)ok(d.parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
    (void)ok(d.parameters.add(params::Parameter::user, "height", params::kLength, "w * 2", ""));
  }
};

TEST(SetCommand, SetsRegeneratesAndSavesToTheOutput) {
  TempFolder folder;
  ParameterBench b;
  const std::string path = b.saved(folder, "d.kxdesign");
  const std::string before = bytesOf(path);
  const std::string target = folder.file("out.kxdesign");
  const Ran r = runCli({"set", path, "w=20", "--output", target});
  EXPECT_EQ(r.code, 0);
  // No feature reads w, so nothing is recomputed.
  EXPECT_EQ(r.out, "w = 20 mm\nRecomputed 0 features.\nSaved " + target + "\n");
  EXPECT_EQ(r.err, "");
  // Saving to --output leaves the source file byte for byte the same.
  EXPECT_EQ(bytesOf(path), before);
  const Ran params = runCli({"params", target});
  // The columns are name, expression, value, kind and comment: height keeps the text w * 2 and now
  // shows 2 × 20 = 40 mm.
  EXPECT_NE(params.out.find("\nw\t20 mm\t20 mm\tuser\t\nheight\tw * 2\t40 mm\tuser\t\n"), std::string::npos) << params.out;
}

TEST(SetCommand, GivesEveryExpressionAtOnceAndSavesInPlace) {
  TempFolder folder;
  ParameterBench b;
  const std::string path = b.saved(folder, "d.kxdesign");
  // Each value is shown after every expression has been taken.
  const Ran r = runCli({"set", path, "height=w + 1 mm", "w=3 mm"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Trace: w becomes 3 mm, and height = 3 mm + 1 mm = 4 mm; lines follow the order typed, not the
  // order of evaluation.
  EXPECT_EQ(r.out, "height = 4 mm\nw = 3 mm\nRecomputed 0 features.\nSaved " + path + "\n");
  // The expression is stored as text, not replaced by its value.
  EXPECT_NE(runCli({"params", path}).out.find("\nheight\tw + 1 mm\t4 mm\tuser\t\n"), std::string::npos);
}

TEST(SetCommand, BadWordsAreRefusedAndNothingIsSaved) {
  TempFolder folder;
  ParameterBench b;
  const std::string path = b.saved(folder, "d.kxdesign");
  const std::string before = bytesOf(path);
  const std::string target = folder.file("out.kxdesign");
  const struct {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{"w=1", "w=2"}, "a parameter is given two expressions at once"},
      {{"nosuch=1"}, "There is no parameter \"nosuch\"."},
      {{"=5"}, "\"=5\" is not <name>=<expression>."},
      {{"w"}, "\"w\" is not <name>=<expression>."},
      {{""}, "\"\" is not <name>=<expression>."},
      {{"w =5"}, "There is no parameter \"w \"."},
      {{}, "Usage: quorvane-cli set <design> <name>=<expression>... [--output <file>]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"set", path};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // Every case passes --output, so any save would create target, which the check below rules
    // out.
    args.insert(args.end(), {"--output", target});
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(c.says) + "\n");
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  // The duplicate case again, saving in place this time: the source must stay unchanged.
  EXPECT_EQ(runCli({"set", path, "w=1", "w=2"}).code, 1);
  EXPECT_EQ(bytesOf(path), before);
}

TEST(SetCommand, SavesEvenWithFeaturesInErrorAndSaysSo) {
  TempFolder folder;
  const std::string path = designWithUnknownFeature(folder, [](model::Design& d) {
    (void)ok(d.parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
  });
  const Ran r = runCli({"set", path, "w=2"});
  // Features stuck in error give code 2 even though the save succeeded.
  EXPECT_EQ(r.code, 2);
  // Only the text from the first "w = " on is compared.
  EXPECT_EQ(r.out.substr(r.out.find("w = ")), "w = 2 mm\nRecomputed 0 features.\nSaved " + path + "\n");
  EXPECT_TRUE(r.err.ends_with("Error: Odd: \"zzz\" features cannot be computed by this program\n")) << r.err;
  const Ran params = runCli({"params", path});
  // Reopening the file shows the new value was saved despite the error.
  EXPECT_NE(params.out.find("\nw\t2 mm\t2 mm\tuser\t\n"), std::string::npos) << params.out;
}

TEST(CheckCommand, ABodyWithoutAShapeIsNeverUnsound) {
  TempFolder folder;
  DesignBench b;
  (void)ok(b.d.addBody(b.d.root, core::valueOf(geom::makeBox(geom::Frame{}, 1, 2, 3)), "Block"));
  // The package without the body's shape entry: the body opens empty.
  const std::vector<std::uint8_t> whole = ok(model::packDesign(b.d, model::SaveOptions{}));
  model::ZipReader reader(whole);
  model::ZipWriter writer;
  // Both entries are dereferenced unchecked, so the package must contain them.
  for (const char* entry : {"manifest.json", "design.json"}) writer.add(entry, *reader.readEntry(entry));
  const std::vector<std::uint8_t> cut = *writer.finish();
  const std::string path = folder.file("lost.kxdesign");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()),
                                               static_cast<std::streamsize>(cut.size()));
  const Ran r = runCli({"check", path});
  // A body with no shape is not counted as unsound and is not a feature, so every count is zero.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "OK: 0 features, 0 in error, 0 with a warning, 0 unsound bodies\n");
}

// A process-wide type for the sweep: a cube that fails without a word past
// 15 mm and with one past 11 mm.
void registerProbeType() {
  // The CLI builds designs from this shared registry; the early return lets several tests in one
  // process call this.
  model::FeatureRegistry& registry = model::featureRegistry();
  if (registry.find("sweep_probe")) return;
  model::FeatureType probe;
  probe.key = "sweep_probe";
  probe.label = "Probe";
  probe.inputs = {model::valueInput("size", "Size", params::kLength, "10 mm")};
  probe.compute = [](model::RegenContext& c) -> core::Result<bool> {
    const model::FeatureInputValue* v = c.feature().inputValue("size");
    // The input's second alternative holds a parameter id, and the size is read from that
    // parameter.
    const params::Parameter* p = c.design().parameters.findById(std::get<1>(*v));
    // Against w = 10 mm: 20 refuses with an empty message, 12.5 refuses with "Probe: too big", and
    // 10 builds a 10 × 1 × 1 box.
    if (p->value.value > 15) return core::refused("");
    if (p->value.value > 11) return core::refused("Probe: too big");
    c.addBody(core::valueOf(geom::makeBox(geom::Frame{}, p->value.value, 1, 1)), {}, "");
    return true;
  };
  ASSERT_FALSE(core::isError(registry.add(probe)));
}

TEST(SweepCommand, ADesignWithoutPlainValuesOnlySumsUp) {
  TempFolder folder;
  DesignBench b;
  (void)ok(b.d.parameters.add(params::Parameter::user, "formula", params::kLength, "2 mm * 3", ""));
  (void)ok(b.d.parameters.add(params::Parameter::user, "zero", params::kLength, "0 mm", ""));
  const std::string path = b.saved(folder);
  const Ran r = runCli({"sweep", path});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "0 runs of 0 parameters: 0 ok, 0 with feature errors, 0 refused, 0 problems\n");
  EXPECT_EQ(r.err, "");
}

TEST(SweepCommand, ReportsEachRunAndListsProblemsOnTheErrorStream) {
  registerProbeType();
  TempFolder folder;
  ParameterBench b;
  (void)ok(b.d.addFeature("sweep_probe", b.d.root, {{"size", std::string("w")}}, "F"));
  const std::string path = b.saved(folder);
  const std::string before = bytesOf(path);
  const Ran r = runCli({"sweep", path});
  // Exit 1 because the sweep reported one problem.
  EXPECT_EQ(r.code, 1);
  // Trace with factors 0.5, 0.8, 1.25 and 2 on w = 10 mm: 5 and 8 build; 12.5 is refused with a
  // message and counts as a feature error; 20 is refused with no message and counts as a problem.
  // height is an expression and gets no trial.
  EXPECT_EQ(r.out, "w\t5 mm\tok\n"
                   "w\t8 mm\tok\n"
                   "w\t12.5 mm\t1 error\n"
                   "w\t20 mm\tPROBLEM\n"
                   "4 runs of 1 parameters: 2 ok, 1 with feature errors, 0 refused, 1 problems\n");
  EXPECT_EQ(r.err, "w = 20 mm: \"F\" is in error and does not say why\n");
  // The sweep leaves the file unchanged.
  EXPECT_EQ(bytesOf(path), before);
}

TEST(SetCommand, CountsTheFeaturesTheRegenerationRecomputed) {
  registerProbeType();
  TempFolder folder;
  ParameterBench b;
  (void)ok(b.d.addFeature("sweep_probe", b.d.root, {{"size", std::string("w")}}, "F"));
  const std::string path = b.saved(folder);
  const Ran r = runCli({"set", path, "w=5"});
  EXPECT_EQ(r.code, 0) << r.err;
  // F reads w, so setting w=5 recomputes exactly one feature.
  EXPECT_EQ(r.out, "w = 5 mm\nRecomputed 1 feature.\nSaved " + path + "\n");
  const Ran failing = runCli({"set", path, "w=20"});
  EXPECT_EQ(failing.code, 2);
  // At 20 mm the probe refuses with an empty message, so the error line ends right after "F: ".
  EXPECT_EQ(failing.err, "Error: F: \n");
}

TEST(SweepCommand, NeedsExactlyOneDesign) {
  const Ran r = runCli({"sweep"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Usage: quorvane-cli sweep <design>\n");
}

}  // namespace
}  // namespace torv::kest::headless::testing
