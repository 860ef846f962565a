/*
 * Tests the fields that new entities start with, and record-keeping rules around them. These cover
 * tolerance rows and cloning, multileader content type and its cached text size, and table cells
 * that ignore out-of-range indices. A table of make functions checks that each one returns its own
 * entity type with handle 0, along with a few fields that the make functions set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "torv/engine/entity_creation.hpp"
#include "torv/engine/mleader.hpp"

namespace torv::engine {
namespace {

using fixture::pi;
using math::Vector2;
using math::Vector3;

TEST(ViewportEntity, ANewViewportHasTheFilesDefaults) {
  const auto viewport = makeViewportEntity();
  // The status flags value is compared as a whole number.
  EXPECT_EQ(viewport->statusFlags(), 819808);
  EXPECT_EQ(viewport->snapSpacing, (Vector2{10, 10}));
  EXPECT_EQ(viewport->gridSpacing, (Vector2{10, 10}));
  EXPECT_EQ(viewport->lensLength, 50);
  EXPECT_FALSE(viewport->ucs.has_value());
  EXPECT_EQ(viewport->width, 100);
  EXPECT_EQ(viewport->height, 75);
  EXPECT_EQ(viewport->viewDirection, (Vector3{0, 0, 1}));
  EXPECT_TRUE(viewport->on);
}

TEST(LightEntity, ANewLightIsAWhitePointLight) {
  const auto light = makeLightEntity();
  EXPECT_EQ(light->lightType, 2);
  EXPECT_EQ(light->target, (Vector3{0, 0, -1}));
  EXPECT_DOUBLE_EQ(light->hotspot, pi / 4);
  // The exact double is compared as well as the value from degrees, so a rounding change in how
  // falloff is derived fails here even when the next line passes.
  EXPECT_EQ(light->falloff, 0.8726646259971648);
  EXPECT_DOUBLE_EQ(light->falloff, 50 * pi / 180);
  EXPECT_EQ(light->lightColor, 0xC2FFFFFFu);
  EXPECT_EQ(light->lightAci, -1);
  EXPECT_EQ(light->shadowMapSize, 256);
}

TEST(ToleranceEntity, ANewFrameHasOneEmptyRow) {
  const auto frame = makeToleranceEntity({3, 4});
  ASSERT_EQ(frame->rows.size(), 1u);
  EXPECT_EQ(frame->rows[0], ToleranceRow{});
  EXPECT_EQ(frame->textHeight, 2.5);
  EXPECT_EQ(frame->dimStyle, "Standard");
  EXPECT_EQ(frame->insertion, (Vector2{3, 4}));
  // The rows and dim style set here must survive clone, which copies them into the new entity.
  frame->setRows({{1, "0.1"}, {2, "0.2"}});
  frame->setDimStyle("ISO");
  const auto copy = frame->clone();
  const auto& copied = static_cast<const ToleranceEntity&>(*copy);
  EXPECT_EQ(copied.rows, frame->rows);
  EXPECT_EQ(copied.dimStyle, "ISO");
}

TEST(MLeaderEntity, ContentTypeFollowsTheContentGiven) {
  // Non-empty text gives MText content, and empty text gives no content.
  EXPECT_EQ(MLeaderEntity({{0, 0}, {5, 5}}, "Note").contentType, MLeaderEntity::kMTextContent);
  EXPECT_EQ(MLeaderEntity({{0, 0}, {5, 5}}, "").contentType, MLeaderEntity::kNoContent);

  MLeaderEntity leader;
  EXPECT_EQ(leader.styleName, "Standard");
  EXPECT_EQ(leader.landingDistance, 8.0);
  EXPECT_TRUE(leader.hasDogleg);
  // An empty block name gives no content, and a name gives block content.
  leader.setContentBlock("");
  EXPECT_EQ(leader.contentType, MLeaderEntity::kNoContent);
  leader.setContentBlock("TAG");
  EXPECT_EQ(leader.contentType, MLeaderEntity::kBlockContent);
  leader.setMTextContent("Note");  // block content stays block content
  EXPECT_EQ(leader.contentType, MLeaderEntity::kBlockContent);
  EXPECT_EQ(leader.textContent, "Note");
}

// The cached size holds only while the style name and text stay as they were when the size was
// set. It survives a clone, but a changed styleName or new text content drops it.
TEST(MLeaderEntity, AMeasuredSizeHoldsOnlyForTheTextAndStyleMeasured) {
  MLeaderEntity leader({{0, 0}}, "Note");
  EXPECT_FALSE(leader.cachedTextSize());
  leader.setMeasuredTextSize({3.5, 1.2}, "romans.shx");
  EXPECT_EQ(leader.cachedTextSize(), (std::pair{3.5, 1.2}));
  EXPECT_EQ(static_cast<const MLeaderEntity&>(*leader.clone()).cachedTextSize(), (std::pair{3.5, 1.2}));
  leader.styleName = "Other";
  EXPECT_FALSE(leader.cachedTextSize());
  leader.styleName = "Standard";
  leader.setMTextContent("Changed");
  EXPECT_FALSE(leader.cachedTextSize());
}

TEST(TableEntity, CellTextsGoOnlyIntoCellsThatExist) {
  auto table = makeTableEntity({0, 0}, 2, 3);
  // A 2 by 3 table starts with rows 5 high and columns 25 wide.
  EXPECT_EQ(table->rowHeights, (std::vector<double>{5, 5}));
  EXPECT_EQ(table->colWidths, (std::vector<double>{25, 25, 25}));
  table->setCellText(1, 2, "last");
  EXPECT_EQ(table->cell(1, 2).content, "last");
  // Negative indices and indices equal to the row or column count are ignored.
  for (const auto& [row, column] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) table->setCellText(row, column, "x");
  // Wider size lists than the grid, as a reader may leave them.
  table->setColumnWidths({10, 10, 10, 10});
  // Extra widths do not add cells, so column 3 still does not exist.
  EXPECT_EQ(table->cells[0].size(), 3u);
  table->setCellText(0, 3, "x");
  for (const auto& row : table->cells)
    for (const auto& cell : row) EXPECT_NE(cell.content, "x");
}

// Each make function must return an entity whose type matches its row, with handle 0.
TEST(EntityCreation, EachFunctionMakesItsKind) {
  const struct {
    EntityType kind;
    std::function<std::unique_ptr<Entity>()> make;
  } cases[] = {
      {EntityType::Image, [] { return makeImageEntity("a.png", {1, 2}, 3, 4); }},
      {EntityType::Leader, [] { return makeLeaderEntity({{0, 0}, {1, 1}}, "A"); }},
      {EntityType::Light, [] { return makeLightEntity(); }},
      {EntityType::MLine, [] { return makeMLineEntity({{0, 0}, {1, 0}}, 2, 2); }},
      {EntityType::MText, [] { return makeMTextEntity({0, 0}, 10, 2.5, "text"); }},
      {EntityType::Mesh, [] { return makeMeshEntity(1, 1, {{0, 0, 0}}, false, false); }},
      {EntityType::Polyface, [] { return makePolyfaceEntity({{0, 0, 0}}, {}); }},
      {EntityType::Polyline3D, [] { return makePolyline3DEntity({{0, 0, 0}}, false); }},
      {EntityType::Ray, [] { return makeRayEntity({0, 0}, {1, 0}); }},
      {EntityType::Region, [] { return makeRegionEntity(); }},
      {EntityType::Section, [] { return makeSectionEntity(); }},
      {EntityType::Shape, [] { return makeShapeEntity({0, 0}, "BOX", 1); }},
      {EntityType::Solid2D, [] { return makeSolid2DEntity(); }},
      {EntityType::Face3D, [] { return makeFace3DEntity(); }},
      {EntityType::Solid3D, [] { return makeSolid3DEntity(SolidKind::Body, {}, {}, 7); }},
      {EntityType::Spline, [] { return makeSplineEntity({{0, 0}, {1, 1}}, 1, false); }},
      {EntityType::SubDMesh, [] { return makeSubDMeshEntity({}); }},
      {EntityType::Table, [] { return makeTableEntity({0, 0}, 1, 1); }},
      {EntityType::Tolerance, [] { return makeToleranceEntity({0, 0}); }},
      {EntityType::Viewport, [] { return makeViewportEntity(); }},
      {EntityType::Wipeout, [] { return makeWipeoutEntity({{0, 0}}); }},
      {EntityType::Xline, [] { return makeXlineEntity({0, 0}, {0, 2}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const auto entity = c.make();
    EXPECT_EQ(entity->type(), c.kind);
    EXPECT_EQ(entity->handle, 0u);
  }
  EXPECT_EQ(makeSolid3DEntity(SolidKind::Body, {}, {}, 7)->kind, SolidKind::Body);
  // The xline direction (0, 2) comes back as the unit vector (0, 1).
  EXPECT_EQ(makeXlineEntity({0, 0}, {0, 2})->direction, (Vector2{0, 1}));
  EXPECT_EQ(makeSolid2DEntity()->corners[3], (Vector2{0, 0}));
  EXPECT_FALSE(makeSolid2DEntity()->trace);
  EXPECT_EQ(makeFace3DEntity()->edgeFlags, 0);
}

}  // namespace
}  // namespace torv::engine
