/*
 * Tests for loading a design whose components link to other files. loadDesign looks for each
 * linked file at its stored path, then beside the design, then in the search folders, and only
 * then asks the locate callback. It records how the file was found and adds a note when the file
 * has changed, is missing or holds another design. externalNotes checks again only the files
 * already found. updateExternal and updateExternals take a linked component's bodies again,
 * keeping the ids of bodies still present, and refuse links that are missing, foreign or would
 * contain the design itself.
 */
#include <gtest/gtest.h>

#include "linked_file_fixtures.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/external_updates.hpp"

// Finding the files of links again when a design is loaded, checking them,
// and taking linked components' bodies again.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// d.kxdesign in the scratch folder places x, linked as sub/x.kxdesign.
struct ExternalsFolder {
  ScratchFolder scratch{"external-updates"};
  // Members are initialised in declaration order, so scratch must come before top and the paths
  // built from it.
  fs::path top = scratch.path();
  fs::path design = top / "d.kxdesign";
  fs::path linked = top / "sub" / "x.kxdesign";
  std::string xIdentifier;

  ExternalsFolder() {
    // The identifier is kept so that saving again under it counts as a change to the same design.
    // Saving without it gives the file a new identifier, making it another design.
    xIdentifier = saveBoxDesign(linked, 10);
    saveLinkingDesign(design, {linked});
  }
  std::vector<LinkStatus> load(Design& d, const ResolveOptions& options = {}) const {
    return ok(loadDesign(d, design, options)).externals;
  }
};

const char* kExternalsGone =
    "\"x\" (sub/x.kxdesign) was not found: it is shown as it was when last saved, and marked unresolved.";

TEST(LoadExternals, EachPlaceInTurnAndHowTheFileWasFound) {
  const struct {
    const char* where;
    void (*arrange)(const ExternalsFolder&, ResolveOptions&);
    LinkResolution by;
    // Each arrange step moves the linked file or fills options before loading, which decides the
    // place where the file is found.
    const char* foundAt;  // relative to the scratch folder
  } cases[] = {
      {"at the stored path", [](const ExternalsFolder&, ResolveOptions&) {}, LinkResolution::storedPath, "sub/x.kxdesign"},
      {"beside the design",
       [](const ExternalsFolder& f, ResolveOptions&) { fs::rename(f.linked, f.top / "x.kxdesign"); },
       LinkResolution::parentFolder, "x.kxdesign"},
      {"in a search folder",
       [](const ExternalsFolder& f, ResolveOptions& o) {
         fs::create_directories(f.top / "lib");
         fs::rename(f.linked, f.top / "lib" / "x.kxdesign");
         // The first search folder does not exist and is passed over, so the file is found in the
         // second.
         o.searchFolders = {f.top / "nothing", f.top / "lib"};
       },
       LinkResolution::searchPath, "lib/x.kxdesign"},
      {"where the resolver says",
       [](const ExternalsFolder& f, ResolveOptions& o) {
         fs::rename(f.linked, f.top / "elsewhere.kxdesign");
         o.locate = [at = f.top / "elsewhere.kxdesign"](const Design&, ComponentId) { return at; };
       },
       LinkResolution::asked, "elsewhere.kxdesign"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ExternalsFolder f;
    ResolveOptions options;
    c.arrange(f, options);
    Design d(featureRegistry());
    const auto found = f.load(d, options);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].resolved);
    EXPECT_FALSE(found[0].outOfDate);
    EXPECT_EQ(found[0].by, c.by);
    EXPECT_EQ(found[0].found, fullPath(f.top / c.foundAt));
    EXPECT_EQ(found[0].note, "");
    const ExternalLink& link = *d.findComponent(found[0].component)->external;
    EXPECT_TRUE(link.resolved);
    EXPECT_EQ(link.found, fullPath(f.top / c.foundAt));
  }
}

// The file is at its stored path, so locate is never called.
TEST(LoadExternals, TheResolverIsAskedOnlyWhenNothingWasFound) {
  ExternalsFolder f;
  int asked = 0;
  ResolveOptions options;
  options.locate = [&](const Design&, ComponentId) -> std::optional<fs::path> {
    ++asked;
    return std::nullopt;
  };
  Design d(featureRegistry());
  EXPECT_TRUE(f.load(d, options)[0].resolved);
  EXPECT_EQ(asked, 0);
}

// Saving again under the same identifier with a 20 mm box changes the file. The note appears both
// on the link's status and as the last of the load's notes.
TEST(LoadExternals, AChangedFileIsOutOfDateWithItsNote) {
  ExternalsFolder f;
  saveBoxDesign(f.linked, 20, f.xIdentifier);
  Design d(featureRegistry());
  auto loaded = ok(loadDesign(d, f.design, ResolveOptions{}));
  ASSERT_EQ(loaded.externals.size(), 1u);
  EXPECT_TRUE(loaded.externals[0].resolved);
  EXPECT_TRUE(loaded.externals[0].outOfDate);
  const std::string note = "\"x\" has changed since its shapes were taken: update it to see the change.";
  EXPECT_EQ(loaded.externals[0].note, note);
  EXPECT_EQ(loaded.notes.back(), note);
  EXPECT_TRUE(d.findComponent(loaded.externals[0].component)->external->outOfDate);
}

// Every place fails, so locate is asked exactly once. found keeps the full form of the stored
// path, and the bodies saved with the design stay.
TEST(LoadExternals, AMissingFileStaysWhereItWasFirstLookedFor) {
  ExternalsFolder f;
  fs::remove(f.linked);
  int asked = 0;
  ResolveOptions options;
  options.locate = [&](const Design&, ComponentId) -> std::optional<fs::path> {
    ++asked;
    return std::nullopt;
  };
  Design d(featureRegistry());
  const auto found = f.load(d, options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(found[0].resolved);
  EXPECT_EQ(found[0].by, LinkResolution::notFound);
  EXPECT_EQ(found[0].found, fullPath(f.linked));
  EXPECT_EQ(found[0].note, kExternalsGone);
  const ExternalLink& link = *d.findComponent(found[0].component)->external;
  EXPECT_FALSE(link.resolved);
  EXPECT_EQ(link.found, fullPath(f.linked));
  EXPECT_EQ(d.findComponent(found[0].component)->bodies.size(), 1u) << "the bodies as last saved stay";
}

// A file with another identifier at the stored path is named in the note but not taken, so the
// link stays unresolved.
TEST(LoadExternals, AnotherDesignAtThePlaceIsNamedAndNotTaken) {
  ExternalsFolder f;
  saveBoxDesign(f.linked, 10);  // a new identifier
  Design d(featureRegistry());
  const auto found = f.load(d);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].resolved);
  EXPECT_EQ(found[0].note,
            "\"x\" (sub/x.kxdesign) was not found; x.kxdesign is another design: it is shown as it was when last "
            "saved, and marked unresolved.");
}

// The copy is loaded from two folders deeper than the design. Its link still resolves through
// storedPath to the original sub/x.kxdesign.
TEST(LoadExternals, AKeptVersionFindsLinksStoredAgainstTheMainFolder) {
  ExternalsFolder f;
  const fs::path kept = f.top / ".history" / "v1" / "d.kxdesign";
  fs::create_directories(kept.parent_path());
  fs::copy_file(f.design, kept);
  Design d(featureRegistry());
  const auto found = ok(loadDesign(d, kept, ResolveOptions{})).externals;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].resolved);
  EXPECT_EQ(found[0].by, LinkResolution::storedPath);
  EXPECT_EQ(found[0].found, fullPath(f.linked));
}

// A resave under the same identifier marks the link out of date. Removing the file makes it
// unresolved and clears outOfDate. Putting the file back does not resolve it again, since only
// loading searches.
TEST(ExternalNotes, ChecksOnlyWhatWasFound) {
  ExternalsFolder f;
  Design d(featureRegistry());
  const ComponentId x = f.load(d)[0].component;

  EXPECT_EQ(externalNotes(d)[0].note, "");
  saveBoxDesign(f.linked, 20, f.xIdentifier);
  auto notes = externalNotes(d);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].outOfDate);
  EXPECT_EQ(notes[0].note, "\"x\" has changed since its shapes were taken: update it to see the change.");

  const Bytes kept = fileBytes(f.linked);
  fs::remove(f.linked);
  notes = externalNotes(d);
  EXPECT_FALSE(notes[0].resolved);
  EXPECT_FALSE(d.findComponent(x)->external->outOfDate);
  EXPECT_EQ(notes[0].note, kExternalsGone);

  writeFile(f.linked, kept);
  EXPECT_FALSE(externalNotes(d)[0].resolved) << "only loading looks for a file again";
}

// A derive feature's note names the feature. Once the file is missing, the note gives the file's
// full path in generic form.
TEST(ExternalNotes, DeriveFeaturesHaveTheirOwnSentences) {
  ExternalsFolder f;
  Design d(featureRegistry());
  DeriveOptions options;
  options.mirror = "none";
  options.scale = "1";
  const FeatureId take = ok(addDerive(d, f.linked, d.root, options));
  saveBoxDesign(f.linked, 20, f.xIdentifier);
  auto notes = externalNotes(d);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].feature, take);
  EXPECT_EQ(notes[0].note, "\"Derived x\" takes from a file that has changed since: update it to see the change.");
  fs::remove(f.linked);
  notes = externalNotes(d);
  EXPECT_EQ(notes[0].note, "\"Derived x\" takes from " + fullPath(f.linked).generic_string() +
                               ", which was not found: it keeps what it took.");
}

// x with the bodies Keep and Drop; then saved again with Keep grown and
// Drop gone.
TEST(UpdateExternal, KeepsTheIdsOfBodiesStillThereAndDropsTheRest) {
  // The source's bodies are Keep and Drop, so bodies[1] removed below is Drop. Both shape and
  // givenShape are grown to 20.
  ScratchFolder scratch("external-update");
  const fs::path x = scratch.path() / "x.kxdesign";
  Design source(featureRegistry());
  const BodyId keep = ok(source.addBody(source.root, box(10), "Keep"));
  (void)ok(source.addBody(source.root, box(3), "Drop"));
  (void)ok(saveDesign(source, x, SaveOptions{}));

  Design d(featureRegistry());
  const ComponentId c = d.findOccurrence(ok(insertComponent(d, x, d.root, math::Matrix4{}, "")))->component;
  const std::vector<BodyId> before = d.findComponent(c)->bodies;
  ASSERT_EQ(before.size(), 2u);

  (void)ok(source.removeBody(source.findComponent(source.root)->bodies[1]));
  source.findBody(keep)->shape = box(20);
  source.findBody(keep)->givenShape = box(20);
  (void)ok(saveDesign(source, x, SaveOptions{}));
  EXPECT_EQ(externalNotes(d)[0].outOfDate, true);

  {
    // updateExternals returns how many components it updated, here one.
    auto t = d.beginTransaction("update");
    EXPECT_EQ(ok(updateExternals(d)), 1u);
    t.commit();
  }
  const Component& after = *d.findComponent(c);
  ASSERT_EQ(after.bodies.size(), 1u);
  // Keep's old id stays and now bounds a 20 mm box, while Drop's id no longer finds a body. The
  // link takes the file's current stamp, so a second run updates nothing.
  EXPECT_EQ(after.bodies[0], before[0]);
  expectNear(d.findBody(before[0])->shape.bounds().max, {20, 20, 20}, "grown", 1e-9);
  EXPECT_EQ(d.findBody(before[1]), nullptr);
  EXPECT_FALSE(after.external->outOfDate);
  EXPECT_EQ(after.external->stamp, ok(readDesignStamp(x)).stamp);
  EXPECT_EQ(ok(updateExternals(d)), 0u) << "nothing is out of date any more";
}

TEST(UpdateExternals, ReturnsTheFailureOfAnUpdate) {
  ExternalsFolder f;
  Design d(featureRegistry());
  const ComponentId x = f.load(d)[0].component;
  (void)setComponentLinkPath(d, x, fullPath(f.linked), true, true);
  saveBoxDesign(f.linked, 10);
  expectRefusal(updateExternals(d), core::code::refused, "\"x\" cannot be updated: x.kxdesign is another design now");
}

TEST(UpdateExternal, Refusals) {
  ScratchFolder scratch("external-update-refusals");
  const fs::path x = scratch.path() / "x.kxdesign";
  saveBoxDesign(x, 10);
  const auto linkedDesign = [&](Design& d) {
    return d.findOccurrence(ok(insertComponent(d, x, d.root, math::Matrix4{}, "")))->component;
  };
  {
    Design d(featureRegistry());
    // The root has no external link, so it cannot be updated.
    expectRefusal(updateExternal(d, d.root), core::code::refused, "only another design's file is updated");
  }
  {
    Design d(featureRegistry());
    const ComponentId c = linkedDesign(d);
    (void)setComponentLinkPath(d, c, x, false, false);
    d.findComponent(c)->external->path = "parts/x.kxdesign";
    expectRefusal(updateExternal(d, c), core::code::refused,
                  "\"x\" cannot be updated: its file (parts/x.kxdesign) was not found");
  }
  {
    Design d(featureRegistry());
    const ComponentId c = linkedDesign(d);
    // Saving again without the identifier gives x a new one, so the linked file now holds another
    // design.
    saveBoxDesign(x, 10);
    expectRefusal(updateExternal(d, c), core::code::refused, "\"x\" cannot be updated: x.kxdesign is another design now");
  }
  {
    Design d(featureRegistry());
    // A fixed identifier lets "again" link to d by name.
    d.identifier = "00000000000000000000000000000001";
    const ComponentId c = linkedDesign(d);
    (void)ok(d.renameComponent(c, "Holder"));
    const fs::path self = scratch.path() / "self.kxdesign";
    (void)ok(saveDesign(d, self, SaveOptions{}));
    Design again(featureRegistry());
    // again takes x's identifier and links to self, which holds d. Once saved over x, x places d,
    // and updating d's link to x would make d contain itself. The refusal names the component as
    // renamed.
    again.identifier = d.findComponent(c)->external->design;
    linkWithoutChecks(again, self, d.identifier);
    (void)ok(saveDesign(again, x, SaveOptions{}));
    expectRefusal(updateExternal(d, c), core::code::refused,
                  "\"Holder\" cannot be updated: x.kxdesign places this design now, and would contain itself");
  }
}

}  // namespace
}  // namespace torv::kest::model
