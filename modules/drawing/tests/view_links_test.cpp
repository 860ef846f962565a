/*
 * Tests how a drawing's update policy is named and stored, and how resolveLink picks the design
 * file a view's link points to. The policy tests parse and print policy and link-state names, then
 * check that the policy is written on the sheet frame of the first sheet in tab order and still
 * reads back after a save and reopen. The ViewLinksResolve tests save designs into a fresh
 * temporary folder and resolve links against the drawing's folder and a search folder, checking
 * the chosen path, the stamp and the LinkState. The last test reads viewStatuses from a reopened
 * drawing.
 */
#include "torv/drawing/view_links.hpp"

#include "torv/drawing/update_policy.hpp"
#include "view_links_fixture.hpp"

namespace torv::kest::drawing::view_links_test {
namespace {

// Two different identifiers, so a file holding one design can be told apart from a file holding
// the other.
const std::string kViewLinksId = "0123456789abcdef0123456789abcdef";
const std::string kViewLinksOtherId = "fedcba9876543210fedcba9876543210";

TEST(ViewLinksPolicy, NamesParseExactlyAndPrintEveryValue) {
  // Only the exact lower-case names parse; a change of case, a trailing space or empty text gives
  // no policy.
  const struct { const char* text; std::optional<UpdatePolicy> policy; } cases[] = {
      {"request", UpdatePolicy::request}, {"open", UpdatePolicy::open}, {"automatic", UpdatePolicy::automatic},
      {"Open", std::nullopt}, {"open ", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(updatePolicyNamed(c.text), c.policy);
    // Each name that parses prints back as the same text.
    if (c.policy) EXPECT_EQ(updatePolicyName(*c.policy), c.text);
  }
  // Out-of-range values still print: a policy as "open", a link state as "unlinked".
  EXPECT_EQ(updatePolicyName(static_cast<UpdatePolicy>(9)), "open");
  EXPECT_EQ(linkStateName(LinkState::upToDate), "up_to_date");
  EXPECT_EQ(linkStateName(LinkState::outOfDate), "out_of_date");
  EXPECT_EQ(linkStateName(LinkState::otherDesign), "other_design");
  EXPECT_EQ(linkStateName(static_cast<LinkState>(7)), "unlinked");
}

// A default DrawingFile has no sheet frame, so the set call changes nothing and the policy still
// reads as open.
TEST(ViewLinksPolicy, WithoutASheetFrameItIsOpenAndCannotBeSet) {
  DrawingFile file;
  EXPECT_EQ(sheetFrameOf(file.drawing()), nullptr);
  file.setUpdatePolicy(UpdatePolicy::automatic);
  EXPECT_EQ(file.updatePolicy(), UpdatePolicy::open);
}

TEST(ViewLinksPolicy, LivesOnTheFirstSheetInTabOrder) {
  DrawingFile file = viewLinksDrawing(2);
  // The second sheet comes first in tab order.
  file.drawing().layouts.findByName("Sheet1")->tabOrder = 5;
  file.drawing().layouts.findByName("Sheet2")->tabOrder = 1;
  // Before any set, the policy reads as the default, open.
  EXPECT_EQ(file.updatePolicy(), UpdatePolicy::open);
  file.setUpdatePolicy(UpdatePolicy::automatic);
  // Finds the app record of kind "sheet" on a sheet; with none, an empty record comes back, so any
  // text looked up on it has no value.
  const auto frameRecord = [&](const char* sheet) {
    for (const auto& entity : file.drawing().layouts.findByName(sheet)->entities()) {
      auto record = detail::appRecordOf(*entity);
      if (record && record->kind == "sheet") return *record;
    }
    return detail::AppRecord{};
  };
  // The policy sits on Sheet2, first in tab order, beside the frame's size, and Sheet1's frame
  // gets no "update" field.
  EXPECT_EQ(frameRecord("Sheet2").text("update"), "automatic");
  EXPECT_EQ(frameRecord("Sheet2").text("size"), "ISO A4");
  EXPECT_FALSE(frameRecord("Sheet1").text("update").has_value());
  ViewLinksFolder folder;
  // Saved and reopened, so the policy is read from what the file stored.
  file = viewLinksReopen(file, folder.path() / "policy.kxcad");
  EXPECT_EQ(file.updatePolicy(), UpdatePolicy::automatic);

  // A text that is not exactly a policy reads as the default.
  auto* frame = sheetFrameOf(file.drawing());
  ASSERT_NE(frame, nullptr);
  auto record = *detail::appRecordOf(*frame);
  // A text differing only in case and a number stored under "update" both read as open.
  for (const auto& stored : {std::variant<std::string, double>(std::string("Open")),
                             std::variant<std::string, double>(2.0)}) {
    record.fields["update"] = stored;
    detail::writeAppRecord(file.drawing(), *frame, record);
    EXPECT_EQ(file.updatePolicy(), UpdatePolicy::open);
  }
}

// Each test gets its own temporary folder, removed when the test ends. save builds a one-block
// design with the given identifier, writes it (making parent folders) and returns its stamp.
class ViewLinksResolve : public ::testing::Test {
 protected:
  ViewLinksFolder folder;
  fs::path drawingFolder() const { return folder.path() / "drawings"; }
  fs::path search() const { return folder.path() / "search"; }
  std::string save(const std::string& identifier, const std::string& version, const fs::path& path) {
    return viewLinksSaveDesign(*viewLinksDesign(identifier, version), path);
  }
};

TEST_F(ViewLinksResolve, AMovedFileIsFoundBesideTheDrawing) {
  const fs::path stored = folder.path() / "elsewhere" / "a.kxdesign";
  const std::string stamp = save(kViewLinksId, "one", drawingFolder() / "a.kxdesign");
  // The stored path does not exist; the file is found by its name beside the drawing, and its
  // stamp matches, so it is up to date.
  const auto resolved = resolveLink(viewLinksLink(stored.string(), kViewLinksId, stamp), drawingFolder(), {search()});
  EXPECT_EQ(resolved.state, LinkState::upToDate);
  EXPECT_EQ(resolved.path, drawingFolder() / "a.kxdesign");
  EXPECT_EQ(resolved.stamp, stamp);
  // Moved into a search folder instead.
  fs::rename(drawingFolder() / "a.kxdesign", (fs::create_directories(search()), search() / "a.kxdesign"));
  // With stamp "old" no longer matching the file's, the moved file is found in the search folder
  // but reads out of date.
  const auto searched = resolveLink(viewLinksLink(stored.string(), kViewLinksId, "old"), drawingFolder(), {search()});
  EXPECT_EQ(searched.state, LinkState::outOfDate);
  EXPECT_EQ(searched.path, search() / "a.kxdesign");
}

TEST_F(ViewLinksResolve, ARelativePathTriesItsSubFolderThenTheDrawingFolder) {
  // The link path normalises to sub/a.kxdesign, which is tried first.
  const ViewLink link = viewLinksLink("sub/../sub/a.kxdesign", kViewLinksId, "s");
  auto resolved = resolveLink(link, drawingFolder(), {});
  // With no file anywhere, the state is unlinked, the path is the first candidate and the stamp is
  // empty.
  EXPECT_EQ(resolved.state, LinkState::unlinked);
  EXPECT_EQ(resolved.path, drawingFolder() / "sub" / "a.kxdesign");
  EXPECT_EQ(resolved.stamp, "");
  save(kViewLinksId, "flat", drawingFolder() / "a.kxdesign");
  // With only the flat file, the drawing folder itself is used; once sub/a.kxdesign exists it
  // wins.
  EXPECT_EQ(resolveLink(link, drawingFolder(), {}).path, drawingFolder() / "a.kxdesign");
  save(kViewLinksId, "nested", drawingFolder() / "sub" / "a.kxdesign");
  EXPECT_EQ(resolveLink(link, drawingFolder(), {}).path, drawingFolder() / "sub" / "a.kxdesign");
}

TEST_F(ViewLinksResolve, AnotherDesignGivesWayToTheRightOneFurtherOn) {
  save(kViewLinksOtherId, "other", drawingFolder() / "a.kxdesign");
  const ViewLink link = viewLinksLink("a.kxdesign", kViewLinksId, "s");
  // Alone, a design with another identifier gives otherDesign, its own path and no stamp.
  auto only = resolveLink(link, drawingFolder(), {search()});
  EXPECT_EQ(only.state, LinkState::otherDesign);
  EXPECT_EQ(only.path, drawingFolder() / "a.kxdesign");
  EXPECT_EQ(only.stamp, "");
  const std::string stamp = save(kViewLinksId, "right", search() / "a.kxdesign");
  auto found = resolveLink(link, drawingFolder(), {search()});
  // The right design further on is preferred; stamp "s" does not match its file, so it is out of
  // date but reports that file's stamp.
  EXPECT_EQ(found.state, LinkState::outOfDate);
  EXPECT_EQ(found.path, search() / "a.kxdesign");
  EXPECT_EQ(found.stamp, stamp);
  // An empty identifier takes the first design, whichever it is.
  auto any = resolveLink(viewLinksLink("a.kxdesign", "", "s"), drawingFolder(), {search()});
  EXPECT_EQ(any.path, drawingFolder() / "a.kxdesign");
  EXPECT_EQ(any.state, LinkState::outOfDate);
}

TEST_F(ViewLinksResolve, FoldersAndOtherFilesAreNeitherFoundNorForeign) {
  fs::create_directories(drawingFolder() / "a.kxdesign");
  fs::create_directories(search());
  std::ofstream(search() / "a.kxdesign") << "not a design";
  // A folder named like the design and a file that is not a design are skipped without counting as
  // another design, so the state is unlinked with the first candidate's path.
  auto resolved = resolveLink(viewLinksLink("a.kxdesign", kViewLinksId, "s"), drawingFolder(), {search()});
  EXPECT_EQ(resolved.state, LinkState::unlinked);
  EXPECT_EQ(resolved.path, drawingFolder() / "a.kxdesign");
  // A link with an empty design path resolves to an empty path.
  EXPECT_EQ(resolveLink(viewLinksLink("", kViewLinksId, "s"), drawingFolder(), {search()}).path, fs::path());
}

TEST_F(ViewLinksResolve, AnEmptyStampIsAlwaysOutOfDate) {
  // A design file whose manifest carries no stamp at all.
  fs::create_directories(drawingFolder());
  // The manifest names the design but has no stamp field.
  model::ZipWriter zip;
  zip.add("manifest.json", R"({"design": ")" + kViewLinksId + R"("})");
  const auto bytes = zip.finish();
  ASSERT_TRUE(bytes.has_value());
  std::ofstream(drawingFolder() / "a.kxdesign", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // The link stamp and the file's stamp are both empty, yet the state is out of date rather than
  // up to date.
  auto resolved = resolveLink(viewLinksLink("a.kxdesign", kViewLinksId, ""), drawingFolder(), {});
  EXPECT_EQ(resolved.state, LinkState::outOfDate);
  EXPECT_EQ(resolved.stamp, "");
}

TEST_F(ViewLinksResolve, StatusesFollowTheViewsThroughASavedDrawing) {
  const std::string stamp = save(kViewLinksId, "one", drawingFolder() / "a.kxdesign");
  DrawingFile file = viewLinksDrawing();
  // Front links to the saved design with its stamp; Side links to a file that was never written.
  viewLinksPlace(file, "Front", viewLinksLink("a.kxdesign", kViewLinksId, stamp));
  viewLinksPlace(file, "Side", viewLinksLink("gone.kxdesign", kViewLinksId, stamp));
  const fs::path path = drawingFolder() / "plan.kxcad";
  file = viewLinksReopen(file, path);
  // Relative links resolve against the folder of the drawing path given, and statuses come back in
  // placing order.
  const auto statuses = viewStatuses(file, path, {});
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].name, "Front");
  EXPECT_EQ(statuses[0].state, LinkState::upToDate);
  EXPECT_EQ(statuses[0].design, drawingFolder() / "a.kxdesign");
  EXPECT_EQ(statuses[1].name, "Side");
  EXPECT_EQ(statuses[1].state, LinkState::unlinked);
}

}  // namespace
}  // namespace torv::kest::drawing::view_links_test
