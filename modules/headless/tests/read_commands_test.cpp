/*
 * Checks the read commands info, params and features on designs saved into a TempFolder, in text
 * and --json forms. PartBench gives each command an ok row, a derived row and an error row. It
 * holds a body, a sketch, a model dimension reading the user parameter width, and a user parameter
 * whose expression names nothing. Other tests damage the saved package or use a feature type
 * unknown here. They check which problems become notes on standard error while the exit stays 0.
 * JSON is compared as text where key order matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/sketch_feature.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace torv::kest::headless::testing {
namespace {

using Json = nlohmann::ordered_json;

// A part with a given box, a rectangle sketch sized by the user parameter
// "width" and its dimensions, and a parameter whose expression reads a name
// that does not exist.
struct PartBench : DesignBench {
  // Id of the Outline sketch, compared with the id in the features JSON.
  model::FeatureId sketch;

  PartBench() {
    (void)ok(d.parameters.add(params::Parameter::user, "width", params::kLength, "40 mm", "across the plate"));
    (void)ok(d.addBody(d.root, core::valueOf(geom::makeBox(geom::Frame{}, 1, 2, 3)), "Block"));
    // The sketch is placed on the first origin entry of the root component.
    sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], "Outline"));
    std::uint64_t bottom = 0;
    (void)ok(d.editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
      // The first entity of the 40 by 20 rectangle is kept as the edge to dimension.
      bottom = ok(sketch::rectangleByCorners(s, {0, 0}, {40, 20})).entities[0];
      return true;
    }));
    // A distance between the start and end of the same line measures that line's length. Its
    // expression "width" shows up in params as the model parameter d1 with value 40 mm.
    sketch::Constraint length;
    length.kind = sketch::ConstraintKind::distance;
    length.points = {{bottom, sketch::PointRole::start, 0}, {bottom, sketch::PointRole::end, 0}};
    (void)ok(d.addSketchDimension(sketch, length, "width", false));
    // Loaded under an id allocated from the design. Its expression names an unknown parameter,
    // which params reports as an error.
    const std::uint64_t broken = d.allocateId(model::ObjectKind::parameter);
    (void)ok(d.parameters.load(broken, params::Parameter::user, "broken", params::kLength, "nosuch * 2", "", false,
                               nullptr));
  }
};

// A fresh design has one component, the root, and zero of everything else.
TEST(InfoCommand, AnEmptyDesignCountsNothing) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder);
  const Ran r = runCli({"info", path});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Design:      Design\n"
                   "File:        " + path + "\n"
                   "Format:      1 (saved by Quorvane 1.0.1)\n"
                   "Identifier:  " + b.d.identifier + "\n"
                   "Units:       millimetre, degree, kilogram, second; precision 3\n"
                   "Components:  1\n"
                   "Occurrences: 0\n"
                   "Bodies:      0 (0 without a shape)\n"
                   "Features:    0 (0 in error, 0 with a warning, 0 suppressed)\n"
                   "Parameters:  0 (0 user)\n");
}

TEST(InfoCommand, CountsWhatThePartHoldsInTextAndJson) {
  TempFolder folder;
  PartBench b;
  const std::string path = b.saved(folder);
  // --output does not redirect info; the text still comes on standard output.
  const Ran text = runCli({"info", path, "--output", "ignored.txt"});
  EXPECT_EQ(text.code, 0);
  // There is one body and one feature, the sketch. Of the three parameters two are user ones, and
  // the dimension d1 is the model one.
  EXPECT_NE(text.out.find("\nBodies:      1 (0 without a shape)\n"
                          "Features:    1 (0 in error, 0 with a warning, 0 suppressed)\n"
                          "Parameters:  3 (2 user)\n"),
            std::string::npos)
      << text.out;

  const Ran json = runCli({"info", "--json", path});
  EXPECT_EQ(json.code, 0);
  // Standard error is the same in both forms.
  EXPECT_EQ(json.err, text.err);
  const Json want{{"name", "Design"},
                  {"file", path},
                  {"format", 1},
                  {"savedBy", "Quorvane 1.0.1"},
                  {"identifier", b.d.identifier},
                  {"units",
                   {{"length", "millimetre"},
                    {"angle", "degree"},
                    {"mass", "kilogram"},
                    {"time", "second"},
                    {"precision", 3}}},
                  {"components", 1},
                  {"occurrences", 0},
                  {"bodies", {{"count", 1}, {"withoutShape", 0}}},
                  {"features", {{"count", 1}, {"errors", 0}, {"warnings", 0}, {"suppressed", 0}}},
                  {"parameters", {{"count", 3}, {"user", 2}}}};
  // Compared as text, so that the order of the keys counts too.
  EXPECT_EQ(json.out, want.dump(2) + "\n");
}

TEST(InfoCommand, ABodyWhoseShapeIsLostCountsWithoutAShape) {
  TempFolder folder;
  DesignBench b;
  (void)ok(b.d.addBody(b.d.root, core::valueOf(geom::makeBox(geom::Frame{}, 1, 2, 3)), "Block"));
  // The package without the body's shape entry.
  const std::vector<std::uint8_t> whole = ok(model::packDesign(b.d, model::SaveOptions{}));
  model::ZipReader reader(whole);
  model::ZipWriter writer;
  for (const char* entry : {"manifest.json", "design.json"}) writer.add(entry, *reader.readEntry(entry));
  const std::vector<std::uint8_t> cut = *writer.finish();
  const std::string path = folder.file("lost.kxdesign");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cut.data()),
                                               static_cast<std::streamsize>(cut.size()));

  const Ran r = runCli({"info", path});
  EXPECT_EQ(r.code, 0);
  // The lost shape is a note on standard error, not a failure.
  EXPECT_EQ(r.err, "Note: The shape of body \"Block\" could not be read from the file; the body is empty.\n");
  EXPECT_NE(r.out.find("\nBodies:      1 (1 without a shape)\n"), std::string::npos) << r.out;
}

TEST(InfoCommand, AFileNameThatIsNotUtf8FailsInJsonOnlyAsUnexpected) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder, "odd\xff.kxdesign");
  // The 0xff byte makes the path invalid UTF-8, which the JSON form cannot write. The catch-all
  // unexpected failure reports it with exit 1.
  const Ran json = runCli({"info", path, "--json"});
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(json.out, "");
  EXPECT_TRUE(json.err.starts_with("quorvane-cli failed unexpectedly: ")) << json.err;
  EXPECT_NE(json.err.find("UTF-8"), std::string::npos) << json.err;
  // The text form writes the bytes as they are.
  const Ran text = runCli({"info", path});
  EXPECT_EQ(text.code, 0);
  EXPECT_NE(text.out.find("\nFile:        " + path + "\n"), std::string::npos);
}

TEST(ParamsCommand, ListsTheTableWithValuesAndErrors) {
  TempFolder folder;
  PartBench b;
  const std::string path = b.saved(folder);
  const Ran r = runCli({"params", path});
  EXPECT_EQ(r.code, 0);
  // Rows keep the table's order. The value column shows the computed value with units, or the
  // error for an unresolved name.
  EXPECT_EQ(r.out, "name\texpression\tvalue\tkind\tcomment\n"
                   "width\t40 mm\t40 mm\tuser\tacross the plate\n"
                   "d1\twidth\t40 mm\tmodel\t\n"
                   "broken\tnosuch * 2\terror: unknown parameter \"nosuch\"\tuser\t\n");
}

TEST(ParamsCommand, JsonCarriesIdsBaseValuesAndOnlyTheFieldsThatApply) {
  TempFolder folder;
  PartBench b;
  const std::string path = b.saved(folder);
  const Ran r = runCli({"params", path, "--json"});
  EXPECT_EQ(r.code, 0);
  const Json got = Json::parse(r.out);
  ASSERT_EQ(got.size(), 3u);
  // JSON adds the id and the number internalValue, 40.0 for 40 mm.
  const Json width{{"id", b.d.parameters.findByName("width")->id},
                   {"name", "width"},
                   {"kind", "user"},
                   {"expression", "40 mm"},
                   {"value", "40 mm"},
                   {"internalValue", 40.0},
                   {"comment", "across the plate"}};
  EXPECT_EQ(got[0].dump(), width.dump());
  EXPECT_EQ(got[1]["kind"], "model");
  const Json& broken = got[2];
  EXPECT_EQ(broken["error"], "unknown parameter \"nosuch\"");
  // A parameter in error still carries value and internalValue beside its error, while its empty
  // comment is left out.
  EXPECT_TRUE(broken.contains("value") && broken.contains("internalValue"));
  EXPECT_FALSE(broken.contains("comment"));
  // The closing bracket on its own line shows the array is indented, not compact.
  EXPECT_TRUE(r.out.ends_with("\n]\n"));
}

TEST(FeaturesCommand, ListsTheTimelineWithHealth) {
  TempFolder folder;
  PartBench b;
  const std::string path = b.saved(folder);
  const Ran text = runCli({"features", path});
  EXPECT_EQ(text.code, 0);
  // The body added directly is not in the timeline; only the sketch is a feature.
  EXPECT_EQ(text.out, "name\ttype\tcomponent\thealth\tmessage\n"
                      "Outline\tsketch\tDesign\tok\t\n");
  const Ran json = runCli({"features", path, "--json"});
  const Json want = Json::array({Json{{"id", b.sketch.value},
                                      {"name", "Outline"},
                                      {"type", "sketch"},
                                      {"component", "Design"},
                                      {"health", "ok"},
                                      {"message", ""}}});
  EXPECT_EQ(json.out, want.dump(2) + "\n");
}

TEST(FeaturesCommand, AnEmptyTimelineIsAHeaderOrAnEmptyList) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder);
  // With nothing to list, the text forms print only their header and the JSON forms print an empty
  // array.
  EXPECT_EQ(runCli({"features", path}).out, "name\ttype\tcomponent\thealth\tmessage\n");
  EXPECT_EQ(runCli({"features", path, "--json"}).out, "[]\n");
  EXPECT_EQ(runCli({"params", path, "--json"}).out, "[]\n");
  EXPECT_EQ(runCli({"params", path}).out, "name\texpression\tvalue\tkind\tcomment\n");
}

TEST(ReadCommands, AFeatureOfATypeThisProgramLacksIsNotedAndKept) {
  TempFolder folder;
  // Written by a program that knows the type "zzz".
  model::FeatureRegistry other;
  model::registerModelTypes(other);
  model::FeatureType zzz;
  zzz.key = "zzz";
  zzz.label = "Zzz";
  zzz.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  ASSERT_FALSE(core::isError(other.add(zzz)));
  model::Design d(other);
  (void)ok(d.addFeature("zzz", d.root, {}, "Odd"));
  const std::string path = folder.file("odd.kxdesign");
  saveDesignFile(d, path);

  const std::string note =
      "Note: \"Odd\" is a \"zzz\" feature, which this program cannot compute. It is kept as it is.\n";
  for (const char* command : {"info", "params", "features"}) {
    SCOPED_TRACE(command);
    const Ran r = runCli({command, path});
    EXPECT_EQ(r.code, 0);
    // Only the first stretch of standard error, as long as the note, is compared.
    EXPECT_EQ(r.err.substr(0, note.size()), note);
  }
  const Ran r = runCli({"features", path});
  // The unknown feature is kept and listed with health error and a message naming its type.
  EXPECT_EQ(r.out, "name\ttype\tcomponent\thealth\tmessage\n"
                   "Odd\tzzz\tDesign\terror\t\"zzz\" features cannot be computed by this program\n");
}

}  // namespace
}  // namespace torv::kest::headless::testing
