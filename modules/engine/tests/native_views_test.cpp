/*
 * Tests how the drawing-wide view data is loaded from and saved to native files through Folder:
 * active view, sun, named views, annotation scales, UCS list, current UCS and orthographic
 * origins. Folder::load adds the format mark, so each load passes only the members under test.
 * Saves are checked as the parsed root, and round trips check that written values read back equal.
 * Several tests also pin how much modificationCount moves, and one drives AnnotationScaleList on
 * its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "native_tables_fixture.hpp"
#include "torv/engine/annotation_scale.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;

// A height of 0 makes the whole active view ignored, and PERSPECTIVE and LENSLENGTH keep the
// values set beforehand.
TEST(NativeViews, ActiveViewNeedsAPositiveHeightAndSetsTheViewVariables) {
  Folder folder;
  Drawing flat;
  flat.setIntVariable("PERSPECTIVE", 0);
  flat.setRealVariable("LENSLENGTH", 35);
  ASSERT_EQ(folder.load(flat, {{"activeView", {{"height", 0}, {"viewMode", 1}}}}), "");
  EXPECT_FALSE(flat.activeView);
  EXPECT_EQ(flat.intVariable("PERSPECTIVE"), 0);
  EXPECT_EQ(flat.realVariable("LENSLENGTH"), 35.0);

  Drawing d;
  // With a positive height, viewMode 3 sets PERSPECTIVE to 1 and the missing lens length makes
  // LENSLENGTH 50. A three-number centre reads as (0, 0), and a two-number direction as (0, 0, 1).
  const Json view = {{"height", 5}, {"viewMode", 3}, {"centre", {1, 2, 3}}, {"direction", {0, 0}}};
  ASSERT_EQ(folder.load(d, {{"activeView", view}}), "");
  ASSERT_TRUE(d.activeView);
  EXPECT_EQ(d.intVariable("PERSPECTIVE"), 1);
  EXPECT_EQ(d.realVariable("LENSLENGTH"), 50.0);
  EXPECT_EQ(d.activeView->centre, (math::Vector2{0, 0}));
  EXPECT_EQ(d.activeView->direction, (math::Vector3{0, 0, 1}));

  // The save writes the height but no visualStyle, and a drawing without an active view writes no
  // activeView member.
  const Json saved = folder.save(d);
  EXPECT_EQ(saved["activeView"]["height"], 5.0);
  EXPECT_FALSE(saved["activeView"].contains("visualStyle"));
  EXPECT_FALSE(folder.save(Drawing{}).contains("activeView"));
}

// A wrongly typed member inside activeView fails the load. An activeView or sun that is not an
// object is skipped without failure and leaves both unset.
TEST(NativeViews, ActiveViewOfTheWrongTypeFailsTheLoad) {
  Folder folder;
  Drawing d;
  EXPECT_NE(folder.load(d, {{"activeView", {{"height", "tall"}}}}), "");
  Drawing ignored;
  EXPECT_EQ(folder.load(ignored, {{"activeView", 5}, {"sun", "bright"}}), "");
  EXPECT_FALSE(ignored.activeView);
  EXPECT_FALSE(ignored.sun);
}

// An empty sun object takes every default checked below. The round trip carries changed julianDay
// and on values, and a save writes 12 members.
TEST(NativeViews, AnEmptySunTakesEveryDefaultAndTravels) {
  Folder folder;
  Drawing d;
  ASSERT_EQ(folder.load(d, {{"sun", Json::object()}}), "");
  ASSERT_TRUE(d.sun);
  EXPECT_FALSE(d.sun->on);
  EXPECT_EQ(d.sun->color, 3271557119u);
  EXPECT_EQ(d.sun->colorIndex, -1);
  EXPECT_EQ(d.sun->intensity, 1.0);
  EXPECT_TRUE(d.sun->shadows);
  EXPECT_EQ(d.sun->julianDay, 2454000);
  EXPECT_EQ(d.sun->milliseconds, 54000000);
  EXPECT_EQ(d.sun->shadowMapSize, 256);
  EXPECT_EQ(d.sun->shadowSoftness, 1);

  d.sun->julianDay = 2460000;
  d.sun->on = true;
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  ASSERT_TRUE(back.sun);
  EXPECT_EQ(back.sun->julianDay, 2460000);
  EXPECT_TRUE(back.sun->on);
  EXPECT_EQ(folder.save(d)["sun"].size(), 12u);
}

// A view with the default orientation writes only its centre and zoom, while a changed orientation
// writes all 17 members. After the round trip, lookup is case-sensitive, so "clipped" finds
// nothing. An empty drawing writes no namedViews.
TEST(NativeViews, SavedViewsWriteTheOrientationOnlyWhenItDiffers) {
  Folder folder;
  Drawing d;
  d.setNamedView("Plain", {1, 2}, 3, ViewOrientation{}, 10, 0);
  ViewOrientation eyeClip;
  eyeClip.frontClipAtEye = false;
  d.setNamedView("Clipped", {0, 0}, 1, eyeClip, 10, 5);
  const Json views = folder.save(d)["namedViews"];
  EXPECT_EQ(views["Plain"], (Json{{"centerX", 1.0}, {"centerY", 2.0}, {"zoom", 3.0}}));
  EXPECT_EQ(views["Clipped"].size(), 17u);
  EXPECT_EQ(views["Clipped"]["frontClipAtEye"], false);
  EXPECT_EQ(views["Clipped"]["upHint"], Json::array({0.0, 1.0, 0.0}));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  EXPECT_EQ(back.namedView("Clipped"), d.namedView("Clipped"));
  EXPECT_FALSE(back.namedView("clipped"));
  EXPECT_FALSE(folder.save(Drawing{}).contains("namedViews"));
}

// An empty name is accepted. A two-number viewDirection reads as (0, 0, 1). Setting the same
// values the read produced, zoom 1 included, leaves modificationCount alone, while changing zoom
// to 2 adds exactly one.
TEST(NativeViews, ReadingAnUnchangedViewCountsOnce) {
  Folder folder;
  Drawing d;
  const Json view = {{"centerX", 4}, {"viewDirection", {0, 1}}};
  ASSERT_EQ(folder.load(d, {{"namedViews", {{"", view}}}}), "");
  const std::uint64_t count = d.modificationCount;
  ASSERT_TRUE(d.namedView(""));
  EXPECT_EQ(d.namedView("")->orientation.viewDirection, (math::Vector3{0, 0, 1}));
  d.setNamedView("", {4, 0}, 1, ViewOrientation{}, 0, 0);
  EXPECT_EQ(d.modificationCount, count);
  d.setNamedView("", {4, 0}, 2, ViewOrientation{}, 0, 0);
  EXPECT_EQ(d.modificationCount, count + 1);
}

// label names the case in failure messages, and scales is the annotationScales member loaded.
struct ViewsScaleCase {
  const char* label;
  Json scales;
  std::vector<AnnotationScale> expected;  // empty: the built-in list
};

TEST(NativeViews, AnnotationScalesAreOfferedOneByOne) {
  // "update": a later entry of the same name replaces the earlier one, and its missing units
  // become 1. "refused": zero paperUnits is rejected, and a list left empty falls back to the
  // built-ins. "case": "HALF" matches "Half", keeping the first spelling and taking the later
  // units, while the unnamed entry is ignored.
  const ViewsScaleCase cases[] = {
      {"empty", Json::array(), {}},
      {"update", Json::parse(R"([{"name": "1:2", "paperUnits": 1, "drawingUnits": 3}, {"name": "1:2"}])"),
       {{"1:2", 1, 1}}},
      {"refused", Json::parse(R"([{"name": "A", "paperUnits": 0}])"), {}},
      {"case", Json::parse(R"([{"name": "Half", "drawingUnits": 2}, {"name": "HALF", "paperUnits": 3}, {}])"),
       {{"Half", 3, 1}}},
  };
  Folder folder;
  for (const ViewsScaleCase& c : cases) {
    Drawing d;
    ASSERT_EQ(folder.load(d, {{"annotationScales", c.scales}}), "") << c.label;
    const std::vector<AnnotationScale> expected = c.expected.empty() ? builtInAnnotationScales() : c.expected;
    EXPECT_EQ(d.annotationScales, expected) << c.label;
  }
  // A non-array annotationScales leaves the existing list untouched. An empty list is still saved,
  // as an empty array.
  Drawing untouched;
  untouched.annotationScales = std::vector<AnnotationScale>{{"3:7", 3, 7}};
  ASSERT_EQ(folder.load(untouched, {{"annotationScales", "none"}}), "");
  EXPECT_EQ(untouched.annotationScales.size(), 1u);
  untouched.annotationScales.clear();
  EXPECT_EQ(folder.save(untouched)["annotationScales"], Json::array());
}

// Each refused add leaves the list empty. resetToDefaults replaces "A" with the built-in list.
TEST(NativeViews, AnnotationScaleListRefusesEmptyNamesAndUnitsNotAboveZero) {
  AnnotationScaleList list;
  EXPECT_FALSE(list.add("", 1, 1));
  EXPECT_FALSE(list.add("A", -1, 1));
  EXPECT_FALSE(list.add("A", 1, 0));
  EXPECT_FALSE(list.add("A", std::nan(""), 1));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.add("A", 1, 2));
  list.resetToDefaults();
  EXPECT_EQ(list, builtInAnnotationScales());
}

// A UCS whose z parts are all zero writes only its name, origin x and y, and the x and y parts of
// both axes. A non-zero origin z is written as originZ and baseType as ortho, while a zero xAxisZ
// is left out.
TEST(NativeViews, AUcsObjectHoldsOnlyWhatIsNotZero) {
  Folder folder;
  Drawing d;
  Ucs plain;
  plain.name = "Plain";
  plain.origin = {1, 2, 0};
  d.ucsList["Plain"] = plain;
  Ucs raised = plain;
  raised.name = "Raised";
  raised.origin.z = 4;
  raised.elevation = 2;
  raised.baseType = 3;
  d.ucsList["Raised"] = raised;
  const Json list = folder.save(d)["ucsList"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (Json{{"name", "Plain"}, {"originX", 1.0}, {"originY", 2.0}, {"xAxisX", 1.0}, {"xAxisY", 0.0},
                           {"yAxisX", 0.0}, {"yAxisY", 1.0}}));
  EXPECT_EQ(list[1]["originZ"], 4.0);
  EXPECT_EQ(list[1]["ortho"], 3);
  EXPECT_FALSE(list[1].contains("xAxisZ"));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  EXPECT_EQ(back.ucsList.at("Raised"), raised);
}

// The later "U1" replaces the earlier one whole, so originX 1 is lost, and its ortho of 7 reads as
// baseType 0. The unnamed entry is dropped, and a non-object entry fails the load.
TEST(NativeViews, UcsListKeepsTheLastOfANameAndDropsUnnamedOnes) {
  Folder folder;
  Drawing d;
  const Json list = Json::parse(R"([{"name": "U1", "originX": 1}, {"name": "U1", "originY": 2, "ortho": 7},
                                    {"originX": 9}])");
  ASSERT_EQ(folder.load(d, {{"ucsList", list}}), "");
  ASSERT_EQ(d.ucsList.size(), 1u);
  EXPECT_EQ(d.ucsList.at("U1").origin, (math::Vector3{0, 2, 0}));
  EXPECT_EQ(d.ucsList.at("U1").baseType, 0);
  Drawing bad;
  EXPECT_NE(folder.load(bad, {{"ucsList", {5}}}), "");
}

// Loading currentUcs clears replacementUcs, sets modelUcs from the record and counts as one
// modification. A non-object currentUcs fails.
TEST(NativeViews, CurrentUcsReplacesTheDrawingsSystem) {
  Folder folder;
  Drawing d;
  Ucs named;
  named.name = "Named";
  d.replacementUcs = named;
  const std::uint64_t before = d.modificationCount;
  ASSERT_EQ(folder.load(d, {{"currentUcs", {{"originX", 3}}}}), "");
  EXPECT_FALSE(d.replacementUcs);
  EXPECT_EQ(d.modelUcs.origin, (math::Vector3{3, 0, 0}));
  EXPECT_EQ(d.modificationCount, before + 1);
  EXPECT_NE(folder.load(d, {{"currentUcs", 1}}), "");
}

// The save writes modelUcs when there is no replacement and the replacement when there is. With
// ucsInPaperSpace set, it writes "World" at the origin, which the round trip reads into modelUcs.
TEST(NativeViews, CurrentUcsIsWrittenAsTheUcsInForce) {
  Folder folder;
  Drawing d;
  d.modelUcs.origin = {1, 0, 0};
  EXPECT_EQ(folder.save(d)["currentUcs"]["originX"], 1.0);
  Ucs named;
  named.name = "Named";
  named.origin = {2, 0, 0};
  d.replacementUcs = named;
  EXPECT_EQ(folder.save(d)["currentUcs"]["name"], "Named");
  d.ucsInPaperSpace = true;
  EXPECT_EQ(folder.save(d)["currentUcs"]["name"], "World");
  EXPECT_EQ(folder.save(d)["currentUcs"]["originX"], 0.0);
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  EXPECT_EQ(back.modelUcs.name, "World");
}

// Nothing is written until an origin is set, and then all six are written. Slot 4 given to
// setUcsOrthoOrigin comes out as file element 3.
TEST(NativeViews, OrthographicOriginsTravelAllSixOrNone) {
  Folder folder;
  Drawing d;
  EXPECT_FALSE(folder.save(d).contains("ucsOrthoOrigins"));
  d.setUcsOrthoOrigin(4, {1, 2, 3});
  const Json origins = folder.save(d)["ucsOrthoOrigins"];
  ASSERT_EQ(origins.size(), 6u);
  EXPECT_EQ(origins[3], Json::array({1.0, 2.0, 3.0}));
  EXPECT_EQ(origins[0], Json::array({0.0, 0.0, 0.0}));

  // Reading puts file element i into ucsOrthoOrigins[i + 1], so the first triple lands at 1 and
  // the two-number third element leaves slot 3 at zero. The whole list counts as one modification.
  Drawing read;
  const Json some = Json::parse(R"([[1, 2, 3], "x", [4, 5], [0, 0, 0], [0, 0, 0], [0, 0, 0], [7, 7, 7]])");
  const std::uint64_t before = read.modificationCount;
  ASSERT_EQ(folder.load(read, {{"ucsOrthoOrigins", some}}), "");
  EXPECT_EQ(read.ucsOrthoOrigins[1], (math::Vector3{1, 2, 3}));
  EXPECT_EQ(read.ucsOrthoOrigins[3], (math::Vector3{}));
  EXPECT_EQ(read.modificationCount, before + 1);
}

}  // namespace
}  // namespace torv::engine
