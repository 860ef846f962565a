/*
 * Checks how bomOf walks a design's component tree into bill-of-materials rows, with quantities
 * counted from occurrences and dotted item numbers. Assembly builds the tree: add creates a
 * component with one occurrence under a parent and sets its kind, and place adds more occurrences.
 * The kinds change the walk: a phantom is replaced by its contents, a reference is dropped with
 * all inside it, and a purchased component is one part with its contents hidden. With partsOnly
 * set, the tests expect leaves alone at level 0, with quantities multiplied through the tree.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/model/bom.hpp"

namespace torv::kest::model {
namespace {

using testing::box;
using testing::ok;
using testing::sharedRegistry;

// A design built by name: components placed in parents, looked up again.
struct Assembly {
  Design d{sharedRegistry()};

  ComponentId add(ComponentId parent, const char* name, BomKind kind = BomKind::normal) {
    // addComponent yields an occurrence, so the component is found through it; that first
    // occurrence is why add followed by one place gives a quantity of 2.
    const ComponentId c = d.findOccurrence(ok(d.addComponent(parent, name, {})))->component;
    d.setBomKind(c, kind);
    return c;
  }
  void place(ComponentId parent, ComponentId c, int times = 1) {
    for (int i = 0; i < times; ++i) (void)ok(d.placeComponent(parent, c, {}));
  }
};

// Item, level, name and quantity of each row, one text per row.
std::vector<std::string> lines(const Bom& bom) {
  // One compact text per row, such as "1.1 1 Bolt x3", so whole boms compare as one vector.
  std::vector<std::string> out;
  for (const BomRow& r : bom.rows)
    out.push_back(r.item + " " + std::to_string(r.level) + " " + r.name + " x" + std::to_string(r.quantity));
  return out;
}

using Lines = std::vector<std::string>;

TEST(BomKinds, NamesAndBack) {
  const struct {
    BomKind kind;
    const char* name;
  } cases[] = {{BomKind::normal, "normal"},
               {BomKind::phantom, "phantom"},
               {BomKind::reference, "reference"},
               {BomKind::purchased, "purchased"}};
  for (const auto& c : cases) {
    EXPECT_EQ(bomKindName(c.kind), c.name);
    EXPECT_EQ(bomKindFromName(c.name), c.kind);
  }
  // A kind out of range is named normal, while parsing is exact: other case, an empty string or a
  // trailing space give no kind.
  EXPECT_EQ(bomKindName(static_cast<BomKind>(7)), "normal");
  for (const char* other : {"Normal", "PHANTOM", "", "purchased "}) EXPECT_FALSE(bomKindFromName(other)) << other;
}

TEST(Bom, ASubAssemblyPlacedTwiceCountsItsBoltsPerParentOrInAll) {
  Assembly a;
  const ComponentId sub = a.add(a.d.root, "Frame");
  a.place(a.d.root, sub);
  const ComponentId bolt = a.add(sub, "Bolt");
  a.place(sub, bolt, 2);
  // Frame has 2 occurrences, each holding 3 bolts: the tree shows 3 under Frame, the parts list
  // multiplies to 2 × 3 = 6, and one more bolt at the root makes 7 there but a separate item 2 in
  // the tree.
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)), (Lines{"1 0 Frame x2", "1.1 1 Bolt x3"}));
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), (Lines{"1 0 Bolt x6"}));
  a.place(a.d.root, bolt);
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), (Lines{"1 0 Bolt x7"}));
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)), (Lines{"1 0 Frame x2", "1.1 1 Bolt x3", "2 0 Bolt x1"}));
  const Bom parts = bomOf(a.d, a.d.root, true);
  EXPECT_TRUE(parts.partsOnly);
  EXPECT_EQ(parts.rows[0].component, bolt);
}

TEST(Bom, ItemsRestartUnderEveryParent) {
  Assembly a;
  const ComponentId first = a.add(a.d.root, "First");
  const ComponentId second = a.add(a.d.root, "Second");
  const ComponentId inner = a.add(second, "Inner");
  a.add(inner, "Pin");
  a.add(inner, "Clip");
  a.add(first, "Plate");
  // Items restart at 1 under each parent and gain a dotted prefix per level: 2.1.2 is Clip, second
  // child of Inner, which is first child of Second.
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)),
            (Lines{"1 0 First x1", "1.1 1 Plate x1", "2 0 Second x1", "2.1 1 Inner x1", "2.1.1 2 Pin x1",
                   "2.1.2 2 Clip x1"}));
  // Only leaves remain, numbered 1 to 3 in tree order; First, Second and Inner drop out.
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), (Lines{"1 0 Plate x1", "2 0 Pin x1", "3 0 Clip x1"}));
}

TEST(Bom, APhantomDissolvesWhereItsOccurrencesStand) {
  Assembly a;
  a.add(a.d.root, "Before");
  const ComponentId kit = a.add(a.d.root, "Kit", BomKind::phantom);
  a.place(a.d.root, kit);
  const ComponentId washer = a.add(kit, "Washer");
  a.place(kit, washer);
  a.add(a.d.root, "After");
  // Kit occurs twice with two washers each, so its place as item 2 goes to 4 washers, the same in
  // both modes.
  const Lines want{"1 0 Before x1", "2 0 Washer x4", "3 0 After x1"};
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)), want);
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), want);
}

TEST(Bom, ReferencesAreLeftOutWithAllInsideThem) {
  Assembly a;
  const ComponentId jig = a.add(a.d.root, "Jig", BomKind::reference);
  a.add(jig, "Clamp");
  const ComponentId holder = a.add(a.d.root, "Holder");
  a.add(holder, "Fixture", BomKind::reference);
  // Holder holds nothing listed, so it is a part of its own.
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)), (Lines{"1 0 Holder x1"}));
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), (Lines{"1 0 Holder x1"}));
}

TEST(Bom, APurchasedAssemblyIsOnePart) {
  Assembly a;
  const ComponentId motor = a.add(a.d.root, "Motor", BomKind::purchased);
  a.add(motor, "Rotor");
  a.place(a.d.root, motor);
  // Motor is added and placed once, 2 in all; Rotor inside is never listed in either mode.
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, false)), (Lines{"1 0 Motor x2"}));
  EXPECT_EQ(lines(bomOf(a.d, a.d.root, true)), (Lines{"1 0 Motor x2"}));
}

TEST(Bom, OnlyTheKindsOfWhatLiesInsideCount) {
  for (BomKind kind : {BomKind::phantom, BomKind::reference, BomKind::purchased}) {
    Assembly a;
    const ComponentId top = a.add(a.d.root, "Top", kind);
    a.add(top, "Part");
    // The kind of the component bomOf starts from is ignored; only what lies inside it is walked.
    EXPECT_EQ(lines(bomOf(a.d, top, false)), (Lines{"1 0 Part x1"})) << bomKindName(kind);
    EXPECT_EQ(lines(bomOf(a.d, top, true)), (Lines{"1 0 Part x1"})) << bomKindName(kind);
  }
}

TEST(Bom, NothingPlacedOrNoComponentGivesNoRows) {
  Assembly a;
  // The root's own custom fields do not reach customNames, which come only from listed rows; an
  // unknown id, 9999, gives the same empty result, with partsOnly still echoed.
  a.d.findComponent(a.d.root)->properties.custom = {{"cost", "3"}};
  for (bool partsOnly : {false, true}) {
    for (ComponentId c : {a.d.root, ComponentId(9999)}) {
      const Bom bom = bomOf(a.d, c, partsOnly);
      EXPECT_EQ(bom.partsOnly, partsOnly);
      EXPECT_TRUE(bom.rows.empty());
      EXPECT_TRUE(bom.customNames.empty());
    }
  }
}

TEST(Bom, RowsCopyTheComponentsRecordsAndCustomNamesMerge) {
  Assembly a;
  const ComponentId plate = a.add(a.d.root, "Plate", BomKind::purchased);
  a.d.setComponentProperties(plate, Properties{"P-1", "A plate", {{"cost", "3"}, {"Vendor", "Acme"}}});
  a.d.setComponentMaterial(plate, "Steel");
  const ComponentId pin = a.add(a.d.root, "Pin");
  a.d.setComponentProperties(pin, Properties{"", "", {{"cost", "1"}, {"finish", "zinc"}}});
  const Bom bom = bomOf(a.d, a.d.root, false);
  // cost appears once although both rows carry it.
  EXPECT_EQ(bom.customNames, (std::vector<std::string>{"Vendor", "cost", "finish"}));
  ASSERT_EQ(bom.rows.size(), 2u);
  const BomRow& row = bom.rows[0];
  EXPECT_EQ(row.component, plate);
  EXPECT_EQ(row.partNumber, "P-1");
  EXPECT_EQ(row.description, "A plate");
  EXPECT_EQ(row.material, "Steel");
  EXPECT_EQ(row.kind, BomKind::purchased);
  EXPECT_EQ(row.custom.at("Vendor"), "Acme");
}

TEST(Bom, AMassIsOfOneWithAllInsideAndOnlyWhenEveryBodyHasOne) {
  Assembly a;
  Material steel;
  steel.name = "Steel";
  // With density 7850 and a 10 mm cube, 1000 mm³ is 1e-6 m³, so one bolt weighs 0.00785 kg.
  steel.density = 7850;
  ASSERT_TRUE(ok(a.d.putMaterial(steel)));
  const ComponentId frame = a.add(a.d.root, "Frame");
  a.place(a.d.root, frame);
  const ComponentId bolt = a.add(frame, "Bolt");
  a.place(frame, bolt);
  a.d.setComponentMaterial(bolt, "Steel");
  (void)ok(a.d.addBody(bolt, box(10), "Shank"));
  const ComponentId empty = a.add(a.d.root, "Empty");
  const ComponentId bare = a.add(a.d.root, "Bare");
  (void)ok(a.d.addBody(bare, box(1), "Lump"));  // no material
  const Bom bom = bomOf(a.d, a.d.root, false);
  ASSERT_EQ(lines(bom), (Lines{"1 0 Frame x2", "1.1 1 Bolt x2", "2 0 Empty x1", "3 0 Bare x1"}));
  // Frame holds two bolts, added and then placed once, so its mass is the sum over both.
  ASSERT_TRUE(bom.rows[0].mass && bom.rows[1].mass);
  EXPECT_NEAR(*bom.rows[0].mass, 2 * 0.00785, 1e-15);  // one frame, not two
  EXPECT_NEAR(*bom.rows[1].mass, 0.00785, 1e-15);
  // Empty has no body and Bare has a body with no material, so neither gets a mass.
  EXPECT_FALSE(bom.rows[2].mass);
  EXPECT_FALSE(bom.rows[3].mass);
}

}  // namespace
}  // namespace torv::kest::model
