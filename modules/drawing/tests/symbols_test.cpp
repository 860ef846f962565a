/*
 * Tests symbols placed on sheets: notes, tolerance frames, datums and surface texture marks. It
 * covers how a SymbolSpec round-trips through JSON and the order in which invalid specs are
 * refused. It also covers how ids are allocated and removed, and which entities each kind draws.
 * Finally, it checks how symbols anchored to a view curve follow view moves and detach or reattach
 * as the curve disappears and returns. The Symbols fixture builds one view, adds specs, and
 * gathers a symbol's entities by the id in their "symbol" app record.
 */
#include "torv/drawing/symbols.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Each coordinate is compared separately, within 1e-9.
void expectSymbolPoint(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

// An iso A3 sheet with the view "Front" at (100, 100), scale 1, showing the
// curve "edge" from (0, 0) to (40, 0).
struct Symbols : ::testing::Test {
  DrawingFile file;

  Symbols() {
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
    file = std::move(core::valueOf(made));
    // The view's origin is placed at sheet point (100, 100), so curve point (0, 0) lands at (100,
    // 100). The expected sheet coordinates below all build on this.
    EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, edge({0, 0}, {40, 0}), {100, 100}, {})));
  }

  // The tag's name is what anchors look up, so passing another name makes "edge" vanish from the
  // view. The bounds are simply the two endpoints.
  static ViewCurves edge(Vector2 from, Vector2 to, const std::string& name = "edge") {
    ViewCurves made;
    made.curves.push_back(std::make_unique<engine::LineEntity>(from, to));
    made.tags.push_back(detail::CurveTag{name, false, false, 0, ""});
    made.bounds = {from, to};
    return made;
  }

  // For an anchored spec, place is an offset from the anchored curve point rather than a sheet
  // position. A datum at place (0, 20) on this edge is centred at (100, 120).
  static SymbolSpec onEdge(SymbolKind kind, Vector2 place) {
    SymbolSpec description;
    description.kind = kind;
    description.anchor = Anchor{"Front", "edge", Anchor::Role::end, {0, 0}};
    description.place = place;
    return description;
  }

  // Without an anchor, place is an absolute position on Sheet1. A note at (50, 60) puts its text
  // exactly there.
  static SymbolSpec onSheet(SymbolKind kind, Vector2 place) {
    SymbolSpec description;
    description.kind = kind;
    description.sheet = "Sheet1";
    description.place = place;
    return description;
  }

  // Returns the new id, or -1 after recording a failure. gtest evaluates the streamed message only
  // when the expectation fails, so errorOf is never called on a success.
  int added(const SymbolSpec& description) {
    auto id = addSymbol(file, description);
    EXPECT_FALSE(core::isError(id)) << core::errorOf(id).message;
    return core::isError(id) ? -1 : core::valueOf(id);
  }

  // The list keeps Sheet1's entity order, and the nth indexes in the tests rely on that order.
  // Entities without a symbol record, or with another id, are skipped.
  std::vector<const engine::Entity*> entitiesOf(int id) const {
    std::vector<const engine::Entity*> found;
    for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (record && record->kind == "symbol" && record->number("id") == id) found.push_back(entity.get());
    }
    return found;
  }

  template <class T>
  const T& nth(int id, std::size_t k) const {
    const auto entities = entitiesOf(id);
    EXPECT_LT(k, entities.size());
    return dynamic_cast<const T&>(*entities.at(k));
  }
};

// symbolKindName falls back to "note" for an undeclared value such as 9. characteristicNames has
// 14 entries, indexed as the tolerance rows below use them: flatness is 7.
TEST(SymbolsNames, KindsAndCharacteristics) {
  const std::pair<SymbolKind, const char*> kinds[] = {{SymbolKind::note, "note"},
                                                      {SymbolKind::tolerance, "tolerance"},
                                                      {SymbolKind::datum, "datum"},
                                                      {SymbolKind::surfaceTexture, "surface_texture"},
                                                      {static_cast<SymbolKind>(9), "note"}};
  for (const auto& [kind, name] : kinds) EXPECT_EQ(symbolKindName(kind), name);
  ASSERT_EQ(characteristicNames().size(), 14u);
  EXPECT_EQ(characteristicNames()[7], "flatness");
  EXPECT_EQ(characteristicNames()[13], "total_runout");
}

// kind and place are written first, then the anchor or the sheet, then only the kind's own fields.
// A tolerance nests its fields under "frame". Numbers always carry a decimal part, as in 10.0.
// Reading the JSON back gives an equal spec.
TEST(SymbolsJson, WritesOnlyWhatTheKindUses) {
  SymbolSpec frame;
  frame.kind = SymbolKind::tolerance;
  frame.anchor = Anchor{"Front", "edge", Anchor::Role::center, {1.5, 2}};
  frame.place = {10, -5};
  frame.characteristic = "position";
  frame.tolerance = "0.1";
  frame.diameter = true;
  frame.modifier = "M";
  frame.datums = {"A", "B"};
  const std::string json = symbolSpecToJson(frame);
  EXPECT_EQ(json,
            "{\"kind\":\"tolerance\",\"place\":[10.0,-5.0],\"anchor\":{\"view\":\"Front\",\"curve\":\"edge\","
            "\"role\":\"center\",\"at\":[1.5,2.0]},\"frame\":{\"characteristic\":\"position\",\"tolerance\":\"0.1\","
            "\"diameter\":true,\"modifier\":\"M\",\"datums\":[\"A\",\"B\"]}}");
  EXPECT_EQ(symbolSpecFromJson(json), frame);

  SymbolSpec surface;
  surface.kind = SymbolKind::surfaceTexture;
  surface.sheet = "Sheet1";
  surface.text = "Ra 1.6";
  surface.removal = "any";
  // A sheet-placed surface writes "sheet" instead of "anchor", along with just its text and
  // removal. The default place is still written.
  EXPECT_EQ(symbolSpecToJson(surface),
            "{\"kind\":\"surface_texture\",\"place\":[0.0,0.0],\"sheet\":\"Sheet1\",\"text\":\"Ra 1.6\","
            "\"removal\":\"any\"}");
  EXPECT_EQ(symbolSpecFromJson(symbolSpecToJson(surface)), surface);
}

// Input that is not a JSON object yields an empty optional, while "{}" yields the default spec,
// whose removal is "required". An unknown kind reads as note, and a place with one element falls
// back to (0, 0). An anchor without a role gets "on", but an unknown role string such as "side"
// reads as end.
TEST(SymbolsJson, ReadsDefaultsAndRefusesNonObjects) {
  EXPECT_FALSE(symbolSpecFromJson("[]"));
  EXPECT_FALSE(symbolSpecFromJson("not json"));
  const auto empty = symbolSpecFromJson("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, SymbolSpec{});
  EXPECT_EQ(empty->removal, "required");

  const auto anchored = symbolSpecFromJson(R"({"kind":"weird","anchor":{},"place":[1]})");
  ASSERT_TRUE(anchored && anchored->anchor);
  EXPECT_EQ(anchored->kind, SymbolKind::note);
  EXPECT_EQ(anchored->anchor->role, Anchor::Role::on);
  EXPECT_EQ(anchored->place, (Vector2{0, 0}));
  EXPECT_EQ(symbolSpecFromJson(R"({"anchor":{"role":"side"}})")->anchor->role, Anchor::Role::end);

  // A field of the wrong JSON type is not refused quietly. nlohmann's type_error with id 302
  // escapes symbolSpecFromJson to the caller.
  try {
    (void)symbolSpecFromJson(R"({"kind":"tolerance","frame":{"datums":5}})");
    ADD_FAILURE() << "a datums number was read";
  } catch (const nlohmann::json::type_error& e) {
    EXPECT_EQ(e.id, 302);
    EXPECT_NE(std::string(e.what()).find("type must be array, but is number"), std::string::npos);
  }
}

// Each spec breaks the rules just far enough to reach one particular check. The expected messages
// therefore fix the order: content rules come first, then the sheet, the view and the curve. Every
// refusal has the code refused and leaves no symbol behind.
TEST_F(Symbols, DescriptionsAreCheckedInOrder) {
  const auto frame = [](std::string characteristic, std::string tolerance, std::vector<std::string> datums,
                        std::string modifier) {
    SymbolSpec description = onSheet(SymbolKind::tolerance, {0, 0});
    description.characteristic = std::move(characteristic);
    description.tolerance = std::move(tolerance);
    description.datums = std::move(datums);
    description.modifier = std::move(modifier);
    return description;
  };
  SymbolSpec bareDatum = onSheet(SymbolKind::datum, {0, 0});
  SymbolSpec letteredDatum = bareDatum;
  letteredDatum.text = "A";
  SymbolSpec surface = onSheet(SymbolKind::surfaceTexture, {0, 0});
  // The removal is matched exactly, so "Any" is refused where "any" is accepted.
  surface.removal = "Any";
  SymbolSpec note = onSheet(SymbolKind::note, {0, 0});
  SymbolSpec elsewhere = note;
  elsewhere.text = "x";
  // The sheet name is matched exactly, so "sheet1" does not find "Sheet1".
  elsewhere.sheet = "sheet1";
  SymbolSpec noView = onEdge(SymbolKind::note, {0, 0});
  noView.text = "x";
  noView.anchor->view = "Side";
  SymbolSpec noCurve = noView;
  // The view "Front" exists, but its only curve is tagged "edge", so the last check fires.
  noCurve.anchor = Anchor{"Front", "other", Anchor::Role::end, {0, 0}};

  const std::pair<SymbolSpec, std::string> cases[] = {
      {frame("", "", {}, ""), "\"\" is not a geometric characteristic (position, flatness, ...)"},
      {frame("Flatness", "0.1", {}, ""), "\"Flatness\" is not a geometric characteristic (position, flatness, ...)"},
      {frame("flatness", "", {}, ""), "a tolerance frame needs its tolerance"},
      {frame("flatness", "0.1", {"A", "B", "C", "D"}, ""), "a tolerance frame has three datums at most"},
      {frame("flatness", "0.1", {}, "m"), "a tolerance's material condition is M or L"},
      {bareDatum, "a datum needs its letter"},
      {letteredDatum, "a datum stands on a feature: give the curve it is on"},
      {surface, "a surface's material removal is any, required or prohibited"},
      {note, "a note needs its text"},
      {elsewhere, "the drawing has no sheet \"sheet1\""},
      {noView, "the drawing has no view \"Side\""},
      {noCurve, "the view \"Front\" has no such curve"},
  };
  for (const auto& [description, message] : cases) {
    const auto refused = addSymbol(file, description);
    ASSERT_TRUE(core::isError(refused)) << message;
    EXPECT_EQ(core::errorOf(refused).code, core::code::refused);
    EXPECT_EQ(core::errorOf(refused).message, message);
  }
  EXPECT_TRUE(symbolsOf(file).empty());
}

// Each new id is one more than the largest id present. After removing 3, the next id is 3 again.
// Removing 2 leaves a gap, so the next id is 4 rather than 2. A removal takes away every entity of
// that id.
TEST_F(Symbols, IdsFollowTheLargestAndRemovalsAreByID) {
  SymbolSpec note = onSheet(SymbolKind::note, {50, 50});
  note.text = "NOTE";
  EXPECT_EQ(added(note), 1);
  EXPECT_EQ(added(note), 2);
  EXPECT_EQ(added(note), 3);
  EXPECT_FALSE(core::isError(removeSymbol(file, 3)));
  EXPECT_EQ(added(note), 3);
  EXPECT_FALSE(core::isError(removeSymbol(file, 2)));
  EXPECT_EQ(added(note), 4);
  EXPECT_TRUE(entitiesOf(2).empty());
  // Removing an unknown id is refused, with the id in the message.
  const auto refused = removeSymbol(file, -5);
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message, "the drawing has no symbol -5");
  std::vector<int> ids;
  for (const PlacedSymbol& symbol : symbolsOf(file)) ids.push_back(symbol.id);
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
}

// A note without an anchor becomes MText at its place on the annotation layer. An anchored note
// becomes a multileader instead. Its place (0, 0) equals the anchor, so the single leader line
// runs from (100, 100) to the same point.
TEST_F(Symbols, NotesAreTextOrAMultileader) {
  SymbolSpec free = onSheet(SymbolKind::note, {50, 60});
  free.text = "DEBURR";
  const int a = added(free);
  const auto& text = nth<engine::MTextEntity>(a, 0);
  EXPECT_EQ(text.position, (Vector2{50, 60}));
  EXPECT_EQ(text.height, 3.5);
  EXPECT_EQ(text.width, 100);
  EXPECT_EQ(text.content, "DEBURR");
  EXPECT_EQ(text.layer, "KD_Annotation");

  SymbolSpec anchored = onEdge(SymbolKind::note, {0, 0});
  anchored.text = "HERE";
  const int b = added(anchored);
  const auto& leader = nth<engine::MLeaderEntity>(b, 0);
  ASSERT_EQ(leader.leaderLines.size(), 1u);
  EXPECT_EQ(leader.leaderLines[0], (std::vector<Vector2>{{100, 100}, {100, 100}}));
  EXPECT_EQ(leader.contentType, engine::MLeaderEntity::kMTextContent);
  EXPECT_EQ(leader.arrowSize, 3.0);
  EXPECT_EQ(leader.textHeight, 3.5);
}

TEST_F(Symbols, AFrameCarriesItsRowAndPointsFromItsLowerLeftCorner) {
  SymbolSpec description = onEdge(SymbolKind::tolerance, {0, 0});
  description.characteristic = "flatness";
  description.tolerance = "0.1";
  description.diameter = true;
  description.modifier = "L";
  description.datums = {"A", "B"};
  const int id = added(description);
  ASSERT_EQ(entitiesOf(id).size(), 3u);
  const auto& frame = nth<engine::ToleranceEntity>(id, 0);
  EXPECT_EQ(frame.insertion, (Vector2{100, 100}));
  EXPECT_EQ(frame.textHeight, 3.5);
  ASSERT_EQ(frame.rows.size(), 1u);
  EXPECT_EQ(frame.rows[0], (engine::ToleranceRow{7, "%%c0.1", 2, "A", 0, "B", 0, "", 0}));
  const auto& line = nth<engine::LineEntity>(id, 1);
  expectSymbolPoint(line.start, {100, 96.5});
  expectSymbolPoint(line.end, {100, 97.5});
  const auto& head = nth<engine::Solid2DEntity>(id, 2);
  expectSymbolPoint(head.corners[0], {100, 100});
}

// A datum draws four entities: the box, the letter, a line and a solid foot. The box is centred at
// anchor + place = (100, 120), with a half side of 3.85. The line starts 3.85·√2 below the centre
// and ends 2.5 above the anchor, at the foot's apex.
TEST_F(Symbols, ADatumIsABoxedLetterOnAFoot) {
  SymbolSpec description = onEdge(SymbolKind::datum, {0, 20});
  description.text = "A";
  const int id = added(description);
  ASSERT_EQ(entitiesOf(id).size(), 4u);
  const auto& box = nth<engine::PolylineEntity>(id, 0);
  EXPECT_TRUE(box.closed);
  expectSymbolPoint(box.vertices[0], {100 - 3.85, 120 - 3.85});
  expectSymbolPoint(box.vertices[2], {100 + 3.85, 120 + 3.85});
  EXPECT_EQ(nth<engine::TextEntity>(id, 1).content, "A");
  const auto& line = nth<engine::LineEntity>(id, 2);
  expectSymbolPoint(line.start, {100, 120 - 3.85 * std::sqrt(2.0)});
  expectSymbolPoint(line.end, {100, 102.5});
  const auto& foot = nth<engine::Solid2DEntity>(id, 3);
  // Towards the anchor u = (0, -1), so n = (1, 0).
  expectSymbolPoint(foot.corners[0], {101.5, 100});
  // The foot's base is 3 wide: the anchor ± 1.5 along n, giving 101.5 and 98.5.
  expectSymbolPoint(foot.corners[1], {98.5, 100});
  expectSymbolPoint(foot.corners[2], {100, 102.5});
}

// The counts show that the legs are two entities. "any" has no mark, and empty text draws no text
// entity. So "required" gives 2 + mark + bar + text = 5, "any" with no text gives 3, and
// "prohibited" gives 2 + circle + bar + text = 5. The bar is 10 long for short text and grows to
// 34.5 for ten characters.
TEST_F(Symbols, ASurfaceBarFitsItsText) {
  struct Case {
    std::string text;
    std::string removal;
    std::size_t count;
    double bar;
  };
  // Legs, the removal's mark, the bar, the text.
  const Case cases[] = {{"0123456789", "required", 5, 34.5}, {"", "any", 3, 10}, {"Ra", "prohibited", 5, 10}};
  for (const Case& c : cases) {
    SymbolSpec description = onEdge(SymbolKind::surfaceTexture, {0, 0});
    description.text = c.text;
    description.removal = c.removal;
    const int id = added(description);
    const auto entities = entitiesOf(id);
    ASSERT_EQ(entities.size(), c.count) << c.removal;
    // Without a mark, the bar moves up from index 3 to index 2.
    const std::size_t barAt = c.removal == "any" ? 2 : 3;
    const auto& bar = nth<engine::LineEntity>(id, barAt);
    EXPECT_NEAR(bar.end.x - bar.start.x, c.bar, 1e-9);
    // The bar sits 2 · 1.4 · 3.5 = 9.8 above the anchor, at y = 109.8.
    EXPECT_NEAR(bar.start.y, 100 + 2 * 1.4 * 3.5, 1e-9);
    // The prohibited mark is a circle of radius 0.45 · 1.4 · 3.5 = 2.205.
    if (c.removal == "prohibited") EXPECT_NEAR(nth<engine::CircleEntity>(id, 2).radius, 0.45 * 1.4 * 3.5, 1e-12);
  }
}

// Moving the view by (50, 0) carries the anchored text from (100, 120) to (150, 120).
TEST_F(Symbols, AnchoredSymbolsFollowTheirViewAndDetachWhenTheCurveIsGone) {
  SymbolSpec description = onEdge(SymbolKind::datum, {0, 20});
  description.text = "B";
  const int id = added(description);
  ASSERT_FALSE(core::isError(moveView(file, "Front", {150, 100})));
  expectSymbolPoint(nth<engine::TextEntity>(id, 1).position, {150, 120});

  // Retagging the only curve "other" removes "edge". The symbol stays listed but is marked
  // detached, keeps its last position and turns colour index 6. While it is detached,
  // refreshSymbols counts it for the view.
  ASSERT_FALSE(core::isError(changeView(file, "Front", {}, edge({0, 0}, {40, 0}, "other"), std::nullopt)));
  ASSERT_EQ(symbolsOf(file).size(), 1u);
  EXPECT_TRUE(symbolsOf(file)[0].detached);
  const auto& left = nth<engine::TextEntity>(id, 1);
  expectSymbolPoint(left.position, {150, 120});
  EXPECT_EQ(left.color, engine::Color::fromIndex(6));
  EXPECT_EQ(refreshSymbols(file, "Front"), 1);

  // "edge" comes back running from (10, 10), so the end anchor's point becomes (10, 10). The text
  // lands at (150 + 10, 100 + 10 + 20) = (160, 130). The colour and the record's detached flag are
  // cleared.
  ASSERT_FALSE(core::isError(changeView(file, "Front", {}, edge({10, 10}, {50, 10}), std::nullopt)));
  const auto back = symbolsOf(file);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(back[0].detached);
  expectSymbolPoint(back[0].description.anchor->at, {10, 10});
  const auto& text = nth<engine::TextEntity>(id, 1);
  expectSymbolPoint(text.position, {160, 130});
  EXPECT_NE(text.color, engine::Color::fromIndex(6));
  EXPECT_FALSE(detail::appRecordOf(text)->number("detached"));
  // Once the symbol is reattached, refreshSymbols counts nothing for the view. A view with no
  // symbols, such as "Side", also counts nothing.
  EXPECT_EQ(refreshSymbols(file, "Front"), 0);
  EXPECT_EQ(refreshSymbols(file, "Side"), 0);
}

// The record written here holds a spec whose datums is a number, the case shown above to throw.
// symbolsOf does not let that escape. It passes over the entity and reads the spec from a later
// entity of the same id.
TEST_F(Symbols, AnUnreadableRecordGivesWayToALaterOne) {
  SymbolSpec description = onEdge(SymbolKind::datum, {0, 20});
  description.text = "C";
  const int id = added(description);
  const auto entities = entitiesOf(id);
  // entityById gives a mutable entity to write the record on, since entitiesOf hands back const
  // pointers.
  engine::Entity& first = *file.drawing().layouts.findByName("Sheet1")->entityById(entities[0]->id);
  detail::writeAppRecord(file.drawing(), first,
                         {"symbol", 1, {{"id", double(id)}, {"spec", std::string(R"({"frame":{"datums":1}})")}}});
  const auto symbols = symbolsOf(file);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].description.text, "C");
  // Every entity unreadable: the symbol is not listed, and a refresh passes it by.
  for (const engine::Entity* each : entities) {
    detail::writeAppRecord(file.drawing(), *file.drawing().layouts.findByName("Sheet1")->entityById(each->id),
                           {"symbol", 1, {{"id", double(id)}, {"spec", std::string(R"({"frame":{"datums":1}})")}}});
  }
  EXPECT_TRUE(symbolsOf(file).empty());
  EXPECT_EQ(refreshSymbols(file, "Front"), 0);
}

}  // namespace
}  // namespace torv::kest::drawing
