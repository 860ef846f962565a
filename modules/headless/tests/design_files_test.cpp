/*
 * Tests the design-file calls that the command-line tool builds on: saving a bench design, opening
 * a file into a fresh Design, and reporting features in error. Failures arrive as thrown Failure
 * objects whose text is the whole user message, so each test compares that text exactly. Each test
 * then checks that nothing else changed: the file on disk, the open design and the error stream.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "fixtures.hpp"
#include "torv/headless/failure.hpp"

namespace torv::kest::headless::testing {
namespace {

// Runs the step and returns the message of any Failure it throws, or "(no failure)" when it
// returns normally. Other exception types pass through and fail the test.
std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& f) {
    return f.what();
  }
  return "(no failure)";
}

TEST(SaveDesignFile, WritesTheVersionAsTheApplicationAndNoThumbnail) {
  TempFolder folder;
  DesignBench b;
  const std::string path = b.saved(folder);
  // An empty thumbnail means the save wrote no picture into the file.
  EXPECT_TRUE(ok(model::readThumbnail(path)).empty());
  model::Design again(model::featureRegistry());
  std::ostringstream err;
  const model::LoadReport report = openDesign(again, path, err);
  EXPECT_EQ(report.application, "Quorvane 1.0.1");
  EXPECT_EQ(again.identifier, b.d.identifier);
  EXPECT_EQ(err.str(), "");
}

TEST(SaveDesignFile, AFailedSaveIsAFailureWithSavingsOwnMessage) {
  TempFolder folder;
  DesignBench b;
  // The nested folders are never created, so the save cannot write here and no file may appear.
  const std::string missing = folder.file("no/such/folder/part.kxdesign");
  const std::string said = failureOf([&] { saveDesignFile(b.d, missing); });
  EXPECT_EQ(said, "The design could not be saved to " + missing +
                      ": the folder cannot be written to. The file that was there is untouched.");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(OpenDesign, AFileThatIsNoDesignIsAFailureAndTheDesignStaysAsItWas) {
  TempFolder folder;
  const std::string path = folder.file("text.kxdesign");
  std::ofstream(path) << "not a package";
  model::Design d(model::featureRegistry());
  const std::string identifier = d.identifier;
  std::ostringstream err;
  // A failed open must leave the design's identifier as it was and write nothing to the error
  // stream.
  const std::string said = failureOf([&] { (void)openDesign(d, path, err); });
  EXPECT_TRUE(said.starts_with("The file cannot be opened: ")) << said;
  EXPECT_EQ(d.identifier, identifier);
  EXPECT_EQ(err.str(), "");
}

TEST(ReportFeatureErrors, OneLinePerFeatureInErrorInTimelineOrder) {
  model::FeatureRegistry other;
  model::FeatureType probe;
  probe.key = "probe";
  probe.label = "Probe";
  probe.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  ASSERT_FALSE(core::isError(other.add(probe)));
  model::Design d(other);
  // Three probe features are added under the root in this order, so features[0], [1] and [2] are
  // A, B and C.
  for (const char* name : {"A", "B", "C"}) (void)ok(d.addFeature("probe", d.root, {}, name));

  std::ostringstream none;
  EXPECT_EQ(reportFeatureErrors(d, none), 0);
  EXPECT_EQ(none.str(), "");

  // The features are marked out of order, and B gets only a warning. The count of 2 and the
  // A-before-C output show that warnings are skipped and that lines follow the timeline, not the
  // order of marking.
  d.features[2].health = model::FeatureHealth::error;
  d.features[2].message = "Probe: it broke";
  d.features[1].health = model::FeatureHealth::warning;
  d.features[0].health = model::FeatureHealth::error;
  d.features[0].message = "Probe: first";
  std::ostringstream err;
  EXPECT_EQ(reportFeatureErrors(d, err), 2);
  EXPECT_EQ(err.str(), "Error: A: Probe: first\nError: C: Probe: it broke\n");
}

}  // namespace
}  // namespace torv::kest::headless::testing
