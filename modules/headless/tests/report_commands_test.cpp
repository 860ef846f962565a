/*
 * Checks the headless massprops and bom commands and the number and point formatting their reports
 * use. Each test builds a design in memory with the box and steel helpers, saves it into a
 * temporary folder, runs the command through runCli, and compares the exit code, standard output
 * and standard error. JSON output is parsed into a JSON type that keeps keys in the order written,
 * and the expected figures are worked out from the 10 x 20 x 30 mm box.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/bom.hpp"
#include "torv/model/bom_files.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::headless::testing {
namespace {

using ReportJson = nlohmann::ordered_json;

// A 10 x 20 x 30 mm box from the origin: volume 6000 mm^3, area 2200 mm^2.
model::BodyId reportAddBox(model::Design& d, model::ComponentId component, const std::string& name) {
  // The default frame puts one corner at the origin, which is why the reports give centroid (5,
  // 10, 15) and bounds from (0, 0, 0) to (10, 20, 30).
  return ok(d.addBody(component, ok(geom::makeBox(geom::Frame{}, 10, 20, 30)), name));
}

// Steel at 7850 kg/m^3 gives the box 0.0471 kg.
void reportMakeSteel(model::Design& d, model::BodyId body) {
  model::Material steel;
  steel.name = "Steel";
  // 6000 mm^3 is 6e-6 m^3, and 6e-6 × 7850 is 0.0471 kg, shown as 47.1 g when the design is in
  // grams.
  steel.density = 7850;
  (void)ok(d.putMaterial(steel));
  // ASSERT_TRUE in this void helper returns only from the helper, so a calling test carries on
  // after a failure here.
  ASSERT_TRUE(d.setBodyMaterial(body, "Steel"));
}

std::string reportBytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// 0.1 + 0.2 is 0.30000000000000004, which 15 significant digits make 0.3; 2/3 keeps nine digits;
// 123456789012 needs twelve digits, more than nine, so it goes to exponent form.
TEST(DisplayNumber, RoundsTo15DigitsThenWritesNineLikeGeneralFormat) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {6000.000000000001, "6000"},  // kernel noise below 15 digits is gone
      {0.1 + 0.2, "0.3"},
      {2.0 / 3.0, "0.666666667"},
      {123456789012.0, "1.23456789e+11"},
      {0.00001234, "1.234e-05"},
      {-0.5, "-0.5"},
      {0.0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayNumber(c.value), c.text) << c.value;
}

TEST(DisplayNumber, PointsAreGivenInTheLengthUnit) {
  // Coordinates are millimetres divided by the unit: 25.4 mm is 1 inch and -50.8 mm is -2 inch.
  EXPECT_EQ(pointText({25.4, -50.8, 0}, *params::inch()), "(1, -2, 0) inch");
  EXPECT_EQ(pointText({1.5, 2, 3}, *params::millimetre()), "(1.5, 2, 3) millimetre");
}

TEST(MasspropsCommand, ABodyWithoutDensityLeavesTheMassUnknown) {
  TempFolder folder;
  DesignBench b;
  (void)reportAddBox(b.d, b.d.root, "Block");
  // No material was set, so the text report counts the bodies lacking a density and the JSON mass
  // is null.
  const Ran r = runCli({"massprops", b.saved(folder)});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "Component: Design\n"
            "Bodies:    1\n"
            "Volume:    6000 millimetre^3\n"
            "Area:      2200 millimetre^2\n"
            "Centroid:  (5, 10, 15) millimetre\n"
            "Bounds:    (0, 0, 0) millimetre to (10, 20, 30) millimetre\n"
            "Mass:      unknown (1 body has no density)\n");

  // Here --json follows the design path, while the centimetre test puts it first, so its place
  // among the arguments does not matter.
  const Ran json = runCli({"massprops", b.saved(folder), "--json"});
  EXPECT_EQ(json.code, 0);
  const ReportJson want{{"component", "Design"},
                        {"bodies", 1},
                        {"volume", 6000.0},
                        {"area", 2200.0},
                        {"centroid", {5.0, 10.0, 15.0}},
                        {"units", {{"length", "millimetre"}, {"mass", "kilogram"}}},
                        {"bounds", {{"min", {0.0, 0.0, 0.0}}, {"max", {10.0, 20.0, 30.0}}}},
                        {"mass", nullptr}};
  EXPECT_EQ(ReportJson::parse(json.out), want) << json.out;
}

TEST(MasspropsCommand, ADesignInCentimetresAndGramsIsMeasuredInThem) {
  TempFolder folder;
  DesignBench b;
  reportMakeSteel(b.d, reportAddBox(b.d, b.d.root, "Block"));
  model::DesignSettings settings = b.d.settings;
  settings.units.length = params::unitBySymbol("cm");
  settings.units.mass = params::unitBySymbol("g");
  ASSERT_NE(settings.units.length, nullptr);
  ASSERT_NE(settings.units.mass, nullptr);
  (void)ok(b.d.setUnits(settings));
  // 6000 mm^3 becomes 6 cm^3, 2200 mm^2 becomes 22 cm^2, and the centroid (5, 10, 15) mm becomes
  // (0.5, 1, 1.5) cm.
  const Ran r = runCli({"massprops", b.saved(folder)});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Component: Design\n"
            "Bodies:    1\n"
            "Volume:    6 centimetre^3\n"
            "Area:      22 centimetre^2\n"
            "Centroid:  (0.5, 1, 1.5) centimetre\n"
            "Bounds:    (0, 0, 0) centimetre to (1, 2, 3) centimetre\n"
            "Mass:      47.1 gram\n");
  const ReportJson json = ReportJson::parse(runCli({"massprops", "--json", b.saved(folder)}).out);
  EXPECT_EQ(json["mass"], 47.1);
  EXPECT_EQ(json["centroid"], ReportJson({0.5, 1.0, 1.5}));
  EXPECT_EQ(json["units"], ReportJson({{"length", "centimetre"}, {"mass", "gram"}}));
}

TEST(MasspropsCommand, ComponentIsChosenByExactNameTheLaterOfTwoWinning) {
  TempFolder folder;
  DesignBench b;
  const auto first = ok(b.d.addComponent(b.d.root, "Leg", math::Matrix4{}));
  const auto second = ok(b.d.addComponent(b.d.root, "Leg", math::Matrix4{}));
  (void)first;
  (void)second;
  // The box goes into the last component, the second Leg; a Leg report with one body shows that
  // the later of the two was chosen.
  const model::ComponentId later = b.d.components.back().id;
  (void)reportAddBox(b.d, later, "Foot");
  (void)ok(b.d.addComponent(b.d.root, "Empty", math::Matrix4{}));
  const std::string path = b.saved(folder);

  const Ran leg = runCli({"massprops", path, "--component", "Leg"});
  EXPECT_EQ(leg.code, 0) << leg.err;
  EXPECT_NE(leg.out.find("Component: Leg\nBodies:    1\nVolume:    6000 millimetre^3\n"), std::string::npos)
      << leg.out;

  // Nothing to measure: no box, so no bounds.
  const Ran empty = runCli({"massprops", path, "--component", "Empty"});
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out.find("Bounds:"), std::string::npos) << empty.out;
  EXPECT_NE(empty.out.find("Bodies:    0\n"), std::string::npos) << empty.out;
  const ReportJson json = ReportJson::parse(runCli({"massprops", path, "--component", "Empty", "--json"}).out);
  EXPECT_FALSE(json.contains("bounds"));

  // Names match exactly: lower-case leg finds neither Leg and is refused on standard error with
  // code 1.
  const Ran none = runCli({"massprops", path, "--component", "leg"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "There is no component \"leg\" in " + path + ".\n");
}

TEST(MasspropsCommand, TheWholeDesignCountsItsSubComponents) {
  TempFolder folder;
  DesignBench b;
  (void)reportAddBox(b.d, b.d.root, "Block");
  (void)ok(b.d.addComponent(b.d.root, "Leg", math::Matrix4{}));
  (void)reportAddBox(b.d, b.d.components.back().id, "Foot");
  const Ran r = runCli({"massprops", b.saved(folder)});
  // Bodies in the sub-component count too: 2 × 6000 = 12000 mm^3.
  EXPECT_NE(r.out.find("Bodies:    2\nVolume:    12000 millimetre^3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Mass:      unknown (2 bodies have no density)\n"), std::string::npos) << r.out;
}

TEST(BomCommand, TheTableIsTabSeparatedWithItsHeader) {
  TempFolder folder;
  DesignBench b;
  (void)ok(b.d.addComponent(b.d.root, "Leg", math::Matrix4{}));
  (void)reportAddBox(b.d, b.d.components.back().id, "Foot");
  const std::string path = b.saved(folder);
  // The library's table is the reference: row 0 is the header and row 1 the first item; false
  // leaves out the parts-only filter that --parts-only selects.
  const model::BomTable table = model::bomTable(b.d, model::bomOf(b.d, b.d.root, false));
  ASSERT_GE(table.size(), 2u);

  const Ran r = runCli({"bom", path});
  EXPECT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.rfind("Item\tName\tPart Number\tDescription\tMaterial\tQuantity\tMass (", 0), 0u) << line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line.substr(0, line.find('\t')), table[1][0]);
  EXPECT_NE(line.find("\tLeg\t"), std::string::npos) << line;

  // The same rows as JSON objects keyed by the header, every value a string.
  const ReportJson json = ReportJson::parse(runCli({"bom", path, "--json"}).out);
  ASSERT_EQ(json.size(), table.size() - 1);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json[0].items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  // Key order equals the header only because the JSON type keeps keys in the order written.
  EXPECT_EQ(keys, table[0]);
  EXPECT_EQ(json[0]["Name"], "Leg");
}

TEST(BomCommand, AnOutputFileWinsOverJsonAndCountsLinesInThePlural) {
  TempFolder folder;
  DesignBench b;
  (void)ok(b.d.addComponent(b.d.root, "Leg", math::Matrix4{}));
  const std::string path = b.saved(folder);
  const std::string csv = folder.file("b.csv");
  const Ran r = runCli({"bom", path, "--output", csv, "--json", "--parts-only"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The file wins over --json, so standard output holds just the count, which reads 1 lines even
  // for one row.
  EXPECT_EQ(r.out, "Wrote 1 lines to " + csv + "\n");
  EXPECT_EQ(reportBytesOf(csv), model::bomCsv(b.d, model::bomOf(b.d, b.d.root, true)));

  const std::string xlsx = folder.file("parts.XLSX");
  // An upper-case .XLSX extension still selects the spreadsheet writer, whose file starts with the
  // zip signature PK.
  EXPECT_EQ(runCli({"bom", path, "--output", xlsx}).code, 0);
  EXPECT_EQ(reportBytesOf(xlsx).substr(0, 2), "PK");  // a zip package, not CSV
}

TEST(BomCommand, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder);
  const Ran r = runCli({"bom", path, "--output", folder.file("no-such-folder/b.csv")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // The reason in the middle varies, so only the prefix and the closing period and newline are
  // checked.
  EXPECT_EQ(r.err.rfind("The bill of materials could not be written: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 2), ".\n");
}

TEST(ReportCommands, UsageLinesComeBeforeAnythingIsOpened) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"massprops"}, "Usage: quorvane-cli massprops <design> [--component <name>] [--json]\n"},
      {{"massprops", "a", "b"}, "Usage: quorvane-cli massprops <design> [--component <name>] [--json]\n"},
      {{"bom"}, "Usage: quorvane-cli bom <design> [--parts-only] [--output <file.csv|file.xlsx>] [--json]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Ran r = runCli(c.args);
    // Each case is refused with code 1 even though no design file named a exists, so the arguments
    // are checked before anything is opened.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::headless::testing
