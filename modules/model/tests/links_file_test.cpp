/*
 * Tests for refs.json, the package entry that stores a design's links to other design files. Links
 * are written through packedDesign and read back through DesignFile::unpack. withRefs rebuilds a
 * package around a chosen refs.json so that each malformed case can be checked to refuse and leave
 * the loaded design as it was. Other tests check that a link to an unknown feature type is written
 * back verbatim. They also check how linkPathText and saveDesign decide whether a stored path is
 * recomputed for a new folder, and how readDesignLinks lists links from a file without loading the
 * design.
 */
#include <gtest/gtest.h>

#include <functional>

#include "design_file_fixtures.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/external_link.hpp"

// refs.json: the links of a design to other design files, kept as text.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The root places Arm, another design's file, and Frame, which places Bolt.
struct Linked {
  Design d{sharedRegistry()};
  ComponentId arm, frame;

  Linked() {
    arm = d.findOccurrence(ok(d.addComponent(d.root, "Arm", math::Matrix4{})))->component;
    frame = d.findOccurrence(ok(d.addComponent(d.root, "Frame", math::Matrix4{})))->component;
    (void)ok(d.addComponent(frame, "Bolt", math::Matrix4{}));
    // Only Arm gets a link. Frame places Bolt, which is why a link read for Frame is refused.
    d.findComponent(arm)->external = ExternalLink{"parts/arm.kxdesign", "aaaa", "s-7"};
  }
};

// The package of the design with refs.json replaced by `refs` (none when empty).
Bytes withRefs(const Design& d, const std::string& refs) {
  // manifest.json and design.json are taken from a real package, so refs.json is the only entry
  // that varies between cases.
  const Bytes file = packedDesign(d);
  std::vector<std::pair<std::string, std::string>> entries{{"manifest.json", entryText(file, "manifest.json")},
                                                           {"design.json", entryText(file, "design.json")}};
  if (!refs.empty()) entries.emplace_back("refs.json", refs);
  return packageOf(entries);
}

// The links text is pasted in as given, so a caller joins several link objects with commas.
std::string refsWith(const std::string& links) { return "{\"format\": 1, \"links\": [" + links + "]}"; }

// The written entry is two-space indented, with keys in the order component, path, design, stamp.
// After reading it back, found is empty and resolved and outOfDate are false, and packing again
// reproduces the same text.
TEST(LinksFile, AComponentsLinkIsWrittenAndReadAsText) {
  Linked l;
  const Bytes file = packedDesign(l.d);
  EXPECT_EQ(entryText(file, "refs.json"), "{\n  \"format\": 1,\n  \"links\": [\n    {\n      \"component\": " +
                                              std::to_string(l.arm.value) +
                                              ",\n      \"path\": \"parts/arm.kxdesign\",\n      \"design\": \"aaaa\",\n"
                                              "      \"stamp\": \"s-7\"\n    }\n  ]\n}\n");
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, file));
  const ExternalLink& link = *loaded.findComponent(l.arm)->external;
  EXPECT_EQ(link.path, "parts/arm.kxdesign");
  EXPECT_EQ(link.design, "aaaa");
  EXPECT_EQ(link.stamp, "s-7");
  EXPECT_TRUE(link.found.empty());
  EXPECT_FALSE(link.resolved || link.outOfDate);
  EXPECT_EQ(loaded.externalComponents(), std::vector<ComponentId>{l.arm});
  EXPECT_EQ(entryText(packedDesign(loaded), "refs.json"), entryText(file, "refs.json"));
}

// A design without links writes no refs.json, and a package without one loads with no linked
// components. An unknown format number such as 7 is still read rather than refused.
TEST(LinksFile, NoLinksNoRefs) {
  Design d(sharedRegistry());
  const Bytes file = packedDesign(d);
  ZipReader zip(file);
  EXPECT_FALSE(zip.readEntry("refs.json"));
  Linked l;
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, withRefs(l.d, "")));
  EXPECT_TRUE(loaded.externalComponents().empty());
  (void)ok(DesignFile::unpack(loaded, withRefs(l.d, "{\"format\": 7, \"links\": []}")));
  const std::string arm = std::to_string(l.arm.value);
  (void)ok(DesignFile::unpack(
      loaded, withRefs(l.d, "{\"format\": 7, \"links\": [{\"component\": " + arm +
                                ", \"path\": \"a\", \"design\": \"b\", \"stamp\": \"\"}]}")));
  EXPECT_EQ(loaded.findComponent(l.arm)->external->path, "a");
}

TEST(LinksFile, RefusalsSayWhatIsWrongWithALink) {
  Linked l;
  Design plain(sharedRegistry());
  const FeatureId part = ok(l.d.addFeature("part", l.d.root, {}, "Boss"));
  const FeatureId take = ok(l.d.addFeature("part", l.d.root, {}, "Take"));
  // Take gets an empty derived record, so it counts as a feature that takes from another design;
  // Boss does not.
  l.d.feature(take)->derived = std::make_shared<DerivedData>();
  // Arm's link is dropped, so refs.json is the only place links come from while loading.
  l.d.findComponent(l.arm)->external.reset();
  const std::string arm = std::to_string(l.arm.value), frame = std::to_string(l.frame.value);
  const std::string root = std::to_string(l.d.root.value);
  // Builds one component link whose design defaults to b; an empty design triggers the
  // no-file-or-no-design refusal.
  auto component = [](const std::string& id, const std::string& design = "b") {
    return "{\"component\": " + id + ", \"path\": \"a\", \"design\": \"" + design + "\", \"stamp\": \"\"}";
  };
  const std::string L = "refs.json: a link";
  // The root and id 999 are both reported as not in the file, and 0 is not an id. A component
  // named twice, or one that places others, is refused by its name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[]", "its refs.json cannot be read"},
      {"{\"format\": 1}", "refs.json has no \"links\""},
      {"{\"links\": {}}", "refs.json: \"links\" must be a list"},
      {refsWith("3"), L + " is not an object"},
      {refsWith(component("999")), L + " is to a component that is not in the file"},
      {refsWith(component(root)), L + " is to a component that is not in the file"},
      {refsWith(component("0")), L + ": \"component\" must be an id"},
      {refsWith(component(arm) + ", " + component(arm)), L + ": component \"Arm\" has two"},
      {refsWith(component(arm, "")), L + ": component \"Arm\" has no file or no design"},
      {refsWith("{\"component\": " + arm + ", \"path\": 1, \"design\": \"b\", \"stamp\": \"\"}"),
       L + ": \"path\" must be text"},
      {refsWith("{\"component\": " + arm + ", \"path\": \"a\", \"design\": \"b\"}"), L + " has no \"stamp\""},
      {refsWith(component(frame)), L + ": component \"Frame\" places components of its own"},
      {refsWith("{\"feature\": " + std::to_string(part.value) + "}"),
       L + " is to a feature that takes nothing from another design"},
      {refsWith("{\"feature\": 999}"), L + " is to a feature that takes nothing from another design"},
      {refsWith("{\"feature\": 0}"), L + ": \"feature\" must be an id"},
      {refsWith("{\"feature\": " + std::to_string(take.value) + ", \"path\": \"a\", \"design\": \"\", \"stamp\": \"\"}"),
       L + ": \"Take\" has no file or no design"},
  };
  for (const auto& [refs, says] : cases) {
    SCOPED_TRACE(says);
    Design loaded(sharedRegistry());
    withHistory(loaded);
    const Before before(loaded);
    // Every refusal has code damaged, with the specific reason wrapped in the
    // file-cannot-be-opened sentence. Before compares the loaded design, history included, with
    // its state before the load.
    expectRefusal(DesignFile::unpack(loaded, withRefs(l.d, refs)), core::code::damaged,
                  "The file cannot be opened: " + says + ".");
    EXPECT_EQ(Before(loaded), before);
  }
}

// The link record of a feature whose type this program does not have goes
// back into the file as it was read, before every other link.
TEST(LinksFile, AnUnknownFeaturesLinkIsCarriedUnchanged) {
  Linked l;
  const Bytes file = packedDesign(l.d);
  FileJson document = entryJson(file, "design.json");
  // Feature 300 has type zzz, which the registry does not know.
  document["features"].push_back(FileJson::parse(R"({"id": 300, "type": "zzz", "name": "Odd", "component": 1})"));
  // The record carries a backslash path and keys the program does not use, all of which must
  // survive. The comparison goes through a reparsed dump so that spacing does not matter.
  const std::string carried = R"({"feature":300,"path":"C:\\x.kxdesign","extra":[1,{"é":null}]})";
  const std::string refs = refsWith(entryJson(file, "refs.json")["links"][0].dump() + ", " + carried);
  const Bytes withOdd = packageOf(
      {{"manifest.json", entryText(file, "manifest.json")}, {"design.json", dumped(document)}, {"refs.json", refs}});
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, withOdd));
  const FileJson links = entryJson(packedDesign(loaded), "refs.json")["links"];
  ASSERT_EQ(links.size(), 2u);
  // The carried record is written first, ahead of Arm's link.
  EXPECT_EQ(links[0].dump(), FileJson::parse(carried).dump());
  EXPECT_EQ(links[1]["component"], l.arm.value);

  // 100000 nested brackets go past the nesting the reader accepts, so the load is refused as
  // nested too deeply.
  std::string deep = R"({"feature":300,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  expectRefusal(DesignFile::unpack(loaded, packageOf({{"manifest.json", entryText(file, "manifest.json")},
                                                      {"design.json", dumped(document)},
                                                      {"refs.json", refsWith(deep)}})),
                core::code::damaged, "The file cannot be opened: refs.json: a link is nested too deeply.");
}

// A link with no found path keeps its stored text whatever the folder. Once found, the path is
// written relative to the folder and normalised, dropping ./, so from /work/b/ it becomes
// ../a/parts/arm.kxdesign. An empty folder falls back to the stored text, and with no stored text
// to the found path as it is.
TEST(LinkPathText, ALinkNeverFoundKeepsItsTextAndAFoundOneFollowsTheFolder) {
  const ExternalLink stored{"../old/arm.kxdesign", "aaaa", "s"};
  EXPECT_EQ(linkPathText(stored, "/work/b"), "../old/arm.kxdesign");
  EXPECT_EQ(linkPathText(stored, ""), "../old/arm.kxdesign");
  ExternalLink found = stored;
  found.found = "/work/a/parts/./arm.kxdesign";
  EXPECT_EQ(linkPathText(found, "/work/a"), "parts/arm.kxdesign");
  EXPECT_EQ(linkPathText(found, "/work/b/"), "../a/parts/arm.kxdesign");
  EXPECT_EQ(linkPathText(found, ""), "../old/arm.kxdesign");
  found.path.clear();
  EXPECT_EQ(linkPathText(found, ""), "/work/a/parts/./arm.kxdesign");
}

// A design read from folder A whose link was found, saved into folder B,
// keeps pointing at the same file; one never found keeps its text.
TEST(LinksFile, SavingElsewhereRewritesOnlyFoundPaths) {
  ScratchFolder scratch("links");
  fs::create_directories(scratch.path() / "a" / "parts");
  fs::create_directories(scratch.path() / "b");
  Linked l;
  l.d.findComponent(l.arm)->external->found = scratch.path() / "a" / "parts" / "arm.kxdesign";
  const fs::path target = scratch.path() / "b" / "assembly.kxdesign";
  (void)ok(saveDesign(l.d, target, SaveOptions{}));
  // The saved path leads from folder b back to the same arm file in folder a.
  std::vector<DesignLink> links = ok(readDesignLinks(target));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].path, "../a/parts/arm.kxdesign");
  EXPECT_EQ(links[0].design, "aaaa");
  EXPECT_EQ((target.parent_path() / links[0].path).lexically_normal(),
            (scratch.path() / "a" / "parts" / "arm.kxdesign").lexically_normal());
  // With found cleared the link counts as never found, so its stored text is written unchanged.
  l.d.findComponent(l.arm)->external->found.clear();
  (void)ok(saveDesign(l.d, target, SaveOptions{}));
  EXPECT_EQ(ok(readDesignLinks(target))[0].path, "parts/arm.kxdesign");
}

TEST(ReadDesignLinks, ListsWhatRefsHoldsWithoutTheDesign) {
  ScratchFolder scratch("design-links");
  const fs::path onlyRefs = scratch.path() / "refs-only.kxdesign";
  // The package holds nothing but refs.json; no manifest or design entry is needed for listing.
  writeFile(onlyRefs, packageOf({{"refs.json", refsWith(R"({"path": "x", "design": "d1"}, {"path": 3, "design": "d2"},)"
                                                        R"( 7, {"design": "d3"}, {"component": 5, "path": "y", "design": "d4"})")}}));
  // Only entries with a text path and a design are listed (x and y). Path 3, the bare 7 and the
  // entry without a path are skipped, and component 5 need not exist.
  const std::vector<DesignLink> links = ok(readDesignLinks(onlyRefs));
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].path, "x");
  EXPECT_EQ(links[1].design, "d4");

  const fs::path noRefs = scratch.path() / "plain.kxdesign";
  writeFile(noRefs, packedDesign(Design(sharedRegistry())));
  // A file without refs.json, or one whose links is not a list, gives an empty list rather than a
  // refusal.
  EXPECT_TRUE(ok(readDesignLinks(noRefs)).empty());
  const fs::path brokenRefs = scratch.path() / "broken.kxdesign";
  writeFile(brokenRefs, packageOf({{"refs.json", "{\"links\": 5}"}}));
  EXPECT_TRUE(ok(readDesignLinks(brokenRefs)).empty());

  const fs::path text = scratch.path() / "note.txt";
  writeFile(text, Bytes{'h', 'i'});
  // A file that is not a package is refused as damaged, and a missing file as unable to open.
  expectRefusal(readDesignLinks(text), core::code::damaged, text.string() + " is not a Quorvane design");
  expectRefusal(readDesignLinks(scratch.path() / "none.kxdesign"), core::code::cannotOpen,
                (scratch.path() / "none.kxdesign").string() + " cannot be read");
}

}  // namespace
}  // namespace torv::kest::model
