/*
 * Tests the helpers builders use to fail and to word messages. `refused` and `fromKernel` put the
 * feature type's label and ": " before the text, and `labelOf` maps an input key or label to the
 * declared label. `bodyLabel` quotes a stored body's name or falls back to "a body". Each helper
 * is called inside `Bench::compute`, since it needs the `RegenContext` of the feature being built.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::box;
using testing::ok;

// Reads the file recorded in the error's source location, to tell whether that place is in this
// test or inside the helper.
bool inThisFile(const core::Error& e) {
  return std::string(e.where.file_name()).find("refusals_test") != std::string::npos;
}

TEST(Refused, LeadsWithTheTypesLabelAndHasCodeOne) {
  Bench b;
  core::Error got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::refused(c, "it meets no body to cut");
    // Returning the error makes the feature fail, so its health and message can be checked as
    // well.
    return got;
  };
  const model::Feature& f = b.run(b.add("extrude"));
  EXPECT_EQ(got.code, core::code::refused);
  EXPECT_EQ(got.message, "Extrude: it meets no body to cut");
  EXPECT_FALSE(inThisFile(got)) << "the place is the builder's own";
  EXPECT_EQ(f.health, model::FeatureHealth::error);
  EXPECT_EQ(f.message, "Extrude: it meets no body to cut");
}

TEST(Refused, AnEmptyMessageLeavesTheLabelAndColon) {
  Bench b;
  core::Error got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::refused(c, "");
    return true;
  };
  b.run(b.add("extrude"));
  EXPECT_EQ(got.message, "Extrude: ");
}

TEST(Refused, TheFeaturesOwnNameTakesNoPart) {
  Bench b;
  b.compute = [&](RegenContext& c) -> core::Result<bool> { return detail::refused(c, "no"); };
  // Renaming the first feature shows the user's name never enters the message; regeneration builds
  // both features, so the second fails with the same text.
  const FeatureId first = b.add("extrude"), second = b.add("extrude");
  ASSERT_FALSE(core::isError(b.d().renameFeature(first, "Boss of the lid")));
  b.run(first);
  EXPECT_EQ(b.d().feature(first)->message, "Extrude: no");
  EXPECT_EQ(b.d().feature(second)->message, "Extrude: no");
}

TEST(FromKernel, KeepsTheCodeAndPutsTheLabelInFront) {
  Bench b;
  const core::Error kernel(core::code::kernel, "UNION failed in the geometry kernel");
  core::Error got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::fromKernel(c, kernel);
    return got;
  };
  const model::Feature& f = b.run(b.add("revolve"));
  EXPECT_EQ(got.code, core::code::kernel);
  EXPECT_EQ(got.message, "Revolve: UNION failed in the geometry kernel");
  EXPECT_FALSE(inThisFile(got)) << "the given error's place is dropped";
  EXPECT_EQ(f.message, "Revolve: UNION failed in the geometry kernel");
}

TEST(LabelOf, GivesTheDeclaredLabelOrTheKeyItself) {
  Bench b;
  std::vector<std::string> got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    // Both the key "profile" and the label "Profile" map to "Profile"; a key the type does not
    // declare comes back as is.
    got = {detail::labelOf(c, "profile"), detail::labelOf(c, "assembly_only"), detail::labelOf(c, "Profile"),
           detail::labelOf(c, "nothing_here")};
    return true;
  };
  b.run(b.add("extrude"));
  EXPECT_EQ(got, (std::vector<std::string>{"Profile", "This assembly only", "Profile", "nothing_here"}));
}

TEST(BodyLabel, QuotesTheStoredNameOrSaysABody) {
  Bench b;
  const BodyId stored = b.body(box({0, 0, 0}, 1));
  std::vector<std::string> got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    // The stored box gets the name "Body1", which comes back in quotes; an id with no body gives
    // "a body".
    got = {detail::bodyLabel(c, stored), detail::bodyLabel(c, BodyId(987654))};
    return true;
  };
  b.run(b.add("revolve"));
  EXPECT_EQ(got, (std::vector<std::string>{"\"Body1\"", "a body"}));
}

TEST(BodyLabel, ABodyMadeEarlierInTheSameRegenerationIsABody) {
  Bench b;
  std::vector<std::string> got;
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    const std::vector<BodyId> there = c.componentBodies(c.feature().component);
    if (there.empty()) {
      c.addBody(box({0, 0, 0}, 1), {}, "");
    } else {
      got.push_back(detail::bodyLabel(c, there.front()));
    }
    return true;
  };
  // The first revolve finds no body and adds one during regeneration, and the second then sees
  // that body. Since it is not a stored body yet, it is only "a body", so `got` holds exactly one
  // entry.
  b.add("revolve");
  b.run(b.add("revolve"));
  EXPECT_EQ(got, (std::vector<std::string>{"a body"}));
}

}  // namespace
}  // namespace torv::kest::features
