/*
 * Tests the JSON form of a view definition and its related lookups. That covers writing and
 * reading definitionToJson and definitionFromJson, the boundary helpers, the name lookups for
 * styles, section kinds and orientations, and the sheet-to-model mapping done by circleOn and
 * rectangleOn. Reading is lenient for optional members: wrong values fall back to defaults and
 * unknown members are ignored. toEye and up are required, though, and a malformed required
 * structure makes the whole text unreadable. The last tests write a view record on a block
 * reference and check that viewsOf reads back its name, sheet, position, definition, target and
 * the block's bounds.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// The exact compact text of the default definition: members in a fixed order, doubles written with
// ".0", and no optional parts.
constexpr const char* kBaseViewsDefault =
    R"({"kind":"base","component":0,"toEye":[0.0,-1.0,0.0],"up":[0.0,0.0,1.0],"scale":1.0,)"
    R"("style":"visible_hidden","tangent":"full"})";

std::string baseViewsWith(const std::string& members) {
  // Builds a minimal readable object, the required toEye and up plus the given members.
  return R"({"toEye":[0,-1,0],"up":[0,0,1])" + (members.empty() ? "" : "," + members) + "}";
}

TEST(BaseViewsDefinition, DefaultWritesItsKnownTextAndReadsBackEqual) {
  EXPECT_EQ(definitionToJson(ViewDefinition{}), kBaseViewsDefault);
  auto read = definitionFromJson(kBaseViewsDefault);
  ASSERT_TRUE(read.has_value());
  // Reading the written text gives back a definition equal to the default.
  EXPECT_EQ(*read, ViewDefinition{});
}

TEST(BaseViewsDefinition, EveryPartRoundTrips) {
  ViewDefinition full;
  full.kind = "section";
  // An id above 32 bits checks that component ids survive the round trip whole.
  full.component = 12345678901234ULL;
  full.scale = 0.25;
  full.style = ViewStyle::shadedEdges;
  full.tangent = TangentEdges::off;
  full.exploded = "Explode 1";
  full.position = "Open";
  full.parent = "Front";
  SectionCut section;
  section.label = "B";
  section.line = {{0, 0, 0}, {10, 0, 0.5}};
  section.byMaterial = false;
  section.notSectioned = {3, 7};
  section.sectioned = {9};
  full.section = section;
  full.detail = Detail{"C", Boundary{{1, 2, 3}, true, 4, 0, 0}};
  full.crop = Boundary{{0, 0, 0}, false, 0, 5, 6};
  full.breaks = {Break{{0, 0, 1}, 2, 8, 3}};
  full.breakOuts = {BreakOut{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 4}};
  const std::string text = definitionToJson(full);
  auto read = definitionFromJson(text);
  ASSERT_TRUE(read.has_value()) << text;
  EXPECT_EQ(*read, full);
  // A false byMaterial is written out explicitly, since reading treats a missing one as true.
  EXPECT_NE(text.find(R"("byMaterial":false)"), std::string::npos);
  EXPECT_EQ(text.find(' '), text.find("Explode 1") + 7);  // compact: the only space is the name's
}

TEST(BaseViewsDefinition, ReadsLenientlyWhereAllowed) {
  struct Case {
    const char* members;
    const char* what;
    bool (*holds)(const ViewDefinition&);
  };
  const Case cases[] = {
      {R"("tangent":"OFF")", "capital off", [](const ViewDefinition& d) { return d.tangent == TangentEdges::full; }},
      {R"("tangent":"off")", "off", [](const ViewDefinition& d) { return d.tangent == TangentEdges::off; }},
      {R"("style":"Visible")", "style case", [](const ViewDefinition& d) { return d.style == ViewStyle::visibleHidden; }},
      {R"("component":-3)", "negative id", [](const ViewDefinition& d) { return d.component == 0; }},
      {R"("component":2.5)", "fractional id", [](const ViewDefinition& d) { return d.component == 0; }},
      {R"("scale":2)", "integer scale", [](const ViewDefinition& d) { return d.scale == 2.0; }},
      {R"("scale":-1)", "negative scale", [](const ViewDefinition& d) { return d.scale == -1.0; }},
      {R"("scale":0)", "scale of nothing", [](const ViewDefinition& d) { return d.scale == 1.0; }},
      {R"("section":"A")", "text section", [](const ViewDefinition& d) { return !d.section.has_value(); }},
      {R"("section":{"line":[],"depth":[0,0,1],"look":[0,1,0],"notSectioned":[3,"x",4.5,7]})", "ids",
       [](const ViewDefinition& d) {
         // Entries that are not whole numbers are dropped from the id list, and byMaterial
         // defaults to true.
         return d.section && d.section->notSectioned == std::vector<std::uint64_t>{3, 7} && d.section->byMaterial;
       }},
      {R"("breaks":[{"along":[1,0,0],"from":1,"to":2}])", "break gap",
       [](const ViewDefinition& d) { return d.breaks.size() == 1 && d.breaks[0].gap == 8.0; }},
      {R"("detail":{"center":[0,0,0],"radius":3})", "detail label",
       [](const ViewDefinition& d) { return d.detail && d.detail->label == "A" && d.detail->boundary.circle; }},
      {R"("breaks":"none","unknown":1)", "ignored", [](const ViewDefinition& d) { return d.breaks.empty(); }},
  };
  for (const Case& c : cases) {
    auto read = definitionFromJson(baseViewsWith(c.members));
    ASSERT_TRUE(read.has_value()) << c.what;
    EXPECT_TRUE(c.holds(*read)) << c.what;
  }
}

TEST(BaseViewsDefinition, MalformedRequiredPartsMakeTheTextUnreadable) {
  // Each text breaks something required. Either toEye or up is missing or malformed, the text is
  // not an object or not JSON, a section lacks look or has a two-coordinate point, a rectangle
  // lacks its height, crop is not an object, a break lacks its end, or an outline has one point.
  const std::string texts[] = {
      R"({"toEye":[0,-1,0]})",
      R"({"up":[0,0,1]})",
      R"({"toEye":[0,-1],"up":[0,0,1]})",
      R"({"toEye":[0,"a",0],"up":[0,0,1]})",
      "[1,2]",
      "not json",
      baseViewsWith(R"("section":{"line":[],"depth":[0,0,1]})"),
      baseViewsWith(R"("section":{"line":[[0,0]],"depth":[0,0,1],"look":[0,1,0]})"),
      baseViewsWith(R"("detail":{"center":[0,0,0],"halfWidth":2})"),
      baseViewsWith(R"("crop":3)"),
      baseViewsWith(R"("breaks":[{"along":[1,0,0],"from":1}])"),
      baseViewsWith(R"("breakOuts":[{"outline":[[0,0,0]]}])"),
  };
  for (const auto& text : texts) EXPECT_FALSE(definitionFromJson(text).has_value()) << text;
}

TEST(BaseViewsDefinition, BoundariesReadAsCircleRectangleOrNothing) {
  using Json = nlohmann::ordered_json;
  // A numeric radius wins, so the half sizes are ignored and the boundary is a circle.
  auto circle = boundaryFromJson(Json::parse(R"({"center":[1,2,3],"radius":4,"halfWidth":1,"halfHeight":2})"));
  ASSERT_TRUE(circle.has_value());
  EXPECT_TRUE(circle->circle);
  EXPECT_EQ(circle->radius, 4.0);
  // A radius that is not a number does not count, and the half sizes make a rectangle.
  auto rectangle = boundaryFromJson(Json::parse(R"({"center":[1,2,3],"radius":"4","halfWidth":1,"halfHeight":2})"));
  ASSERT_TRUE(rectangle.has_value());
  EXPECT_FALSE(rectangle->circle);
  EXPECT_EQ(rectangle->halfHeight, 2.0);
  // A rectangle without halfHeight gives no boundary.
  EXPECT_FALSE(boundaryFromJson(Json::parse(R"({"center":[1,2,3],"halfWidth":1})")).has_value());
  // A rectangle writes only centre and half sizes, with no radius member.
  EXPECT_EQ(boundaryToJson(*rectangle).dump(), R"({"center":[1.0,2.0,3.0],"halfWidth":1.0,"halfHeight":2.0})");
}

TEST(BaseViewsDefinition, NamesOfStylesAndSectionKinds) {
  // Values outside the enum name the defaults.
  EXPECT_EQ(styleName(static_cast<ViewStyle>(7)), "visible_hidden");
  EXPECT_EQ(styleName(ViewStyle::shadedEdges), "shaded_edges");
  EXPECT_EQ(sectionKindName(static_cast<SectionKind>(9)), "full");
  EXPECT_EQ(sectionKindName(SectionKind::aligned), "aligned");
  EXPECT_EQ(styleNamed("visible"), ViewStyle::visible);
  // styleNamed needs the exact lower-case name.
  EXPECT_FALSE(styleNamed("Shaded").has_value());
}

TEST(BaseViewsOrientation, IsoAndCaseAndSquareness) {
  auto iso = orientationNamed("iso");
  ASSERT_TRUE(iso.has_value());
  const double r3 = std::sqrt(3.0);
  const double r6 = std::sqrt(6.0);
  // iso looks along (1, -1, 1)/sqrt(3) with up (-1, 1, 2)/sqrt(6), and their dot product is -1 - 1
  // + 2 = 0.
  EXPECT_NEAR(iso->first.x, 1 / r3, 1e-12);
  EXPECT_NEAR(iso->first.y, -1 / r3, 1e-12);
  EXPECT_NEAR(iso->first.z, 1 / r3, 1e-12);
  EXPECT_NEAR(iso->second.x, -1 / r6, 1e-12);
  EXPECT_NEAR(iso->second.y, 1 / r6, 1e-12);
  EXPECT_NEAR(iso->second.z, 2 / r6, 1e-12);
  // iso_se is the same as iso.
  EXPECT_EQ(orientationNamed("iso_se"), iso);
  EXPECT_FALSE(orientationNamed("Front").has_value());
  // Orientation names are case-sensitive.
  EXPECT_FALSE(orientationNamed("ISO").has_value());
  // Every other named orientation has a unit up square to its toEye.
  for (const char* name : {"front", "back", "right", "left", "top", "bottom", "iso_sw", "iso_ne", "iso_nw"}) {
    auto found = orientationNamed(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_NEAR(math::dot(found->first, found->second), 0, 1e-12) << name;
    EXPECT_NEAR(found->second.length(), 1, 1e-12) << name;
  }
}

TEST(BaseViewsBoundaryOn, CircleAndRectangleBecomeModelBoundaries) {
  PlacedView view;
  view.position = {100, 100};
  view.definition.scale = 2;
  // With the view at (100, 100) and scale 2, sheet (110, 100) is model x (110 - 100)/2 = 5, and
  // the sheet radius 10 becomes 5.
  const Boundary circle = circleOn(view, {110, 100}, 10);
  EXPECT_TRUE(circle.circle);
  EXPECT_DOUBLE_EQ(circle.radius, 5);
  EXPECT_NEAR(circle.center.x, 5, 1e-12);
  EXPECT_NEAR(circle.center.y, 0, 1e-12);
  EXPECT_NEAR(circle.center.z, 0, 1e-12);
  // An up that leans towards the eye still maps sheet-up square to the eye.
  view.definition.up = {0, -1, 1};
  // Sheet (100, 110) is 10 up, which is 5 model units along the corrected up (0, 0, 1). The sheet
  // size 8 by 4 halves to half sizes and then halves again for scale 2, giving 2 and 1.
  const Boundary rectangle = rectangleOn(view, {100, 110}, {8, 4});
  EXPECT_FALSE(rectangle.circle);
  EXPECT_DOUBLE_EQ(rectangle.halfWidth, 2);
  EXPECT_DOUBLE_EQ(rectangle.halfHeight, 1);
  EXPECT_NEAR(rectangle.center.y, 0, 1e-12);
  EXPECT_NEAR(rectangle.center.z, 5, 1e-12);
}

TEST(BaseViewsRecord, PlacedViewReadsBackWhatWasWritten) {
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A4", false}});
  DrawingFile file = std::move(std::get<DrawingFile>(made));
  engine::Drawing& drawing = file.drawing();
  // The view's block holds one line on the visible layer and one on the hidden layer.
  engine::Block* block = drawing.blocks.add("KV_Front");
  auto line = std::make_unique<engine::LineEntity>(math::Vector2{-5, -2}, math::Vector2{5, 3});
  line->setLayer("KD_Visible");
  block->entities.push_back(std::move(line));
  auto hidden = std::make_unique<engine::LineEntity>(math::Vector2{}, math::Vector2{50, 50});
  hidden->setLayer("KD_Hidden");
  block->entities.push_back(std::move(hidden));
  auto* layout = drawing.layouts.findByName("Sheet1");
  auto* reference = static_cast<engine::BlockReferenceEntity*>(
      layout->add(std::make_unique<engine::BlockReferenceEntity>()));
  reference->setBlockName("KV_Front");
  reference->insertion = {80, 90};
  ViewDefinition definition;
  definition.scale = 0.5;
  ViewLink link;
  link.design = "block.kxd";
  // This value is replaced: writeViewRecord stores the JSON of the given definition.
  link.definition = "overwritten";
  link.stamp = "s1";
  writeViewRecord(drawing, *reference, "Front", definition, {1, 2, 3}, link);
  // A plain line on the sheet has no record and is not read as a view.
  layout->add(std::make_unique<engine::LineEntity>(math::Vector2{}, math::Vector2{1, 1}));

  const auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 1u);
  const PlacedView& view = views[0];
  EXPECT_EQ(view.name, "Front");
  EXPECT_EQ(view.sheet, "Sheet1");
  EXPECT_EQ(view.position, (math::Vector2{80, 90}));
  EXPECT_EQ(view.definition, definition);
  EXPECT_EQ(view.link.definition, definitionToJson(definition));
  EXPECT_EQ(view.link.stamp, "s1");
  EXPECT_EQ(view.target, (math::Vector3{1, 2, 3}));
  // Bounds are the visible line's box, and the hidden line's far end (50, 50) is not in them.
  EXPECT_EQ(view.bounds, (math::Bounds2{{-5, -2}, {5, 3}}));
}

TEST(BaseViewsRecord, UnreadableDefinitionOrMissingFieldsAreHandled) {
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A4", false}});
  DrawingFile file = std::move(std::get<DrawingFile>(made));
  auto* layout = file.drawing().layouts.findByName("Sheet1");
  ViewLink link;
  // This definition lacks up, so its record is not read as a view at all.
  link.definition = R"({"toEye":[0,-1,0]})";
  detail::writeAppRecord(file.drawing(), *layout->add(std::make_unique<engine::BlockReferenceEntity>()),
                         detail::viewRecord(link));
  link.definition = kBaseViewsDefault;
  // The second record is readable but has no name, block or target, so those read as empty and
  // zero.
  detail::writeAppRecord(file.drawing(), *layout->add(std::make_unique<engine::BlockReferenceEntity>()),
                         detail::viewRecord(link));
  const auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].name, "");
  EXPECT_TRUE(views[0].bounds.isEmpty());
  EXPECT_EQ(views[0].target, (math::Vector3{}));
}

}  // namespace
}  // namespace torv::kest::drawing
