/*
 * Tests the Entity base through the Marker fixture. It covers default fields, consecutive ids,
 * clones that get a new id and no handle, and copyPropertiesFrom with and without xdata. It also
 * covers the xdata store, kept per application name and freed once empty, the rule for which kinds
 * and normals have an object coordinate system, and normalizeAngle.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/engine/angle.hpp"
#include "torv/engine/entity.hpp"

namespace torv::engine {
namespace {

using fixture::Marker;

// Turns a braced list into a vector so that XdataValue lists can be moved into setXdata and
// compared.
std::vector<XdataValue> items(std::initializer_list<XdataValue> values) { return values; }

TEST(Entity, ANewEntityHasTheListedDefaults) {
  const Marker e;
  EXPECT_EQ(e.handle, 0u);
  EXPECT_TRUE(e.reactorHandles.empty());
  EXPECT_FALSE(e.extrusionFlipped);
  EXPECT_EQ(e.layer, "0");
  EXPECT_EQ(e.color, Color::byLayer());
  EXPECT_EQ(e.linetype, "ByLayer");
  EXPECT_EQ(e.linetypeScale, 1.0);
  EXPECT_EQ(e.lineweight, -1);
  EXPECT_EQ(e.transparency, 0);
  EXPECT_TRUE(e.visible);
  EXPECT_EQ(e.normal, (math::Vector3{0, 0, 1}));
  EXPECT_EQ(e.plotStyleName, "ByLayer");
  EXPECT_TRUE(e.material.empty());
  EXPECT_FALSE(e.annotative);
  EXPECT_EQ(e.annotationScale, 1.0);
  EXPECT_EQ(e.objectScales, nullptr);
  EXPECT_EQ(e.xdataMap(), nullptr);
}

TEST(Entity, IdsAreConsecutiveAndACloneGetsANewIdAndNoHandle) {
  Marker a;
  const Marker b;
  // Ids are handed out in order of construction, so b, made next, gets a.id + 1.
  EXPECT_EQ(b.id, a.id + 1);
  a.handle = 42;
  a.layer = "walls";
  const auto copy = a.clone();
  // A clone takes a fresh, later id and handle 0, but keeps properties such as the layer.
  EXPECT_GT(copy->id, b.id);
  EXPECT_EQ(copy->handle, 0u);
  EXPECT_EQ(copy->layer, "walls");
}

TEST(Entity, CopyingPropertiesTakesEverythingButIdAndHandle) {
  Marker source;
  source.handle = 7;
  source.reactorHandles = {5, 6};
  source.extrusionFlipped = true;
  source.layer = "A";
  source.color = Color::fromRgb(1, 2, 3);
  source.linetype = "Dashed";
  source.linetypeScale = 2;
  source.lineweight = 35;
  source.transparency = 9;
  source.visible = false;
  source.elevation = 4;
  source.thickness = 5;
  source.normal = {0, 0, -1};
  source.material = "steel";
  source.plotStyleName = "Heavy";
  source.annotative = true;
  source.annotationScale = 0.5;
  // The target's own scale list "old" must be replaced, not merged.
  source.objectScales = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"1:2"});
  Marker target;
  target.objectScales = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"old"});
  target.copyPropertiesFrom(source, false);
  EXPECT_NE(target.id, source.id);
  EXPECT_EQ(target.handle, 0u);
  EXPECT_EQ(target.reactorHandles, source.reactorHandles);
  EXPECT_TRUE(target.extrusionFlipped);
  EXPECT_EQ(target.layer, "A");
  EXPECT_EQ(target.color, source.color);
  EXPECT_EQ(target.linetype, "Dashed");
  EXPECT_EQ(target.linetypeScale, 2);
  EXPECT_EQ(target.lineweight, 35);
  EXPECT_EQ(target.transparency, 9);
  EXPECT_FALSE(target.visible);
  EXPECT_EQ(target.elevation, 4);
  EXPECT_EQ(target.thickness, 5);
  EXPECT_EQ(target.normal, source.normal);
  EXPECT_EQ(target.material, "steel");
  EXPECT_EQ(target.plotStyleName, "Heavy");
  EXPECT_TRUE(target.annotative);
  EXPECT_EQ(target.annotationScale, 0.5);
  ASSERT_NE(target.objectScales, nullptr);
  // The scale list is copied into a separate vector with equal contents, not shared.
  EXPECT_NE(target.objectScales, source.objectScales);
  EXPECT_EQ(*target.objectScales, std::vector<std::string>{"1:2"});

  // A source with no scale list clears the target's.
  source.objectScales.reset();
  target.copyPropertiesFrom(source, false);
  EXPECT_EQ(target.objectScales, nullptr);
}

TEST(Entity, CopyingFromItselfChangesNothing) {
  Marker e;
  e.layer = "kept";
  e.objectScales = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"1:1"});
  std::vector<XdataValue> data = items({{1000, std::string("x")}});
  e.setXdata("APP", std::move(data));
  // Copying from itself, xdata included, keeps every property, the scale list and the APP xdata.
  e.copyPropertiesFrom(e, true);
  EXPECT_EQ(e.layer, "kept");
  ASSERT_NE(e.objectScales, nullptr);
  EXPECT_EQ(*e.objectScales, std::vector<std::string>{"1:1"});
  ASSERT_NE(e.xdata("APP"), nullptr);
}

TEST(Entity, XdataIsCopiedOnlyWhenAskedAndThenReplacedWhole) {
  Marker withData;
  std::vector<XdataValue> data = items({{1000, std::string("a")}, {1040, 2.5}, {1070, 3}, {1010, math::Vector2{1, 2}}});
  withData.setXdata("APP", std::move(data));
  // setXdata takes the vector by move, leaving the caller's vector empty.
  EXPECT_TRUE(data.empty());

  Marker keeps;
  std::vector<XdataValue> own = items({{1000, std::string("own")}});
  keeps.setXdata("MINE", std::move(own));
  // Without the xdata flag the target keeps its own MINE entry and gains no APP entry.
  keeps.copyPropertiesFrom(withData, false);
  EXPECT_NE(keeps.xdata("MINE"), nullptr);
  EXPECT_EQ(keeps.xdata("APP"), nullptr);

  // With the flag, the whole store is replaced: MINE is gone and APP matches the source's, held in
  // separate storage.
  keeps.copyPropertiesFrom(withData, true);
  EXPECT_EQ(keeps.xdata("MINE"), nullptr);
  ASSERT_NE(keeps.xdata("APP"), nullptr);
  EXPECT_EQ(*keeps.xdata("APP"), *withData.xdata("APP"));
  EXPECT_NE(keeps.xdata("APP"), withData.xdata("APP"));

  const Marker plain;
  // Copying from an entity with no xdata, with the flag set, leaves no store at all.
  keeps.copyPropertiesFrom(plain, true);
  EXPECT_EQ(keeps.xdataMap(), nullptr);
}

TEST(Entity, XdataNamesAreCaseSensitiveAndASecondSetReplacesTheFirst) {
  Marker e;
  std::vector<XdataValue> first = items({{1000, std::string("1")}, {1000, std::string("2")}});
  std::vector<XdataValue> second = items({{1071, 9}});
  e.setXdata("APP", std::move(first));
  e.setXdata("APP", std::move(second));
  ASSERT_NE(e.xdata("APP"), nullptr);
  EXPECT_EQ(*e.xdata("APP"), items({{1071, 9}}));
  EXPECT_EQ(e.xdata("app"), nullptr);
}

TEST(Entity, RemovingTheLastApplicationFreesTheStore) {
  Marker e;
  // Removing a name that is not there returns false, both with no store and with another name
  // stored.
  EXPECT_FALSE(e.removeXdata("APP"));
  std::vector<XdataValue> data = items({{1000, std::string("x")}});
  e.setXdata("APP", std::move(data));
  EXPECT_FALSE(e.removeXdata("OTHER"));
  EXPECT_NE(e.xdataMap(), nullptr);
  EXPECT_TRUE(e.removeXdata("APP"));
  // Removing the last name frees the store, so xdataMap returns null.
  EXPECT_EQ(e.xdataMap(), nullptr);
  EXPECT_EQ(e.xdata("APP"), nullptr);
}

// Circle, Shape, Solid2D and BlockReference get one when the normal is off (0, 0, 1), even when
// the normal is zero or not unit length. Line and Spline never do. The tolerance sits between
// 0.9e-12 and 1e-12 in a single component: 1e-12 in x counts as off the default, 0.9e-12 in y does
// not.
TEST(Entity, OnlyPlanarKindsOffTheDefaultNormalHaveAnObjectCoordinateSystem) {
  const struct {
    EntityType kind;
    math::Vector3 normal;
    bool has;
  } rows[] = {
      {EntityType::Circle, {0, 0, -1}, true},
      {EntityType::Line, {0, 0, -1}, false},
      {EntityType::Circle, {0, 0, 0}, true},
      {EntityType::Circle, {0, 0, 1}, false},
      {EntityType::Circle, {1e-12, 0, 1}, true},
      {EntityType::Circle, {0, 0.9e-12, 1}, false},
      {EntityType::Shape, {0, 1, 0}, true},
      {EntityType::Solid2D, {0, 0, -2}, true},
      {EntityType::Spline, {0, 1, 0}, false},
      {EntityType::BlockReference, {0.6, 0, 0.8}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.kind));
    Marker e(r.kind);
    e.normal = r.normal;
    EXPECT_EQ(e.hasObjectCoordinateSystem(), r.has);
  }
}

TEST(NormalizeAngle, BringsAnglesIntoOneTurnAndSnapsTheTopEndToZero) {
  constexpr double twoPi = 2 * std::numbers::pi;
  // -0.5 wraps to 2π - 0.5. A value within 1e-13 below 2π snaps to 0, as does 4π, and 1.25 is
  // already in range.
  EXPECT_DOUBLE_EQ(normalizeAngle(-0.5), twoPi - 0.5);
  EXPECT_EQ(normalizeAngle(twoPi - 1e-13), 0.0);
  EXPECT_EQ(normalizeAngle(4 * std::numbers::pi), 0.0);
  EXPECT_EQ(normalizeAngle(1.25), 1.25);
}

}  // namespace
}  // namespace torv::engine
