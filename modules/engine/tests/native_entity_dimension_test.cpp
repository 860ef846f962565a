/*
 * Tests the JSON record of a dimension. It checks the defaults filled in for missing members and
 * the members dropped when out of range or only half given. It also checks the split between style
 * override codes that move into dedicated fields and those kept in the override map, and a full
 * write-read round trip. Mistyped members are loaded through the Folder fixture, where they end
 * the load with a JSON parse error.
 */
#include <gtest/gtest.h>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Sets the type over the given members, reads the record, and takes ownership only when it is a
// DimensionEntity; otherwise it logs a non-fatal failure and returns null.
std::unique_ptr<DimensionEntity> dimensionRecordRead(Json members) {
  members["type"] = "Dimension";
  std::unique_ptr<Entity> entity = entityFromJson(members);
  auto* dimension = dynamic_cast<DimensionEntity*>(entity.get());
  EXPECT_NE(dimension, nullptr) << members.dump();
  if (!dimension) return nullptr;
  entity.release();
  return std::unique_ptr<DimensionEntity>(dimension);
}

TEST(NativeDimensionRecords, DefaultsAndHalfGivenValues) {
  // subType 7 is out of range and falls back to 0. userTextX without userTextY does not turn on
  // user text. An inspection label without an inspection shape is dropped.
  const auto d = dimensionRecordRead({{"subType", 7}, {"userTextX", 4}, {"obliqueAngle", 0}, {"inspectLabel", "A"}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->subType, 0);
  EXPECT_FALSE(d->userText);
  EXPECT_EQ(d->arrowSize, 2.0);
  EXPECT_EQ(d->extGap, 0.625);
  EXPECT_EQ(d->extExtension, 1.25);
  EXPECT_EQ(d->dimStyleName, "Standard");
  EXPECT_EQ(d->inspectLabel, "");
  const Json written = entityToJson(*d);
  // At these defaults none of the listed members are written.
  for (const char* absent : {"userTextX", "userTextY", "obliqueAngle", "inspectShape", "jogged", "angularLines",
                             "styleOverrides", "linearRotation", "textRotation"})
    EXPECT_FALSE(written.contains(absent)) << absent;
}

TEST(NativeDimensionRecords, StyleOverridesAreFilteredByExactName) {
  const auto d = dimensionRecordRead(
      {{"styleOverrides", {{"DIMTXT", 5}, {"DIMSCALE", 2}, {"dimscale", 3}, {"DIMBLK", 1}, {"DIMGAP", "x"}}},
       {"nameOverrides", {{"DIMBLK", "_Open"}, {"DIMTXT", "x"}, {"DIMLTYPE", 5}}}});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->textHeight, 5);
  EXPECT_EQ(d->styleOverrides, (std::map<std::string, double>{{"DIMSCALE", 2}}));
  // Among the name overrides, only DIMBLK with a text value is kept.
  EXPECT_EQ(d->nameOverrides, (std::map<std::string, std::string>{{"DIMBLK", "_Open"}}));
  const Json written = entityToJson(*d);
  EXPECT_EQ(written["textHeight"], 5.0);
  EXPECT_EQ(written["styleOverrides"], (Json{{"DIMSCALE", 2.0}}));

  const auto fields = dimensionRecordRead(
      {{"textHeight", 3}, {"styleOverrides", {{"DIMTXT", 4}, {"DIMASZ", 1}, {"DIMEXO", 0.5}, {"DIMEXE", 0.75}}}});
  EXPECT_EQ(fields->textHeight, 4);
  EXPECT_EQ(fields->arrowSize, 1);
  EXPECT_EQ(fields->extGap, 0.5);
  EXPECT_EQ(fields->extExtension, 0.75);
  EXPECT_TRUE(fields->styleOverrides.empty());
}

TEST(NativeDimensionRecords, JogAngularLinesAndInspection) {
  // The jog centre is not read when the dimension is not jogged.
  const auto unjogged = dimensionRecordRead({{"jogged", false}, {"jogCenterX", 5}});
  EXPECT_EQ(unjogged->jogCenter, (math::Vector2{0, 0}));
  EXPECT_FALSE(entityToJson(*unjogged).contains("jogCenterX"));

  const auto jogged = dimensionRecordRead({{"subType", 2}, {"jogged", true}, {"jogCenterX", 5}});
  const Json jogWritten = entityToJson(*jogged);
  EXPECT_EQ(jogWritten["jogCenterX"], 5.0);
  // No jog point was given, so none is written.
  EXPECT_FALSE(jogWritten.contains("jogPointX"));

  // Angular lines need exactly four elements, each with at least two numbers; three elements, or a
  // short fourth, give none.
  const auto three = dimensionRecordRead({{"angularLines", {{0, 0}, {1, 0}, {0, 1}}}});
  EXPECT_FALSE(three->angularLines);
  const auto shortElement = dimensionRecordRead({{"angularLines", {{0, 0}, {1, 0}, {0, 1}, {1}}}});
  EXPECT_FALSE(shortElement->angularLines);
  // A third value in an element is ignored.
  const auto four = dimensionRecordRead({{"subType", 3}, {"angularLines", {{0, 0}, {1, 0}, {0, 0}, {0, 1, 9}}}});
  ASSERT_TRUE(four->angularLines);
  EXPECT_EQ((*four->angularLines)[3], (math::Vector2{0, 1}));

  const auto inspected = dimensionRecordRead({{"inspectShape", 2}, {"inspectLabel", ""}, {"inspectRate", "100%"}});
  const Json inspectWritten = entityToJson(*inspected);
  EXPECT_EQ(inspectWritten["inspectShape"], 2);
  // An empty inspection label is not written.
  EXPECT_FALSE(inspectWritten.contains("inspectLabel"));
  EXPECT_EQ(inspectWritten["inspectRate"], "100%");
}

TEST(NativeDimensionRecords, EveryFieldSurvivesAWriteAndRead) {
  // Sets nearly every optional member away from its default, so that a write followed by a read
  // reproduces the same JSON.
  DimensionEntity d(1, {0, 0}, {10, 0}, {5, 3});
  d.def3 = {1, 2};
  d.def4 = {3, 4};
  d.textOverride = "<> mm";
  d.textRotation = 0.25;
  d.setUserTextPosition({6, 7});
  d.linearRotation = 0.5;
  d.obliqueAngle = 0.1;
  d.dimStyleName = "Mine";
  d.styleOverrides["DIMSCALE"] = 2;
  d.nameOverrides["DIMBLK1"] = "_Dot";
  d.jogged = true;
  d.jogCenter = {1, 1};
  d.jogPoint = math::Vector2{2, 2};
  d.partialArc = true;
  d.angularLines = std::array<math::Vector2, 4>{math::Vector2{0, 0}, {1, 0}, {0, 0}, {0, 1}};
  d.inspectShape = 1;
  d.inspectLabel = "L";
  const Json written = entityToJson(d);
  const auto back = dimensionRecordRead(written);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(entityToJson(*back), written);
}

TEST(NativeDimensionRecords, MistypedMembersEndTheLoad) {
  Folder folder;
  // userTextX as text fails even though userTextY is valid. Each case must produce an error
  // starting with "JSON parse error: "; rfind at position 0 checks that prefix.
  for (const Json& bad : {Json{{"userTextX", "a"}, {"userTextY", 1}}, Json{{"textRotation", true}},
                          Json{{"angularLines", {1, 2, 3, 4}}}}) {
    SCOPED_TRACE(bad.dump());
    Drawing d;
    Json record = bad;
    record["type"] = "Dimension";
    const std::string failure = folder.load(d, {{"entities", {record}}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  }
}

}  // namespace
}  // namespace torv::engine
