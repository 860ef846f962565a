/*
 * Round-trips the annotation entities (leader, multiline, multileader, table and tolerance frame)
 * through entityToJson and entityFromJson and through a whole-drawing load. It pins which optional
 * members are left out, how out-of-range codes are mapped, and which malformed records end the
 * load with an error text. viewsRead stamps a record's type and downcasts the result.
 * viewsLoadFailure wraps one record in a drawing's entities list and returns the load's failure
 * text, which is empty on success.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;

// The record read back as an entity of the wanted class; null, failing the
// test, when it is none.
template <class T>
std::unique_ptr<T> viewsRead(Json record, const char* type) {
  // The type member picks the entity class, so it overwrites any type the record already carries,
  // as when a written record is read back.
  record["type"] = type;
  std::unique_ptr<Entity> entity = entityFromJson(record);
  auto* typed = dynamic_cast<T*>(entity.get());
  EXPECT_NE(typed, nullptr) << record.dump();
  if (!typed) return nullptr;
  // Release before rewrapping so the object is owned only by the typed pointer and is not deleted
  // twice.
  entity.release();
  return std::unique_ptr<T>(typed);
}

// The load's failure text for a drawing of this one entity record.
std::string viewsLoadFailure(Json record) {
  Folder folder;
  Drawing d;
  return folder.load(d, {{"entities", Json::array({std::move(record)})}});
}

TEST(NativeAnnotationRecords, LeaderHookTravelsOnlyWithTheHookLine) {
  LeaderEntity hooked({{0, 0}, {5, 5}}, "note");
  hooked.hookLine = true;
  hooked.hookDir = {-1, 0};
  const Json record = entityToJson(hooked);
  EXPECT_EQ(record["hookLine"], true);
  EXPECT_EQ(record["hookDir"], Json::array({-1.0, 0.0}));
  EXPECT_EQ(record["vertices"][1], (Json{{"x", 5.0}, {"y", 5.0}}));
  auto back = viewsRead<LeaderEntity>(record, "Leader");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->hookLine);
  EXPECT_EQ(back->hookDir, (math::Vector2{-1, 0}));
  EXPECT_EQ(back->annotation, "note");

  // A leader with no hook line writes none of the hook, spline or annotation-handle members.
  const Json plain = entityToJson(LeaderEntity({{0, 0}}, ""));
  EXPECT_FALSE(plain.contains("hookLine"));
  EXPECT_FALSE(plain.contains("hookDir"));
  EXPECT_FALSE(plain.contains("splined"));
  EXPECT_FALSE(plain.contains("annotationHandle"));

  // Reading does not make the members agree: hookDir is kept though hookLine stays false, and an
  // absent arrowSize reads as 2.0.
  auto loose = viewsRead<LeaderEntity>({{"hookDir", {0, 1}}, {"annotationHandle", 42}}, "Leader");
  ASSERT_TRUE(loose);
  EXPECT_FALSE(loose->hookLine);
  EXPECT_EQ(loose->hookDir, (math::Vector2{0, 1}));
  EXPECT_EQ(loose->annotationHandle, 42u);
  EXPECT_EQ(loose->arrowSize, 2.0);
}

TEST(NativeAnnotationRecords, AVertexThatIsNoPointObjectFailsTheLoad) {
  const std::string failure = viewsLoadFailure({{"type", "Leader"}, {"vertices", {1, 2}}});
  EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
}

TEST(NativeAnnotationRecords, MLineJustificationFromEitherMember) {
  const struct {
    Json members;
    int expected;
  } cases[] = {
      {{{"justification", 0}}, 2},         {{{"justification", 2}}, 0},     {Json::object(), 1},
      {{{"justification", 5}}, 1},         {{{"justificationAcad", 0}}, 0}, {{{"justificationAcad", 3}}, 1},
      {{{"justificationAcad", 2}, {"justification", 0}}, 2},
  };
  // The cases show justification 0 and 2 read back swapped, and an absent value or 5 gives 1.
  // justificationAcad 0 stays 0 and 3 gives 1, and with both members present the result here is 2.
  for (const auto& c : cases) {
    auto mline = viewsRead<MLineEntity>(c.members, "MLine");
    ASSERT_TRUE(mline);
    EXPECT_EQ(mline->justification, c.expected) << c.members.dump();
  }
  auto mline = viewsRead<MLineEntity>({{"justification", 0}}, "MLine");
  // Only justificationAcad is written, so the 0 read as 2 goes out as 2, beside the default scale
  // 20 and two elements.
  const Json written = entityToJson(*mline);
  EXPECT_EQ(written["justificationAcad"], 2);
  EXPECT_FALSE(written.contains("justification"));
  EXPECT_EQ(written["scale"], 20.0);
  EXPECT_EQ(written["elements"], 2);
}

TEST(NativeAnnotationRecords, MLeaderContentTypeFollowsTextAndBlock) {
  const struct {
    Json members;
    int expected;
  } cases[] = {
      {{{"contentType", 2}, {"textContent", "t"}, {"blockName", "B"}}, 1},
      {{{"contentType", 0}, {"textContent", "t"}}, 2},
      {{{"contentType", 1}}, 1},
      {{{"contentType", 9}}, 0},
  };
  // A block name gives 1 even with text present, text alone gives 2, 1 with nothing stays 1, and 9
  // gives 0.
  for (const auto& c : cases) {
    auto mleader = viewsRead<MLeaderEntity>(c.members, "MLeader");
    ASSERT_TRUE(mleader);
    EXPECT_EQ(mleader->contentType, c.expected) << c.members.dump();
  }
}

TEST(NativeAnnotationRecords, MLeaderHeadsWithoutVerticesAreEmptyLines) {
  const Json heads = Json::parse(R"([{"vertices": [{"x": 1, "y": 2}]}, {}, 5])");
  // Each heads entry becomes one leader line. An entry without vertices, even the bare 5, becomes
  // an empty line instead of being dropped, so positions are kept.
  auto mleader = viewsRead<MLeaderEntity>({{"heads", heads}}, "MLeader");
  ASSERT_TRUE(mleader);
  ASSERT_EQ(mleader->leaderLines.size(), 3u);
  EXPECT_EQ(mleader->leaderLines[0], (std::vector<math::Vector2>{{1, 2}}));
  EXPECT_TRUE(mleader->leaderLines[2].empty());
  EXPECT_EQ(mleader->styleName, "Standard");
  const Json written = entityToJson(*mleader);
  EXPECT_EQ(written["heads"][1], (Json{{"vertices", Json::array()}}));
  EXPECT_EQ(entityToJson(MLeaderEntity{})["heads"], Json::array());
}

TEST(NativeAnnotationRecords, TableSizesComeFromTheListsAndCellsFromBoth) {
  // The rows count of 3 is not taken: two rows come from rowHeights, and the columns default to
  // two of width 25.
  auto table = viewsRead<TableEntity>({{"rows", 3}, {"rowHeights", {5, 5}}}, "Table");
  ASSERT_TRUE(table);
  const Json written = entityToJson(*table);
  EXPECT_EQ(written["rows"], 2);
  EXPECT_EQ(written["cols"], 2);
  EXPECT_EQ(written["cells"].size(), 2u);
  EXPECT_EQ(written["colWidths"], Json::array({25.0, 25.0}));
  EXPECT_FALSE(written.contains("rowTextHeights"));

  // Longer lists than the grid: the rows beyond it read as empty cells and
  // take no values.
  const Json cells = Json::parse(R"([[{}], [{}], [{"content": "x", "alignment": 1, "textStyle": "S"}]])");
  auto longer = viewsRead<TableEntity>({{"rows", 2}, {"rowHeights", {5, 5, 5}}, {"cells", cells}}, "Table");
  ASSERT_TRUE(longer);
  const Json third = entityToJson(*longer)["cells"][2][0];
  // The written record has a third cell row, following the three rowHeights, while the in-memory
  // cells hold two. That row carries the default cell values.
  EXPECT_EQ(third, (Json{{"content", ""}, {"alignment", 4}, {"mergeRight", 1}, {"mergeDown", 1}, {"isMerged", false}}));
  EXPECT_EQ(longer->cells.size(), 2u);
}

TEST(NativeAnnotationRecords, TableMergesAreRebuiltFromTheirAnchors) {
  const Json cells = Json::parse(R"([[{"mergeRight": 2, "mergeDown": 2, "content": "A"}, {"isMerged": false}],
                                     [{"isMerged": false}, {"alignment": 12, "isMerged": false}]])");
  // The anchor's 2-by-2 span marks the three other cells merged, whatever their own isMerged says.
  // The covered cell's alignment 12 reads as 4.
  auto table = viewsRead<TableEntity>({{"cells", cells}}, "Table");
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->cell(0, 0).isMerged);
  EXPECT_EQ(table->cell(0, 0).mergeRight, 2);
  EXPECT_TRUE(table->cell(0, 1).isMerged);
  EXPECT_TRUE(table->cell(1, 0).isMerged);
  EXPECT_TRUE(table->cell(1, 1).isMerged);
  EXPECT_EQ(table->cell(1, 1).alignment, 4);

  const Json past = Json::parse(R"([[{}, {"mergeRight": 2}], [{"isMerged": true}]])");
  // A span from (0,1) that would run past the grid falls back to 1, and an isMerged true with no
  // anchor over it is not kept.
  auto ignored = viewsRead<TableEntity>({{"cells", past}}, "Table");
  ASSERT_TRUE(ignored);
  EXPECT_EQ(ignored->cell(0, 1).mergeRight, 1);
  EXPECT_FALSE(ignored->cell(1, 0).isMerged);
}

TEST(NativeAnnotationRecords, TableCountsThatCannotBeBuiltFailTheLoad) {
  // Negative counts and grids too big to allocate all end with the same text; 1000 by 1000 still
  // loads, and a numeric rowHeights is a parse error.
  for (const Json& counts : {Json{{"rows", -1}}, Json{{"cols", -3}}, Json{{"rows", 100000}, {"cols", 100000}},
                             Json{{"rows", 1000001}, {"cols", 1}}}) {
    Json record = counts;
    record["type"] = "Table";
    EXPECT_EQ(viewsLoadFailure(record), "Load error: vector too long") << counts.dump();
  }
  Json largest = {{"type", "Table"}, {"rows", 1000}, {"cols", 1000}};
  EXPECT_EQ(viewsLoadFailure(largest), "");
  EXPECT_EQ(viewsLoadFailure({{"type", "Table"}, {"rowHeights", 5}}).rfind("JSON parse error: ", 0), 0u);
}

TEST(NativeAnnotationRecords, ToleranceRowsAreBroughtIntoRange) {
  const Json rows = Json::parse(R"([{"symbol": 14, "toleranceMC": 4, "datum1": "A", "datum1MC": 2}, {"symbol": 13}])");
  // symbol 14 and toleranceMC 4 are reset to 0, while datum1MC 2 and symbol 13 stay. insertionX
  // alone gives (3, 0).
  auto frame = viewsRead<ToleranceEntity>({{"rows", rows}, {"insertionX", 3}}, "Tolerance");
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->rows.size(), 2u);
  EXPECT_EQ(frame->rows[0].symbol, 0);
  EXPECT_EQ(frame->rows[0].toleranceMC, 0);
  EXPECT_EQ(frame->rows[0].datum1MC, 2);
  EXPECT_EQ(frame->rows[1].symbol, 13);
  const Json written = entityToJson(*frame);
  // Rotation is written only when non-zero; here a row writes nine members.
  EXPECT_FALSE(written.contains("rotation"));
  EXPECT_EQ(written["rows"][0].size(), 9u);
  EXPECT_EQ(written["styleName"], "Standard");
  frame->rotation = 0.5;
  auto back = viewsRead<ToleranceEntity>(entityToJson(*frame), "Tolerance");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rotation, 0.5);
  EXPECT_EQ(back->rows, frame->rows);
  EXPECT_EQ(back->insertion, (math::Vector2{3, 0}));
}

}  // namespace
}  // namespace torv::engine
