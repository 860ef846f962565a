/*
 * Tests how a component becomes a design file of its own. Design::externalObjection returns the
 * first reason a component cannot, or nullopt when none applies. keepOnlyComponent turns a
 * component into the root. newDesignIdentifier makes new ids. saveComponentAsFile writes the
 * component out and leaves it in place as a link to the new file. The objection tests change the
 * design by hand between calls to show which check fires next. The save tests write into a
 * ScratchFolder.
 */
#include <gtest/gtest.h>

#include <set>

#include "design_file_fixtures.hpp"
#include "fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/component_file.hpp"

namespace torv::kest::model {
namespace {

using testing::ok;
using testing::sharedRegistry;

// Maps an occurrence id to the component it places. The occurrence must exist.
ComponentId componentFilesOf(const Design& d, OccurrenceId o) { return d.findOccurrence(o)->component; }

TEST(ComponentFiles, ObjectionsComeFromTheFirstCheckThatApplies) {
  Design d(sharedRegistry());
  ComponentId comp = componentFilesOf(d, ok(d.addComponent(d.root, "Comp", {})));
  ComponentId free = componentFilesOf(d, ok(d.addComponent(d.root, "Free", {})));
  // The root is refused first, then an unknown id. A plain component has no objection.
  EXPECT_EQ(d.externalObjection(d.root), "the design itself is a file already");
  EXPECT_EQ(d.externalObjection(ComponentId(999)), "no such component");
  EXPECT_EQ(d.externalObjection(comp), std::nullopt);

  // A value of a feature inside, read by a user parameter outside.
  FeatureId inside = ok(d.addFeature("part", comp, {{"distance", std::string("3 mm")}}, "Part1"));
  // index 1 of the input variant is the id of the parameter behind the feature's distance input.
  const std::uint64_t distance = std::get<1>(*d.feature(inside)->inputValue("distance"));
  ASSERT_FALSE(core::isError(d.parameters.rename(distance, "thickness")));
  const std::uint64_t wall = ok(d.parameters.add(params::Parameter::user, "wall", params::kLength, "thickness * 2", ""));
  // The objection names both the value inside and the user parameter outside that reads it.
  EXPECT_EQ(d.externalObjection(comp), "the value thickness of \"Comp\" is read by wall");
  ASSERT_FALSE(core::isError(d.parameters.setExpression(wall, "6 mm")));
  // Once wall no longer reads thickness, nothing objects.
  EXPECT_EQ(d.externalObjection(comp), std::nullopt);

  // A component placed both inside and outside.
  ComponentId shared = componentFilesOf(d, ok(d.addComponent(comp, "Shared", {})));
  (void)ok(d.placeComponent(free, shared, {}));
  // Shared is placed inside Comp and also in Free, which is outside Comp.
  EXPECT_EQ(d.externalObjection(comp), "\"Shared\" is placed outside \"Comp\" as well");

  ExternalLink link;
  link.path = "free.qvd";
  d.findComponent(free)->external = link;
  // An already linked component gets its own message instead of the earlier checks.
  EXPECT_EQ(d.externalObjection(free), "\"Free\" is another design's file already");
}

TEST(ComponentFiles, MadeBodiesAndReferencesAcrossTheBorderObject) {
  Design d(sharedRegistry());
  ComponentId comp = componentFilesOf(d, ok(d.addComponent(d.root, "Comp", {})));
  FeatureId maker = ok(d.addFeature("part", d.root, {}, "Outer1"));
  // The body sits in Comp but is made by a feature in the root, so it crosses the border.
  BodyId made = testing::addBody(d, comp, testing::box(1), maker);
  d.findBody(made)->name = "Made";
  EXPECT_EQ(d.externalObjection(comp), "\"Made\" is made by \"Outer1\" outside \"Comp\": move it back first");
  // The body is moved to the root by hand and the maker into Comp, which crosses the border the
  // other way round.
  d.findBody(made)->component = d.root;
  std::erase(d.findComponent(comp)->bodies, made);
  d.findComponent(d.root)->bodies.push_back(made);
  d.feature(maker)->component = comp;
  EXPECT_EQ(d.externalObjection(comp), "\"Made\" is made by \"Outer1\" inside \"Comp\": move it back first");
  d.feature(maker)->component = d.root;
  // With body and maker both in the root, Comp is free again.
  EXPECT_EQ(d.externalObjection(comp), std::nullopt);

  BodyId plate = ok(d.addBody(d.root, testing::box(5), "Plate"));
  // An edge of a body in the root, given to a feature inside Comp, is a reference crossing the
  // border.
  const SubshapeName edge = ok(d.nameSubshape(plate, 1, 0));
  (void)ok(d.addFeature("part", comp, {{"edges", std::vector<SubshapeName>{edge}}}, "Fillet1"));
  EXPECT_EQ(d.externalObjection(comp),
            "\"Fillet1\" uses an edge of \"Plate\" of \"" + d.findComponent(d.root)->name +
                "\": break or replace that reference first");
}

TEST(ComponentFiles, KeepOnlyComponentMakesItTheRoot) {
  Design d(sharedRegistry());
  ComponentId comp = componentFilesOf(d, ok(d.addComponent(d.root, "Comp", {})));
  ComponentId inner = componentFilesOf(d, ok(d.addComponent(comp, "Inner", {})));
  ComponentId other = componentFilesOf(d, ok(d.addComponent(d.root, "Other", {})));
  (void)ok(d.addBody(other, testing::box(1), "Gone"));
  BodyId kept = ok(d.addBody(inner, testing::box(1), "Kept"));
  (void)ok(d.parameters.add(params::Parameter::user, "unused", params::kLength, "1 mm", ""));
  {
    auto t = d.beginTransaction("Step");
    (void)ok(d.parameters.add(params::Parameter::user, "later", params::kLength, "1 mm", ""));
    t.commit();
  }
  const std::string identifier = d.identifier;
  // Asking to keep the root is refused with this message.
  EXPECT_EQ(core::errorOf(d.keepOnlyComponent(d.root)).message, "no such component to keep");
  // Comp becomes the root. Other with its body and every parameter go, even ones no feature reads.
  // The design gets a new identifier, and the undo and redo lists are cleared, including the
  // committed "Step".
  ASSERT_TRUE(ok(d.keepOnlyComponent(comp)));
  EXPECT_EQ(d.root, comp);
  EXPECT_EQ(d.componentIds(), (std::vector<ComponentId>{comp, inner}));
  // The new root is not placed anywhere.
  EXPECT_TRUE(d.occurrencesOf(comp).empty());
  ASSERT_EQ(d.bodies.size(), 1u);
  EXPECT_EQ(d.bodies[0].id, kept);
  EXPECT_TRUE(d.parameters.parameters().empty());
  EXPECT_NE(d.identifier, identifier);
  EXPECT_TRUE(d.undoNames().empty());
  EXPECT_TRUE(d.redoNames().empty());
}

TEST(ComponentFiles, NewIdentifiersAreHexadecimalAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string id = newDesignIdentifier();
    // Each identifier is 32 lowercase hexadecimal characters, and the set shows the 8 calls gave 8
    // different values.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(ComponentFiles, SavedComponentBecomesALinkToItsNewFile) {
  testing::ScratchFolder folder("component-files");
  Design d(sharedRegistry());
  ComponentId comp = componentFilesOf(d, ok(d.addComponent(d.root, "Comp", {})));
  ComponentId inner = componentFilesOf(d, ok(d.addComponent(comp, "Inner", math::Matrix4::translation({5, 0, 0}))));
  BodyId own = ok(d.addBody(comp, testing::box(2), "Own"));
  BodyId deeper = ok(d.addBody(inner, testing::box(1), "Deeper"));
  const std::filesystem::path target = folder.path() / "comp.kxdesign";

  // The root cannot be saved as a component file.
  EXPECT_EQ(core::errorOf(saveComponentAsFile(d, d.root, target, {})).message,
            "\"" + d.findComponent(d.root)->name +
                "\" cannot be saved as a file of its own: the design itself is a file already");
  const std::filesystem::path own_file = folder.path() / "design.kxdesign";
  // The fifth argument is the design's own file. Saving onto that path is refused, and the check
  // below confirms nothing was written.
  EXPECT_EQ(core::errorOf(saveComponentAsFile(d, comp, own_file, {}, own_file)).message,
            "\"Comp\" cannot be saved as a file of its own: " + core::platform::pathText(own_file) +
                " is this design's own file or one it links to");
  EXPECT_FALSE(std::filesystem::exists(own_file));

  ASSERT_TRUE(ok(saveComponentAsFile(d, comp, target, {})));
  ASSERT_TRUE(std::filesystem::exists(target));
  const DesignStamp stamp = ok(readDesignStamp(target));
  // The new file carries a new design identifier, and the link records it.
  EXPECT_NE(stamp.design, d.identifier);
  const Component& linked = *d.findComponent(comp);
  ASSERT_TRUE(linked.external.has_value());
  EXPECT_EQ(linked.external->design, stamp.design);
  // The linked component no longer places occurrences. Inner is gone from this design, yet its
  // body Deeper is now listed among Comp's bodies.
  EXPECT_TRUE(linked.occurrences.empty());
  EXPECT_EQ(std::set<BodyId>(linked.bodies.begin(), linked.bodies.end()), (std::set<BodyId>{own, deeper}));
  EXPECT_EQ(d.findComponent(inner), nullptr);
}

TEST(ComponentFiles, OutsideReadersOfBodiesFollowTheLinkAndOthersObject) {
  testing::ScratchFolder folder("component-files-outside");
  Design d(sharedRegistry());
  ComponentId comp = componentFilesOf(d, ok(d.addComponent(d.root, "Comp", {})));
  BodyId body = ok(d.addBody(comp, testing::box(2), "Own"));
  FeatureId sketch = ok(d.addSketch(comp, d.findComponent(comp)->origin[0], "Sketch1"));
  // An input that names a sketch, as a work feature's may.
  FeatureId reader = ok(d.addFeature("part", d.root, {}, "Part1"));
  // The input holds the sketch's id as a plain number, as a work feature's input may.
  d.feature(reader)->inputs["bodies"] = std::vector<std::uint64_t>{sketch.value};
  EXPECT_EQ(d.externalObjection(comp),
            "\"Part1\" uses the sketch \"Sketch1\" of \"Comp\": a file of its own shows only its bodies");
  d.feature(reader)->inputs["bodies"] = std::monostate{};

  const SubshapeName face = ok(d.nameSubshape(body, 0, 0));
  FeatureId onFace = ok(d.addFeature("part", d.root, {{"edges", std::vector<SubshapeName>{face}}}, "Part2"));
  // A face reference from outside does not object, because it can follow the link.
  EXPECT_EQ(d.externalObjection(comp), std::nullopt);
  ASSERT_TRUE(ok(saveComponentAsFile(d, comp, folder.path() / "comp.kxdesign", {})));
  const auto& names = std::get<std::vector<SubshapeName>>(*d.feature(onFace)->inputValue("edges"));
  ASSERT_EQ(names.size(), 1u);
  // After the save the reference still names the same body, and the body stays in Comp.
  EXPECT_EQ(names[0].body, body);
  EXPECT_EQ(d.findBody(body)->component, comp);
  // The rewritten name still finds a face of the linked body.
  const auto found = d.findSubshapes(names[0]);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].first, body);
  for (const TagList& list : names[0].tags)
    for (const std::string& tag : list) EXPECT_EQ(tag.rfind(externalTagPrefix(comp), 0), 0u) << tag;
  // The sketch is not kept after the save.
  EXPECT_EQ(d.feature(sketch), nullptr);
}

}  // namespace
}  // namespace torv::kest::model
