/*
 * Checks how LEADER and MULTILEADER data become engine entities, both through the full text reader
 * (DxfFourLoad on a DxfTextWriter) and by calling completeLeader and readMLeader directly on
 * prepared values or group-code pairs. The leader tests cover vertex trimming for hook lines,
 * dropping a leader with too few vertices, and choosing the arrow block from XDATA overrides or
 * the dimension style. The multileader tests cover nested CONTEXT_DATA/LEADER/LEADER_LINE blocks,
 * the flat pair form, and where the content position ends up. Tests that depend on the shared
 * readState() call resetReadState() first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// With flag 75 set, the second-to-last vertex (4,3) is removed and sets the hook direction: (7,7)
// − (4,3) = (3,4), which has length 5 and gives hookDir (0.6,0.8).
TEST(DxfLeaders, HookLineDropsTheSecondToLastVertex) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "LEADER").pair(75, 1).pair(76, 3);
  entities.pair(10, 0.0).pair(20, 0.0).pair(10, 4.0).pair(20, 3.0).pair(10, 7.0).pair(20, 7.0);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  const auto& leader = dynamic_cast<const engine::LeaderEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(leader.vertices, (std::vector<math::Vector2>{{0, 0}, {7, 7}}));
  EXPECT_TRUE(leader.hookLine);
  EXPECT_NEAR(leader.hookDir.x, 0.6, 1e-12);
  EXPECT_NEAR(leader.hookDir.y, 0.8, 1e-12);
}

// A leader needs at least two vertices; with one, no entity is added and the load still reports no
// error.
TEST(DxfLeaders, SingleVertexLeaderBuildsNothing) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "LEADER").pair(10, 1.0).pair(20, 1.0);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  EXPECT_TRUE(drawing.entities().empty());
}

TEST(DxfLeaders, ArrowBlockFromTheLastKnownOverrideElseTheStyle) {
  engine::Drawing drawing;
  engine::DimStyle* standard = drawing.dimStyles.findByName("Standard");
  ASSERT_NE(standard, nullptr);
  standard->setLeaderArrowBlock("_DOT");
  resetReadState();
  // The override below names handle "2f" in lower case, yet it resolves through this upper-case
  // "2F" key.
  readState().blockNamesByHandle["2F"] = "_OPEN";
  engine::XdataMap xdata;
  // The second override, "99", has no block in the map, so the last override that resolves wins
  // and "_OPEN" is kept.
  xdata["ACAD"] = {{1070, 341}, {1005, std::string("2f")}, {1070, 341}, {1005, std::string("99")}};
  LeaderExtras extras;
  // Only the leading hex digits count, so "A1zz" gives 0xA1.
  extras.annotationHandle = "A1zz";
  extras.textWidth = 4;
  engine::LeaderEntity leader({{0, 0}, {1, 1}}, "");
  completeLeader(leader, extras, xdata, drawing.dimStyles, "missing");
  EXPECT_EQ(leader.arrowBlock, "_OPEN");
  EXPECT_EQ(leader.annotationHandle, 0xA1u);
  EXPECT_EQ(leader.annotationWidth, 4);
  EXPECT_FALSE(leader.hookLine);

  // With no overrides, the arrow comes from the style; the name "missing" matches no style, yet
  // Standard's "_DOT" is used.
  completeLeader(leader, LeaderExtras{}, {}, drawing.dimStyles, "missing");
  EXPECT_EQ(leader.arrowBlock, "_DOT");
  // Clears the block-name map so it cannot leak into later tests.
  resetReadState();
}

// Wraps code/value pairs as GroupCodePair with the third field zero, the form readMLeader takes.
std::vector<GroupCodePair> DxfFourLeaderPairs(const std::vector<std::pair<int, std::string>>& list) {
  std::vector<GroupCodePair> pairs;
  for (const auto& [code, value] : list) pairs.push_back({code, value, 0});
  return pairs;
}

// In this nested form, 41 gives the text height, 304 the text, 12/22 its location and 341 the
// block handle; LEADER holds the connection point (5,5) and two LEADER_LINE blocks.
TEST(DxfLeaders, NestedMultileaderTextContentAndHandles) {
  const auto read = readMLeader(DxfFourLeaderPairs({{300, "CONTEXT_DATA{"},
                                              {41, "2.5"},
                                              {290, "1"},
                                              {304, "t"},
                                              {12, "10"},
                                              {22, "20"},
                                              {341, "1F"},
                                              {302, "LEADER{"},
                                              {10, "5"},
                                              {20, "5"},
                                              {304, "LEADER_LINE{"},
                                              {10, "0"},
                                              {20, "0"},
                                              {305, ""},
                                              {304, "LEADER_LINE{"},
                                              {10, "5"},
                                              {20, "5"},
                                              {305, ""},
                                              {303, ""},
                                              {301, ""},
                                              {90, "7"},
                                              {90, "8"},
                                              {340, "2A"},
                                              {344, "2B"}}));
  const engine::MLeaderEntity& leader = *read.entity;
  EXPECT_EQ(leader.contentType, engine::MLeaderEntity::kMTextContent);
  EXPECT_EQ(leader.textContent, "t");
  // The stored location (10,20) is lowered by the text height: 20 − 2.5 = 17.5.
  EXPECT_EQ(leader.contentPosition(), (math::Vector2{10, 17.5}));
  EXPECT_EQ(leader.textHeight, 2.5);
  EXPECT_EQ(read.blockHandle, "1F");
  EXPECT_EQ(read.styleHandle, "2A");
  // Of the two 90 values, only the first (7) ends up as the override flags.
  EXPECT_EQ(leader.propertyOverrideFlags, 7);
  // The line holding only the connection point is dropped.
  ASSERT_EQ(leader.leaderLines.size(), 1u);
  EXPECT_EQ(leader.leaderLines[0], (std::vector<math::Vector2>{{0, 0}, {5, 5}}));
}

// Content type 3 is read back as 2 with empty text; the content sits at the connection point plus
// the landing distance along the dogleg: (1,2) + 3·(0,1) = (1,5).
TEST(DxfLeaders, ContentTypeAboveTwoPlacesTheContentAtTheDoglegEnd) {
  const auto read = readMLeader(DxfFourLeaderPairs({{300, "CONTEXT_DATA{"},
                                              {290, "1"},
                                              {304, "ignored"},
                                              {302, "LEADER{"},
                                              {10, "1"},
                                              {20, "2"},
                                              {11, "0"},
                                              {21, "1"},
                                              {40, "3"},
                                              {303, ""},
                                              {301, ""},
                                              {172, "3"}}));
  EXPECT_EQ(read.entity->contentType, 2);
  EXPECT_EQ(read.entity->textContent, "");
  EXPECT_EQ(read.entity->contentPosition(), (math::Vector2{1, 5}));
  EXPECT_EQ(read.entity->landingDistance, 3);
}

TEST(DxfLeaders, CompactMultileaderKeepsTheTypeOfItsContent) {
  // Without CONTEXT_DATA the pairs are taken flat: the two 10/20 points form one leader line, and
  // 12/22 is used as given because no height was read.
  const auto text = readMLeader(DxfFourLeaderPairs({{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {304, "note"}, {12, "3"}, {22, "4"}}));
  EXPECT_EQ(text.entity->contentType, 2);
  EXPECT_EQ(text.entity->contentPosition(), (math::Vector2{3, 4}));
  EXPECT_EQ(text.entity->leaderLines.size(), 1u);
  // A block name with content type −1 gives type 0 and keeps the block name.
  const auto block = readMLeader(DxfFourLeaderPairs({{2, "B"}, {172, "-1"}}));
  EXPECT_EQ(block.entity->contentType, 0);
  EXPECT_EQ(block.entity->blockName, "B");
}

// The same content passes through the full reader, with 301 "}" closing CONTEXT_DATA, and yields
// one entity at (10,17.5).
TEST(DxfLeaders, MultileaderThroughTheReader) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "MULTILEADER").pair(5, "40").pair(100, "AcDbEntity").pair(100, "AcDbMLeader");
  entities.pair(300, "CONTEXT_DATA{").pair(41, 2.5).pair(290, 1).pair(304, "t").pair(12, 10.0).pair(22, 20.0);
  entities.pair(301, "}").pair(340, "3C");
  resetReadState();
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  const auto& leader = dynamic_cast<const engine::MLeaderEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(leader.contentPosition(), (math::Vector2{10, 17.5}));
}

}  // namespace
}  // namespace torv::io::dxf
