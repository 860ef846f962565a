/*
 * Checks how INSERT entities and their ATTRIB groups are read: array counts and zero scale on the
 * reference, attributes moved into block coordinates by undoing the insert's position, rotation
 * and scale, and readAttribute's handling of uneven scale, mirroring and colour. DxfFourLoad loads
 * entity text written by DxfTextWriter; the last test drives readAttribute directly and inspects
 * the shared read state, resetting it before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "dxf_assembled.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// Expects exactly one entity and returns it as a block reference; at throws if the drawing is
// empty.
const engine::BlockReferenceEntity& DxfFourReference(const engine::Drawing& drawing) {
  EXPECT_EQ(drawing.entities().size(), 1u);
  return dynamic_cast<const engine::BlockReferenceEntity&>(*drawing.entities().at(0));
}

TEST(DxfAttributes, InsertArrayAndZeroScale) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // 70 gives 3 columns and 71 gives 0 rows, which becomes 1; the zero X scale from 41 becomes 1.
  entities.pair(0, "INSERT").pair(2, "B").pair(70, 3).pair(71, 0).pair(44, 5.0).pair(41, 0.0);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  const auto& reference = DxfFourReference(drawing);
  EXPECT_EQ(reference.rows, 1);
  EXPECT_EQ(reference.columns, 3);
  EXPECT_EQ(reference.columnSpacing, 5);
  EXPECT_EQ(reference.scaleX, 1);
}

TEST(DxfAttributes, AttributesFollowTheirInsertUntilAnAttributeDefinition) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // Insert at (10, 0), scaled 2, rotated 90 degrees.
  entities.pair(0, "INSERT").pair(2, "B").pair(10, 10.0).pair(20, 0.0).pair(41, 2.0).pair(42, 2.0).pair(50, 90.0);
  entities.pair(0, "ATTRIB").pair(2, "T1").pair(1, "one").pair(10, 10.0).pair(20, 4.0).pair(40, 5.0);
  entities.pair(0, "ATTRIB").pair(2, "T2").pair(1, "two").pair(62, 0);
  entities.pair(0, "SEQEND");
  entities.pair(0, "ATTDEF").pair(2, "D").pair(0, "ATTRIB").pair(2, "T3");
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  // The ATTDEF ends the attribute run, so the ATTRIB after it is not attached and the drawing
  // holds two entities.
  ASSERT_EQ(drawing.entities().size(), 2u);
  const auto& reference = dynamic_cast<const engine::BlockReferenceEntity&>(*drawing.entities()[0]);
  ASSERT_EQ(reference.attributes.size(), 2u);
  const engine::BlockAttribute& first = reference.attributes[0];
  // (10, 4) minus the insert point is (0, 4); rotating by -90 degrees gives (4, 0), and halving
  // gives (2, 0).
  EXPECT_NEAR(first.position.x, 2, 1e-12);  // no block: base point (0, 0)
  EXPECT_NEAR(first.position.y, 0, 1e-12);
  // The height of 5 is divided by the scale of 2.
  EXPECT_EQ(first.textHeight, 2.5);
  // The attribute's rotation of 0 less the insert's 90 degrees, in radians.
  EXPECT_NEAR(first.rotation, -std::numbers::pi / 2, 1e-12);
  // Colour index 0 reads as by block.
  EXPECT_EQ(reference.attributes[1].color, engine::Color::byBlock());
}

TEST(DxfAttributes, ScaleRatioMirrorColourAndPendingBase) {
  engine::Drawing drawing;
  engine::BlockReferenceEntity reference;
  reference.blockName = "later";
  reference.scaleX = 2;
  reference.scaleY = 1;
  // The ratio of X to Y scale, here 2 over 1.
  EXPECT_EQ(attributeScaleRatio(reference), 2);
  resetReadState();
  AttributeValues values;
  values.x = 3;
  values.y = 1;
  values.widthFactor = 1;
  values.obliqueDegrees = 30;
  values.negativeNormal = true;
  values.colorIndex = 300;
  // A true colour present overrides the out-of-range index 300.
  values.trueColor = (255 << 16) | (128 << 8);
  readAttribute(reference, drawing, values);
  const engine::BlockAttribute& attribute = reference.attributes.at(0);
  // The width factor of 1 is divided by the ratio of 2, and the oblique angle's tangent is halved
  // the same way.
  EXPECT_EQ(*attribute.widthFactor, 0.5);
  EXPECT_NEAR(*attribute.oblique, std::atan(std::tan(std::numbers::pi / 6) / 2), 1e-12);
  EXPECT_TRUE(attribute.backward);
  // A negative normal mirrors X, so 3 becomes -3 and is halved to -1.5; Y is divided by the Y
  // scale of 1.
  EXPECT_EQ(attribute.position, (math::Vector2{-1.5, 1}));
  EXPECT_EQ(attribute.rotation, 0);
  EXPECT_EQ(attribute.color, engine::Color::fromRgb(255, 128, 0));
  // Block later is not defined, so the attribute waits in pendingAttributes as the reference id
  // and its index.
  ASSERT_EQ(readState().pendingAttributes.size(), 1u);
  EXPECT_EQ(readState().pendingAttributes[0], (std::pair<std::uint64_t, std::size_t>{reference.id, 0}));
  resetReadState();

  // With no true colour the index 300 falls back to by layer.
  values.trueColor = -1;
  readAttribute(reference, drawing, values);
  EXPECT_EQ(reference.attributes.at(1).color, engine::Color::byLayer());
}

}  // namespace
}  // namespace torv::io::dxf
