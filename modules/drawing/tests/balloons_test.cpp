/*
 * Tests balloons, which label parts-list item numbers on a placed view. A fixture builds a design
 * with two boxed parts, Plate and Pin, and a drawing whose view "Front" draws one edge tagged with
 * each part's body. The tests cover refusals, the circle, text, leader and arrowhead drawn, the
 * automatic ring of balloons, and balloons following, detaching from and reattaching to their
 * view. They also cover item numbers changing with the parts list, and the JSON and record form of
 * a balloon.
 */
#include "torv/drawing/balloons.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

// Two parts under the root, each with a body; the view "Front" at (100, 100)
// draws one horizontal edge of each: the plate's from (0, 0) to (40, 0),
// the pin's from (0, 20) to (10, 20).
struct PartsListsBalloons {
  model::Design design{model::featureRegistry()};
  model::ComponentId plate;
  model::ComponentId pin;
  model::BodyId plateBody;
  model::BodyId pinBody;
  DrawingFile file;

  PartsListsBalloons() {
    plate = part("Plate", plateBody);
    pin = part("Pin", pinBody);
    // One A3 sheet named Sheet1; the view is placed on it with both parts' edges.
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
    file = std::move(core::valueOf(made));
    EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, curves(true), {100, 100}, {})));
  }

  model::ComponentId part(const std::string& name, model::BodyId& body) {
    auto placed = design.addComponent(design.root, name, {});
    const model::ComponentId c = design.findOccurrence(core::valueOf(placed))->component;
    // Each part gets a 10 x 5 x 2 box body, but the view's curves are fixed lines that do not come
    // from the boxes.
    auto box = geom::makeBox(geom::Frame{}, 10, 5, 2);
    body = core::valueOf(design.addBody(c, core::valueOf(box), name));
    return c;
  }

  // With withPlate false only the pin's edge is drawn, so the plate's balloon loses its curve.
  // Each tag carries the body id of the curve at the same index.
  ViewCurves curves(bool withPlate, math::Bounds2 bounds = {{0, 0}, {40, 20}}) const {
    ViewCurves made;
    if (withPlate) {
      made.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{40, 0}));
      made.tags.push_back(detail::CurveTag{"plate-edge", false, false, plateBody.value, ""});
    }
    made.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, 20}, math::Vector2{10, 20}));
    made.tags.push_back(detail::CurveTag{"pin-edge", false, false, pinBody.value, ""});
    made.bounds = bounds;
    return made;
  }

  void list() {
    PartsListSpec spec;
    spec.view = "Front";
    spec.at = {300, 280};
    ASSERT_FALSE(core::isError(addPartsList(file, design, spec)));
  }

  // The balloon's entities in draw order.
  std::vector<const engine::Entity*> entitiesOf(int id) const {
    // Keeps entities whose record is a balloon with this id, in the layout's order.
    std::vector<const engine::Entity*> found;
    for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (record && record->kind == "balloon" && record->number("id") == id) found.push_back(entity.get());
    }
    return found;
  }
};

int partsListsBalloonId(const core::Result<int>& made) {
  EXPECT_FALSE(core::isError(made)) << core::errorOf(made).message;
  // Records the failure and gives -1, so a test goes on with an id no balloon has.
  return core::isError(made) ? -1 : core::valueOf(made);
}

TEST(PartsListsBalloons, RefusedWithoutAPartsListAwayFromCurvesAndOffTheList) {
  PartsListsBalloons drawn;
  // Without a parts list, both manual and automatic ballooning refuse with the same message.
  auto refused = addBalloon(drawn.file, drawn.design, "Front", {120, 100}, {140, 100});
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message,
            R"(the view "Front" has no parts list: balloons show its item numbers)");
  auto automatic = autoBalloon(drawn.file, drawn.design, "Front");
  ASSERT_TRUE(core::isError(automatic));
  EXPECT_EQ(core::errorOf(automatic).message, core::errorOf(refused).message);

  drawn.list();
  // On the sheet the plate's edge runs along y = 100 from x = 100 to 140, so a pick at (120, 104)
  // lies 4 away and is refused with code 1.
  refused = addBalloon(drawn.file, drawn.design, "Front", {120, 104}, {140, 100});
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).code, 1);
  // A curve of no listed component.
  model::Design other{model::featureRegistry()};
  // The pick hits the plate's curve, but that body is of no component in the empty design.
  refused = addBalloon(drawn.file, other, "Front", {120, 100}, {140, 100});
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message, "the curve there is of no component the parts list lists");
  EXPECT_TRUE(balloonsOf(drawn.file).empty());
}

TEST(PartsListsBalloons, CircleTextLeaderAndArrowhead) {
  PartsListsBalloons drawn;
  drawn.list();
  // The pick at (120, 101) lands on the plate's edge at (120, 100), and the balloon is placed at
  // (140, 100).
  const int id = partsListsBalloonId(addBalloon(drawn.file, drawn.design, "Front", {120, 101}, {140, 100}));
  EXPECT_EQ(id, 1);
  const auto entities = drawn.entitiesOf(id);
  ASSERT_EQ(entities.size(), 4u);
  const auto* circle = dynamic_cast<const engine::CircleEntity*>(entities[0]);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->center, (math::Vector2{140, 100}));
  EXPECT_DOUBLE_EQ(circle->radius, 5);
  const auto* text = dynamic_cast<const engine::TextEntity*>(entities[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->content, "1");
  EXPECT_DOUBLE_EQ(text->height, 3.5);
  EXPECT_EQ(text->hAlign, 1);
  EXPECT_EQ(text->vAlign, 2);
  const auto* leader = dynamic_cast<const engine::LineEntity*>(entities[2]);
  ASSERT_NE(leader, nullptr);
  // The leader runs from the circle's rim, radius 5 left of (140, 100), and stops 2.5 short of the
  // anchor at (120, 100).
  EXPECT_NEAR((leader->start - math::Vector2{135, 100}).length(), 0, 1e-9);
  EXPECT_NEAR((leader->end - math::Vector2{122.5, 100}).length(), 0, 1e-9);
  const auto* arrow = dynamic_cast<const engine::Solid2DEntity*>(entities[3]);
  ASSERT_NE(arrow, nullptr);
  for (const auto* entity : entities) EXPECT_EQ(entity->layer, "KD_Annotation");

  const auto balloons = balloonsOf(drawn.file);
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].component, drawn.plate);
  EXPECT_EQ(balloons[0].item, "1");
  EXPECT_EQ(balloons[0].anchor.role, Anchor::Role::on);
  // The anchor is stored in view coordinates, (120, 100) - (100, 100) = (20, 0). The place is
  // stored as the offset from the anchor, (140, 100) - (120, 100) = (20, 0).
  EXPECT_NEAR((balloons[0].anchor.at - math::Vector2{20, 0}).length(), 0, 1e-9);
  EXPECT_NEAR((balloons[0].place - math::Vector2{20, 0}).length(), 0, 1e-9);

  // Closer than the circle's radius: circle and text only.
  const int near = partsListsBalloonId(addBalloon(drawn.file, drawn.design, "Front", {105, 120}, {109, 120}));
  EXPECT_EQ(near, 2);
  EXPECT_EQ(drawn.entitiesOf(near).size(), 2u);
  EXPECT_EQ(balloonsOf(drawn.file).at(1).item, "2");
}

TEST(PartsListsBalloons, AutoBalloonsRingTheViewOnceEachCounterClockwiseFromTheLeft) {
  PartsListsBalloons drawn;
  drawn.list();
  auto made = autoBalloon(drawn.file, drawn.design, "Front");
  ASSERT_FALSE(core::isError(made));
  // Seen from the view's origin (100, 100) the plate's anchor lies at angle
  // 0 and the pin's at about 1.1: the ring runs counter-clockwise.
  EXPECT_EQ(core::valueOf(made), (std::vector<int>{1, 2}));
  const auto balloons = balloonsOf(drawn.file);
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[0].component, drawn.plate);
  EXPECT_EQ(balloons[1].component, drawn.pin);
  // Bounds (0, 0) to (40, 20) at scale 1: 15 beyond half the diagonal.
  const double ring = std::sqrt(40.0 * 40 + 20 * 20) / 2 + 15;
  double previous = -10;
  for (const auto& balloon : balloons) {
    const auto* circle = dynamic_cast<const engine::CircleEntity*>(drawn.entitiesOf(balloon.id).at(0));
    const math::Vector2 d = circle->center - math::Vector2{100, 100};
    EXPECT_NEAR(d.length(), ring, 1e-9);
    // Neighbouring balloons stand at least an arc of 12 apart on the ring; the starting value of
    // -10 lets the first one pass.
    EXPECT_GE(std::atan2(d.y, d.x) - previous, 12 / ring - 1e-12);
    previous = std::atan2(d.y, d.x);
  }
  // Every listed component already has a balloon, so a second run adds none.
  made = autoBalloon(drawn.file, drawn.design, "Front");
  EXPECT_TRUE(core::valueOf(made).empty());
  EXPECT_EQ(balloonsOf(drawn.file).size(), 2u);

  PlacedView empty;
  EXPECT_DOUBLE_EQ(detail::balloonRingRadius(empty), 35);
  auto missing = autoBalloon(drawn.file, drawn.design, "Side");
  ASSERT_TRUE(core::isError(missing));
  EXPECT_EQ(core::errorOf(missing).message, R"(the view "Side" has no parts list: balloons show its item numbers)");
}

TEST(PartsListsBalloons, FollowTheViewDetachAndComeBack) {
  PartsListsBalloons drawn;
  drawn.list();
  const int id = partsListsBalloonId(addBalloon(drawn.file, drawn.design, "Front", {120, 100}, {140, 100}));
  // The circle follows the view: its new anchor is (110, 90) + (20, 0) = (130, 90), and the place
  // offset of (20, 0) gives (150, 90).
  ASSERT_FALSE(core::isError(moveView(drawn.file, "Front", {110, 90})));
  const auto* circle = dynamic_cast<const engine::CircleEntity*>(drawn.entitiesOf(id).at(0));
  EXPECT_NEAR((circle->center - math::Vector2{150, 90}).length(), 0, 1e-9);

  // Once the plate's curve is gone, the balloon is kept, marked detached and drawn in colour index
  // 6.
  ASSERT_FALSE(core::isError(changeView(drawn.file, "Front", {}, drawn.curves(false), std::nullopt)));
  auto balloon = balloonsOf(drawn.file).at(0);
  EXPECT_TRUE(balloon.detached);
  for (const auto* entity : drawn.entitiesOf(id)) EXPECT_EQ(entity->color, engine::Color::fromIndex(6));
  EXPECT_EQ(drawn.entitiesOf(id).size(), 4u);

  // Drawing the plate's edge again reattaches the balloon and gives it back its by-layer colour.
  ASSERT_FALSE(core::isError(changeView(drawn.file, "Front", {}, drawn.curves(true), std::nullopt)));
  balloon = balloonsOf(drawn.file).at(0);
  EXPECT_FALSE(balloon.detached);
  for (const auto* entity : drawn.entitiesOf(id)) EXPECT_EQ(entity->color, engine::Color::byLayer());
}

TEST(PartsListsBalloons, AnUpdatedListGivesNewItemsOrAQuestionMark) {
  PartsListsBalloons drawn;
  PartsListSpec spec;
  spec.view = "Front";
  spec.sortBy = "name";
  spec.columns = {"item", "name"};
  spec.renumber = true;
  ASSERT_FALSE(core::isError(addPartsList(drawn.file, drawn.design, spec)));
  const int id = partsListsBalloonId(addBalloon(drawn.file, drawn.design, "Front", {120, 100}, {140, 100}));
  // Sorted by name with renumbering, Pin is item 1 and Plate item 2; renaming Pin to Zpin puts
  // Plate first.
  EXPECT_EQ(balloonsOf(drawn.file).at(0).item, "2");  // Pin before Plate
  ASSERT_FALSE(core::isError(drawn.design.renameComponent(drawn.pin, "Zpin")));
  refreshPartsLists(drawn.file, drawn.design, "Front");
  EXPECT_EQ(balloonsOf(drawn.file).at(0).item, "1");
  const auto* text = dynamic_cast<const engine::TextEntity*>(drawn.entitiesOf(id).at(1));
  EXPECT_EQ(text->content, "1");

  model::Design empty{model::featureRegistry()};
  refreshPartsLists(drawn.file, empty, "Front");
  // A design without the balloon's component leaves its item as "?".
  EXPECT_EQ(balloonsOf(drawn.file).at(0).item, "?");
}

TEST(PartsListsBalloons, RecordsReadBackAndCurvesNameTheirComponents) {
  PlacedBalloon balloon;
  balloon.id = 3;
  balloon.anchor = Anchor{"Front", "edge", Anchor::Role::on, {1.5, -2}};
  balloon.place = {10, 0};
  balloon.component = model::ComponentId(42);
  balloon.item = "7";
  // The id and the item are not in the spec; the record keeps them in their own fields.
  EXPECT_EQ(balloonSpecToJson(balloon),
            R"({"anchor":{"view":"Front","curve":"edge","at":[1.5,-2.0]},"place":[10.0,0.0],"component":42})");
  detail::AppRecord record{"balloon", 1, {}};
  record.fields["id"] = 3.0;
  record.fields["spec"] = balloonSpecToJson(balloon);
  record.fields["item"] = std::string("7");
  const auto read = detail::balloonFromRecord(record);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->anchor, balloon.anchor);
  EXPECT_EQ(read->component, balloon.component);
  EXPECT_FALSE(read->detached);
  record.fields["id"] = 1e300;
  // An id of 1e300 gives no balloon.
  EXPECT_FALSE(detail::balloonFromRecord(record).has_value());
  record.fields["id"] = 3.0;
  record.fields["spec"] = std::string(R"({"anchor":{"view":5}})");
  // A value of the wrong type in the spec makes the JSON library throw instead of giving no
  // balloon; a spec without an anchor gives none.
  EXPECT_THROW((void)detail::balloonFromRecord(record), nlohmann::json::type_error);
  record.fields["spec"] = std::string(R"({"place":[1,2]})");
  EXPECT_FALSE(detail::balloonFromRecord(record).has_value());

  PartsListsBalloons drawn;
  engine::LineEntity curve({0, 0}, {1, 0});
  const auto occurrences = drawn.design.occurrencesOf(drawn.pin);
  ASSERT_EQ(occurrences.size(), 1u);
  detail::writeAppRecord(drawn.file.drawing(), curve,
                         detail::curveRecord({"c", false, false, drawn.plateBody.value,
                                              "x/" + std::to_string(occurrences[0].value) +
                                                  "/99999999999999999999999"}));
  // The curve's body gives the plate, and its path names the pin's occurrence, which gives the
  // pin. The "x" and the oversized number add nothing.
  EXPECT_EQ(detail::componentsOfCurve(drawn.design, curve),
            (std::vector<model::ComponentId>{drawn.plate, drawn.pin}));
}

}  // namespace
}  // namespace torv::kest::drawing
