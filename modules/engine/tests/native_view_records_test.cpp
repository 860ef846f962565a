/*
 * Tests how single entity records for attribute definitions, viewports, lights and sections are
 * read from and written to JSON. Most tests hand a partial record to viewsRecordRead, which stamps
 * the type, builds the entity through entityFromJson and returns it typed, then check which
 * members were defaulted, clamped or dropped. Others write an entity with entityToJson and check
 * which members appear. Two tests go through Folder to save, load or round-trip a whole drawing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/viewport.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;

// The record is taken by value, so setting its type never touches the caller's JSON. If the built
// entity is not a T, the failure is reported with the dumped record and null is returned, and the
// untouched Entity pointer frees the object.
template <class T>
std::unique_ptr<T> viewsRecordRead(Json record, const char* type) {
  record["type"] = type;
  std::unique_ptr<Entity> entity = entityFromJson(record);
  auto* typed = dynamic_cast<T*>(entity.get());
  EXPECT_NE(typed, nullptr) << record.dump();
  if (!typed) return nullptr;
  // Ownership must leave the Entity pointer before the typed pointer takes it, or both would
  // delete the same object.
  entity.release();
  return std::unique_ptr<T>(typed);
}

// These members are expected to be absent for a plain plan viewport and present once
// storedStatusFlags is 1.
constexpr const char* kViewsThreeDMembers[] = {"viewDirection", "viewTargetPoint", "lensLength", "frontClip",
                                               "backClip"};

// A generation of 4 reads as upsideDown and not backward. An hAlign of 3 reads as 0 while a vAlign
// of 3 is kept, and a missing textStyle becomes "Standard". Writing keeps generation and oblique
// and leaves out the empty widthFactor. A default definition writes no generation at all.
TEST(NativeViewRecords, AttributeDefinitionGenerationAndOptionalValues) {
  auto definition =
      viewsRecordRead<AttributeDefinitionEntity>({{"generation", 4}, {"hAlign", 3}, {"vAlign", 3}, {"oblique", 0.25}},
                                                 "AttributeDefinition");
  ASSERT_TRUE(definition);
  EXPECT_TRUE(definition->upsideDown);
  EXPECT_FALSE(definition->backward);
  EXPECT_EQ(definition->hAlign, 0);
  EXPECT_EQ(definition->vAlign, 3);
  EXPECT_EQ(definition->textStyle, "Standard");
  EXPECT_FALSE(definition->widthFactor);
  const Json written = entityToJson(*definition);
  EXPECT_EQ(written["generation"], 4);
  EXPECT_EQ(written["oblique"], 0.25);
  EXPECT_FALSE(written.contains("widthFactor"));
  EXPECT_FALSE(entityToJson(AttributeDefinitionEntity{}).contains("generation"));
}

// Direction (0, 0, 2) with flags 0 counts as plain, so none of the five members is written and the
// read-back lensLength is the default 50, not 35. Setting flag 1 makes all five appear, lensLength
// among them at 35.
TEST(NativeViewRecords, APlainPlanViewportLeavesOutItsThreeDMembers) {
  ViewportEntity viewport;
  viewport.viewDirection = {0, 0, 2};
  viewport.storedStatusFlags = 0;
  viewport.lensLength = 35;
  const Json plain = entityToJson(viewport);
  for (const char* member : kViewsThreeDMembers) EXPECT_FALSE(plain.contains(member)) << member;
  auto back = viewsRecordRead<ViewportEntity>(plain, "Viewport");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->lensLength, 50.0);

  viewport.storedStatusFlags = 1;
  const Json perspective = entityToJson(viewport);
  for (const char* member : kViewsThreeDMembers) EXPECT_TRUE(perspective.contains(member)) << member;
  EXPECT_EQ(perspective["lensLength"], 35.0);
}

// The table pins which views count as plain. A z of -1 or 1e-301 still writes no viewDirection. A
// z of 1e-20, a y tilt of 1e-3, or a target off the origin makes it written.
TEST(NativeViewRecords, ViewDirectionsThatAreAndAreNotAlongZ) {
  const struct {
    math::Vector3 direction;
    math::Vector3 target;
    bool plain;
  } cases[] = {
      {{0, 0, -1}, {}, true},        {{0, 0, 1e-301}, {}, true}, {{0, 0, 1e-20}, {}, false},
      {{0, 1e-3, 1}, {}, false},     {{0, 0, 1}, {0, 0, 1e-9}, false},
  };
  for (const auto& c : cases) {
    ViewportEntity viewport;
    viewport.viewDirection = c.direction;
    viewport.viewTargetPoint = c.target;
    EXPECT_EQ(entityToJson(viewport).contains("viewDirection"), !c.plain) << c.direction.z;
  }
}

TEST(NativeViewRecords, StatusFlagsCarryTheLockButNotTheOffBit) {
  // statusFlags 16384 sets locked even though the record's own locked is false, and that bit is
  // not kept in storedStatusFlags.
  auto locked = viewsRecordRead<ViewportEntity>({{"statusFlags", 16384}, {"locked", false}}, "Viewport");
  ASSERT_TRUE(locked);
  EXPECT_TRUE(locked->locked);
  EXPECT_EQ(locked->storedStatusFlags, 0);

  ViewportEntity off;
  off.on = false;
  const Json written = entityToJson(off);
  EXPECT_EQ(written["statusFlags"].get<std::int32_t>() & 0x20000, 0x20000);
  // An off viewport writes bit 0x20000. Reading that value back still gives on, and the stored
  // flags lose the bit. A record without statusFlags keeps the default flags.
  auto back = viewsRecordRead<ViewportEntity>({{"statusFlags", written["statusFlags"]}}, "Viewport");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->on);
  EXPECT_EQ(back->storedStatusFlags & 0x20000, 0);
  auto untouched = viewsRecordRead<ViewportEntity>(Json::object(), "Viewport");
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->storedStatusFlags, ViewportEntity{}.storedStatusFlags);
}

// Trace: a one-number snapSpacing falls back to (10, 10), while a two-number gridSpacing is kept.
// The repeated layer "A" is dropped, keeping first-seen order. viewScale 1e12 comes back as 1e8, a
// negative lensLength as 50, and a missing height as 100. A viewport that is not the active one
// writes no ucs.
TEST(NativeViewRecords, ViewportPointPairsAndFrozenLayers) {
  const Json record = {{"snapSpacing", {5}}, {"gridSpacing", {2, 3}}, {"vpFrozenLayers", {"A", "B", "A"}},
                       {"viewScale", 1e12}, {"lensLength", -4}};
  auto viewport = viewsRecordRead<ViewportEntity>(record, "Viewport");
  ASSERT_TRUE(viewport);
  EXPECT_EQ(viewport->snapSpacing, (math::Vector2{10, 10}));
  EXPECT_EQ(viewport->gridSpacing, (math::Vector2{2, 3}));
  EXPECT_EQ(viewport->frozenLayers, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(viewport->viewScale, 1e8);
  EXPECT_EQ(viewport->lensLength, 50.0);
  EXPECT_EQ(viewport->height, 100.0);
  EXPECT_FALSE(entityToJson(*viewport).contains("ucs"));
}

// Only the viewport whose id is activeViewportId carries the drawing's current UCS; entities[0] is
// that one because it was added first. After the round trip, the first read entity gets that UCS
// back.
TEST(NativeViewRecords, TheActiveViewportIsSavedWithTheDrawingsUcs) {
  Folder folder;
  Drawing d;
  Ucs current;
  current.name = "Front";
  current.origin = {0, 0, 5};
  d.setCurrentUcs(current);
  auto* active = static_cast<ViewportEntity*>(d.addEntity(std::make_unique<ViewportEntity>()));
  d.addEntity(std::make_unique<ViewportEntity>());
  d.activeViewportId = active->id;
  const Json entities = folder.save(d)["entities"];
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]["ucs"]["originZ"], 5.0);
  EXPECT_FALSE(entities[1].contains("ucs"));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const auto& read = static_cast<const ViewportEntity&>(*back.entities().front());
  EXPECT_EQ(read.ucs, current);
}

TEST(NativeViewRecords, LightTypeIsClampedAndExtensionPairsFiltered) {
  // A lightType of 7 reads as 3 and 0 as 1, while 2 is kept.
  for (const auto& [given, expected] : {std::pair{7, 3}, {0, 1}, {2, 2}}) {
    auto light = viewsRecordRead<LightEntity>({{"lightType", given}}, "Light");
    ASSERT_TRUE(light);
    EXPECT_EQ(light->lightType, expected) << given;
  }
  // Only object entries of extension survive, so the trailing 5 is dropped. Within groups, only
  // pairs of an integer code and a string are kept: ["2", "b"] and [3] go. A one-number cone
  // leaves hotspot at its default, two-number limits set limitEnd to 3, and a missing target reads
  // as (0, 0, -1).
  const Json extension = Json::parse(R"([{"key": "K", "groups": [[1, "a"], ["2", "b"], [3]]}, 5])");
  auto light = viewsRecordRead<LightEntity>({{"extension", extension}, {"cone", {1}}, {"limits", {2, 3}}}, "Light");
  ASSERT_TRUE(light);
  ASSERT_EQ(light->extension.size(), 1u);
  EXPECT_EQ(light->extension[0].key, "K");
  EXPECT_EQ(light->extension[0].groups, (std::vector<RawGroup>{{1, "a"}}));
  EXPECT_EQ(light->hotspot, LightEntity{}.hotspot);
  EXPECT_EQ(light->limitEnd, 3.0);
  EXPECT_EQ(light->target, (math::Vector3{0, 0, -1}));

  // Only the filtered extension is written, and a default light writes none.
  const Json written = entityToJson(*light);
  EXPECT_EQ(written["extension"], Json::parse(R"([{"key": "K", "groups": [[1, "a"]]}])"));
  EXPECT_EQ(written["lightColor"], 3271557119u);
  EXPECT_FALSE(entityToJson(LightEntity{}).contains("extension"));
}

// A cone given as an object of two members fails the whole load with text that starts with "JSON
// parse error: "; rfind at position 0 checks that prefix. An object of one member loads without
// failure.
TEST(NativeViewRecords, AnObjectWhereASizedArrayIsReadFailsTheLoad) {
  Folder folder;
  Drawing d;
  const Json light = {{"type", "Light"}, {"cone", {{"a", 1}, {"b", 2}}}};
  const std::string failure = folder.load(d, {{"entities", {light}}});
  EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  Drawing fine;
  EXPECT_EQ(folder.load(fine, {{"entities", {{{"type", "Light"}, {"cone", {{"a", 1}}}}}}}), "");
}

// A transparency of 40 sets both sectionTransparency and the entity's transparency. The two-number
// vertex is dropped, three heights leave topHeight at 0, and indicatorColor keeps its default.
TEST(NativeViewRecords, SectionTransparencyIsAlsoTheEntitys) {
  const Json record = {{"transparency", 40}, {"vertices", Json::parse(R"([[0, 0, 0], [1, 2], [3, 4, 5]])")},
                       {"heights", {1, 2, 3}}, {"vertical", {1, 0, 0}}};
  auto section = viewsRecordRead<SectionEntity>(record, "Section");
  ASSERT_TRUE(section);
  EXPECT_EQ(section->sectionTransparency, 40);
  EXPECT_EQ(section->transparency, 40);
  EXPECT_EQ(section->vertices, (std::vector<math::Vector3>{{0, 0, 0}, {3, 4, 5}}));
  EXPECT_EQ(section->topHeight, 0.0);
  EXPECT_EQ(section->vertical, (math::Vector3{1, 0, 0}));
  EXPECT_EQ(section->indicatorColor, 0xC3000009u);

  // The written transparency is 70, not the entity's 10, and backLine is written as an empty
  // array.
  SectionEntity fresh;
  fresh.transparency = 10;
  const Json written = entityToJson(fresh);
  EXPECT_EQ(written["transparency"], 70);
  EXPECT_EQ(written["backLine"], Json::array());
}

}  // namespace
}  // namespace torv::engine
