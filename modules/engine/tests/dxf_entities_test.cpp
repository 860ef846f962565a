/*
 * Checks the DXF entity reader, from whole ENTITIES sections fed to loadDxfStream down to single
 * helpers. Most tests write group pairs with DxfTextWriter, wrap them with DxfEntLoad and inspect
 * the one entity built, covering normals, colour, common properties, polylines, text, MTEXT,
 * ellipse, wipeout, extended data, splines, helix and viewports. Others call helpers directly:
 * flipEntityNormal, entityElevation, acadXdataOverride, parseToleranceText, appendHexBytes and the
 * shared read state that lists paper-space handles. The second block feeds pairs into a
 * PendingEntity without building it, to show which slot each group code reaches and what reset
 * keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf_entities.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// An ENTITIES section around the entities the test wrote, then EOF.
std::string DxfEntLoad(engine::Drawing& drawing, DxfTextWriter& entities) {
  // The section header, the test's pairs, ENDSEC and EOF are joined into one text. The loader
  // returns an empty string on success, which every caller asserts.
  DxfTextWriter file;
  file.section("ENTITIES");
  std::string text = file.text() + entities.text();
  text += DxfTextWriter().endSection().endOfFile().text();
  std::istringstream in(text);
  return loadDxfStream(drawing, in, text.size(), {});
}

// The single entity the drawing holds, as its class.
template <class Kind>
const Kind& DxfEntOnly(const engine::Drawing& drawing) {
  // EXPECT instead of ASSERT, because a reference is returned; a wrong kind throws so the test
  // fails without a null dereference.
  EXPECT_EQ(drawing.entities().size(), 1u);
  const auto* entity = dynamic_cast<const Kind*>(drawing.entities().at(0).get());
  if (entity == nullptr) throw std::runtime_error("the entity is of another kind");
  return *entity;
}

TEST(DxfEntities, DownwardNormalFoldsACircleIntoTheWorldPlaneButNotALine) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // The centre (2,3,4) under normal (0,0,-1) is folded onto +z by negating x and the height,
  // giving centre (-2,3) and elevation -4.
  entities.pair(0, "CIRCLE").pair(10, 2.0).pair(20, 3.0).pair(30, 4.0).pair(40, 1.0);
  entities.pair(210, 0.0).pair(220, 0.0).pair(230, -1.0);
  entities.pair(0, "LINE").pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 0.0);
  entities.pair(210, 0.0).pair(220, 0.0).pair(230, -1.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 2u);
  const auto& circle = dynamic_cast<const engine::CircleEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(circle.center, (math::Vector2{-2, 3}));
  EXPECT_EQ(circle.elevation, -4.0);
  EXPECT_EQ(circle.normal, (math::Vector3{0, 0, 1}));
  // The flag records that the circle was mirrored to reach +z.
  EXPECT_TRUE(circle.extrusionFlipped);
  const auto& line = *drawing.entities()[1];
  // The line keeps its downward normal and is not mirrored.
  EXPECT_EQ(line.normal, (math::Vector3{0, 0, -1}));
  EXPECT_FALSE(line.extrusionFlipped);
}

TEST(DxfEntities, ColourFromIndexAndTrueColour) {
  struct Case {
    int index;  // -1: no group 62
    int trueColour;  // -1: no group 420
    engine::Color expected;
  };
  // Index 0 gives ByBlock; an out-of-range 300, a missing group and a negative index give ByLayer;
  // a 420 true colour wins over the index written before it.
  const std::vector<Case> cases{
      {0, -1, engine::Color::byBlock()},
      {300, -1, engine::Color::byLayer()},
      {-1, -1, engine::Color::byLayer()},
      {-3, -1, engine::Color::byLayer()},
      {5, -1, engine::Color::fromIndex(5)},
      {1, 1056816, engine::Color::fromRgb(16, 32, 48)},
  };
  for (const Case& c : cases) {
    engine::Drawing drawing;
    DxfTextWriter entities;
    entities.pair(0, "POINT").pair(10, 1.0).pair(20, 1.0);
    if (c.index != -1) entities.pair(62, c.index);
    if (c.trueColour != -1) entities.pair(420, c.trueColour);
    ASSERT_EQ(DxfEntLoad(drawing, entities), "");
    const auto& point = DxfEntOnly<engine::PointEntity>(drawing);
    EXPECT_EQ(point.color, c.expected) << c.index << " " << c.trueColour;
    // For colours that are not ACI, the index field reads 7.
    EXPECT_EQ(point.color.index, c.expected.method == engine::ColorMethod::Aci ? c.expected.index : 7);
  }
}

TEST(DxfEntities, CommonPropertiesReachTheEntity) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // Handle "2A" is read as hexadecimal, 0x2A.
  entities.pair(0, "LINE").pair(5, "2A").pair(8, "Walls").pair(6, "DASHED").pair(48, 1.1).pair(370, 25);
  entities.pair(39, 2.5).pair(380, 1).pair(440, 33554432 + 128).pair(10, 0.0).pair(20, 0.0).pair(30, 5.0);
  entities.pair(11, 1.0).pair(21, 1.0).pair(31, 5.0).pair(290, 1);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& line = DxfEntOnly<engine::LineEntity>(drawing);
  EXPECT_EQ(line.handle, 0x2Au);
  EXPECT_EQ(line.layer, "Walls");
  EXPECT_EQ(line.linetype, "DASHED");
  EXPECT_EQ(line.linetypeScale, 1.1);
  EXPECT_EQ(line.lineweight, 25);
  EXPECT_EQ(line.thickness, 2.5);
  // A 380 value of 1 is read as the ByBlock plot style.
  EXPECT_EQ(line.plotStyleName, "ByBlock");
  EXPECT_EQ(line.transparency, transparencyPercent(33554432 + 128));
  // Both ends sit at z 5, so that height becomes the elevation and no per-point heights are kept.
  EXPECT_EQ(line.elevation, 5.0);
  EXPECT_FALSE(line.heights.has_value());
  EXPECT_TRUE(line.annotative);
}

TEST(DxfEntities, LightweightPolylineTakesBulgesAndConstantWidth) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // Flags 129 set both closed and linetype generation. Group 43 is a constant width, given to
  // every vertex that writes no width of its own.
  entities.pair(0, "LWPOLYLINE").pair(90, 3).pair(70, 129).pair(43, 2.0).pair(38, 7.0);
  entities.pair(10, 0.0).pair(20, 0.0);
  entities.pair(10, 5.0).pair(20, 0.0).pair(40, 1.0).pair(42, 0.5);
  entities.pair(10, 5.0).pair(20, 5.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& polyline = DxfEntOnly<engine::PolylineEntity>(drawing);
  EXPECT_EQ(polyline.vertices, (std::vector<math::Vector2>{{0, 0}, {5, 0}, {5, 5}}));
  // A 42 bulge belongs to the vertex whose 10/20 came before it, here the second.
  EXPECT_EQ(polyline.bulges, (std::vector<double>{0, 0.5, 0}));
  EXPECT_EQ(polyline.startWidths, (std::vector<double>{2, 1, 2}));
  // The middle vertex wrote a start width of 1 but no end width, so its end width is 0 rather than
  // the constant 2.
  EXPECT_EQ(polyline.endWidths, (std::vector<double>{2, 0, 2}));
  EXPECT_TRUE(polyline.closed);
  EXPECT_TRUE(polyline.ltgen);
  EXPECT_EQ(polyline.elevation, 7.0);
}

TEST(DxfEntities, TextJustificationChoosesPositionAlignmentOrFit) {
  struct Case {
    int horizontal;
    int vertical;
    math::Vector2 position;
    int hAlign;
    int vAlign;
    int fit;
  };
  const std::vector<Case> cases{
      {1, 0, {5, 5}, 1, 0, 0}, {0, 0, {1, 1}, 0, 0, 0}, {4, 1, {5, 5}, 1, 2, 0},
      {5, 0, {1, 1}, 0, 0, 2}, {3, 0, {1, 1}, 0, 0, 1}, {2, 3, {5, 5}, 2, 3, 0},
  };
  for (const Case& c : cases) {
    engine::Drawing drawing;
    DxfTextWriter entities;
    entities.pair(0, "TEXT").pair(10, 1.0).pair(20, 1.0).pair(40, 2.5).pair(1, "Hi");
    entities.pair(11, 5.0).pair(21, 5.0).pair(72, c.horizontal).pair(73, c.vertical).pair(41, -2.0);
    ASSERT_EQ(DxfEntLoad(drawing, entities), "");
    const auto& text = DxfEntOnly<engine::TextEntity>(drawing);
    EXPECT_EQ(text.position, c.position) << c.horizontal << "/" << c.vertical;
    EXPECT_EQ(text.hAlign, c.hAlign) << c.horizontal << "/" << c.vertical;
    EXPECT_EQ(text.vAlign, c.vAlign) << c.horizontal << "/" << c.vertical;
    EXPECT_EQ(text.fit, c.fit) << c.horizontal << "/" << c.vertical;
    if (c.fit != 0) {
      EXPECT_EQ(text.fitEnd, (math::Vector2{5, 5}));
    }
    // The negative width factor -2 is read as 1.0.
    EXPECT_EQ(text.widthFactor, 1.0);
    EXPECT_EQ(text.content, "Hi");
  }
}

TEST(DxfEntities, AttributeDefinitionTakesItsVerticalJustificationFrom74) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "ATTDEF").pair(10, 1.0).pair(20, 1.0).pair(11, 4.0).pair(21, 4.0).pair(1, "x");
  // 70 = 9 marks the definition invisible and preset. The vertical justification is not taken from
  // 73, so the first definition stays at 0.
  entities.pair(2, "TAG").pair(3, "Value?").pair(70, 9).pair(72, 2).pair(73, 3);
  entities.pair(0, "ATTDEF").pair(10, 1.0).pair(20, 1.0).pair(11, 4.0).pair(21, 4.0).pair(72, 2).pair(74, 3);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 2u);
  const auto& first = dynamic_cast<const engine::AttributeDefinitionEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(first.tag, "TAG");
  EXPECT_EQ(first.prompt, "Value?");
  EXPECT_EQ(first.defaultValue, "x");
  EXPECT_TRUE(first.invisible && first.preset && !first.constant);
  EXPECT_EQ(first.hAlign, 2);
  EXPECT_EQ(first.vAlign, 0);
  const auto& second = dynamic_cast<const engine::AttributeDefinitionEntity&>(*drawing.entities()[1]);
  // The second definition's 74 = 3 gives vAlign 3, and its alignment places it at the 11/21 point.
  EXPECT_EQ(second.position, (math::Vector2{4, 4}));
  EXPECT_EQ(second.vAlign, 3);
}

TEST(DxfEntities, EllipseEndParameterZeroMeansTheFullTurn) {
  // An end parameter of exactly 0 is read as a full turn, 2*pi, while the tiny nonzero 1e-300 is
  // kept as written.
  for (const double end : {0.0, 1e-300}) {
    engine::Drawing drawing;
    DxfTextWriter entities;
    entities.pair(0, "ELLIPSE").pair(10, 0.0).pair(20, 0.0).pair(11, 2.0).pair(21, 0.0).pair(40, 0.5);
    entities.pair(41, 0.0).pair(42, end);
    ASSERT_EQ(DxfEntLoad(drawing, entities), "");
    const double expected = end == 0 ? 6.283185307179586 : end;
    EXPECT_EQ(DxfEntOnly<engine::EllipseEntity>(drawing).endParam, expected);
  }
}

TEST(DxfEntities, MTextJoinsItsPiecesWithTheirTrailingBlanks) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // The 3 chunk comes before the 1 chunk and keeps its trailing blank, giving "abc def".
  entities.pair(0, "MTEXT").pair(10, 1.0).pair(20, 2.0).pair(40, 2.5).pair(41, 40.0).pair(3, "abc ");
  entities.pair(1, "def").pair(71, 5).pair(11, 0.0).pair(21, 1.0).pair(46, 12.0).pair(101, "Embedded Object");
  // After 101 "Embedded Object", the repeated 10, 40 and 71 do not replace position, height or
  // attachment, while the 71 and 72 there set the column type and count.
  entities.pair(10, 9.0).pair(40, 9.0).pair(71, 2).pair(72, 3).pair(44, 10.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& mtext = DxfEntOnly<engine::MTextEntity>(drawing);
  EXPECT_EQ(mtext.content, "abc def");
  EXPECT_EQ(mtext.position, (math::Vector2{1, 2}));
  EXPECT_EQ(mtext.height, 2.5);
  EXPECT_EQ(mtext.attachment, 5);
  // Direction 11/21 of (0,1) gives a rotation of pi/2.
  EXPECT_NEAR(mtext.rotation, std::acos(0.0), 1e-15);
  EXPECT_EQ(mtext.definedHeight, 12.0);
  EXPECT_EQ(mtext.columns.type, 2);
  EXPECT_EQ(mtext.columns.count, 3);
}

TEST(DxfEntities, LeaderTextBuildsNothingAndItsExtendedDataReachNoEntity) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "POINT").pair(10, 0.0).pair(20, 0.0);
  // An MTEXT carrying "TORV_LEADERTEXT" data builds no entity, and its data must not attach to the
  // POINT before it.
  entities.pair(0, "MTEXT").pair(1, "note").pair(1001, "TORV_LEADERTEXT").pair(1000, "x");
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& point = DxfEntOnly<engine::PointEntity>(drawing);
  EXPECT_EQ(point.xdataMap(), nullptr);
}

TEST(DxfEntities, WipeoutClipVerticesCountPixelsFromTheTop) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "WIPEOUT").pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 0.0).pair(12, 0.0).pair(22, 1.0);
  // The image is 10 by 10 pixels, and the clip vertices are pixel coordinates counted downward
  // from the top.
  entities.pair(13, 10.0).pair(23, 10.0).pair(71, 2).pair(91, 4);
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {9, 0}, {9, 9}, {0, 0}}) {
    entities.pair(14, x).pair(24, y);
  }
  // The second WIPEOUT, holding only repeated 10/20 pairs, builds nothing, since the drawing must
  // end with one entity.
  entities.pair(0, "WIPEOUT").pair(10, 0.0).pair(20, 0.0).pair(10, 1.0).pair(20, 0.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& wipeout = DxfEntOnly<engine::WipeoutEntity>(drawing);
  // Each vertex moves to its pixel's centre with y flipped, so pixel (0,0) becomes (0.5, 9.5). The
  // repeated closing vertex is dropped, leaving three.
  EXPECT_EQ(wipeout.vertices, (std::vector<math::Vector2>{{0.5, 9.5}, {9.5, 9.5}, {9.5, 0.5}}));
  EXPECT_TRUE(wipeout.showFrame);
}

TEST(DxfEntities, ExtendedDataGoOnlyToTheEntityTheirRecordBuilt) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // The 1010/1020 coordinates join into one point and 1030 is dropped; the later 1020 with no 1010
  // before it adds nothing.
  entities.pair(0, "LINE").pair(1001, "APP").pair(1000, "word").pair(1010, 1.5).pair(1020, 2.5).pair(1030, 9.0);
  entities.pair(1070, 7).pair(1040, 0.25).pair(1020, 4.0);
  entities.pair(0, "UNKNOWN_KIND").pair(1001, "OTHER").pair(1000, "lost");
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& line = DxfEntOnly<engine::LineEntity>(drawing);
  const std::vector<engine::XdataValue> expected{
      {1000, std::string("word")}, {1010, math::Vector2{1.5, 2.5}}, {1070, 7}, {1040, 0.25}};
  ASSERT_NE(line.xdata("APP"), nullptr);
  EXPECT_EQ(*line.xdata("APP"), expected);
  // The unknown kind builds nothing, so its "OTHER" data reach no entity.
  EXPECT_EQ(line.xdata("OTHER"), nullptr);
  // The application name is still registered in the drawing's appIds.
  EXPECT_EQ(drawing.appIds.count("APP"), 1u);
}

TEST(DxfEntities, SplinePointHeightsAreKeptOnlyWhenTheyDiffer) {
  struct Case {
    std::vector<double> heights;
    bool kept;
    double elevation;
  };
  // Differing heights are kept per control point with elevation 0; equal heights become the
  // elevation with no per-point list.
  const std::vector<Case> cases{{{0, 1, 0}, true, 0.0}, {{3, 3, 3}, false, 3.0}};
  for (const Case& c : cases) {
    engine::Drawing drawing;
    DxfTextWriter entities;
    entities.pair(0, "SPLINE").pair(70, 8).pair(71, 2);
    for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) entities.pair(40, knot);
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
      // Each 41 gives its control point a weight of 1.
      entities.pair(10, static_cast<double>(i)).pair(20, 1.0).pair(30, c.heights[i]).pair(41, 1.0);
    }
    ASSERT_EQ(DxfEntLoad(drawing, entities), "");
    const auto& spline = DxfEntOnly<engine::SplineEntity>(drawing);
    EXPECT_EQ(spline.controlPoints, (std::vector<math::Vector2>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(spline.knots.size(), 6u);
    EXPECT_EQ(spline.degree, 2);
    EXPECT_EQ(spline.weights, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(spline.controlZ, c.kept ? c.heights : std::vector<double>{});
    EXPECT_EQ(spline.elevation, c.elevation);
  }
}

TEST(DxfEntities, HelixGroupsAfterItsMarkerFillTheHelix) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // Groups before the AcDbHelix marker fill the spline, here with one control point, (1,0).
  entities.pair(0, "HELIX").pair(100, "AcDbSpline").pair(71, 3).pair(10, 1.0).pair(20, 0.0).pair(30, 0.0);
  // After the marker, 10/20/30 is the axis base, 40 the top radius, 41 the turns and 290 the
  // turning direction.
  entities.pair(100, "AcDbHelix").pair(10, 5.0).pair(20, 6.0).pair(30, 0.0).pair(40, 2.0).pair(41, 4.0).pair(290, 0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& spline = DxfEntOnly<engine::SplineEntity>(drawing);
  ASSERT_TRUE(spline.helix.has_value());
  EXPECT_EQ(spline.helix->axisBase, (math::Vector3{5, 6, 0}));
  EXPECT_EQ(spline.helix->topRadius, 2.0);
  EXPECT_EQ(spline.helix->turns, 4.0);
  EXPECT_FALSE(spline.helix->ccw);
  EXPECT_EQ(spline.controlPoints, (std::vector<math::Vector2>{{1, 0}}));
  // The 290 after the marker sets the direction, not the annotative flag.
  EXPECT_FALSE(spline.annotative);
}

TEST(DxfEntities, ViewportStatusSetsLockAndFlags) {
  struct Case {
    int status;
    bool locked;
    int flags;  // -1: left at the default
  };
  // Bit 0x4000 sets the lock, and 0x20000 does not. The other low bits replace the flags only when
  // they are nonzero; 0x4000 alone leaves the defaults.
  const std::vector<Case> cases{{0x4000, true, -1}, {0x4000 + 16, true, 16}, {16, false, 16}, {0x20000 + 16, false, 16}};
  for (const Case& c : cases) {
    engine::Drawing drawing;
    DxfTextWriter entities;
    entities.pair(0, "VIEWPORT").pair(10, 1.0).pair(20, 1.0).pair(40, 20.0).pair(41, 10.0).pair(45, 5.0);
    entities.pair(90, c.status);
    ASSERT_EQ(DxfEntLoad(drawing, entities), "");
    const auto& viewport = DxfEntOnly<engine::ViewportEntity>(drawing);
    EXPECT_EQ(viewport.locked, c.locked) << c.status;
    EXPECT_EQ(viewport.statusFlags() & 0xFFFF & ~0x4000,
              c.flags == -1 ? (engine::ViewportEntity().statusFlags() & 0xFFFF & ~0x4000) : c.flags)
        << c.status;
    EXPECT_EQ(viewport.viewScale, 2.0);
    EXPECT_FALSE(viewport.ucs.has_value());
  }
}

TEST(DxfEntities, ViewportGetsAUcsOnlyWhenItDiffersFromTheDefault) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // 110 moves the UCS origin off the default, so a UCS is created, and 79 = 1 names it "*TOP*".
  entities.pair(0, "VIEWPORT").pair(10, 1.0).pair(20, 1.0).pair(110, 5.0).pair(79, 1).pair(42, -3.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& viewport = DxfEntOnly<engine::ViewportEntity>(drawing);
  ASSERT_TRUE(viewport.ucs.has_value());
  EXPECT_EQ(viewport.ucs->origin, (math::Vector3{5, 0, 0}));
  EXPECT_EQ(viewport.ucs->name, "*TOP*");
  // The negative lens length -3 is read as 50.
  EXPECT_EQ(viewport.lensLength, 50.0);
}

TEST(DxfEntities, SectionWithoutEndAndABadCodeLineKeepWhatWasBuilt) {
  {
    engine::Drawing drawing;
    DxfTextWriter file;
    // The stream ends inside the second POINT, with no ENDSEC or EOF. The record still open is not
    // built, and the loader still reports success.
    file.section("ENTITIES").pair(0, "POINT").pair(10, 1.0).pair(20, 1.0).pair(0, "POINT").pair(10, 2.0);
    std::istringstream in(file.text());
    EXPECT_EQ(loadDxfStream(drawing, in, file.text().size(), {}), "");
    EXPECT_EQ(drawing.entities().size(), 1u);
  }
  {
    engine::Drawing drawing;
    DxfTextWriter file;
    // The line "abc" stands where a group code must be. Reading stops there, keeping the first
    // POINT and building nothing from the second or from the POINT after it.
    file.section("ENTITIES").pair(0, "POINT").pair(10, 1.0).pair(0, "POINT").pair(10, 2.0).line("abc").line("3");
    file.pair(0, "POINT").endSection().endOfFile();
    std::istringstream in(file.text());
    EXPECT_EQ(loadDxfStream(drawing, in, file.text().size(), {}), "");
    EXPECT_EQ(drawing.entities().size(), 1u);
  }
}

TEST(DxfEntities, PaperSpaceHandlesAreTheHandlesTheEntitiesEndedWith) {
  // The read state is shared across loads, so it is cleared before and after the test.
  resetReadState();
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "POINT").pair(5, "2A").pair(67, 1);
  // The second POINT repeats 2A and must be given a new handle; the third's handle
  // 0x8000000000000000 is replaced too.
  entities.pair(0, "POINT").pair(5, "2A").pair(67, 1);
  entities.pair(0, "POINT").pair(5, "8000000000000000").pair(67, 1);
  entities.pair(0, "POINT").pair(67, 1);
  entities.pair(0, "POINT").pair(5, "zz").pair(67, 2);
  entities.endSection();
  std::istringstream in(entities.text());
  parseEntities(drawing, in);
  ASSERT_EQ(drawing.entities().size(), 5u);
  const std::uint64_t renumbered = drawing.entities()[1]->handle;
  EXPECT_NE(renumbered, 0x2Au);
  EXPECT_NE(drawing.entities()[2]->handle, 0x8000000000000000u);
  // Only the first two POINTs' handles end up in the list, the second under the handle it was
  // renumbered to.
  EXPECT_EQ(readState().paperSpaceHandles, (std::vector<std::uint64_t>{0x2A, renumbered}));
  resetReadState();
}

TEST(DxfEntities, FlipMirrorsAnArcAndRefusesALine) {
  engine::ArcEntity arc({2, 0}, 1, 0.25, 1.0);
  bool elevationUnchanged = false;
  // Mirroring in x maps angle a to pi - a, so start and end swap to keep the arc counterclockwise:
  // 0.25..1.0 becomes pi-1.0..pi-0.25.
  ASSERT_TRUE(flipEntityNormal(arc, elevationUnchanged));
  EXPECT_EQ(arc.center, (math::Vector2{-2, 0}));
  EXPECT_NEAR(arc.startAngle, 3.141592653589793 - 1.0, 1e-15);
  EXPECT_NEAR(arc.endAngle, 3.141592653589793 - 0.25, 1e-15);
  // For the arc the flag stays false; the ellipse below sets it.
  EXPECT_FALSE(elevationUnchanged);
  engine::EllipseEntity ellipse({1, 1}, {2, 0}, 0.5);
  ellipse.startParam = 0.5;
  ellipse.endParam = 1.5;
  ASSERT_TRUE(flipEntityNormal(ellipse, elevationUnchanged));
  EXPECT_TRUE(elevationUnchanged);
  // Ellipse parameters are negated and swapped, so 0.5..1.5 becomes -1.5..-0.5.
  EXPECT_EQ(ellipse.startParam, -1.5);
  EXPECT_EQ(ellipse.endParam, -0.5);
  engine::LineEntity line({1, 0}, {2, 0});
  // A line is refused and left untouched.
  EXPECT_FALSE(flipEntityNormal(line, elevationUnchanged));
  EXPECT_EQ(line.start, (math::Vector2{1, 0}));
}

TEST(DxfEntities, FlipMirrorsPolylinesTextsAndReferencesInX) {
  bool elevationUnchanged = false;
  engine::PolylineEntity polyline({{1, 0}, {2, 1}, {3, 0}}, {0.5}, false);
  // One bulge for three vertices: the flip pads the list to one per vertex and negates the bulge,
  // since mirroring reverses the arc's turn.
  polyline.bulges.resize(1);
  ASSERT_TRUE(flipEntityNormal(polyline, elevationUnchanged));
  EXPECT_EQ(polyline.vertices, (std::vector<math::Vector2>{{-1, 0}, {-2, 1}, {-3, 0}}));
  EXPECT_EQ(polyline.bulges, (std::vector<double>{-0.5, 0, 0}));
  // The width lists are sized to the vertex count.
  EXPECT_EQ(polyline.startWidths.size(), 3u);
  engine::TextEntity text({1, 2}, 2.5, 0.5, "x");
  ASSERT_TRUE(flipEntityNormal(text, elevationUnchanged));
  EXPECT_EQ(text.position, (math::Vector2{-1, 2}));
  // Rotation r becomes 2*pi - r, and the text is marked backward.
  EXPECT_NEAR(text.rotation, 6.283185307179586 - 0.5, 1e-15);
  EXPECT_TRUE(text.backward);
  engine::BlockReferenceEntity reference;
  reference.insertion = {4, 1};
  ASSERT_TRUE(flipEntityNormal(reference, elevationUnchanged));
  EXPECT_EQ(reference.insertion, (math::Vector2{-4, 1}));
  // A reference is mirrored through a negative x scale, and a rotation of 0 stays 0.
  EXPECT_EQ(reference.scaleX, -1.0);
  EXPECT_EQ(reference.rotation, 0.0);
  EXPECT_FALSE(elevationUnchanged);
}

TEST(DxfEntities, ElevationComesFromThePointForTheKindsThatHaveOne) {
  // For LINE the point's z is used when it is nonzero; 0 and the near-zero 5e-10 fall back to the
  // given 5.
  EXPECT_EQ(entityElevation("LINE", 0, 5), 5);
  EXPECT_EQ(entityElevation("LINE", 2, 5), 2);
  EXPECT_EQ(entityElevation("LINE", 5e-10, 5), 5);
  // A kind outside the list, or the same kind in lowercase, gets 0.
  EXPECT_EQ(entityElevation("3DFACE", 0, 5), 0);
  EXPECT_EQ(entityElevation("line", 0, 5), 0);
}

TEST(DxfEntities, AcadOverrideIsTheValueAfterItsCode) {
  engine::XdataMap xdata;
  xdata["ACAD"] = {{1000, std::string("DSTYLE")}, {1002, std::string("{")}, {1070, 41}, {1040, 2.5},
                   {1070, 40}, {1070, 3}, {1002, std::string("}")}, {1070, 77}};
  // The value after the matching 1070 code inside the DSTYLE block is returned, whether real or
  // integer. Code 77 lies after the closing brace and is not found.
  EXPECT_EQ(acadXdataOverride(xdata, 41), 2.5);
  EXPECT_EQ(acadXdataOverride(xdata, 40), 3.0);
  EXPECT_EQ(acadXdataOverride(xdata, 77), std::nullopt);
  EXPECT_EQ(acadXdataOverride(engine::XdataMap{}, 41), std::nullopt);
}

TEST(DxfEntities, ToleranceTextGivesRows) {
  struct Case {
    std::string text;
    std::vector<engine::ToleranceRow> rows;
  };
  const std::vector<Case> cases{
      {"{\\Fgdt;f}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA{\\Fgdt;s}%%vB",
       {{3, "%%c0.1", 1, "A", 3, "B", 0, "", 0}}},
      {"{\\Fgdt;u}%%v0.2^J{\\Fgdt;T}%%v0.3\r\n\n", {{9, "0.2", 0, "", 0, "", 0, "", 0}, {0, "0.3", 0, "", 0, "", 0, "", 0}}},
      {"{\\F1}0.1{\\DA}{\\DB}", {{1, "0.1", 0, "A", 0, "B", 0, "", 0}}},
      {"{\\F14}0.1{\\DA}", {{0, "0.1", 0, "A", 0, "", 0, "", 0}}},
      {"%%v0.5{\\Fgdt;m}{\\Fgdt;l}", {{0, "0.5{\\Fgdt;m}", 2, "", 0, "", 0, "", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseToleranceText(c.text), c.rows) << c.text;
}

TEST(DxfEntities, HexBytesStopAtTheFirstBadPair) {
  std::vector<std::uint8_t> bytes;
  // Pairs are read until the first pair that is not hex, in either case. 0A is 10 and 1b is 27,
  // while ZZ ends the input and drops the 10 after it.
  appendHexBytes(bytes, "0A1bZZ10");
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{10, 27}));
  bytes.clear();
  appendHexBytes(bytes, "ABC");
  // The odd final digit C is ignored, leaving AB = 171.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{171}));
}

TEST(DxfEntities, ToleranceFrameTextJoinsItsLines) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // The group 1 lines are joined into one frame text; the empty middle line adds no row, so two
  // rows remain.
  entities.pair(0, "TOLERANCE").pair(10, 1.0).pair(20, 1.0).pair(1, "%%v0.1").pair(1, "").pair(1, "%%v0.2");
  entities.pair(3, "Standard").pair(11, 0.0).pair(21, 1.0);
  ASSERT_EQ(DxfEntLoad(drawing, entities), "");
  const auto& tolerance = DxfEntOnly<engine::ToleranceEntity>(drawing);
  ASSERT_EQ(tolerance.rows.size(), 2u);
  EXPECT_EQ(tolerance.rows[1].toleranceValue, "0.2");
  EXPECT_NEAR(tolerance.rotation, std::acos(0.0), 1e-15);
  // With no height of its own, the frame takes the Standard style's text height.
  EXPECT_EQ(tolerance.textHeight, dimStyleTextHeight(*drawing.dimStyles.findByName("Standard")));
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// Collects the pairs into a record opened for the kind, without building.
PendingEntity& DxfEntCollect(PendingEntity& record, const char* kind,
                             const std::vector<std::pair<std::int32_t, std::string>>& pairs) {
  // open sets the kind first, because collectPair routes each code by that kind; no entity is
  // built.
  record.open(kind);
  for (const auto& [code, value] : pairs) collectPair(record, GroupCodePair{code, value, 0, {}});
  return record;
}

TEST(DxfEntityRecord, HatchRoutesBoundaryPatternSeedsAndGradient) {
  engine::Drawing drawing;
  PendingEntity record(drawing);
  // Groups after 91 go into the boundary until 75. Each 92 starts a new loop and finishes the
  // previous one.
  DxfEntCollect(record, "HATCH",
                {{10, "7"}, {20, "8"}, {30, "2"}, {91, "2"}, {92, "1"}, {93, "2"}, {10, "0"}, {20, "0"},
                 {10, "1"}, {20, "0"}, {92, "1"}, {10, "5"}, {20, "5"}, {75, "1"}, {76, "1"}, {78, "1"},
                 {53, "45"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "2.5"}, {79, "0"}, {98, "1"}, {10, "3"},
                 {20, "4"}, {450, "1"}, {470, "GR"}, {463, "0"}, {63, "5"}, {463, "1"}, {421, "16777471"}});
  // The leading 10 does not reach x10, while the 30 elevation does.
  EXPECT_EQ(record.x10, 0.0);
  EXPECT_EQ(record.z30, 2.0);
  // The boundary list starts at the first 92 and holds nine pairs.
  EXPECT_EQ(record.hatchBoundaryPairs.size(), 9u);
  EXPECT_EQ(record.hatchBoundaryPairs.front().code, 92);
  ASSERT_EQ(record.hatchPointLoops.size(), 1u);
  EXPECT_EQ(record.hatchPointLoops[0], (std::vector<math::Vector2>{{0, 0}, {1, 0}}));
  // The last loop stays open in hatchCurrentLoop until the record is built.
  EXPECT_EQ(record.hatchCurrentLoop, (std::vector<math::Vector2>{{5, 5}}));
  EXPECT_EQ(record.hatchStyle, 1);
  EXPECT_EQ(record.hatchPatternPairs.size(), 6u);
  // The 43 inside the pattern data goes to the pattern list, not to real43.
  EXPECT_EQ(record.real43, 0.0);
  // 98 announces the seed points, and the 10/20 after it becomes one seed.
  EXPECT_EQ(record.hatchExtras.seedPoints, (std::vector<math::Vector2>{{3, 4}}));
  ASSERT_TRUE(record.hatchExtras.gradient.has_value());
  EXPECT_EQ(record.hatchExtras.gradient->name, "GR");
  // Each 463 starts a gradient stop. The 63 and 421 after it describe that stop and leave the
  // record's own colour slots at their defaults.
  ASSERT_EQ(record.hatchExtras.gradient->stops.size(), 2u);
  EXPECT_EQ(record.hatchExtras.gradient->stops[0].aci, 5);
  EXPECT_EQ(record.hatchExtras.gradient->stops[1].rgb, 0xFF);
  EXPECT_EQ(record.color63, 256);
  EXPECT_EQ(record.color421, -1);
}

TEST(DxfEntityRecord, BodyKindsKeepEveryPairAndOnlyCommonCodesReachTheSlots) {
  engine::Drawing drawing;
  PendingEntity solid(drawing);
  // Every pair of a body kind is kept raw. Only common codes such as 8 and 62 fill slots, so 70
  // and 10 stay at zero.
  DxfEntCollect(solid, "3DSOLID", {{8, "L"}, {62, "3"}, {70, "1"}, {1, "acis"}, {10, "4"}, {290, "1"}});
  EXPECT_EQ(solid.rawPairs.size(), 6u);
  EXPECT_EQ(solid.layer, "L");
  EXPECT_EQ(solid.color, 3);
  EXPECT_EQ(solid.int70, 0);
  EXPECT_EQ(solid.x10, 0.0);
  PendingEntity section(drawing);
  DxfEntCollect(section, "SECTIONOBJECT", {{62, "2"}, {100, "AcDbSection"}, {62, "4"}});
  // After the 100 marker, the later 62 no longer replaces the colour.
  EXPECT_EQ(section.color, 2);
  EXPECT_EQ(section.rawPairs.size(), 3u);
}

TEST(DxfEntityRecord, KindSpecificCodes) {
  engine::Drawing drawing;
  PendingEntity insert(drawing);
  // An INSERT keeps the 360 inside its ACAD_XDICTIONARY block, while a bare 360 on a LINE is
  // ignored.
  DxfEntCollect(insert, "INSERT", {{102, "{ACAD_XDICTIONARY"}, {360, "1F"}, {102, "}"}});
  EXPECT_EQ(insert.handle360, "1F");
  PendingEntity line(drawing);
  DxfEntCollect(line, "LINE", {{360, "1F"}, {11, "2"}, {380, "0"}, {290, "1"}});
  EXPECT_EQ(line.handle360, "");
  EXPECT_TRUE(line.has11);
  // A 380 value of 0 gives no plot style name.
  EXPECT_EQ(line.plotStyle, "");
  EXPECT_TRUE(line.flag290);
  PendingEntity arcDimension(drawing);
  // A second 70 is kept apart from the first instead of replacing it.
  DxfEntCollect(arcDimension, "ARC_DIMENSION", {{70, "33"}, {70, "2"}});
  EXPECT_EQ(arcDimension.int70, 33);
  EXPECT_EQ(arcDimension.int70second, 2);
  // 290 does not set flag290 on these kinds.
  for (const char* kind : {"VIEWPORT", "MULTILEADER", "LEADER"}) {
    PendingEntity record(drawing);
    DxfEntCollect(record, kind, {{290, "1"}});
    EXPECT_FALSE(record.flag290) << kind;
  }
  PendingEntity leader(drawing);
  // Non-numeric 41 values are skipped, and the numeric one goes to the leader's text width,
  // leaving real41 at 0.
  DxfEntCollect(leader, "LEADER", {{10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {41, "x"}, {41, "2"}, {41, "y"}});
  EXPECT_EQ(leader.leaderVertices, (std::vector<math::Vector2>{{1, 2}}));
  EXPECT_EQ(leader.leaderExtras.textWidth, 2.0);
  EXPECT_EQ(leader.real41, 0.0);
  PendingEntity region(drawing);
  // The 10 before 90 belongs to no loop. After 90, the 10/20 pair and the 42 bulge form the first
  // loop, and every pair is still kept raw.
  DxfEntCollect(region, "REGION", {{10, "9"}, {90, "1000000000"}, {10, "1"}, {20, "2"}, {42, "0.5"}});
  ASSERT_EQ(region.regionLoops.size(), 1u);
  EXPECT_EQ(region.regionLoops[0].vertices, (std::vector<math::Vector2>{{1, 2}}));
  EXPECT_EQ(region.regionLoops[0].bulges, (std::vector<double>{0.5}));
  EXPECT_EQ(region.rawPairs.size(), 5u);
}

TEST(DxfEntityRecord, ResetKeepsOnlyTheFieldsThatOutliveAnEntity) {
  engine::Drawing drawing;
  PendingEntity record(drawing);
  // 12/22 set the first MLINE direction, (2,3).
  DxfEntCollect(record, "MLINE", {{11, "1"}, {12, "2"}, {22, "3"}, {74, "2"}, {41, "0.5"}, {41, "0.7"}, {1001, "A"},
                                  {1000, "x"}});
  record.lastInsert = 42;
  record.clipVertices.push_back({1, 1});
  EXPECT_EQ(record.mlineOffsets, (std::vector<double>{0.5}));
  // reset(true) ends the entity but keeps what later records need: the MLINE direction, the last
  // insert, the clip vertices and the extended data.
  record.reset(true);
  EXPECT_TRUE(record.kind.empty());
  EXPECT_FALSE(record.mlineMode);
  EXPECT_EQ(record.mlineFirstDirection, (math::Vector2{2, 3}));
  EXPECT_EQ(record.lastInsert, 42u);
  EXPECT_EQ(record.clipVertices.size(), 1u);
  EXPECT_EQ(record.xdata.count("A"), 1u);
  // A plain reset also drops the extended data and restores the defaults, layer "0" and extrusion
  // z 1.
  record.reset();
  EXPECT_TRUE(record.xdata.empty());
  EXPECT_EQ(record.layer, "0");
  EXPECT_EQ(record.extrusionZ, 1.0);
}

}  // namespace
}  // namespace torv::io::dxf
