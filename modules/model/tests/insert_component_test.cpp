/*
 * Tests for inserting a saved design file as a linked component: insertComponent reads the file,
 * flattens its bodies into one new component and places that component through a new occurrence.
 * BracketFile writes a small source design into a scratch folder. Each test then builds a fresh
 * Design, inserts that file and checks where the bodies land, their source keys and tag prefixes,
 * the link record, the copied properties and which materials come across. Refusals must return
 * core::code::refused with the exact message and leave the design's recipe and component count
 * unchanged. The file also covers the helpers bodiesFrom and copyUsedMaterials on their own.
 */
#include <gtest/gtest.h>

#include "design_file_fixtures.hpp"
#include "torv/model/insert_component.hpp"

// Placing another design's file as a linked component.
namespace torv::kest::model {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Sets only the name and density. Source and target use different densities for the same name, so
// a test can tell which copy survived.
Material plainMaterial(std::string name, double density) {
  Material m;
  m.name = std::move(name);
  m.density = density;
  return m;
}

// bracket.kxdesign in parts/: its root holds Plate (of Steel) and places
// Housing, holding Body1, by the occurrence Housing:1 moved 50 mm up.
struct BracketFile {
  // Declared first because members are initialised in declaration order, and `file` below is built
  // from this folder's path.
  ScratchFolder scratch{"insert-component"};
  fs::path file = scratch.path() / "parts" / "bracket.kxdesign";
  // The source design's identifier, compared later with the link's design field.
  std::string identifier;
  OccurrenceId housing;
  BodyId plate, body1;

  BracketFile() {
    Design b(featureRegistry());
    identifier = b.identifier;
    // box(10) gives Plate the bounds 0..10 on every axis. Those are the bounds the first test
    // expects after insertion.
    plate = ok(b.addBody(b.root, box(10), "Plate"));
    (void)ok(b.putMaterial(plainMaterial("Steel", 7.85e-6)));
    (void)ok(b.putMaterial(plainMaterial("Unused", 1e-6)));
    EXPECT_TRUE(b.setBodyMaterial(plate, std::string("Steel")));
    // Housing's occurrence lifts its component 50 on z. Body1, added below, therefore arrives at
    // 50..52 in the flattened result.
    housing = ok(b.addComponent(b.root, "Housing", math::Matrix4::translation({0, 0, 50})));
    body1 = ok(b.addBody(b.findOccurrence(housing)->component, box(2), "Body1"));
    EXPECT_TRUE(b.setComponentProperties(b.root, Properties{"BR-100", "Mounting bracket", {{"maker", "Ardentix"}}}));
    EXPECT_TRUE(b.setBomKind(b.root, BomKind::purchased));
    // The parts/ folder is created before the save writes the file into it.
    fs::create_directories(file.parent_path());
    (void)ok(saveDesign(b, file, SaveOptions{}));
  }
};

// Looks the body up by name among the component's bodies. On a miss it records a non-fatal failure
// and returns the design's first body, so the test can keep going.
const DesignBody& linkedBodyNamed(const Design& d, ComponentId c, const std::string& name) {
  for (BodyId id : d.findComponent(c)->bodies)
    if (d.findBody(id)->name == name) return *d.findBody(id);
  ADD_FAILURE() << "no body " << name;
  return d.bodies.front();
}

TEST(InsertComponent, TheFilesBodiesArriveWhereItPlacesThem) {
  BracketFile br;
  Design d(featureRegistry());
  // An empty name and an identity placement are passed. The new component takes the file's stem,
  // "bracket", as its name.
  const OccurrenceId placed = ok(insertComponent(d, br.file, d.root, math::Matrix4{}, ""));
  const ComponentId c = d.findOccurrence(placed)->component;
  const Component& made = *d.findComponent(c);
  EXPECT_EQ(made.name, "bracket");
  // Two bodies result: Plate from the source root, and Body1 flattened out of Housing. Body1 is
  // renamed with its occurrence path, giving "Housing:1/Body1".
  ASSERT_EQ(made.bodies.size(), 2u);
  const DesignBody& plate = linkedBodyNamed(d, c, "Plate");
  const DesignBody& moved = linkedBodyNamed(d, c, "Housing:1/Body1");
  expectNear(plate.shape.bounds().min, {0, 0, 0}, "plate min", 1e-9);
  expectNear(plate.shape.bounds().max, {10, 10, 10}, "plate max", 1e-9);
  // Body1 is box(2) moved by the source's translation of 50: min (0,0,50), max (2,2,52).
  expectNear(moved.shape.bounds().min, {0, 0, 50}, "moved min", 1e-9);
  expectNear(moved.shape.bounds().max, {2, 2, 52}, "moved max", 1e-9);
  // A source key is the occurrence path, then "/", then the source body id. A body on the source
  // root has an empty path, so Plate's key is "/" plus its id.
  const std::string occurrence = std::to_string(br.housing.value);
  EXPECT_EQ(plate.source, "/" + std::to_string(br.plate.value));
  EXPECT_EQ(moved.source, occurrence + "/" + std::to_string(br.body1.value));
  const std::string prefix = externalTagPrefix(c);
  // rfind(prefix, 0) == 0 is a starts-with test. Root bodies' tags begin with prefix + "_". Nested
  // bodies' tags also carry the occurrence id: prefix-occurrence_.
  EXPECT_EQ(plate.naming.faces[0][0].rfind(prefix + "_", 0), 0u) << plate.naming.faces[0][0];
  EXPECT_EQ(moved.naming.faces[0][0].rfind(prefix + "-" + occurrence + "_", 0), 0u) << moved.naming.faces[0][0];
  EXPECT_EQ(plate.material, std::optional<std::string>("Steel"));
  // Linked bodies have no creating feature in this design.
  EXPECT_FALSE(plate.createdBy);

  ASSERT_TRUE(made.external);
  const ExternalLink& link = *made.external;
  EXPECT_TRUE(link.resolved);
  EXPECT_FALSE(link.outOfDate);
  // found holds the resolved absolute path. path is the same path stored in generic string form.
  EXPECT_EQ(link.found, fullPath(br.file));
  EXPECT_EQ(link.path, fullPath(br.file).generic_string());
  EXPECT_EQ(link.design, br.identifier);
  // The stored stamp must equal the file's own stamp.
  EXPECT_EQ(link.stamp, ok(readDesignStamp(br.file)).stamp);
  EXPECT_FALSE(link.stamp.empty());
  EXPECT_EQ(made.properties.partNumber, "BR-100");
  EXPECT_EQ(made.properties.description, "Mounting bracket");
  EXPECT_EQ(made.properties.custom.at("maker"), "Ardentix");
  EXPECT_EQ(made.bom, BomKind::purchased);
  // Steel comes across because Plate uses it. Unused does not.
  ASSERT_NE(d.findMaterial("Steel"), nullptr);
  EXPECT_EQ(d.findMaterial("Unused"), nullptr);
  // editableComponent gives a refusal text for a component that cannot be edited here.
  // value_or("") turns the editable case into an empty string.
  EXPECT_EQ(editableComponent(d, c).value_or(""),
            "\"bracket\" is another design's file (bracket.kxdesign): it is changed there, not here");
}

TEST(InsertComponent, AGivenNameAndPlacementAndTwiceWithOtherPrefixes) {
  BracketFile br;
  Design d(featureRegistry());
  (void)ok(d.putMaterial(plainMaterial("Steel", 1)));
  // The target already holds Steel at density 1. The last check shows insertion keeps that copy
  // rather than the file's.
  const OccurrenceId one = ok(insertComponent(d, br.file, d.root, math::Matrix4::translation({5, 0, 0}), "Left"));
  const OccurrenceId two = ok(insertComponent(d, br.file, d.root, math::Matrix4{}, "Right"));
  const ComponentId left = d.findOccurrence(one)->component, right = d.findOccurrence(two)->component;
  EXPECT_EQ(d.findComponent(left)->name, "Left");
  EXPECT_EQ(d.findOccurrence(one)->transform, math::Matrix4::translation({5, 0, 0}));
  EXPECT_NE(left, right);
  // Each insertion makes its own component with its own tag prefix. Faces of the same source body
  // therefore get different tags.
  EXPECT_NE(linkedBodyNamed(d, left, "Plate").naming.faces[0], linkedBodyNamed(d, right, "Plate").naming.faces[0]);
  EXPECT_EQ(d.findMaterial("Steel")->density, std::optional<double>(1));
}

TEST(InsertComponent, FilesThatWouldMakeTheDesignContainItself) {
  ScratchFolder scratch("insert-itself");
  const fs::path& at = scratch.path();
  Design d(featureRegistry());
  (void)ok(saveDesign(d, at / "copy.kxdesign", SaveOptions{}));
  // Only a manifest: loading it would fail with another message.
  writeFile(at / "manifest-only.kxdesign", packageOf({{"manifest.json", dumped({{"design", d.identifier}})}}));
  // Writes a package whose manifest claims identifier `self`, and whose refs.json links component
  // 5 to the design `to` at `path`.
  const auto linking = [&](const fs::path& file, const std::string& self, const std::string& path,
                           const std::string& to) {
    writeFile(file, packageOf({{"manifest.json", dumped({{"format", 1}, {"design", self}})},
                               {"refs.json", dumped({{"links", {{{"component", 5}, {"path", path}, {"design", to}}}}})}}));
  };
  // b's link path points elsewhere, but its design identifier is this design's. The expected
  // refusal shows the match is made by identifier, not by path.
  linking(at / "b.kxdesign", "bbbb", "../elsewhere/me.kxdesign", d.identifier);
  // a links to b by the relative path "b.kxdesign", making a two-step chain. The refusal names b
  // as the way through.
  linking(at / "a.kxdesign", "aaaa", "b.kxdesign", "bbbb");
  const struct {
    const char* file;
    std::string says;
  } cases[] = {
      {"copy.kxdesign", "\"copy.kxdesign\" is this design: a design cannot be placed inside itself"},
      {"manifest-only.kxdesign", "\"manifest-only.kxdesign\" is this design: a design cannot be placed inside itself"},
      {"a.kxdesign", "\"a.kxdesign\" places this design (through b.kxdesign): it would contain itself"},
      {"b.kxdesign", "\"b.kxdesign\" places this design: it would contain itself"},
  };
  // The recipe is snapshotted without the next-id counter, so the test can show the refusals leave
  // nothing behind.
  const std::string before = recipeTextWithoutNextId(d);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    expectRefusal(insertComponent(d, at / c.file, d.root, math::Matrix4{}, ""), core::code::refused, c.says);
  }
  EXPECT_EQ(recipeTextWithoutNextId(d), before);
}

TEST(InsertComponent, Refusals) {
  BracketFile br;
  const fs::path& at = br.scratch.path();
  // Two plain bytes, which are not a design package.
  writeFile(at / "note.txt", Bytes{'h', 'i'});
  writeFile(at / "broken.kxdesign", packageOf({{"manifest.json", dumped({{"design", "cccc"}})}}));
  Design probe(featureRegistry());
  // The broken file's own load error is captured. The insertion refusal must wrap that same
  // message, which keeps the text out of the test.
  const std::string broken = core::errorOf(loadDesign(probe, at / "broken.kxdesign", ResolveOptions{})).message;
  Design d(featureRegistry());
  // The bracket is inserted first so that the last case can try to place into a linked component.
  const OccurrenceId linked = ok(insertComponent(d, br.file, d.root, math::Matrix4{}, ""));
  const ComponentId bracket = d.findOccurrence(linked)->component;
  const struct {
    fs::path file;
    ComponentId parent;
    math::Matrix4 placement;
    std::string says;
  } cases[] = {
      {br.file, ComponentId(999), {}, "no such component to place it in"},
      {at / "note.txt", d.root, {}, "\"note.txt\" cannot be inserted: note.txt is not a Quorvane design"},
      {at / "none.kxdesign", d.root, {}, "\"none.kxdesign\" cannot be inserted: none.kxdesign cannot be read"},
      {at / "broken.kxdesign", d.root, {}, "\"broken.kxdesign\" cannot be inserted: " + broken},
      {br.file, d.root, math::Matrix4::scaling(2),
       "\"bracket.kxdesign\" cannot be inserted: a component can only be moved and turned, not scaled, mirrored or "
       "sheared"},
      {br.file, bracket, {},
       "\"bracket.kxdesign\" cannot be inserted: \"bracket\" is another design's file (bracket.kxdesign): it is "
       "changed there, not here"},
  };
  // Component count taken before the refusals. None of the failed insertions may add a component.
  const std::size_t components = d.components.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(insertComponent(d, c.file, c.parent, c.placement, ""), core::code::refused, c.says);
  }
  EXPECT_EQ(d.components.size(), components);
}

// Materials are copied before the component is made; the caller's
// transaction takes them back with the rest.
TEST(InsertComponent, CancellingAFailedInsertionRestoresTheDesign) {
  // The scaling placement is refused after the file's materials were already copied. The check
  // just before cancel shows Steel is present at that point.
  BracketFile br;
  Design d(featureRegistry());
  const std::string before = recipeTextWithoutNextId(d);
  {
    Design::Transaction t = d.beginTransaction("Insert Component");
    EXPECT_TRUE(core::isError(insertComponent(d, br.file, d.root, math::Matrix4::scaling(2), "")));
    EXPECT_NE(d.findMaterial("Steel"), nullptr);
    // Cancelling the caller's transaction removes the copied material too.
    t.cancel();
  }
  EXPECT_EQ(d.findMaterial("Steel"), nullptr);
  EXPECT_EQ(recipeTextWithoutNextId(d), before);
}

TEST(InsertComponent, SavedTheLinkIsRelativeToTheDesignsFolderAndStaysSo) {
  BracketFile br;
  // The assembly sits beside parts/, so its saved link becomes relative to its folder:
  // "parts/bracket.kxdesign".
  const fs::path assembly = br.scratch.path() / "assembly.kxdesign";
  {
    Design d(featureRegistry());
    (void)ok(insertComponent(d, br.file, d.root, math::Matrix4{}, ""));
    (void)ok(saveDesign(d, assembly, SaveOptions{}));
  }
  // readDesignLinks reads the saved links without loading the design.
  ASSERT_EQ(ok(readDesignLinks(assembly)).size(), 1u);
  EXPECT_EQ(ok(readDesignLinks(assembly))[0].path, "parts/bracket.kxdesign");
  // Reloading resolves the relative link and flattens the two bodies again.
  Design again(featureRegistry());
  (void)ok(loadDesign(again, assembly, ResolveOptions{}));
  ASSERT_EQ(again.externalComponents().size(), 1u);
  const ComponentId c = again.externalComponents()[0];
  EXPECT_EQ(again.findComponent(c)->bodies.size(), 2u);
  (void)ok(saveDesign(again, assembly, SaveOptions{}));
  EXPECT_EQ(ok(readDesignLinks(assembly))[0].path, "parts/bracket.kxdesign");
}

// An other design in memory: its root places Frame (hidden) by Frame:1,
// which places Left by Left:1; Left holds Rib and a body without a shape.
struct NestedSource {
  // Source design held only in memory. bodiesFrom and copyUsedMaterials read it directly, with no
  // file involved.
  Design o{featureRegistry()};
  OccurrenceId frame, left;
  BodyId rib;

  NestedSource() {
    // Frame moves 10 on y and Left moves 1 on x inside it. Rib's combined placement is therefore a
    // translation of (1,10,0).
    frame = ok(o.addComponent(o.root, "Frame", math::Matrix4::translation({0, 10, 0})));
    left = ok(o.addComponent(o.findOccurrence(frame)->component, "Left", math::Matrix4::translation({1, 0, 0})));
    const ComponentId leftComponent = o.findOccurrence(left)->component;
    rib = ok(o.addBody(leftComponent, box(1), "Rib"));
    (void)testing::addBody(o, leftComponent, geom::Body());
    // Frame is hidden, so everything placed under it comes out invisible.
    EXPECT_TRUE(o.setOccurrenceVisible(frame, false));
    Appearance red;
    red.rgb = 0xff0000;
    // Names Rib's first face and gives it a pick point in Left's space. After the (1,10,0) move
    // that point becomes (1.5,10.5,0).
    SubshapeName face = ok(o.nameSubshape(rib, 0, 0));
    face.near = math::Vector3{0.5, 0.5, 0};
    (void)ok(o.setFaceAppearance(face, red));
  }
};

TEST(BodiesFrom, NamesKeysPrefixesAndVisibilityFollowThePath) {
  NestedSource n;
  std::string failure;
  // ComponentId 42 gives the tag prefix "x42", followed by each occurrence id on the path, joined
  // with "-".
  const std::vector<Design::ExternalBody> made = bodiesFrom(n.o, ComponentId(42), failure);
  EXPECT_TRUE(failure.empty());
  ASSERT_EQ(made.size(), 1u);
  const Design::ExternalBody& rib = made[0];
  const std::string f = std::to_string(n.frame.value), l = std::to_string(n.left.value);
  EXPECT_EQ(rib.name, "Frame:1/Left:1/Rib");
  // In the source key the occurrence ids are joined with "-", then "/" and the body id follow.
  EXPECT_EQ(rib.source, f + "-" + l + "/" + std::to_string(n.rib.value));
  EXPECT_EQ(rib.sourceBody, n.rib.value);
  EXPECT_EQ(rib.tagPrefix, "x42-" + f + "-" + l);
  EXPECT_FALSE(rib.visible);
  EXPECT_EQ(rib.replaces, BodyId());
  EXPECT_EQ(rib.transform, math::Matrix4::translation({1, 10, 0}));
  expectNear(rib.shape.bounds().min, {1, 10, 0}, "rib", 1e-9);
  ASSERT_EQ(rib.faceTags.size(), 6u);
  // Each face's tags are the source tags run through prefixedTags with the body's prefix.
  EXPECT_EQ(rib.faceTags[0], prefixedTags(n.o.findBody(n.rib)->naming.faces[0], rib.tagPrefix));
  ASSERT_EQ(rib.faceAppearances.size(), 1u);
  const SubshapeName& face = rib.faceAppearances[0].face;
  EXPECT_EQ(face.tags[0], prefixedTags(n.o.findBody(n.rib)->naming.faces[0], rib.tagPrefix));
  expectNear(*face.near, {1.5, 10.5, 0}, "pick point");
  EXPECT_EQ(rib.faceAppearances[0].look.rgb, std::optional<std::uint32_t>(0xff0000));
}

// Only materials used by bodies that will be placed, plus the root's own material, are copied.
// Names the target already has are left alone.
TEST(CopyUsedMaterials, OnlyWhatThePlacedBodiesAndTheRootUseAndNothingReplaced) {
  NestedSource n;
  for (const char* name : {"Steel", "Brass", "Oak", "Unused"}) (void)ok(n.o.putMaterial(plainMaterial(name, 2)));
  EXPECT_TRUE(n.o.setBodyMaterial(n.rib, std::string("Steel")));
  EXPECT_TRUE(n.o.setComponentMaterial(n.o.root, "Oak"));
  EXPECT_TRUE(n.o.setComponentMaterial(n.o.findOccurrence(n.frame)->component, "Brass"));
  Design d(featureRegistry());
  (void)ok(d.putMaterial(plainMaterial("Steel", 1)));
  copyUsedMaterials(d, n.o);
  EXPECT_EQ(d.findMaterial("Steel")->density, std::optional<double>(1));
  EXPECT_NE(d.findMaterial("Oak"), nullptr);
  EXPECT_EQ(d.findMaterial("Brass"), nullptr);  // Frame holds no body
  EXPECT_EQ(d.findMaterial("Unused"), nullptr);
}

}  // namespace
}  // namespace torv::kest::model
