/*
 * Tests the Derive feature type: its entry in the feature registry, how regenerate turns a stored
 * DerivedData record into bodies, and how derivedNaming rewrites taken face and rim tags. The
 * Derive fixture builds a design holding one Derive feature named Mirror that took one cube. Each
 * test then changes the feature's inputs or the shared record and calls regenerate. It then reads
 * back the feature's health, its message and the bodies created by it. One test also packs and
 * unpacks the design, to show that the record alone is enough to rebuild the bodies.
 */
#include <gtest/gtest.h>

#include <memory>

#include "design_file_fixtures.hpp"
#include "torv/model/derive_feature.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/regeneration.hpp"

// The Derive feature: its type as registered, its compute and the names of
// the bodies it makes.
namespace torv::kest::model {
namespace {

using namespace testing;

// A Derive feature named Mirror in the root that took a 10 mm cube standing
// on the XY plane (z from 0 to 10).
struct Derive {
  // Built on featureRegistry(), so the "derive" key used below resolves through the same registry
  // that DeriveType inspects.
  Design d{featureRegistry()};
  FeatureId mirror;
  // The feature is handed this same pointer, so tests that edit t.data after construction change
  // what regenerate reads, without attaching the record again.
  std::shared_ptr<DerivedData> data = std::make_shared<DerivedData>();

  // Empty inputs leave mirror and scale to the type's defaults. When withRecord is false, the
  // feature gets no derived record, which is the case where there is nothing to make.
  explicit Derive(const FeatureArguments& inputs = {}, bool withRecord = true) {
    // The name Mirror is the prefix of every error message the tests expect.
    mirror = ok(d.addFeature("derive", d.root, inputs, "Mirror"));
    DerivedData::TakenBody cube{"/7", "Body1", box(10), {}, {}};
    // The cube's face tags carry the prefix "f3:". After compute they read, for example,
    // "f<id>:derived/x_f3:#2".
    cube.naming = namingByIndex("f3:", cube.body).faces;
    data->link = ExternalLink{"left.kxdesign", "0123456789abcdef0123456789abcdef", "s-1"};
    data->bodies.push_back(std::move(cube));
    // The record is attached only when asked, so WithoutARecord can leave derived empty.
    if (withRecord) d.feature(mirror)->derived = data;
  }

  const Feature& feature() const { return *d.feature(mirror); }
  // Bodies whose createdBy is this feature, in the order d.bodies holds them. Tests index this
  // list, so that order matters.
  std::vector<const DesignBody*> made() const {
    std::vector<const DesignBody*> list;
    for (const DesignBody& b : d.bodies)
      if (b.createdBy == mirror) list.push_back(&b);
    return list;
  }
};

// The registry lists sketch first and derive second. Both positions are checked by index.
TEST(DeriveType, IsRegisteredRightAfterTheSketch) {
  const FeatureRegistry& process = featureRegistry();
  ASSERT_GE(process.types().size(), 2u);
  EXPECT_EQ(process.types()[0].key, "sketch");
  EXPECT_EQ(process.types()[1].key, "derive");
  const FeatureType& t = process.types()[1];
  EXPECT_EQ(t.label, "Derive");
  EXPECT_EQ(t.description,
            "Bodies, sketches and parameters of another design, as a base feature that follows it: for mirrored "
            "parts, a part machined from its casting, a shared master sketch.");
  EXPECT_EQ(t.objectKind, ObjectKind::feature);
  EXPECT_TRUE(t.compute);
  EXPECT_FALSE(t.manipulators);
  EXPECT_FALSE(t.cosmetics);
  // Exactly two inputs, mirror then scale, are expected in that order.
  ASSERT_EQ(t.inputs.size(), 2u);
  const FeatureInput& mirror = t.inputs[0];
  EXPECT_EQ(mirror.key, "mirror");
  EXPECT_EQ(mirror.label, "Mirror");
  EXPECT_EQ(mirror.kind, FeatureInputKind::choice);
  EXPECT_EQ(mirror.help,
            "The bodies mirrored across an origin plane of the component (a left-hand part from a right-hand one).");
  ASSERT_EQ(mirror.options.size(), 4u);
  const std::pair<const char*, const char*> options[] = {
      {"none", "None"}, {"xy", "Across XY"}, {"xz", "Across XZ"}, {"yz", "Across YZ"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mirror.options[i].key, options[i].first);
    EXPECT_EQ(mirror.options[i].label, options[i].second);
  }
  // Mirror has four options but no default option key.
  EXPECT_TRUE(mirror.defaultOption.empty());
  const FeatureInput& scale = t.inputs[1];
  EXPECT_EQ(scale.key, "scale");
  EXPECT_EQ(scale.label, "Scale");
  EXPECT_EQ(scale.kind, FeatureInputKind::value);
  EXPECT_EQ(scale.dimension, params::kNumber);
  EXPECT_EQ(scale.defaultText, "1");
  EXPECT_EQ(scale.help, "The bodies scaled about the component's origin (a casting with its shrinkage).");
  // Both inputs are required, take a single value and have no condition on when they show.
  for (const FeatureInput& in : t.inputs) {
    EXPECT_FALSE(in.optional) << in.key;
    EXPECT_FALSE(in.many) << in.key;
    EXPECT_TRUE(in.when.empty()) << in.key;
  }
}

// The tiny positive 1e-9 is refused with the same message as 0 and -1, and no body is made in any
// of the three cases.
TEST(ComputeDerive, AScaleNotMoreThanZeroIsRefused) {
  for (const char* scale : {"0", "-1", "1e-9"}) {
    SCOPED_TRACE(scale);
    Derive t({{"scale", std::string(scale)}});
    regenerate(t.d);
    EXPECT_EQ(t.feature().health, FeatureHealth::error);
    EXPECT_EQ(t.feature().message, "Mirror: the scale must be more than zero");
    EXPECT_TRUE(t.made().empty());
  }
}

// No record at all is an error, unlike an empty record, which is fine.
TEST(ComputeDerive, WithoutARecordThereIsNothingToMake) {
  Derive t({}, false);
  regenerate(t.d);
  EXPECT_EQ(t.feature().health, FeatureHealth::error);
  EXPECT_EQ(t.feature().message, "Mirror has nothing taken from another design");
}

// Scaling and mirroring are about the component's origin, not the body's
// centre: the cube at z 0..10 lands on the other side of the plane.
TEST(ComputeDerive, MirrorsAndScalesAboutTheOrigin) {
  // Each case gives the expected bounding box of the cube after compute. Mirroring across XY
  // negates z, so 0..10 becomes -10..0. With scale 2 the cube first reaches 20, then is mirrored
  // to -20..0.
  const struct {
    const char* mirror;
    const char* scale;
    math::Vector3 least, most;
  } cases[] = {
      {"none", "1", {0, 0, 0}, {10, 10, 10}},   {"xy", "1", {0, 0, -10}, {10, 10, 0}},
      {"xz", "1", {0, -10, 0}, {10, 0, 10}},    {"yz", "1", {-10, 0, 0}, {0, 10, 10}},
      {"none", "1.5", {0, 0, 0}, {15, 15, 15}}, {"xy", "2", {0, 0, -20}, {20, 20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mirror) + " " + c.scale);
    Derive t({{"mirror", std::string(c.mirror)}, {"scale", std::string(c.scale)}});
    regenerate(t.d);
    EXPECT_EQ(t.feature().health, FeatureHealth::ok) << t.feature().message;
    const auto made = t.made();
    // One taken body makes one design body, with the taken name, in the feature's component.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name, "Body1");
    EXPECT_EQ(made[0]->component, t.d.root);
    const math::Bounds3 box = made[0]->shape.bounds();
    // Bounds are compared within 1e-7, so scaling by 1.5 need not be exact.
    expectNear(box.min, c.least, "least", 1e-7);
    expectNear(box.max, c.most, "most", 1e-7);
  }
}

// A second body is added with an empty tag prefix and a qualified name. Both keep their names, and
// both get their tags rewritten under the feature's id.
TEST(ComputeDerive, TakenBodiesKeepTheirQualifiedNamesAndDerivedFaceNames) {
  Derive t;
  DerivedData::TakenBody rib{"12-15/3", "Frame/Left/Rib", box(2), {}, {}};
  rib.naming = namingByIndex("", rib.body).faces;
  t.data->bodies.push_back(rib);
  regenerate(t.d);
  const auto made = t.made();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->name, "Body1");
  EXPECT_EQ(made[1]->name, "Frame/Left/Rib");
  // Feature ids appear in tags as decimal text. A feature with value 5 gives "f5:derived/x_...".
  const std::string id = std::to_string(t.mirror.value);
  // Face 2 of the cube, originally "f3:#2", is now bound to this feature.
  EXPECT_EQ(made[0]->naming.faces[2], TagList{"f" + id + ":derived/x_f3:#2"});
  EXPECT_EQ(made[1]->naming.faces[0], TagList{"f" + id + ":derived/x_#0"});
}

// A record whose body list is empty is healthy and simply makes nothing.
TEST(ComputeDerive, ARecordWithoutBodiesMakesNone) {
  Derive t;
  t.data->bodies.clear();
  regenerate(t.d);
  EXPECT_EQ(t.feature().health, FeatureHealth::ok);
  EXPECT_TRUE(t.made().empty());
}

// An empty geom::Body is reported by its taken name, and the whole feature fails even though the
// cube is valid.
TEST(ComputeDerive, AnEmptyTakenShapeMakesNoBody) {
  Derive t;
  t.data->bodies.push_back(DerivedData::TakenBody{"/9", "Ghost", geom::Body(), {}, {}});
  regenerate(t.d);
  EXPECT_EQ(t.feature().health, FeatureHealth::error);
  EXPECT_EQ(t.feature().message, "Mirror: \"Ghost\" made no body");
}

// The link is marked resolved and out of date. The warning names only the file name of the found
// path, and the bodies are still made.
TEST(ComputeDerive, AnOutOfDateLinkWarnsNamingItsFile) {
  Derive t;
  t.data->link.found = "/w/parts/left.kxdesign";
  t.data->link.resolved = true;
  t.data->link.outOfDate = true;
  regenerate(t.d);
  EXPECT_EQ(t.feature().health, FeatureHealth::warning);
  EXPECT_EQ(t.feature().message, "left.kxdesign has changed since it was taken: update it to see the change");
  EXPECT_EQ(t.made().size(), 1u);
}

// The record travels with the file; the loaded feature makes the same
// bodies again without the other design.
TEST(ComputeDerive, ALoadedFeatureMakesItsBodiesAgain) {
  // The design is mirrored across XY, then packed into a file and unpacked into a fresh design.
  // Regenerating that fresh design must give the same body without the other design.
  Derive t({{"mirror", std::string("xy")}});
  regenerate(t.d);
  const Bytes file = packedDesign(t.d);
  Design loaded(featureRegistry());
  (void)ok(DesignFile::unpack(loaded, file));
  regenerate(loaded);
  const Feature& f = *loaded.feature(t.mirror);
  EXPECT_EQ(f.health, FeatureHealth::ok) << f.message;
  ASSERT_TRUE(f.derived);
  // The link's design identifier survives the round trip.
  EXPECT_EQ(f.derived->link.design, t.data->link.design);
  std::vector<const DesignBody*> made;
  for (const DesignBody& b : loaded.bodies)
    if (b.createdBy == t.mirror) made.push_back(&b);
  ASSERT_EQ(made.size(), 1u);
  // The mirrored cube still starts at z -10, and its face tags equal those of the original design.
  expectNear(made[0]->shape.bounds().min, {0, 0, -10}, "least", 1e-7);
  EXPECT_EQ(made[0]->naming, t.made()[0]->naming);
}

// Every tag gets the prefix "f40:derived/" and an "x_" before each "/"-separated segment. So
// "f12:a/f15:b" becomes "f40:derived/x_f12:a/x_f15:b". Empty tag lists stay empty. The two-tag
// list is expected with the "#4" tag first.
TEST(DerivedNaming, MarksTheOtherDesignsTagsAndBindsThemToTheFeature) {
  const Naming n = derivedNaming(FeatureId(40), {{"f12:side:3"}, {"f12:a/f15:b", "#4"}, {}},
                                 {{"f2:rim"}, {}});
  ASSERT_EQ(n.faces.size(), 3u);
  EXPECT_EQ(n.faces[0], TagList{"f40:derived/x_f12:side:3"});
  EXPECT_EQ(n.faces[1], (TagList{"f40:derived/x_#4", "f40:derived/x_f12:a/x_f15:b"}));
  EXPECT_TRUE(n.faces[2].empty());
  ASSERT_EQ(n.rims.size(), 2u);
  EXPECT_EQ(n.rims[0], TagList{"f40:derived/x_f2:rim"});
  EXPECT_TRUE(n.rims[1].empty());
  // No rims in gives no rims out.
  EXPECT_TRUE(derivedNaming(FeatureId(40), {}, {}).rims.empty());
}

}  // namespace
}  // namespace torv::kest::model
