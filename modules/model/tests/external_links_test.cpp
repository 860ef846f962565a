/*
 * Tests for links to other design files. linkPathText chooses the path text saved for a link: the
 * found file relative to the design's folder, or else the stored path. fullPath and relativePath
 * are the lexical path helpers underneath. linkStatusOf reports a component's or a derive
 * feature's link. resolveLinkFrom finds a linked file from the file that links to it. placesDesign
 * follows the links written in files on disk to tell whether, and through which files, one file
 * reaches a given design.
 */
#include <gtest/gtest.h>

#include <memory>

#include "design_file_fixtures.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/external_link.hpp"

// Links to other design files: their status records, the path text they
// are saved under, and following them from file to file on disk.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A design file that only says who it is and which designs it links to.
void writeLinkingFile(const fs::path& file, const std::string& identifier,
                      const std::vector<std::pair<std::string, std::string>>& links) {
  // Every link is written with component 5. The package holds just a manifest naming the
  // identifier and a refs list of path and design pairs.
  FileJson list = FileJson::array();
  for (const auto& [path, design] : links) list.push_back({{"component", 5}, {"path", path}, {"design", design}});
  writeFile(file, packageOf({{"manifest.json", dumped({{"format", 1}, {"design", identifier}})},
                             {"refs.json", dumped({{"format", 1}, {"links", list}})}}));
}

TEST(LinkPathText, FollowsTheFoundFileFromTheFolder) {
  // A found file inside the folder gives a path below it, and one outside gives a path climbing
  // with "..". Without a found file the stored path is used as it is, whatever the folder,
  // including an empty one.
  ExternalLink link{"x.kxdesign", "d", "s"};
  link.found = "/w/d/sub/x.kxdesign";
  EXPECT_EQ(linkPathText(link, "/w/d"), "sub/x.kxdesign");
  link.found = "/w/o/x.kxdesign";
  EXPECT_EQ(linkPathText(link, "/w/d"), "../o/x.kxdesign");
  link.found.clear();
  for (const char* folder : {"/w/d", "/elsewhere", ""}) EXPECT_EQ(linkPathText(link, folder), "x.kxdesign") << folder;
}

TEST(LinkPathText, ARelativeFolderIsTakenFromTheCurrentOne) {
  ExternalLink link{"stored", "d", "s"};
  // A relative folder is anchored at the current directory and normalised lexically, so
  // "parts/../other" acts as "other" and the found file becomes "../parts/x.kxdesign".
  link.found = fs::current_path() / "parts" / "x.kxdesign";
  EXPECT_EQ(linkPathText(link, "."), "parts/x.kxdesign");
  EXPECT_EQ(linkPathText(link, "parts/../other"), "../parts/x.kxdesign");
}

TEST(LinkPaths, FullAndRelativeForms) {
  // fullPath removes "." and ".." and anchors relative paths at the current directory.
  // relativePath gives "." for the same path and an empty path when one side is absolute and the
  // other is not.
  EXPECT_EQ(fullPath("/a/./b/../c"), fs::path("/a/c"));
  EXPECT_EQ(fullPath("rel/x"), (fs::current_path() / "rel" / "x").lexically_normal());
  const struct {
    const char* path;
    const char* base;
    const char* relative;
  } cases[] = {{"/a/b/c", "/a", "b/c"},  {"/a/b", "/a/c/d", "../../b"}, {"/a/b", "/a/b", "."},
               {"/a/b", "a", ""},        {"a/b", "/a", ""}};
  for (const auto& c : cases) EXPECT_EQ(relativePath(c.path, c.base), fs::path(c.relative)) << c.path << " " << c.base;
}

TEST(LinkStatus, ResolutionTexts) {
  // A value outside the named resolutions, such as 9, reads as "not found".
  const std::pair<LinkResolution, const char*> cases[] = {
      {LinkResolution::storedPath, "stored path"}, {LinkResolution::parentFolder, "parent folder"},
      {LinkResolution::searchPath, "search path"}, {LinkResolution::asked, "asked"},
      {LinkResolution::notFound, "not found"},     {static_cast<LinkResolution>(9), "not found"}};
  for (const auto& [by, text] : cases) EXPECT_EQ(linkResolutionText(by), text);
}

// For a component, feature stays empty and the status copies the link's fields. For a derive
// feature, the status carries the feature's component, here the root, and the feature's name, and
// a link never resolved reports notFound.
TEST(LinkStatus, OfAComponentAndOfADeriveFeatureAsTheirLinksStand) {
  Design d(sharedRegistry());
  const ComponentId arm = d.findOccurrence(ok(d.addComponent(d.root, "Arm", math::Matrix4{})))->component;
  ExternalLink link{"parts/arm.kxdesign", "aaaa", "s-1"};
  link.found = "/w/parts/arm.kxdesign";
  link.resolved = true;
  link.outOfDate = true;
  d.findComponent(arm)->external = link;
  const LinkStatus byComponent = linkStatusOf(d, arm);
  EXPECT_EQ(byComponent.component, arm);
  EXPECT_EQ(byComponent.feature, FeatureId());
  EXPECT_EQ(byComponent.name, "Arm");
  EXPECT_EQ(byComponent.path, "parts/arm.kxdesign");
  EXPECT_TRUE(byComponent.resolved);
  EXPECT_TRUE(byComponent.outOfDate);
  EXPECT_EQ(byComponent.found, fs::path("/w/parts/arm.kxdesign"));
  EXPECT_EQ(byComponent.by, LinkResolution::storedPath);
  EXPECT_TRUE(byComponent.note.empty());

  const FeatureId take = ok(d.addFeature("part", d.root, {}, "Take"));
  auto data = std::make_shared<DerivedData>();
  data->link = ExternalLink{"cast.kxdesign", "bbbb", "s-2"};
  d.feature(take)->derived = data;
  const LinkStatus byFeature = linkStatusOf(d, take);
  EXPECT_EQ(byFeature.component, d.root);
  EXPECT_EQ(byFeature.feature, take);
  EXPECT_EQ(byFeature.name, "Take");
  EXPECT_EQ(byFeature.path, "cast.kxdesign");
  EXPECT_FALSE(byFeature.resolved);
  EXPECT_EQ(byFeature.by, LinkResolution::notFound);
  EXPECT_TRUE(byFeature.note.empty());
}

// The stored path is tried first, against the linking file's folder or as it stands when absolute,
// with "./" normalised. Failing that, the file name is tried beside the linking file. Otherwise
// the result is an empty path.
TEST(ResolveLinkFrom, TheStoredPathThenTheFileNameBesideTheFile) {
  ScratchFolder scratch("resolve-link");
  fs::create_directories(scratch.path() / "a" / "parts");
  const fs::path from = scratch.path() / "a" / "top.kxdesign";
  writeFile(scratch.path() / "a" / "parts" / "x.kxdesign", Bytes{1});
  EXPECT_EQ(resolveLinkFrom(from, DesignLink{"parts/./x.kxdesign", "d"}), scratch.path() / "a" / "parts" / "x.kxdesign");
  const std::string absolute = (scratch.path() / "a" / "parts" / "x.kxdesign").string();
  EXPECT_EQ(resolveLinkFrom(from, DesignLink{absolute, "d"}), fs::path(absolute));
  // Moved next to the file that links to it: found by its name.
  writeFile(scratch.path() / "a" / "moved.kxdesign", Bytes{1});
  EXPECT_EQ(resolveLinkFrom(from, DesignLink{"../old/moved.kxdesign", "d"}), scratch.path() / "a" / "moved.kxdesign");
  EXPECT_TRUE(resolveLinkFrom(from, DesignLink{"../old/none.kxdesign", "d"}).empty());
  // A folder of the name is no file.
  EXPECT_TRUE(resolveLinkFrom(from, DesignLink{"parts", "d"}).empty());
}

// A link matches by the design identifier written in refs, so me.kxdesign need not exist. a
// reaches "mine" through b and returns "b.kxdesign", and direct names it itself and returns "". c
// goes through a and then b, so the list is comma-separated in walk order. b's link to a missing
// file is passed over.
TEST(PlacesDesign, FollowsLinksFromFileToFile) {
  ScratchFolder scratch("places-design");
  const fs::path& at = scratch.path();
  writeLinkingFile(at / "b.kxdesign", "bbbb", {{"missing.kxdesign", "zzzz"}, {"me.kxdesign", "mine"}});
  writeLinkingFile(at / "a.kxdesign", "aaaa", {{"b.kxdesign", "bbbb"}});
  writeLinkingFile(at / "direct.kxdesign", "dddd", {{"elsewhere/me.kxdesign", "mine"}});
  fs::create_directories(at / "deep");
  writeLinkingFile(at / "deep" / "c.kxdesign", "cccc", {{"../a.kxdesign", "aaaa"}});
  EXPECT_EQ(placesDesign(at / "a.kxdesign", "mine"), std::optional<std::string>("b.kxdesign"));
  EXPECT_EQ(placesDesign(at / "direct.kxdesign", "mine"), std::optional<std::string>(""));
  EXPECT_EQ(placesDesign(at / "deep" / "c.kxdesign", "mine"), std::optional<std::string>("a.kxdesign, b.kxdesign"));
  EXPECT_EQ(placesDesign(at / "a.kxdesign", "other"), std::nullopt);
}

// A ring of files without the design ends the walk; unreadable and foreign
// files on the way are passed over.
TEST(PlacesDesign, ARingWithoutTheDesignIsAbsent) {
  // p and q link to each other, and q also links to itself. note.kxdesign is not a package. The
  // walk still ends, with nothing found, and a start file that does not exist gives nothing as
  // well.
  ScratchFolder scratch("places-ring");
  const fs::path& at = scratch.path();
  writeLinkingFile(at / "p.kxdesign", "pppp", {{"q.kxdesign", "qqqq"}, {"note.kxdesign", "nnnn"}});
  writeLinkingFile(at / "q.kxdesign", "qqqq", {{"p.kxdesign", "pppp"}, {"q.kxdesign", "qqqq"}});
  writeFile(at / "note.kxdesign", Bytes{'h', 'i'});
  EXPECT_EQ(placesDesign(at / "p.kxdesign", "mine"), std::nullopt);
  EXPECT_EQ(placesDesign(at / "none.kxdesign", "mine"), std::nullopt);
}

}  // namespace
}  // namespace torv::kest::model
