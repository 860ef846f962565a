/*
 * Tests the combine feature, which changes a target body in place by joining, cutting or
 * intersecting it with tool bodies. The tools are used up unless keep_tools is set. CombinePair
 * builds two overlapping cubes on a WholeBodyBench, with a helper that adds and runs the feature.
 * The tests check volumes, refusal codes and messages, the warning when a cut removes the target,
 * and tool face tags carried into a join.
 */
#include <string>

#include "whole_body_fixtures.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::Ids;
using testing::volumeOf;
using testing::WholeBodyBench;

// A 10 mm cube at the origin and a second one overlapping it by half along x.
struct CombinePair {
  WholeBodyBench b;
  BodyId target = b.body(box({0, 0, 0}, 10));
  // Offset 5 along x, so the cubes share a 5 × 10 × 10 = 500 mm³ slab.
  BodyId tool = b.body(box({5, 0, 0}, 10));

  // An empty tool list means the pair's tool. An empty operation leaves the argument out, so the
  // default is what gets tested.
  const model::Feature& combine(const char* operation, bool keep = false, Ids tools = {}) {
    if (tools.empty()) tools = {tool.value};
    model::FeatureArguments in{{"target", Ids{target.value}}, {"tools", tools}, {"keep_tools", keep}};
    if (*operation) in["operation"] = std::string(operation);
    return b.run(b.add("combine", in));
  }
};

TEST(Combine, JoinsCutsAndIntersectsTheTargetInPlace) {
  const struct {
    const char* operation;
    double volume;
  } cases[] = {{"join", 1500}, {"cut", 500}, {"intersect", 500}, {"", 1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    CombinePair p;
    expectFeatureOk(p.combine(c.operation));
    ASSERT_TRUE(p.b.has(p.target));
    EXPECT_NEAR(volumeOf(p.b.shapeOf(p.target)), c.volume, 1e-6);
    EXPECT_TRUE(p.b.shapeOf(p.tool).isEmpty()) << "the tool is used up";
  }
}

TEST(Combine, KeptToolsStayAsTheyWere) {
  CombinePair p;
  expectFeatureOk(p.combine("cut", true));
  ASSERT_TRUE(p.b.has(p.tool));
  EXPECT_NEAR(volumeOf(p.b.shapeOf(p.tool)), 1000, 1e-6);
  testing::expectBox(p.b.shapeOf(p.tool).bounds(), {5, 0, 0}, {15, 10, 10}, 1e-6);
}

TEST(Combine, TheTargetAmongTheToolsIsRefusedBeforeAnyBoolean) {
  CombinePair p;
  expectFeatureRefused(p.b, p.combine("join", false, {p.tool.value, p.target.value}), core::code::refused,
                       "Combine: \"Body1\" is both the target and a tool");
  // The tool keeps its 1000 mm³, so the refusal comes before any change.
  EXPECT_NEAR(volumeOf(p.b.shapeOf(p.tool)), 1000, 1e-6);
}

TEST(Combine, AnIntersectOfBodiesApartChangesNothing) {
  WholeBodyBench b;
  const BodyId target = b.body(box({0, 0, 0}, 10));
  const BodyId apart = b.body(box({50, 0, 0}, 10));
  const FeatureId f = b.add(
      "combine", {{"target", Ids{target.value}}, {"tools", Ids{apart.value}}, {"operation", std::string("intersect")}});
  // Disjoint cubes give an empty intersection, which is refused and leaves both bodies whole.
  expectFeatureRefused(b, b.run(f), core::code::refused, "Combine: the bodies have nothing in common");
  EXPECT_NEAR(volumeOf(b.shapeOf(target)), 1000, 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(apart)), 1000, 1e-6);
}

// Cut by a tool that holds it whole, the target goes with a warning; the
// tools go too.
TEST(Combine, ATargetCutAwayEntirelyIsRemovedWithAWarning) {
  WholeBodyBench b;
  // A 5 mm cube from (2,2,2) lies wholly inside the 10 mm tool, so the cut leaves nothing.
  const BodyId target = b.body(box({2, 2, 2}, 5));
  const BodyId tool = b.body(box({0, 0, 0}, 10));
  const model::Feature& f = b.run(
      b.add("combine", {{"target", Ids{target.value}}, {"tools", Ids{tool.value}}, {"operation", std::string("cut")}}));
  EXPECT_EQ(f.health, model::FeatureHealth::warning);
  EXPECT_EQ(f.message, "\"Body1\" is cut away entirely");
  EXPECT_TRUE(b.shapeOf(target).isEmpty());
  EXPECT_TRUE(b.shapeOf(tool).isEmpty());
}

TEST(Combine, UnsetTargetOrToolsIsRefused) {
  CombinePair p;
  // Adding refuses them unset; a file may still hold an empty list.
  const std::pair<const char*, const char*> inputs[] = {{"target", "Target"}, {"tools", "Tools"}};
  for (const auto& [key, label] : inputs) {
    SCOPED_TRACE(key);
    // Adding is given both inputs set; then one is overwritten with an empty list and the feature
    // rerun, so the refusal comes from the compute's own check.
    const FeatureId f = p.b.add("combine", {{"target", Ids{p.target.value}}, {"tools", Ids{p.tool.value}}});
    p.b.store(f, key, std::vector<std::uint64_t>{});
    expectFeatureRefused(p.b, p.b.rerun(f), core::code::refused, std::string("Combine: ") + label + " is not set");
  }
}

// No placement is looked at: the shapes meet as they stand, and the result
// stays the target's.
TEST(Combine, BodiesOfDifferentComponentsAreCombined) {
  WholeBodyBench b;
  const BodyId target = b.body(box({0, 0, 0}, 10));
  // The tool belongs to another component, yet the cut result (500) still belongs to the root
  // component.
  const BodyId tool = b.body(box({5, 0, 0}, 10), b.component("Part"));
  const FeatureId f =
      b.add("combine", {{"target", Ids{target.value}}, {"tools", Ids{tool.value}}, {"operation", std::string("cut")}});
  expectFeatureOk(b.run(f));
  EXPECT_NEAR(volumeOf(b.shapeOf(target)), 500, 1e-6);
  EXPECT_EQ(b.d().findBody(target)->component, b.root());
  EXPECT_TRUE(b.shapeOf(tool).isEmpty());
}

// The joined body's faces from the tool keep the tool's tags.
TEST(Combine, AJoinCarriesTheToolsFaceNames) {
  CombinePair p;
  // Tags of the tool's +x face at x = 15, which lies outside the target and so survives the join.
  const model::TagList far =
      p.b.d().findBody(p.tool)->naming.faces.at(static_cast<std::size_t>(p.b.faceIndex(p.tool, {1, 0, 0})));
  ASSERT_FALSE(far.empty());
  expectFeatureOk(p.combine("join"));
  EXPECT_TRUE(p.b.hasFaceTag(p.target, far.front()));
}

}  // namespace
}  // namespace torv::kest::features
