/*
 * Tests interference: it finds pairs of visible bodies across the assembly whose shared volume is
 * above zero, and returns Clash records. Each record holds the volume, a label, the occurrence
 * paths and body ids of both sides, and the shared body when keepBodies is set.
 * interferenceCandidates lists the bodies that would be compared, with their world bounds and a
 * threaded flag, optionally limited to some occurrences. The remaining tests cover skipping two
 * threaded bodies, contactSetTouches, which counts only clashes between different contact members,
 * and makeInterferenceBodies, which turns clashes into numbered bodies in a new component.
 */
#include "torv/assembly/interference.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using model::OccurrenceId;
using testing::ok;

// The cube is built at the default frame, and the bounds checked below show it spanning 0 to 10 on
// X.
geom::Body interferenceCube() { return ok(geom::makeBox(geom::Frame{}, 10, 10, 10)); }

// A 10 mm cube "Body1" in the root at x 0..10 and a second cube "Body1" in
// a component Bracket placed `shift` along X.
struct InterferenceScene {
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId rootBody;
  OccurrenceId bracket;
  model::BodyId bracketBody;

  // A shift of 5 overlaps the cubes over x 5 to 10, which gives 5 * 10 * 10 = 500.
  explicit InterferenceScene(double shift) {
    rootBody = ok(design.addBody(design.root, interferenceCube(), "Body1"));
    bracket = ok(design.addComponent(design.root, "Bracket", Matrix4::translation({shift, 0, 0})));
    bracketBody = ok(design.addBody(design.findOccurrence(bracket)->component, interferenceCube(), "Body1"));
  }
};

// keepBodies asks interference to hand back the shared body of each clash.
InterferenceOptions keepingBodies() {
  InterferenceOptions options;
  options.keepBodies = true;
  return options;
}

// The count of unmeasured pairs starts at 99 so the test can see it overwritten with 0. The root's
// body has no occurrence path and a bare label, while the Bracket body gets "(Bracket:1)". The
// shared body's bounds start at x 5.
TEST(Interference, OverlappingCubesMakeOneClashNamedByTheirLabels) {
  InterferenceScene scene(5);
  std::size_t unmeasured = 99;
  const std::vector<Clash> clashes = interference(scene.design, keepingBodies(), &unmeasured);
  EXPECT_EQ(unmeasured, 0u);
  ASSERT_EQ(clashes.size(), 1u);
  EXPECT_NEAR(clashes[0].volume, 500, 1e-6);
  EXPECT_EQ(clashes[0].what, "Body1 and Body1 (Bracket:1)");
  EXPECT_TRUE(clashes[0].a_occurrence.empty());
  EXPECT_EQ(clashes[0].b_occurrence, OccurrencePath{scene.bracket});
  EXPECT_EQ(clashes[0].a, scene.rootBody);
  EXPECT_EQ(clashes[0].b, scene.bracketBody);
  EXPECT_NEAR(clashes[0].body.bounds().min.x, 5, 1e-6);
  // Without keepBodies the shared volume is measured but not handed out.
  const std::vector<Clash> bare = interference(scene.design, {});
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_TRUE(bare[0].body.isEmpty());
}

// At a shift of 10 the faces only touch, and at 10.5 a gap is left, so neither gives any shared
// volume. Hiding either the occurrence or one body removes it from the check.
TEST(Interference, TouchingFacesAndHiddenThingsAreNoClash) {
  EXPECT_TRUE(interference(InterferenceScene(10).design, {}).empty());
  EXPECT_TRUE(interference(InterferenceScene(10.5).design, {}).empty());
  InterferenceScene hiddenOccurrence(5);
  hiddenOccurrence.design.setOccurrenceVisible(hiddenOccurrence.bracket, false);
  EXPECT_TRUE(interference(hiddenOccurrence.design, {}).empty());
  InterferenceScene hiddenBody(5);
  hiddenBody.design.setBodyVisible(hiddenBody.rootBody, false);
  EXPECT_TRUE(interference(hiddenBody.design, {}).empty());
}

// A stand-in for a thread feature: it marks each body it is given as threaded.
model::FeatureType interferenceThreadMarks() {
  model::FeatureType t;
  t.key = "thread_mark";
  t.label = "Thread mark";
  t.inputs = {model::objectInput("bodies", "Bodies", {model::ObjectKind::body}).asMany()};
  t.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  // Each body id in the "bodies" input yields one cosmetic mark. That mark is what later makes the
  // body's candidate count as threaded.
  t.cosmetics = [](const model::Design&, const model::Feature& feature) {
    std::vector<model::Cosmetic> marks;
    const auto& ids = std::get<std::vector<std::uint64_t>>(feature.inputs.at("bodies"));
    for (const std::uint64_t id : ids) marks.push_back({.kind = 0, .body = model::BodyId{id}, .radius = 3, .length = 10, .pitch = 1});
    return marks;
  };
  return t;
}

// Threading only the root body still leaves one clash. Once both bodies are threaded, both
// candidates are flagged and the default options skip the pair. Setting skipThreads to false
// brings the clash back.
TEST(Interference, TwoThreadedBodiesAreSkippedOnlyWhenAsked) {
  InterferenceScene scene(5);
  (void)ok(scene.registry.add(interferenceThreadMarks()));
  model::FeatureArguments inputs;
  inputs["bodies"] = std::vector<std::uint64_t>{scene.rootBody.value};
  (void)ok(scene.design.addFeature("thread_mark", scene.design.root, inputs, ""));
  (void)model::regenerate(scene.design);
  // One threaded body against a plain one is still a clash.
  EXPECT_EQ(interference(scene.design, {}).size(), 1u);
  inputs["bodies"] = std::vector<std::uint64_t>{scene.bracketBody.value};
  (void)ok(scene.design.addFeature("thread_mark", scene.design.findOccurrence(scene.bracket)->component, inputs, ""));
  (void)model::regenerate(scene.design);
  const auto candidates = interferenceCandidates(scene.design, {});
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_TRUE(candidates[0].threaded && candidates[1].threaded);
  EXPECT_TRUE(interference(scene.design, {}).empty());
  InterferenceOptions all;
  all.skipThreads = false;
  EXPECT_EQ(interference(scene.design, all).size(), 1u);
}

// Limited to the Bracket occurrence, only its body is a candidate, with bounds in world
// coordinates starting at x 5. One candidate makes no pair, so there is no clash. With no filter,
// both bodies count.
TEST(Interference, TheFilterKeepsOnlyThoseOccurrences) {
  InterferenceScene scene(5);
  InterferenceOptions options;
  options.occurrences = {{scene.bracket}};
  const auto candidates = interferenceCandidates(scene.design, options.occurrences);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].label, "Body1 (Bracket:1)");
  EXPECT_NEAR(candidates[0].bounds.min.x, 5, 1e-6);
  EXPECT_TRUE(interference(scene.design, options).empty());
  EXPECT_EQ(interferenceCandidates(scene.design, {}).size(), 2u);
}

// No contact set is defined at first, so nothing touches. With Bracket and Other as members, the
// root's clash with Bracket does not count, because the root is no member. Other's cube at the
// origin overlaps Bracket over x 5 to 10. Moved to x 15, it only meets Bracket's face at 15, so
// the contact set no longer touches.
TEST(Interference, ContactCountsOnlyClashesBetweenDifferentMembers) {
  InterferenceScene scene(5);
  EXPECT_FALSE(contactSetTouches(scene.design));
  const OccurrenceId other = ok(scene.design.addComponent(scene.design.root, "Other", {}));
  scene.design.setContactSet({scene.bracket, other});
  // Other has no bodies, and the root's own body is no member.
  EXPECT_FALSE(contactSetTouches(scene.design));
  (void)ok(scene.design.addBody(scene.design.findOccurrence(other)->component, interferenceCube(), "Block"));
  EXPECT_TRUE(contactSetTouches(scene.design));
  ASSERT_TRUE(ok(scene.design.setOccurrenceTransform(other, Matrix4::translation({15, 0, 0}))));
  EXPECT_FALSE(contactSetTouches(scene.design));
}

// A at x 0 and B at x 5 overlap inside Group, which is a single member. interference still finds
// the clash, but contactSetTouches ignores it because both sides belong to the same member.
TEST(Interference, ClashesInsideOneContactMemberDoNotCount) {
  model::FeatureRegistry registry;
  model::Design design(registry);
  const OccurrenceId group = ok(design.addComponent(design.root, "Group", {}));
  const model::ComponentId inside = design.findOccurrence(group)->component;
  const OccurrenceId a = ok(design.addComponent(inside, "A", {}));
  const OccurrenceId b = ok(design.addComponent(inside, "B", Matrix4::translation({5, 0, 0})));
  (void)ok(design.addBody(design.findOccurrence(a)->component, interferenceCube(), "Body1"));
  (void)ok(design.addBody(design.findOccurrence(b)->component, interferenceCube(), "Body1"));
  const OccurrenceId far = ok(design.addComponent(design.root, "Far", Matrix4::translation({100, 0, 0})));
  design.setContactSet({group, far});
  ASSERT_EQ(interference(design, {}).size(), 1u);
  EXPECT_FALSE(contactSetTouches(design));
}

// An empty list is refused with code 1. The clash inserted first takes number 1 without making a
// body, so the real clash's body is named Interference2.
TEST(Interference, MakingBodiesNumbersEveryClash) {
  InterferenceScene scene(5);
  const auto none = makeInterferenceBodies(scene.design, {});
  ASSERT_TRUE(core::isError(none));
  EXPECT_EQ(core::errorOf(none).message, "there is no interference to make bodies of");
  EXPECT_EQ(core::errorOf(none).code, 1);

  std::vector<Clash> clashes = interference(scene.design, keepingBodies());
  ASSERT_EQ(clashes.size(), 1u);
  clashes.insert(clashes.begin(), Clash{});  // a clash without a body still takes number 1
  const OccurrenceId made = ok(makeInterferenceBodies(scene.design, clashes));
  const model::Occurrence* occurrence = scene.design.findOccurrence(made);
  ASSERT_NE(occurrence, nullptr);
  EXPECT_EQ(occurrence->parent, scene.design.root);
  const model::Component* component = scene.design.findComponent(occurrence->component);
  EXPECT_EQ(component->name, "Interference");
  ASSERT_EQ(component->bodies.size(), 1u);
  EXPECT_EQ(scene.design.findBody(component->bodies[0])->name, "Interference2");
}

// Clashes with no bodies still make an "Interference" component under the root, and it holds no
// bodies.
TEST(Interference, ClashesWithoutBodiesMakeAnEmptyComponent) {
  InterferenceScene scene(5);
  const OccurrenceId made = ok(makeInterferenceBodies(scene.design, std::vector<Clash>(3)));
  const model::Component* component = scene.design.findComponent(scene.design.findOccurrence(made)->component);
  EXPECT_EQ(component->name, "Interference");
  EXPECT_TRUE(component->bodies.empty());
}

}  // namespace
}  // namespace torv::kest::assembly
