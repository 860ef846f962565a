/*
 * Tests how block references, images, ellipses, construction lines, splines, regions and wipeouts
 * pass through entityToJson and entityFromJson. The tests check which members are written only
 * when they differ from their defaults, how out-of-range or malformed input is clamped, skipped or
 * rejected, and that a written record reads back to the same JSON. Each case builds a JSON object,
 * reads it through the typed helper, and then checks fields or writes it again. The one load-level
 * case goes through the Folder fixture, so a bad dynamic parameter key appears as the load's error
 * string.
 */
#include <gtest/gtest.h>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;

// Reads the record and hands it back under the wanted class. Ownership moves to the typed pointer
// only after the cast succeeds. On a null entity or a wrong class, the original unique_ptr still
// owns and destroys it, and the non-fatal EXPECT logs the dumped record.
template <class T>
std::unique_ptr<T> blockRecordsRead(const Json& record) {
  std::unique_ptr<Entity> entity = entityFromJson(record);
  auto* typed = dynamic_cast<T*>(entity.get());
  EXPECT_NE(typed, nullptr) << record.dump();
  if (!typed) return nullptr;
  // Released only after the check and just before rewrapping, so the entity has exactly one owner
  // at every step.
  entity.release();
  return std::unique_ptr<T>(typed);
}

// The caller's members are kept, and type and blockName are set over them, so each case passes
// only what it varies.
Json blockRecordsReference(Json members = Json::object()) {
  members["type"] = "BlockReference";
  members["blockName"] = "B";
  return members;
}

TEST(NativeBlockRecords, ArrayMembersOnlyForMoreThanOneRowOrColumn) {
  BlockReferenceEntity single;
  const Json plain = entityToJson(single);
  EXPECT_FALSE(plain.contains("rows") || plain.contains("columns") || plain.contains("rowSpacing"));
  // With three columns the array is written even though there is only one row.
  single.setArray(1, 3, 0, 5);
  const auto back = blockRecordsRead<BlockReferenceEntity>(entityToJson(single));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rows, 1);
  EXPECT_EQ(back->columns, 3);
  EXPECT_EQ(back->columnSpacing, 5);
  // A row count of 0 is read back as 1.
  EXPECT_EQ(blockRecordsRead<BlockReferenceEntity>(blockRecordsReference({{"rows", 0}}))->rows, 1);
}

TEST(NativeBlockRecords, ClipPairsSkipShortAndNonArrayElements) {
  // {10} is too short and 7 is not an array, so both are skipped; {10, 10, 5} keeps its first two
  // values.
  const auto reference = blockRecordsRead<BlockReferenceEntity>(
      blockRecordsReference({{"clipBoundary", Json::array({{0, 0}, {10}, 7, {10, 10, 5}})}}));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->clipBoundary, (std::vector<math::Vector2>{{0, 0}, {10, 10}}));
  // Reading a boundary turns clipping on.
  EXPECT_TRUE(reference->clipEnabled);
  EXPECT_FALSE(reference->clipInverted);
  const Json written = entityToJson(*reference);
  // Flags at the values the reader gives them are not written.
  EXPECT_FALSE(written.contains("clipEnabled") || written.contains("clipInverted"));
  // An inverted flag without any boundary is not kept.
  const auto flagsAlone = blockRecordsRead<BlockReferenceEntity>(blockRecordsReference({{"clipInverted", true}}));
  EXPECT_FALSE(flagsAlone->clipInverted);
}

TEST(NativeBlockRecords, DynamicParameterKeysAreDecimalIntegers) {
  // The keys are parsed like stoi: "2a" gives 2, " -3" gives -3 and "+7" gives 7, so trailing
  // characters, leading spaces and a sign are accepted.
  const auto reference = blockRecordsRead<BlockReferenceEntity>(
      blockRecordsReference({{"dynParamValues", {{"2a", 1.5}, {" -3", 2.0}, {"10", 4.0}}},
                             {"dynFlipValues", {{"+7", true}}},
                             {"activeVisibilityState", "Open"}}));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->dynParamValues, (std::map<std::int32_t, double>{{-3, 2.0}, {2, 1.5}, {10, 4.0}}));
  EXPECT_EQ(reference->dynFlipValues, (std::map<std::int32_t, bool>{{7, true}}));
  // Reading dynamic values marks the reference as needing a dynamic update.
  EXPECT_TRUE(reference->dynamicDirty);
  const auto back = blockRecordsRead<BlockReferenceEntity>(entityToJson(*reference));
  EXPECT_EQ(back->dynParamValues, reference->dynParamValues);
  EXPECT_EQ(back->activeVisibilityState, "Open");
}

// A key that stoi rejects aborts the whole load with the stoi message. "2147483648" is one past
// the largest int32, so it is out of range.
TEST(NativeBlockRecords, ABadParameterKeyEndsTheLoad) {
  Folder folder;
  const struct {
    const char* key;
    const char* failure;
  } cases[] = {
      {"x", "Load error: invalid stoi argument"},
      {"-", "Load error: invalid stoi argument"},
      {"99999999999", "Load error: stoi argument out of range"},
      {"2147483648", "Load error: stoi argument out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Drawing d;
    EXPECT_EQ(folder.load(d, {{"entities", {blockRecordsReference({{"dynParamValues", {{c.key, 1}}}})}}}), c.failure);
  }
  Drawing d;
  // The smallest int32 is still accepted.
  ASSERT_EQ(folder.load(d, {{"entities", {blockRecordsReference({{"dynFlipValues", {{"-2147483648", true}}}})}}}), "");
  const auto& reference = static_cast<const BlockReferenceEntity&>(*d.entities().at(0));
  // Written as -2147483647 - 1 because 2147483648 does not fit in an int before it is negated.
  EXPECT_TRUE(reference.dynFlipValue(-2147483647 - 1));
}

TEST(NativeBlockRecords, AttributesReadWithTheirDefaultsAndRanges) {
  // hAlign 5 is out of range and falls back to 0, and generation 6 sets both the backward and
  // upside-down flags.
  const Json attributes = Json::array({{{"tag", "A"}, {"hAlign", 5}, {"generation", 6}, {"oblique", 0.1}}});
  const auto reference = blockRecordsRead<BlockReferenceEntity>(blockRecordsReference({{"attributes", attributes}}));
  ASSERT_NE(reference, nullptr);
  ASSERT_EQ(reference->attributes.size(), 1u);
  const BlockAttribute& a = reference->attributes[0];
  EXPECT_EQ(a.hAlign, 0);
  EXPECT_TRUE(a.backward && a.upsideDown);
  EXPECT_EQ(a.textHeight, 2.5);
  EXPECT_EQ(a.color, Color());
  const Json written = entityToJson(*reference)["attributes"][0];
  EXPECT_EQ(written["generation"], 6);
  EXPECT_EQ(written["oblique"], 0.1);
  // The generation and oblique values are written back as given, but widthFactor is left out at
  // its default.
  EXPECT_FALSE(written.contains("widthFactor"));
}

TEST(NativeBlockRecords, ImageRangesAndPixelSize) {
  const auto image = blockRecordsRead<ImageEntity>(
      {{"type", "Image"}, {"brightness", 150}, {"fade", -3}, {"clipBoundary", {{{"x", 1}}, {{"y", 2}}}}});
  ASSERT_NE(image, nullptr);
  // Brightness 150 is clamped to 100 and fade -3 to 0.
  EXPECT_EQ(image->brightness, 100);
  EXPECT_EQ(image->fade, 0);
  EXPECT_EQ(image->width, 1.0);
  EXPECT_EQ(image->clipBoundary, (std::vector<math::Vector2>{{1, 0}, {0, 2}}));
  const Json written = entityToJson(*image);
  EXPECT_FALSE(written.contains("pixelWidth") || written.contains("pixelHeight"));
  // Pixel size is not written, yet the written record still reads back to identical JSON.
  EXPECT_EQ(entityToJson(*blockRecordsRead<ImageEntity>(written)), written);
}

TEST(NativeBlockRecords, EllipseParametersOnlyWhenPartial) {
  const struct {
    double start, end;
    bool written;
  } cases[] = {{0, 6.283185307179586, false}, {1, 1, false}, {0, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EllipseEntity ellipse({0, 0}, {2, 0}, 0.5);
    ellipse.startParam = c.start;
    ellipse.endParam = c.end;
    const Json written = entityToJson(ellipse);
    EXPECT_EQ(written.contains("startParam"), c.written);
    const auto back = blockRecordsRead<EllipseEntity>(written);
    EXPECT_EQ(entityToJson(*back), written);
  }
}

TEST(NativeBlockRecords, ConstructionLineDirectionsReadBackUnitOrZero) {
  const auto xline = blockRecordsRead<XlineEntity>({{"type", "Xline"}, {"dirX", 3}, {"dirY", 4}});
  ASSERT_NE(xline, nullptr);
  // The direction is normalised on read: (3, 4) has length 5, so it becomes (0.6, 0.8).
  EXPECT_NEAR(xline->direction.x, 0.6, 1e-15);
  EXPECT_NEAR(xline->direction.y, 0.8, 1e-15);
  const auto ray = blockRecordsRead<RayEntity>({{"type", "Ray"}, {"dirX", 0}, {"dirY", 0}, {"originX", 2}});
  ASSERT_NE(ray, nullptr);
  // A zero direction stays zero instead of being divided by its zero length.
  EXPECT_EQ(ray->direction, (math::Vector2{0, 0}));
  EXPECT_EQ(ray->origin, (math::Vector2{2, 0}));
}

TEST(NativeBlockRecords, SplineWeightsOnlyWhenRationalAndHelixDefaults) {
  SplineEntity spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 3, false);
  spline.setWeights({1, 1, 1, 1});
  // Weights that are all 1 mean the spline is not rational, so none are written; changing one
  // weight writes the whole list.
  EXPECT_FALSE(entityToJson(spline).contains("weights"));
  spline.weights[2] = 1.5;
  EXPECT_EQ(entityToJson(spline)["weights"], Json::array({1.0, 1.0, 1.5, 1.0}));

  Json record = entityToJson(spline);
  record["helix"] = {{"turns", 5}, {"axis", {1, 2}}, {"start", {1, 2, 3}}};
  record["controlZ"] = 4;  // not an array: passed over
  const auto back = blockRecordsRead<SplineEntity>(record);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->helix);
  EXPECT_EQ(back->helix->turns, 5);
  // An axis with only two values is not read, so the default (0, 0, 1) stays.
  EXPECT_EQ(back->helix->axis, (math::Vector3{0, 0, 1}));
  EXPECT_EQ(back->helix->start, (math::Vector3{1, 2, 3}));
  // The members the helix object leaves out take their defaults: top radius 1 and
  // counter-clockwise.
  EXPECT_EQ(back->helix->topRadius, 1);
  EXPECT_TRUE(back->helix->ccw);
  EXPECT_TRUE(back->controlZ.empty());
  EXPECT_EQ(back->knots, spline.knots);
  EXPECT_EQ(entityToJson(*blockRecordsRead<SplineEntity>(entityToJson(*back))), entityToJson(*back));
}

TEST(NativeBlockRecords, RegionLoopBulgesAreFittedAndWipeoutsKeepTheirFrame) {
  const Json loops = Json::array(
      {{{"vertices", {{{"x", 0}}, {{"x", 1}}, {{"y", 1}}}}, {"bulges", {0.5}}}, 3});
  const auto region = blockRecordsRead<RegionEntity>({{"type", "Region"}, {"loops", loops}});
  ASSERT_NE(region, nullptr);
  ASSERT_EQ(region->loops.size(), 2u);
  EXPECT_EQ(region->loops[0].bulges, (std::vector<double>{0.5, 0, 0}));
  EXPECT_TRUE(region->loops[1].vertices.empty());
  const auto wipeout = blockRecordsRead<WipeoutEntity>({{"type", "Wipeout"}, {"showFrame", false}});
  ASSERT_NE(wipeout, nullptr);
  EXPECT_FALSE(wipeout->showFrame);
  // Type names are case-sensitive, so "blockreference" gives no entity.
  EXPECT_EQ(entityFromJson({{"type", "blockreference"}}), nullptr);
}

}  // namespace
}  // namespace torv::engine
