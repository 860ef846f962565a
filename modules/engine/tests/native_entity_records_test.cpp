/*
 * Tests the members that all entities share, along with the records of lines, arcs, circles,
 * polylines, text and MText. The tests cover the exact JSON a default entity writes, the separate
 * write condition and tolerance for each common member, and that a missing member leaves the
 * constructor's value. They also cover how lists are fitted to vertex counts, clamping of
 * out-of-range values, and how xdata items pick their value. Records are read through the typed
 * helper; mistyped members and a full file round trip go through the Folder fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;

// The record read back as an entity of the wanted class; fails the test
// when it is none.
template <class T>
std::unique_ptr<T> recordsRead(const Json& record) {
  std::unique_ptr<Entity> entity = entityFromJson(record);
  // The null check comes before the cast, so an unknown type name is reported on its own line
  // before the cast failure.
  EXPECT_NE(entity, nullptr) << record.dump();
  auto* typed = dynamic_cast<T*>(entity.get());
  EXPECT_NE(typed, nullptr) << record.dump();
  if (!typed) return nullptr;
  entity.release();
  return std::unique_ptr<T>(typed);
}

// Sets the type over the caller's members, leaving the line's geometry at the reader's defaults.
Json recordsLine(Json members = Json::object()) {
  members["type"] = "Line";
  return members;
}

TEST(NativeEntityRecords, DefaultsWriteOnlyTheFourAlwaysPresentCommonMembers) {
  // A default line writes only its type and endpoints plus layer, color, lineweight and visible;
  // every other common member is left out.
  const Json record = entityToJson(LineEntity({0, 0}, {1, 0}));
  const Json expected = {{"type", "Line"}, {"layer", "0"},  {"color", {{"method", "ByLayer"}}},
                         {"lineweight", -1}, {"visible", true}, {"startX", 0.0},
                         {"startY", 0.0},    {"endX", 1.0},     {"endY", 0.0}};
  EXPECT_EQ(record, expected);
}

TEST(NativeEntityRecords, CommonMembersUseTheirOwnWriteConditions) {
  const struct {
    const char* name;
    void (*set)(Entity&);
    const char* member;
    bool written;
  } cases[] = {
      {"other-case linetype", [](Entity& e) { e.linetype = "bylayer"; }, "linetype", true},
      {"empty linetype", [](Entity& e) { e.linetype = ""; }, "linetype", false},
      {"scale in tolerance", [](Entity& e) { e.linetypeScale = 1.0000000005; }, "linetypeScale", false},
      {"scale beyond", [](Entity& e) { e.linetypeScale = 1.000000002; }, "linetypeScale", true},
      {"tiny thickness", [](Entity& e) { e.thickness = 1e-12; }, "thickness", true},
      {"NaN thickness", [](Entity& e) { e.thickness = std::nan(""); }, "thickness", true},
      {"tiny elevation", [](Entity& e) { e.elevation = 1e-12; }, "elevation", false},
      {"flipped normal", [](Entity& e) { e.normal = {0, 0, -1}; }, "normalY", true},
      {"plot style", [](Entity& e) { e.plotStyleName = "Heavy"; }, "plotStyleName", true},
      {"scale of non-annotative", [](Entity& e) { e.annotationScale = 2; }, "annotationScale", false},
      {"handle", [](Entity& e) { e.handle = 0x2A; }, "handle", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineEntity line({0, 0}, {1, 1});
    c.set(line);
    EXPECT_EQ(entityToJson(line).contains(c.member), c.written);
  }
}

TEST(NativeEntityRecords, AMissingCommonMemberKeepsTheNewEntitysValue) {
  // Members absent from the record keep the values a new line starts with.
  const auto line = recordsRead<LineEntity>(recordsLine({{"normalZ", -1}, {"material", 5}}));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->layer, "0");
  EXPECT_EQ(line->linetype, "ByLayer");
  EXPECT_EQ(line->plotStyleName, "ByLayer");
  EXPECT_EQ(line->lineweight, -1);
  EXPECT_EQ(line->normal, (math::Vector3{0, 0, 1}));  // "normalZ" is not read without "normalX"
  EXPECT_EQ(line->material, "");                       // a material that is no text is passed over
  // No handle reads as 0, and no xdata leaves the map unset.
  EXPECT_EQ(line->handle, 0u);
  EXPECT_EQ(line->xdataMap(), nullptr);
}

TEST(NativeEntityRecords, CommonMembersSurviveAWriteAndRead) {
  LineEntity line({0, 0}, {1, 1});
  line.layer = "Walls";
  line.color = Color::fromRgb(1, 2, 3);
  line.lineweight = 35;
  line.visible = false;
  line.linetype = "DASHED";
  line.linetypeScale = 2;
  line.transparency = 0x02000040;
  line.elevation = 4;
  line.thickness = -1;
  line.normal = {0.6, 0, 0.8};
  line.material = "Steel";
  line.annotative = true;
  line.annotationScale = 0.5;
  line.objectScales = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"1:2"});
  line.handle = 77;
  // Group codes 1000 and 1010 carry a string and a 2D point. An application with an empty list is
  // still stored.
  line.setXdata("APP", {XdataValue{1000, std::string("t")}, XdataValue{1010, math::Vector2{1, 2}}});
  line.setXdata("EMPTY", {});
  const Json record = entityToJson(line);
  // An application with no items is written as an empty array rather than omitted.
  EXPECT_EQ(record["xdata"]["EMPTY"], Json::array());
  const auto back = recordsRead<LineEntity>(record);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(entityToJson(*back), record);
  ASSERT_NE(back->xdata("EMPTY"), nullptr);
  // The empty application comes back as present with an empty list, not as missing.
  EXPECT_TRUE(back->xdata("EMPTY")->empty());
}

TEST(NativeEntityRecords, ObjectScalesSkipEmptyAndRepeatedNames) {
  // The empty name and the second "1:1" are skipped; first-seen order is kept.
  const auto line = recordsRead<LineEntity>(recordsLine({{"objectScales", {"1:1", "", "1:1", "1:10"}}}));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->objectScales, nullptr);
  EXPECT_EQ(*line->objectScales, (std::vector<std::string>{"1:1", "1:10"}));
  // The scales are read but not written, because the line is not annotative.
  EXPECT_FALSE(entityToJson(*line).contains("objectScales"));  // not annotative
}

TEST(NativeEntityRecords, XdataItemsTakeTheFirstValueMemberInOrder) {
  const struct {
    Json item;
    XdataValue value;
  } cases[] = {
      {{{"gc", 1040}, {"d", 2.5}, {"i", 3}}, {1040, 2.5}},
      {{{"s", "x"}, {"d", 1}}, {1000, std::string("x")}},
      {Json::object(), {1000, std::string()}},
      {{{"gc", 1070}, {"i", true}}, {1070, std::int32_t{1}}},
      {{{"gc", 1010}, {"px", 4}}, {1010, math::Vector2{4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    EXPECT_EQ(xdataValueFromJson(c.item), c.value);
  }
}

TEST(NativeEntityRecords, AMistypedCommonMemberEndsTheLoad) {
  Folder folder;
  // A numeric layer, visible given as 1 instead of a boolean, a non-text scale name, and a
  // non-object xdata item each end the load.
  for (const Json& bad : {Json{{"layer", 5}}, Json{{"visible", 1}}, Json{{"objectScales", {3}}},
                          Json{{"xdata", {{"APP", {7}}}}}}) {
    SCOPED_TRACE(bad.dump());
    Drawing d;
    const std::string failure = folder.load(d, {{"entities", {recordsLine(bad)}}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  }
}

TEST(NativeEntityRecords, TypeNamesAreExactAndUnknownGivesNothing) {
  // Matching is exact, so "line" differs from "Line". Both unknown names and a missing type give
  // null.
  for (const char* type : {"line", "Unknown", "Nothing", ""}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(entityFromJson({{"type", type}}), nullptr);
  }
  EXPECT_EQ(entityFromJson(Json::object()), nullptr);
}

TEST(NativeEntityRecords, LineEndHeights) {
  const struct {
    Json members;
    double elevation;
    bool keepsHeights;
  } cases[] = {
      {{{"endZ", {5, 5}}}, 5, false},
      {{{"endZ", {5, 5}}, {"elevation", 3}}, 3, false},
      {{{"endZ", {0, 1e-13}}}, 0, false},
      {{{"endZ", {0, 2e-12}}}, 0, true},
      {{{"endZ", {1, 2, 3}}}, 0, false},
      {{{"endZ", 4}}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members.dump());
    const auto line = recordsRead<LineEntity>(recordsLine(c.members));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->elevation, c.elevation);
    EXPECT_EQ(line->heights.has_value(), c.keepsHeights);
    EXPECT_EQ(entityToJson(*line).contains("endZ"), c.keepsHeights);
  }
  const auto sloped = recordsRead<LineEntity>(recordsLine({{"endZ", {0, 2e-12}}}));
  // Kept heights are written back exactly as read.
  EXPECT_EQ(entityToJson(*sloped)["endZ"], Json::array({0.0, 2e-12}));
}

TEST(NativeEntityRecords, ArcAndCircleDefaults) {
  // An empty arc record gets radius 1, start angle 0 and end angle 3.14159.
  const auto arc = recordsRead<ArcEntity>({{"type", "Arc"}});
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->radius, 1.0);
  EXPECT_EQ(arc->startAngle, 0.0);
  EXPECT_EQ(arc->endAngle, 3.14159);
  const auto circle = recordsRead<CircleEntity>({{"type", "Circle"}, {"centerX", 2}});
  ASSERT_NE(circle, nullptr);
  // A circle given only centerX reads its y as 0.
  EXPECT_EQ(circle->center, (math::Vector2{2, 0}));
  EXPECT_EQ(circle->radius, 1.0);
}

Json recordsThreeVertices(Json members) {
  members["type"] = "Polyline";
  // Missing coordinates read as 0: (0,0), (1,0) and (1,1).
  members["vertices"] = {{{"x", 0}, {"y", 0}}, {{"x", 1}}, {{"x", 1}, {"y", 1}}};
  return members;
}

TEST(NativeEntityRecords, PolylineListsAreFittedToTheVertices) {
  const auto polyline = recordsRead<PolylineEntity>(
      recordsThreeVertices({{"bulges", {0.5}}, {"startWidths", {1, 1, 1, 1, 1}}}));
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->vertices[1], (math::Vector2{1, 0}));
  EXPECT_EQ(polyline->bulges, (std::vector<double>{0.5, 0, 0}));
  EXPECT_EQ(polyline->startWidths, (std::vector<double>{1, 1, 1}));
  // Missing end widths are filled with zeros.
  EXPECT_EQ(polyline->endWidths, (std::vector<double>{0, 0, 0}));
  const Json written = entityToJson(*polyline);
  EXPECT_EQ(written["startWidths"], Json::array({1.0, 1.0, 1.0}));
  // Once any width is non-zero, both width lists are written in full.
  EXPECT_EQ(written["endWidths"], Json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(written["bulges"], Json::array({0.5, 0.0, 0.0}));
}

TEST(NativeEntityRecords, PolylineBulgesWithinToleranceAreNotWritten) {
  // Bulges of 1e-11 fall within the write tolerance.
  const auto polyline = recordsRead<PolylineEntity>(recordsThreeVertices({{"bulges", {1e-11, 1e-11, 1e-11}}}));
  ASSERT_NE(polyline, nullptr);
  const Json written = entityToJson(*polyline);
  EXPECT_FALSE(written.contains("bulges"));
  EXPECT_FALSE(written.contains("startWidths"));
  // Omitted bulges read back as zeros, one per vertex.
  EXPECT_EQ(recordsRead<PolylineEntity>(written)->bulges, (std::vector<double>{0, 0, 0}));
}

TEST(NativeEntityRecords, PolylineFitRecordsOfSixValuesOnly) {
  Json fit = Json::object();
  // Only records of exactly six numbers are kept, so the five-number array and the number 5 are
  // dropped.
  fit["records"] = Json::array({Json::array({1, 2, 0, 0, 0}), Json::array({1, 2, 0, 0, 0, 8.9}), 5});
  const auto polyline = recordsRead<PolylineEntity>(recordsThreeVertices({{"fit", fit}}));
  ASSERT_NE(polyline, nullptr);
  ASSERT_TRUE(polyline->fit);
  ASSERT_EQ(polyline->fit->records.size(), 1u);
  // The flag value 8.9 is read as the integer 8.
  EXPECT_EQ(polyline->fit->records[0].flags, 8);
  const auto empty = recordsRead<PolylineEntity>(recordsThreeVertices({{"fit", Json::object()}}));
  const Json expected = {{"curveType", 0}, {"records", Json::array()}, {"spline", false}};
  // An empty fit object still creates a fit record, which is written with all its defaults.
  EXPECT_EQ(entityToJson(*empty)["fit"], expected);
  // A fit member that is not an object gives no fit at all.
  EXPECT_FALSE(recordsRead<PolylineEntity>(recordsThreeVertices({{"fit", 3}}))->fit);
}

TEST(NativeEntityRecords, PolylineVertexListForms) {
  // A null vertex list reads as empty.
  EXPECT_TRUE(recordsRead<PolylineEntity>({{"type", "Polyline"}, {"vertices", nullptr}})->vertices.empty());
  Folder folder;
  Drawing d;
  // Vertices given as plain numbers end the load with a parse error.
  const std::string failure = folder.load(d, {{"entities", {{{"type", "Polyline"}, {"vertices", {1, 2}}}}}});
  EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
}

TEST(NativeEntityRecords, TextAlignmentsAndGenerationFlags) {
  const auto text = recordsRead<TextEntity>(
      {{"type", "Text"}, {"hAlign", 5}, {"vAlign", -1}, {"fit", 0}, {"fitEndX", 7}, {"generation", 6}});
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->hAlign, 0);
  EXPECT_EQ(text->vAlign, 0);
  // The fit end is read even though fit is 0, but it is not written back.
  EXPECT_EQ(text->fitEnd, (math::Vector2{7, 0}));
  EXPECT_EQ(text->height, 2.5);
  EXPECT_EQ(text->textStyle, "Standard");
  // An absent width factor leaves the optional unset.
  EXPECT_FALSE(text->widthFactor);
  EXPECT_TRUE(text->backward && text->upsideDown);
  const Json written = entityToJson(*text);
  EXPECT_EQ(written["generation"], 6);
  EXPECT_FALSE(written.contains("fitEndX") || written.contains("fitEndY") || written.contains("widthFactor"));
  const auto plain = recordsRead<TextEntity>({{"type", "Text"}, {"generation", 1}, {"oblique", 0.2}});
  EXPECT_FALSE(plain->backward || plain->upsideDown);
  // Generation 1 sets neither flag and is not written, while oblique 0.2 is written.
  EXPECT_FALSE(entityToJson(*plain).contains("generation"));
  EXPECT_EQ(entityToJson(*plain)["oblique"], 0.2);
}

TEST(NativeEntityRecords, MTextBackgroundAndColumns) {
  const auto bare = recordsRead<MTextEntity>(
      {{"type", "MText"}, {"bgScale", 3}, {"attachment", 0}, {"definedHeight", -1}});
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->bgScale, 1.5);
  EXPECT_EQ(bare->attachment, 1);
  EXPECT_EQ(bare->width, 100.0);
  EXPECT_EQ(bare->definedHeight, -1);
  EXPECT_FALSE(entityToJson(*bare).contains("definedHeight"));

  const auto filled = recordsRead<MTextEntity>(
      {{"type", "MText"}, {"bgFlags", 1}, {"columns", {{"type", 1}, {"count", -4}, {"heights", {10, "x", 20}}}}});
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->bgColor, Color::fromIndex(1));
  EXPECT_EQ(filled->columns.count, 0);
  EXPECT_EQ(filled->columns.heights, (std::vector<double>{10, 20}));
  const auto back = recordsRead<MTextEntity>(entityToJson(*filled));
  EXPECT_EQ(entityToJson(*back), entityToJson(*filled));

  const auto wrongType =
      recordsRead<MTextEntity>({{"type", "MText"}, {"columns", {{"type", 3}, {"count", 2}}}});
  EXPECT_EQ(wrongType->columns.type, 0);
  EXPECT_FALSE(entityToJson(*wrongType).contains("columns"));
}

TEST(NativeEntityRecords, EntitiesSurviveTheFile) {
  Folder folder;
  Drawing from;
  auto line = std::make_unique<LineEntity>(math::Vector2{0, 0}, math::Vector2{3, 4});
  line->layer = "0";
  from.addEntity(std::move(line));
  from.addEntity(std::make_unique<CircleEntity>(math::Vector2{1, 1}, 2));
  Drawing to;
  // roundTrip returns an empty string on success. The handle the source drawing assigned is kept
  // through the file.
  ASSERT_EQ(folder.roundTrip(from, to), "");
  ASSERT_EQ(to.entities().size(), 2u);
  EXPECT_EQ(to.entities()[0]->type(), EntityType::Line);
  EXPECT_EQ(to.entities()[0]->handle, from.entities()[0]->handle);
  EXPECT_EQ(entityToJson(*to.entities()[1]), entityToJson(*from.entities()[1]));
}

}  // namespace
}  // namespace torv::engine
