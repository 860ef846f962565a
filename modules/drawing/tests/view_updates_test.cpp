/*
 * Tests the updating of drawing views linked to design files. A fixture saves designs into a
 * folder beside a drawing, places views that link to them, reopens the drawing and runs the
 * update. Each test then checks which view names land in the report's updated, failed and left
 * lists, and which stamp each view keeps. Other tests drive updateWith with a hand-written source
 * callback, update from an already open design, and check the shading function built from files
 * and the date text.
 */
#include "torv/drawing/view_updates.hpp"

#include <algorithm>
#include <thread>

#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/placed_view.hpp"
#include "view_links_fixture.hpp"

namespace torv::kest::drawing::view_links_test {
namespace {

// The design identifier shared by the linked views and saved designs; tests that need a mismatch
// use "ffff" or an empty identifier instead.
const std::string kViewLinksUpdateId = "00112233445566778899aabbccddeeff";

// Each test gets its own folder holding the drawing and its designs, so a link's relative name
// such as "a.kxdesign" resolves beside the drawing.
class ViewLinksUpdate : public ::testing::Test {
 protected:
  ViewLinksFolder folder;
  fs::path drawingPath() const { return folder.path() / "plan.kxcad"; }
  fs::path designPath(const char* name = "a.kxdesign") const { return folder.path() / name; }
  // Gives the stamp of the first view with that name, or "(no view)", so a missing view fails the
  // comparison with a readable value instead of crashing.
  std::string stampOfView(const DrawingFile& file, const std::string& name) const {
    for (const auto& view : viewsOf(file)) {
      if (view.name == name) return view.link.stamp;
    }
    return "(no view)";
  }
  // `all` asks for every view, not only changed ones. An error records a test failure and returns
  // an empty report, so the checks that follow still run.
  UpdateReport update(DrawingFile& file, bool all) const {
    auto report = updateViews(file, drawingPath(), model::featureRegistry(), {all, {}});
    EXPECT_FALSE(core::isError(report));
    return core::isError(report) ? UpdateReport{} : core::valueOf(report);
  }
};

// Front's stamp matches the saved design, so it is up to date and untouched. Lost names a file
// that does not exist, so it is left as unlinked, with its path resolved against the folder.
// Asking for all recomputes Front, and its stamp stays the same.
TEST_F(ViewLinksUpdate, OnlyChangedViewsAreRecomputedUnlessAllAreAsked) {
  const std::string stamp = viewLinksSaveDesign(*viewLinksDesign(kViewLinksUpdateId, "one"), designPath());
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", kViewLinksUpdateId, stamp));
  viewLinksPlace(file, "Lost", viewLinksLink("lost.kxdesign", kViewLinksUpdateId, stamp));
  file = viewLinksReopen(file, drawingPath());

  auto report = update(file, false);
  EXPECT_TRUE(report.updated.empty());
  EXPECT_TRUE(report.failed.empty());
  ASSERT_EQ(report.left.size(), 1u);
  EXPECT_EQ(report.left[0].name, "Lost");
  EXPECT_EQ(report.left[0].state, LinkState::unlinked);
  EXPECT_EQ(report.left[0].design, folder.path() / "lost.kxdesign");

  report = update(file, true);
  EXPECT_EQ(report.updated, std::vector<std::string>{"Front"});
  EXPECT_EQ(stampOfView(file, "Front"), stamp);
}

// Both views were placed at the old stamp. Saving different content gives a new stamp, and both
// views move to it in placement order.
TEST_F(ViewLinksUpdate, TwoChangedViewsOfOneFileTakeItsNewStamp) {
  const std::string old = viewLinksSaveDesign(*viewLinksDesign(kViewLinksUpdateId, "one"), designPath());
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", kViewLinksUpdateId, old));
  viewLinksPlace(file, "Top", viewLinksLink("a.kxdesign", kViewLinksUpdateId, old));
  file = viewLinksReopen(file, drawingPath());
  const std::string now = viewLinksSaveDesign(*viewLinksDesign(kViewLinksUpdateId, "two"), designPath());
  ASSERT_NE(now, old);

  const auto report = update(file, false);
  EXPECT_EQ(report.updated, (std::vector<std::string>{"Front", "Top"}));
  EXPECT_TRUE(report.failed.empty());
  // Checking again after a reopen shows the new stamps survive the round trip through the drawing
  // path.
  file = viewLinksReopen(file, drawingPath());
  for (const auto& status : viewStatuses(file, drawingPath(), {})) {
    EXPECT_EQ(status.state, LinkState::upToDate) << status.name;
  }
  EXPECT_EQ(stampOfView(file, "Top"), now);
}

// The broken design fails to load whatever stamp a view holds: old, matching or empty. Each of the
// three views fails with the same reason, none is left or updated, and Front keeps its old stamp.
TEST_F(ViewLinksUpdate, ADesignThatWillNotOpenIsReportedForEveryViewOnIt) {
  viewLinksWriteBrokenDesign(designPath(), kViewLinksUpdateId);
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", kViewLinksUpdateId, "s-old"));
  viewLinksPlace(file, "Current", viewLinksLink("a.kxdesign", kViewLinksUpdateId, "s-broken"));
  viewLinksPlace(file, "Top", viewLinksLink("a.kxdesign", kViewLinksUpdateId, ""));
  file = viewLinksReopen(file, drawingPath());

  // The expected reason is built from the loader's own message, so the test does not depend on
  // that wording.
  model::Design probe(model::featureRegistry());
  auto loaded = model::loadDesign(probe, designPath(), {});
  ASSERT_TRUE(core::isError(loaded));
  const std::string reason = "its design could not be opened: " + core::errorOf(loaded).message;

  const auto report = update(file, false);
  EXPECT_TRUE(report.updated.empty());
  EXPECT_TRUE(report.left.empty());
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Front", reason}, {"Current", reason}, {"Top", reason}};
  EXPECT_EQ(report.failed, expected);
  EXPECT_EQ(stampOfView(file, "Front"), "s-old");
}

// The callback sees each view's status before acting, and all three start up_to_date with an empty
// stamp. A throw becomes a failure carrying the exception's message. Returning null after setting
// a state leaves the view with that state. Returning a design updates the view with the stamp the
// callback wrote.
TEST_F(ViewLinksUpdate, SourceFailuresAndThrowsStayWithTheirView) {
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", "", ""));
  viewLinksPlace(file, "Side", viewLinksLink("a.kxdesign", "", ""));
  viewLinksPlace(file, "Top", viewLinksLink("a.kxdesign", "", ""));
  const auto design = viewLinksDesign(kViewLinksUpdateId, "one");
  std::vector<std::string> seen;
  const auto report = updateWith(file, [&](const PlacedView& view, std::string& stamp,
                                           ViewStatus& status) -> const model::Design* {
    seen.push_back(status.name + "/" + linkStateName(status.state) + "/" + stamp);
    stamp = "given";
    if (view.name == "Side") throw std::runtime_error("the side broke");
    if (view.name == "Top") {
      status.state = LinkState::otherDesign;
      return nullptr;
    }
    return design.get();
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Front/up_to_date/", "Side/up_to_date/", "Top/up_to_date/"}));
  EXPECT_EQ(report.updated, std::vector<std::string>{"Front"});
  EXPECT_EQ(report.failed, (std::vector<std::pair<std::string, std::string>>{{"Side", "the side broke"}}));
  ASSERT_EQ(report.left.size(), 1u);
  EXPECT_EQ(report.left[0].state, LinkState::otherDesign);
  EXPECT_EQ(stampOfView(file, "Front"), "given");
}

// Only views whose identifier matches the open design are considered, so Foreign keeps "old". Same
// already carries the design's stamp and moves only when all are asked for.
TEST_F(ViewLinksUpdate, FromAnOpenDesignOnlyItsChangedViewsMove) {
  const auto design = viewLinksDesign(kViewLinksUpdateId, "one");
  const std::string now = core::valueOf(model::stampOf(*design));
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Same", viewLinksLink("a.kxdesign", kViewLinksUpdateId, now));
  viewLinksPlace(file, "Changed", viewLinksLink("a.kxdesign", kViewLinksUpdateId, "old"));
  viewLinksPlace(file, "Foreign", viewLinksLink("b.kxdesign", "ffff", "old"));
  file = viewLinksReopen(file, drawingPath());

  auto report = updateViewsFrom(file, *design, false);
  ASSERT_FALSE(core::isError(report));
  EXPECT_EQ(core::valueOf(report).updated, std::vector<std::string>{"Changed"});
  EXPECT_TRUE(core::valueOf(report).left.empty());
  EXPECT_EQ(stampOfView(file, "Changed"), now);
  EXPECT_EQ(stampOfView(file, "Foreign"), "old");
  report = updateViewsFrom(file, *design, true);
  EXPECT_EQ(core::valueOf(report).updated, (std::vector<std::string>{"Same", "Changed"}));

  // An empty identifier matches only a design without one.
  DrawingFile blank = viewLinksDrawing();
  viewLinksPlace(blank, "Empty", viewLinksLink("a.kxdesign", "", ""));
  EXPECT_TRUE(core::valueOf(updateViewsFrom(blank, *design, true)).updated.empty());
  const auto unnamed = viewLinksDesign("", "");
  EXPECT_EQ(core::valueOf(updateViewsFrom(blank, *unnamed, false)).updated, std::vector<std::string>{"Empty"});
}

// Shading gives nothing for a design that fails to load and nothing for one that is missing. This
// holds whether it is called on the original, on a copy or from another thread.
TEST_F(ViewLinksUpdate, ShadingGivesNothingForFailedOrMissingDesigns) {
  viewLinksWriteBrokenDesign(designPath(), kViewLinksUpdateId);
  DrawingFile file = viewLinksDrawing();
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", kViewLinksUpdateId, "s"));
  viewLinksPlace(file, "Lost", viewLinksLink("lost.kxdesign", kViewLinksUpdateId, "s"));
  const auto views = viewsOf(file);
  // The last argument is the resolution in pixels per millimetre, as in the shaded test below.
  const ShadingFunction shading = shadingFromFiles(drawingPath(), model::featureRegistry(), {}, 96);
  const ShadingFunction copy = shading;  // NOLINT: the copy shares the cache
  // The design does not load: every way gives no picture, from copies and
  // from another thread.
  EXPECT_FALSE(shading(views[0]).has_value());
  // Removing the file between calls checks that a copy also gives nothing once the design is
  // missing rather than broken.
  fs::remove(designPath());
  EXPECT_FALSE(copy(views[0]).has_value());
  EXPECT_FALSE(copy(views[1]).has_value());
  std::thread other([&] { EXPECT_FALSE(shading(views[0]).has_value()); });
  other.join();
}

TEST_F(ViewLinksUpdate, ShadingPaintsAShadedViewFromTheDesignBesideTheDrawing) {
  const auto design = viewLinksDesign(kViewLinksUpdateId, "one");
  const std::string stamp = viewLinksSaveDesign(*design, designPath());
  DrawingFile file = viewLinksDrawing();
  ViewLink link = viewLinksLink("a.kxdesign", kViewLinksUpdateId, stamp);
  // The view looks from eye direction (0, -1, 0) with z up and asks for the shaded style. Shading
  // reads this stored definition.
  link.definition = R"({"toEye": [0, -1, 0], "up": [0, 0, 1], "style": "shaded"})";
  // Placed with its curves: a view without any has nothing to shade.
  const auto definition = definitionFromJson(link.definition);
  ASSERT_TRUE(definition.has_value());
  auto curves = computeView(*design, *definition);
  ASSERT_FALSE(core::isError(curves)) << core::errorOf(curves).message;
  ASSERT_FALSE(core::isError(
      placeView(file, "Sheet1", "Front", *definition, std::move(core::valueOf(curves)), {100, 100}, link)));
  const auto views = viewsOf(file);
  ASSERT_EQ(views.size(), 1u);
  const ShadingFunction shading = shadingFromFiles(drawingPath(), model::featureRegistry(), {}, 4);

  const auto picture = shading(views[0]);
  ASSERT_TRUE(picture.has_value());
  ASSERT_GT(picture->width, 0);
  ASSERT_GT(picture->height, 0);
  // One 32-bit value per pixel, so the count must equal width times height.
  EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(picture->width) * picture->height);
  // The block's 10 x 2 mm front at 4 pixels per millimetre covers most of
  // the picture; the margin stays transparent.
  const auto opaque = std::count_if(picture->pixels.begin(), picture->pixels.end(),
                                    [](std::uint32_t pixel) { return (pixel >> 24) == 255; });
  EXPECT_GT(opaque, picture->pixels.size() / 2);
  // The first pixel lies in the margin, so its alpha is zero.
  EXPECT_EQ(picture->pixels.front() >> 24, 0u);

  // Asked again, the kept design gives the same picture; once the file is
  // gone the view is no longer linked and keeps its line work.
  const auto again = shading(views[0]);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->pixels, picture->pixels);
  fs::remove(designPath());
  EXPECT_FALSE(shading(views[0]).has_value());
}

// The text has the form YYYY-MM-DD: ten characters, dashes at positions 4 and 7, digits elsewhere.
// The actual date is not compared, so the test passes on any day.
TEST(ViewLinksToday, IsALocalDateInDigits) {
  const std::string today = todayText();
  ASSERT_EQ(today.size(), 10u);
  for (std::size_t i = 0; i < today.size(); ++i) {
    if (i == 4 || i == 7) {
      EXPECT_EQ(today[i], '-');
    } else {
      EXPECT_TRUE(today[i] >= '0' && today[i] <= '9') << today;
    }
  }
}

}  // namespace
}  // namespace torv::kest::drawing::view_links_test
