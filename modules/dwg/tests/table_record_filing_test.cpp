/*
 * Tests the steps that file decoded symbol-table records into a Database and the helpers beside
 * them. Records built by hand with recordOf go through addTableRecord, and the tests check how
 * names that differ only in case merge and how units are converted. They also check how linetype
 * dash text is read from a strings area and how anonymous block names are numbered. The remaining
 * tests cover layer extended data, the active viewport built from typed values, and blank
 * visual-style property lists.
 */
#include "torv/dwg/table_record_filing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/table_record_decoders.hpp"
#include "torv/dwg/visual_style.hpp"

namespace kdraw {
namespace table_record_filing_test {

using dwg::DecodedTableRecord;
namespace tablekind = dwg::tablekind;

// Only ok, kind and name are set, so every other field keeps its default and each test sets just
// the fields it checks.
DecodedTableRecord recordOf(std::int32_t kind, const std::string& name) {
  DecodedTableRecord r;
  r.ok = true;
  r.kind = kind;
  r.name = name;
  return r;
}

// Layer names are matched ignoring case. The table keeps the first spelling as its key and in its
// order, while the layer itself takes every value of the later record, including its spelling.
TEST(AddTableRecord, LayerNamesDifferingInCaseAreOneLayer) {
  Database db;
  DecodedTableRecord first = recordOf(tablekind::layer, "Walls");
  first.colorIndex = 1;
  DecodedTableRecord second = recordOf(tablekind::layer, "WALLS");
  second.isTrueColor = true;
  second.trueColor = 0x102030;
  second.on = false;
  second.frozen = true;
  second.lineweight = 35;
  addTableRecord(db, first);
  addTableRecord(db, second);
  // A new Database already holds layer "0", so the single merged layer makes the count two.
  EXPECT_EQ(db.layers.items.size(), 2u);  // with "0"
  EXPECT_EQ(db.layers.order, (std::vector<std::string>{"0", "Walls"}));
  ASSERT_EQ(db.layers.items.count("Walls"), 1u);
  EXPECT_EQ(db.layers.items.begin()->first, "0");
  // "walls" finds the entry under "Walls", which shows that lookup on items ignores case.
  const Layer& layer = db.layers.items.find("walls")->second;
  EXPECT_EQ(db.layers.items.find("walls")->first, "Walls");
  EXPECT_EQ(layer.name, "WALLS");
  // With isTrueColor set, the colour index drops to 0 and trueColor 0x102030 splits into red 0x10,
  // green 0x20 and blue 0x30.
  EXPECT_EQ(layer.color.index, 0);
  EXPECT_EQ(layer.color.hasRgb, 1);
  EXPECT_EQ(layer.color.red, 0x10);
  EXPECT_EQ(layer.color.green, 0x20);
  EXPECT_EQ(layer.color.blue, 0x30);
  // The record's on=false is stored inverted, as off=true.
  EXPECT_TRUE(layer.off);
  EXPECT_TRUE(layer.frozen);
  EXPECT_EQ(layer.lineweight, 35);
  EXPECT_EQ(layer.linetype, "Continuous");  // named later from its reference
}

// A layer "0" read from the file overwrites the default layer's values rather than adding a second
// entry.
TEST(AddTableRecord, TheFilesLayerZeroReplacesTheDefault) {
  Database db;
  DecodedTableRecord zero = recordOf(tablekind::layer, "0");
  zero.colorIndex = 3;
  zero.plottable = false;
  addTableRecord(db, zero);
  const Layer* layer = db.layers.find("0");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->color.index, 3);
  EXPECT_FALSE(layer->plot);
  EXPECT_EQ(db.layers.items.size(), 1u);
}

// A shape-file record is listed in db.shapeFiles and is never filed as a text style.
TEST(AddTableRecord, ShapeFilesAreListedOnceByExactName) {
  Database db;
  DecodedTableRecord shapes = recordOf(tablekind::textStyle, "");
  shapes.isShapeFile = true;
  shapes.fontFile = "ltypeshp.shx";
  addTableRecord(db, shapes);
  // Adding the same file name twice lists it once, while a name differing only in case is listed
  // again, because matching here is exact.
  addTableRecord(db, shapes);
  shapes.fontFile = "LTYPESHP.SHX";
  addTableRecord(db, shapes);
  // An empty font file name is not listed.
  shapes.fontFile = "";
  addTableRecord(db, shapes);
  EXPECT_EQ(db.shapeFiles, (std::vector<std::string>{"ltypeshp.shx", "LTYPESHP.SHX"}));
  EXPECT_EQ(db.textStyles.items.size(), 1u);  // "Standard" only
}

// The oblique angle arrives in radians and is filed in degrees, so 0.2618 rad becomes 15.
TEST(AddTableRecord, TextStyleKeepsItsObliqueAngleInDegrees) {
  Database db;
  DecodedTableRecord style = recordOf(tablekind::textStyle, "Notes");
  style.obliqueAngle = 0.2617993877991494;  // 15 degrees
  style.widthFactor = 0.8;
  style.fixedHeight = 3.5;
  style.isVertical = true;
  style.generation = 4;
  style.bigFontFile = "big.shx";
  addTableRecord(db, style);
  // Text styles are also looked up ignoring case, so "NOTES" finds "Notes".
  const TextStyle* filed = db.textStyles.find("NOTES");
  ASSERT_NE(filed, nullptr);
  EXPECT_NEAR(filed->obliqueAngle, 15, 1e-12);
  EXPECT_EQ(filed->fontFile, "txt");  // none given
  EXPECT_EQ(filed->bigFontFile, "big.shx");
  EXPECT_EQ(filed->widthFactor, 0.8);
  EXPECT_EQ(filed->height, 3.5);
  EXPECT_TRUE(filed->vertical);
  EXPECT_EQ(filed->generationFlags, 4);
}

// When no dash carries text or a shape, only the dash lengths are kept and the element list stays
// empty.
TEST(AddTableRecord, PlainDashesKeepNoElements) {
  Database db;
  DecodedTableRecord plain = recordOf(tablekind::linetype, "Dashed");
  plain.description = "__ __";
  plain.dashLengths = {0.5, -0.25, 0.0};
  plain.dashes.resize(3);
  addTableRecord(db, plain);
  const Linetype* linetype = db.linetypes.find("dashed");
  ASSERT_NE(linetype, nullptr);
  EXPECT_EQ(linetype->description, "__ __");
  EXPECT_EQ(linetype->dashes, (std::vector<double>{0.5, -0.25, 0.0}));
  EXPECT_TRUE(linetype->elements.empty());
}

// Because one dash carries text (flags 2), all three dashes get an element, including the empty
// middle one.
TEST(AddTableRecord, ATextDashGivesEveryDashAnElement) {
  Database db;
  DecodedTableRecord fence = recordOf(tablekind::linetype, "Fence");
  fence.dashLengths = {0.5, -0.2, 0.25};
  // Each dash lists a text index or shape number, the x and y offsets, the scale, the rotation in
  // radians and the flags. The first dash's index 3 points at byte 6 of the 512-byte area, and its
  // rotation of pi/2 becomes 90 degrees.
  fence.dashes = {{3, 0.1, -0.05, 0.5, 1.5707963267948966, 2}, {}, {132, 0.0, 0.0, 2.0, 0.0, 4}};
  fence.stringsArea.assign(512, 0);
  const std::string gas = "GAS";
  // The text is written as 16-bit little-endian units, one character at every second byte from
  // offset 6.
  for (std::size_t i = 0; i < gas.size(); ++i) fence.stringsArea[6 + 2 * i] = static_cast<std::uint8_t>(gas[i]);
  addTableRecord(db, fence);
  const Linetype* linetype = db.linetypes.find("Fence");
  ASSERT_NE(linetype, nullptr);
  ASSERT_EQ(linetype->elements.size(), 3u);
  const LinetypeElement& text = linetype->elements[0];
  EXPECT_EQ(text.flags, 2);
  EXPECT_EQ(text.shapeNumber, 0);
  EXPECT_EQ(text.text, "GAS");
  EXPECT_NEAR(text.rotation, 90, 1e-12);
  EXPECT_EQ(text.scale, 0.5);
  EXPECT_EQ(text.offsetX, 0.1);
  EXPECT_EQ(text.offsetY, -0.05);
  EXPECT_EQ(linetype->elements[1].flags, 0);
  EXPECT_EQ(linetype->elements[2].shapeNumber, 132);
  // A shape dash (flags 4) keeps its shape number and reads no text.
  EXPECT_EQ(linetype->elements[2].text, "");
}

// A 512-byte area is read as 16-bit units, so index i starts at byte 2*i. A 256-byte area is read
// as single bytes, so index i starts at byte i.
TEST(LinetypeDashText, WhereEachAreaKeepsItsTexts) {
  std::vector<std::uint8_t> wide(512, 0);
  wide[6] = 'A';
  wide[8] = 0xE9;  // é
  wide[10] = 0x00;
  wide[11] = 0xD8;  // a lone high surrogate, written as itself
  std::vector<std::uint8_t> narrow(256, 0);
  narrow[3] = 'X';
  narrow[4] = 'Y';
  std::vector<std::uint8_t> unended(256, 'Z');
  // With wide, index 3 reads the units at bytes 6, 8 and 10 and stops at the zero unit at byte 12.
  // The bytes at 10 and 11 form one unit whose lone surrogate is encoded directly in UTF-8. With
  // unended, index 250 reads bytes 250 to 255, which gives six Z's.
  const struct {
    const std::vector<std::uint8_t>* area;
    std::uint16_t index;
    std::string text;
  } cases[] = {
      {&wide, 3, "A\xC3\xA9\xED\xA0\x80"},
      {&wide, 255, ""},        // the last unit of the area is zero
      {&wide, 256, ""},        // outside
      {&narrow, 3, "XY"},
      {&narrow, 256, ""},
      {&unended, 250, "ZZZZZZ"},  // no zero: the area's end ends it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(linetypeDashText(*c.area, c.index), c.text);
  }
  // An empty area gives empty text even at index 0.
  EXPECT_EQ(linetypeDashText({}, 0), "");
}

// Filing a block under an existing name (ignoring case) replaces the whole block, so entities
// added to the earlier one are dropped. The order list keeps the first spelling.
TEST(AddTableRecord, AReplacedBlockIsEmpty) {
  Database db;
  DecodedTableRecord door = recordOf(tablekind::block, "Door");
  door.basePoint = {1, 2, 3};
  door.insertUnits = 4;
  addTableRecord(db, door);
  db.blocks.find("Door")->addEntity(std::make_unique<LineEntity>());
  DecodedTableRecord again = recordOf(tablekind::block, "DOOR");
  again.basePoint = {5, 6, 7};
  again.insertUnits = 6;
  addTableRecord(db, again);
  const Block* block = db.blocks.find("door");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name, "DOOR");
  EXPECT_EQ(block->basePoint.z, 7);
  EXPECT_EQ(block->insertUnits, 6);
  EXPECT_TRUE(block->entities.empty());
  EXPECT_EQ(db.blocks.order, (std::vector<std::string>{"Door"}));
}

// A second dimension style under the same name, ignoring case, replaces every field. Variables,
// postfix and a text style set after the first filing are not merged into the new one.
TEST(AddTableRecord, ADimensionStyleIsReplacedWhole) {
  Database db;
  DecodedTableRecord iso = recordOf(tablekind::dimStyle, "ISO");
  iso.values = {{"DIMSCALE", 2.0}, {"DIMTAD", 1.0}};
  iso.dimPost = "<> mm";
  addTableRecord(db, iso);
  db.dimStyles.find("ISO")->textStyle = "Notes";
  DecodedTableRecord again = recordOf(tablekind::dimStyle, "iso");
  again.values = {{"DIMASZ", 0.18}};
  again.dimAPost = "[]";
  addTableRecord(db, again);
  const DimStyle* style = db.dimStyles.find("ISO");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->name, "iso");
  EXPECT_EQ(style->values, (std::map<std::string, double>{{"DIMASZ", 0.18}}));
  EXPECT_EQ(style->postfix, "");
  EXPECT_EQ(style->altPostfix, "[]");
  EXPECT_EQ(style->textStyle, "");
}

// A record of an unhandled kind leaves every table as a new Database has it.
TEST(AddTableRecord, OtherKindsAddNothing) {
  Database db;
  addTableRecord(db, recordOf(tablekind::none, "X"));
  EXPECT_EQ(db.layers.items.size(), 1u);
  EXPECT_TRUE(db.blocks.items.empty());
}

// One set of counters serves the whole read, and letters are folded to upper case, so "*U" and
// "*u" share a counter. Names without a lone letter after '*', and names without '*', are returned
// unchanged.
TEST(AnonymousBlockNames, EachLetterCountsForTheWholeRead) {
  Database db;
  AnonymousNameCounters counters;
  // Each made name is stored at once as a block, so later calls see it as taken.
  const auto name = [&](const std::string& given) {
    std::string made = uniqueAnonymousBlockName(db, given, counters);
    Block block;
    block.name = made;
    db.blocks.put(std::move(block));
    return made;
  };
  EXPECT_EQ(name("*U"), "*U1");
  EXPECT_EQ(name("*u"), "*U2");
  EXPECT_EQ(name("*U"), "*U3");
  EXPECT_EQ(name("*D"), "*D1");
  EXPECT_EQ(name("*D"), "*D2");
  EXPECT_EQ(name("*X"), "*X1");
  EXPECT_EQ(name("*1"), "*1");
  EXPECT_EQ(name("*Model_Space"), "*Model_Space");
  EXPECT_EQ(name("U"), "U");
  // Numbers that stored blocks hold are passed over.
  name("*T2");
  name("*t3");
  EXPECT_EQ(name("*T"), "*T1");
  EXPECT_EQ(name("*T"), "*T4");
}

// applyLayerXdata returns true only for the two application names tested here, matched ignoring
// case. The description is the second 1000 item, and items of other codes are not counted.
TEST(LayerXdata, DescriptionAndTransparency) {
  Layer layer;
  XdataItem first{1000, "first"};
  XdataItem second{1000, "the description"};
  XdataItem third{1000, "third"};
  XdataItem number{1070};
  EXPECT_TRUE(applyLayerXdata(layer, {"acaeclayerstandard", {first, number, second, third}}));
  EXPECT_EQ(layer.description, "the description");
  XdataItem low{1071};
  low.integer = 0x02000033;
  XdataItem high{1071};
  high.integer = 0x020000FF;
  // When several 1071 items are given, the last one sets the transparency.
  EXPECT_TRUE(applyLayerXdata(layer, {"AcCmTransparency", {low, high}}));
  EXPECT_EQ(layer.transparency, 0x020000FF);
  EXPECT_FALSE(applyLayerXdata(layer, {"ACAD", {second}}));
  EXPECT_EQ(layer.description, "the description");
  Layer untouched;
  // A known application with only one 1000 item still returns true, but it leaves the description
  // empty.
  EXPECT_TRUE(applyLayerXdata(untouched, {"AcAecLayerStandard", {first}}));
  EXPECT_EQ(untouched.description, "");
}

// Builds n blank typed values and fills the first 14 only when there are at least 14. Index 0
// holds the height, 1 the width, 2 the centre, 3 the target, 4 the direction, 5 the twist, 6 the
// lens length, 7 and 8 the clip distances, 9 to 12 the mode integers and 13 the render mode.
std::vector<dwg::TypedValue> viewportValues(std::size_t n) {
  std::vector<dwg::TypedValue> values(n);
  if (n < 14) return values;
  values[0].real = 10;
  values[1].real = 25;
  values[2].point = {3, 4, 99};
  values[3].point = {1, 2, 3};
  values[4].point = {0, 0, 2};
  values[5].real = 0.5;
  values[6].real = 35;
  values[7].real = 1;
  values[8].real = -1;
  values[9].integer = 1;
  values[10].integer = 0;
  values[11].integer = 1;
  values[12].integer = 0;
  values[13].integer = 0x100000003;
  return values;
}

TEST(ActiveViewport, FromTheValuesOfAVportRecord) {
  // The aspect ratio is width over height, so 25 / 10 = 2.5. Only x and y of the centre point are
  // used.
  const ActiveViewport view = activeViewportFromValues(viewportValues(43));
  EXPECT_EQ(view.height, 10);
  EXPECT_EQ(view.aspectRatio, 2.5);
  EXPECT_EQ(view.center.x, 3);
  EXPECT_EQ(view.center.y, 4);
  EXPECT_EQ(view.target.z, 3);
  EXPECT_EQ(view.direction.z, 2);
  EXPECT_EQ(view.twist, 0.5);
  EXPECT_EQ(view.lensLength, 35);
  EXPECT_EQ(view.frontClip, 1);
  EXPECT_EQ(view.backClip, -1);
  EXPECT_EQ(view.viewMode, 1 | 4 | 16);
  // Only the low part of the 64-bit value 0x100000003 reaches renderMode, which is 3.
  EXPECT_EQ(view.renderMode, 3);
  std::vector<dwg::TypedValue> flat = viewportValues(14);
  flat[0].real = 0;
  // A height of 0 gives an aspect ratio of 1 instead of dividing by zero.
  EXPECT_EQ(activeViewportFromValues(flat).aspectRatio, 1.0);
}

// With fewer than 14 values, nothing is read and every field keeps its default.
TEST(ActiveViewport, ThirteenValuesGiveTheDefaults) {
  const ActiveViewport view = activeViewportFromValues(viewportValues(13));
  EXPECT_EQ(view.height, 1.0);
  EXPECT_EQ(view.aspectRatio, 1.0);
  EXPECT_EQ(view.direction.x, 0);
  EXPECT_EQ(view.direction.z, 1);
  EXPECT_EQ(view.lensLength, 50);
  EXPECT_EQ(view.viewMode, 0);
}

// The later release lists 58 properties and the earlier one 28. Each property takes its kind from
// its position, has zero values, and has op 1.
TEST(BlankVisualStyle, PropertiesOfTheirKindsPerRelease) {
  for (const bool later : {false, true}) {
    const std::vector<dwg::VisualStylePropData> properties = blankVisualStyleProperties(later);
    ASSERT_EQ(properties.size(), later ? 58u : 28u);
    for (std::size_t i = 0; i < properties.size(); ++i) {
      EXPECT_EQ(properties[i].kind, visualStylePropKind(static_cast<int>(i)));
      EXPECT_EQ(properties[i].integer, 0);
      EXPECT_EQ(properties[i].real, 0);
      EXPECT_TRUE(properties[i].text.empty());
      EXPECT_EQ(properties[i].op, 1);
    }
  }
}

}  // namespace table_record_filing_test
}  // namespace kdraw
