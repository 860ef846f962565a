/*
 * Checks how multileader and table styles travel through the save and load of the tables_test
 * Folder fixture. A style with every member changed must come back identical, compared through the
 * records each one writes. A record read over an existing style resets the members it omits, with
 * listed exceptions. Out-of-range codes and duplicate names are settled on load. Members of the
 * wrong JSON type fail the load with the JSON library's type message.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// A multileader style with every value away from its default.
MLeaderStyle annotationStylesChangedMLeader(const std::string& name) {
  MLeaderStyle s;
  s.name = name;
  s.contentType = 1;
  s.defaultText = "NOTE";
  // Adding 0.5 to each real and 1 to each integer, and flipping each flag, moves every one of them
  // off the defaults whatever those are.
  for (double* real : {&s.textHeight, &s.arrowSize, &s.landingGap, &s.landingDistance, &s.scaleFactor,
                       &s.firstSegmentAngle, &s.secondSegmentAngle, &s.alignSpace, &s.blockRotation, &s.breakGapSize})
    *real += 0.5;
  for (std::int32_t* whole :
       {&s.leaderLineType, &s.leaderLineweight, &s.maxLeaderPoints, &s.textLeftAttachment, &s.textRightAttachment,
        &s.textAngleType, &s.textAlignment, &s.textAttachmentDirection, &s.topTextAttachment, &s.bottomTextAttachment,
        &s.blockConnection, &s.drawMLeaderOrder, &s.drawLeaderOrder})
    *whole += 1;
  for (bool* flag : {&s.hasLanding, &s.hasDogleg, &s.textFrame, &s.textAlignAlwaysLeft, &s.extendLeaderToText,
                     &s.blockScaleEnabled, &s.blockRotationEnabled, &s.annotative})
    *flag = !*flag;
  s.textStyle = "Notes";
  s.leaderLinetype = "Dashed";
  s.arrowBlock = "_Dot";
  s.block = "Tag";
  s.leaderColor = Color::fromIndex(1);
  s.textColor = Color::fromRgb(1, 2, 3);
  s.blockColor = Color::byLayer();
  s.blockScale = {2, 3, 4};
  return s;
}

// The record a style writes tells every member apart.
Json annotationStylesRecord(const MLeaderStyle& style) {
  // The default records are cleared so that index 0 of the saved list is this style alone. The
  // record then serves as a member-by-member fingerprint.
  Drawing d;
  d.mleaderStyles.records.clear();
  d.mleaderStyles.insert(std::make_unique<MLeaderStyle>(style));
  Folder folder;
  return folder.save(d)["mleaderStyles"][0];
}

TEST(NativeMLeaderStyles, EveryMemberSurvivesSaveAndLoad) {
  Folder folder;
  Drawing d;
  const MLeaderStyle changed = annotationStylesChangedMLeader("Callout");
  d.mleaderStyles.insert(std::make_unique<MLeaderStyle>(changed));
  // setCurrent in another letter case still selects the style, and the stored spelling Callout is
  // what comes back as current.
  d.mleaderStyles.setCurrent("callout");
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const MLeaderStyle* read = back.mleaderStyles.findByName("Callout");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(annotationStylesRecord(*read), annotationStylesRecord(changed));
  // A fully changed style writes 42 members; the count moves if a member is added to or left out
  // of the record.
  EXPECT_EQ(annotationStylesRecord(changed).size(), 42u);
  EXPECT_EQ(back.mleaderStyles.currentName, "Callout");
  EXPECT_EQ(read->blockScale.z, 4.0);
  EXPECT_EQ(read->textColor, Color::fromRgb(1, 2, 3));
}

TEST(NativeMLeaderStyles, AStandardRecordResetsAllButTheTextColoursAndBlockScale) {
  Folder folder;
  Drawing d;
  // Standard exists in every new drawing; the record read over it names only blockScale, given
  // with two numbers.
  MLeaderStyle& standard = *d.mleaderStyles.findByName("Standard");
  standard = annotationStylesChangedMLeader("Standard");
  ASSERT_EQ(folder.load(d, {{"mleaderStyles", Json::array({{{"name", "Standard"}, {"blockScale", {5, 5}}}})}}), "");
  // Every member the record omits returns to its default, except defaultText, the three colours
  // and blockScale, which keep their prior values. The record's two-number blockScale is not
  // taken.
  MLeaderStyle expected;
  expected.name = "Standard";
  const MLeaderStyle changed = annotationStylesChangedMLeader("Standard");
  expected.defaultText = changed.defaultText;
  expected.leaderColor = changed.leaderColor;
  expected.textColor = changed.textColor;
  expected.blockColor = changed.blockColor;
  expected.blockScale = changed.blockScale;
  EXPECT_EQ(annotationStylesRecord(standard), annotationStylesRecord(expected));
}

TEST(NativeMLeaderStyles, OnlyContentTypesUpToTwoAreKept) {
  Folder folder;
  const struct {
    Json code;
    int read;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}, {1.9, 1}};
  // Codes 0 to 2 are kept, 7 and -1 become 2, and 1.9 reads as 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.dump());
    Drawing d;
    ASSERT_EQ(folder.load(d, {{"mleaderStyles", Json::array({{{"name", "New"}, {"contentType", c.code}}})}}), "");
    EXPECT_EQ(d.mleaderStyles.findByName("New")->contentType, c.read);
  }
}

TEST(NativeMLeaderStyles, ATakenNameOtherThanStandardIsSkipped) {
  Folder folder;
  Drawing d;
  const Json styles = Json::array({{{"name", "Mine"}, {"arrowSize", 4}},
                                   {{"name", "MINE"}, {"arrowSize", 6}},
                                   {{"name", "standard"}, {"arrowSize", 8}},
                                   {{"arrowSize", 9}}});
  // Only two styles remain: MINE is skipped as taken, standard reads over Standard, and the
  // nameless record, read last, also lands on Standard. The missing current name leaves Standard
  // current.
  ASSERT_EQ(folder.load(d, {{"mleaderStyles", styles}, {"currentMLeaderStyle", "missing"}}), "");
  ASSERT_EQ(d.mleaderStyles.records.size(), 2u);
  EXPECT_EQ(d.mleaderStyles.findByName("Mine")->arrowSize, 4.0);
  EXPECT_EQ(d.mleaderStyles.findByName("Standard")->arrowSize, 9.0);
  EXPECT_EQ(d.mleaderStyles.currentName, "Standard");
}

TEST(NativeTableStyles, EveryMemberSurvivesSaveAndLoadWithDifferentCellTextStyles) {
  Folder folder;
  Drawing d;
  TableStyle& style = *d.tableStyles.add("Parts");
  style.textHeight = 1;
  style.headerTextHeight = 2;
  style.titleTextHeight = 3;
  style.rows[0].textStyle = "Data";
  style.rows[1].textStyle = "Header";
  style.rows[2].textStyle = "Title";
  style.rows[1].alignment = 2;
  style.rows[2].textColor = Color::fromIndex(5);
  style.rows[0].fillColor = Color::fromRgb(9, 8, 7);
  style.rows[0].fillEnabled = true;
  style.flowUp = true;
  style.cellMargin = 1.5;
  style.verticalMargin = 0.25;
  style.defaultRowHeight = 6;
  style.defaultColWidth = 30;
  style.borderLineweight = 50;
  style.gridLineweight = 9;
  style.hasTitle = true;
  style.hasHeader = false;
  d.tableStyles.setCurrent("PARTS");

  // The first row's text style is written as the style's textStyle, and each row also writes its
  // own.
  const Json written = folder.save(d)["tableStyles"][0];
  EXPECT_EQ(written["textStyle"], "Data");
  EXPECT_EQ(written["rows"][2]["textStyle"], "Title");

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const TableStyle* read = back.tableStyles.findByName("Parts");
  ASSERT_NE(read, nullptr);
  // Saving the loaded drawing again yields the identical record.
  EXPECT_EQ(folder.save(back)["tableStyles"][0], written);
  EXPECT_EQ(read->rows[1].textStyle, "Header");
  EXPECT_EQ(read->verticalMargin, 0.25);
  EXPECT_EQ(back.tableStyles.currentName, "Parts");
}

TEST(NativeTableStyles, TheVerticalMarginFollowsTheCellMarginUnlessGiven) {
  Folder folder;
  Drawing d;
  const Json styles = Json::array(
      {{{"name", "One"}, {"cellMargin", 1}}, {{"name", "Two"}, {"cellMargin", 1}, {"verticalMargin", 0.25}}});
  ASSERT_EQ(folder.load(d, {{"tableStyles", styles}}), "");
  EXPECT_EQ(d.tableStyles.findByName("One")->cellMargin, 1.0);
  EXPECT_EQ(d.tableStyles.findByName("One")->verticalMargin, 1.0);
  EXPECT_EQ(d.tableStyles.findByName("Two")->verticalMargin, 0.25);
}

TEST(NativeTableStyles, OneRowElementChangesOnlyTheDataCells) {
  Folder folder;
  Drawing d;
  TableStyle& standard = *d.tableStyles.findByName("Standard");
  standard.rows[2].alignment = 8;
  standard.rows[2].fillEnabled = true;
  // A rows list with one entry updates only rows[0], and its textColor falls back to ByBlock. The
  // top-level textStyle reaches all three rows, while rows[2] keeps the alignment 8 and fill set
  // before the load.
  const Json record = {{"textStyle", "Shared"},
                       {"rows", Json::array({{{"alignment", 1}, {"fillColor", {{"method", "ACI"}, {"aci", 3}}}}})}};
  ASSERT_EQ(folder.load(d, {{"tableStyles", Json::array({record})}}), "");
  EXPECT_EQ(standard.rows[0].alignment, 1);
  EXPECT_EQ(standard.rows[0].fillColor, Color::fromIndex(3));
  EXPECT_EQ(standard.rows[0].textColor, Color::byBlock());
  for (const TableCellStyle& cell : standard.rows) EXPECT_EQ(cell.textStyle, "Shared");
  EXPECT_EQ(standard.rows[2].alignment, 8);
  EXPECT_TRUE(standard.rows[2].fillEnabled);
}

TEST(NativeAnnotationStyles, MembersOfTheWrongTypeFailTheLoad) {
  Folder folder;
  const struct {
    Json members;
    const char* says;
  } cases[] = {
      {{{"mleaderStyles", Json::array({{{"name", "A"}, {"hasLanding", 1}}})}}, "type must be boolean, but is number"},
      {{{"mleaderStyles", Json::array({{{"name", "A"}, {"blockScale", {1, "2", 3}}}})}},
       "type must be number, but is string"},
      {{{"currentMLeaderStyle", 1}}, "type must be string, but is number"},
      {{{"tableStyles", Json::array({{{"name", "A"}, {"rows", {1}}}})}}, "cannot use value() with number"},
      {{{"tableStyles", Json::array({{{"name", "A"}, {"gridLineweight", "thin"}}})}},
       "type must be number, but is string"},
      {{{"currentTableStyle", Json::array()}}, "type must be string, but is array"},
  };
  // Each failure starts with the parse-error prefix and carries the library's type text, such as
  // for a numeric row or a string inside blockScale.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members.dump());
    Drawing d;
    const std::string failure = folder.load(d, c.members);
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace torv::engine
