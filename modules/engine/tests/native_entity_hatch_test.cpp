/*
 * Tests the JSON record of a hatch: defaults and clamped values, the different forms a loop
 * element may take, and how edge lists per loop are filtered, repaired or dropped. Loops are built
 * on a 10 by 10 square, read through the typed helper, and compared either field by field or by
 * writing the result again. The gradient object and pattern origin get their own defaults.
 * Mistyped members are loaded through the Folder fixture, where they end the load with a JSON
 * parse error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/hatch.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Same read as the other record helpers: type set to Hatch, and ownership taken only after a
// successful cast.
std::unique_ptr<HatchEntity> hatchRecordRead(Json members) {
  members["type"] = "Hatch";
  std::unique_ptr<Entity> entity = entityFromJson(members);
  auto* hatch = dynamic_cast<HatchEntity*>(entity.get());
  EXPECT_NE(hatch, nullptr) << members.dump();
  if (!hatch) return nullptr;
  entity.release();
  return std::unique_ptr<HatchEntity>(hatch);
}

Json hatchSquare(Json members = Json::object()) {
  // Missing coordinates read as 0, so the four vertices are (0,0), (10,0), (10,10) and (0,10).
  members["vertices"] = {{{"x", 0}, {"y", 0}}, {{"x", 10}}, {{"x", 10}, {"y", 10}}, {{"y", 10}}};
  return members;
}

TEST(NativeHatchRecords, DefaultsAndRangedValues) {
  // patternType 3 and islandStyle -1 are out of range, and both fall back to 0.
  const auto hatch = hatchRecordRead({{"patternType", 3}, {"islandStyle", -1}});
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->patternType, 0);
  EXPECT_EQ(hatch->islandStyle, 0);
  EXPECT_EQ(hatch->patternName, "SOLID");
  EXPECT_TRUE(hatch->loops.empty());
  const Json written = entityToJson(*hatch);
  // The loop list is always written, even when it is empty.
  EXPECT_EQ(written["loops"], Json::array());
  EXPECT_FALSE(written.contains("patternOrigin") || written.contains("double") || written.contains("gradient"));
}

TEST(NativeHatchRecords, LoopFormsAndBulgesAsWritten) {
  const Json plain = {{{"x", 0}, {"y", 0}}, {{"x", 10}, {"y", 0}}, {{"x", 10}, {"y", 10}}};
  // A bare array is read as the vertex list. An object holding only bulges gives an empty loop.
  // The number 7 still becomes an empty loop.
  const Json loops = {plain, {{"bulges", {1}}}, hatchSquare({{"bulges", {0.5}}, {"type", "inner"}}), 7};
  const auto hatch = hatchRecordRead({{"loops", loops}});
  ASSERT_NE(hatch, nullptr);
  ASSERT_EQ(hatch->loops.size(), 4u);
  EXPECT_EQ(hatch->loops[0].vertices.size(), 3u);
  EXPECT_FALSE(hatch->loops[0].inner);
  EXPECT_TRUE(hatch->loops[1].vertices.empty() && hatch->loops[1].bulges.empty());
  // Unlike polyline bulges, a hatch loop keeps its bulge list as written, without padding it to
  // four.
  EXPECT_EQ(hatch->loops[2].bulges, (std::vector<double>{0.5}));
  EXPECT_TRUE(hatch->loops[2].inner);
  EXPECT_TRUE(hatch->loops[3].vertices.empty());
  const Json written = entityToJson(*hatch)["loops"];
  EXPECT_EQ(written[0]["vertices"].size(), 3u);
  EXPECT_EQ(written[2]["bulges"], Json::array({0.5}));
  EXPECT_EQ(written[2]["type"], "inner");

  // The short bulge list is read as zeros past its end by the loop's users.
  const math::Bounds2 box = hatch->bounds();
  EXPECT_EQ(box.max, (math::Vector2{10, 10}));
  const std::vector<math::Vector2> outline = hatch->loops[2].outline();
  EXPECT_GT(outline.size(), 4u);  // the first segment is flattened, the other three stay straight
  for (const math::Vector2& point : outline) EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));

  const auto tiny = hatchRecordRead({{"loops", {hatchSquare({{"bulges", {1e-13, 1e-13, 1e-13, 1e-13}}})}}});
  // Bulges within the write tolerance are left out of the record.
  EXPECT_FALSE(entityToJson(*tiny)["loops"][0].contains("bulges"));
}

TEST(NativeHatchRecords, EdgesKeepOnePerSegmentInRange) {
  // Only one edge per segment is kept: the ellipse at cx 5 claims segment 1 ahead of the one at cx
  // 9, and segment 4 is past the four-vertex loop.
  const Json ellipses = {{{"segment", 1}, {"cx", 5}}, {{"segment", 1}, {"cx", 9}}, {{"segment", 4}}};
  const Json splines = {{{"segment", 1}, {"control", {{0, 0}, {1, 1}}}, {"degree", 1}},
                        {{"segment", 2}, {"control", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}}}};
  const auto hatch = hatchRecordRead({{"loops", {hatchSquare({{"ellipses", ellipses}, {"splines", splines}})}}});
  ASSERT_NE(hatch, nullptr);
  const HatchLoop& loop = hatch->loops.at(0);
  ASSERT_EQ(loop.ellipses.size(), 1u);
  EXPECT_EQ(loop.ellipses[0].center.x, 5);
  // A missing end parameter defaults to a full turn.
  EXPECT_EQ(loop.ellipses[0].t1, 6.283185307179586);
  ASSERT_EQ(loop.splines.size(), 1u);
  // The spline on segment 1 is dropped because the ellipse already holds that segment.
  EXPECT_EQ(loop.splines[0].segment, 2u);
  // With no knots given, four control points at the default degree 3 get clamped knots: four 0s
  // then four 1s.
  EXPECT_EQ(loop.splines[0].knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  const auto back = hatchRecordRead(entityToJson(*hatch));
  EXPECT_EQ(entityToJson(*back), entityToJson(*hatch));
}

TEST(NativeHatchRecords, SplineEdgesAreRepairedOrDropped) {
  const struct {
    const char* name;
    Json edge;
    bool kept;
    std::int32_t degree;
    std::vector<double> knots;
  } cases[] = {
      {"bad knots", {{"control", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}}, {"knots", {0, 1}}}, true, 3,
       {0, 0, 0, 0, 1, 2, 2, 2, 2}},
      {"degree 0", {{"degree", 0}, {"control", {{0, 0}, {1, 1}, {2, 0}}}}, true, 1, {0, 0, 1, 2, 2}},
      {"degree above points", {{"degree", 5}, {"control", {{0, 0}, {1, 1}, {2, 0}}}}, true, 2, {0, 0, 0, 1, 1, 1}},
      {"one point", {{"control", {{0, 0}}}}, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json edge = c.edge;
    // Segment 0 is always in range, so only the repair rules decide whether an edge survives.
    edge["segment"] = 0;
    const auto hatch = hatchRecordRead({{"loops", {hatchSquare({{"splines", {edge}}})}}});
    ASSERT_NE(hatch, nullptr);
    const auto& splines = hatch->loops.at(0).splines;
    ASSERT_EQ(splines.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(splines[0].degree, c.degree);
    EXPECT_EQ(splines[0].knots, c.knots);
  }
}

TEST(NativeHatchRecords, MismatchedWeightsAreKeptButNotUsed) {
  // Two weights for four control points do not match, so the spline is not treated as rational.
  const Json edge = {{"control", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}}, {"weights", {1, 1}}};
  const auto hatch = hatchRecordRead({{"loops", {hatchSquare({{"splines", {edge}}})}}});
  ASSERT_NE(hatch, nullptr);
  const HatchSpline& spline = hatch->loops.at(0).splines.at(0);
  EXPECT_FALSE(spline.rational);
  EXPECT_EQ(spline.weights, (std::vector<double>{1, 1}));
  // The mismatched weights stay in memory but are not written.
  EXPECT_FALSE(entityToJson(*hatch)["loops"][0]["splines"][0].contains("weights"));
}

TEST(NativeHatchRecords, GradientObjectReadsItsDefaultsAndWritesAllMembers) {
  // An empty gradient object still creates a gradient with its defaults. A pattern origin that
  // gives only x reads y as 0.
  const auto hatch = hatchRecordRead({{"gradient", Json::object()}, {"patternOrigin", {{"x", 2}}}});
  ASSERT_NE(hatch, nullptr);
  ASSERT_TRUE(hatch->gradient);
  EXPECT_EQ(hatch->gradient->name, "LINEAR");
  EXPECT_EQ(hatch->gradient->tint, 1.0);
  const Json written = entityToJson(*hatch);
  const Json expected = {{"name", "LINEAR"}, {"angle", 0.0},    {"shift", 0.0},         {"tint", 1.0},
                         {"singleColor", false}, {"reserved", 0}, {"stops", Json::array()}};
  // The gradient is written with all seven members, even when they are at their defaults.
  EXPECT_EQ(written["gradient"], expected);
  EXPECT_EQ(written["patternOrigin"], (Json{{"x", 2.0}, {"y", 0.0}}));

  const Json stops = {{{"value", 0.5}, {"aci", 3}, {"rgb", 0xFF8000u}}};
  const auto filled = hatchRecordRead({{"gradient", {{"singleColor", true}, {"stops", stops}}}});
  EXPECT_EQ(filled->gradient->stops.at(0).rgb, 0xFF8000);
  EXPECT_EQ(entityToJson(*hatchRecordRead(entityToJson(*filled))), entityToJson(*filled));
}

TEST(NativeHatchRecords, MistypedMembersEndTheLoad) {
  Folder folder;
  // The bulges member given as a number, patternOrigin given as an array instead of an object, and
  // a numeric loop type each end the load.
  for (const Json& bad : {Json{{"loops", {hatchSquare({{"bulges", 1}})}}}, Json{{"patternOrigin", {1, 2}}},
                          Json{{"loops", {hatchSquare({{"type", 1}})}}}}) {
    SCOPED_TRACE(bad.dump());
    Drawing d;
    Json record = bad;
    record["type"] = "Hatch";
    const std::string failure = folder.load(d, {{"entities", {record}}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  }
}

}  // namespace
}  // namespace torv::engine
