/*
 * Tests for assembly relations that sit beside joints. Motion links tie the free motions of two
 * joints through ratio and offset parameters, and rigid groups record each member's frame as seen
 * from the first member. The tests also check the rule isRigidTransform uses to accept a
 * placement, and the inner placements kept by flexible occurrences. LinkBench builds the three
 * placed occurrences, the one nested occurrence and the two root joints that most cases start
 * from. Refusal cases check that nothing is left behind: no parameter, link or group.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "assembly_fixtures.hpp"
#include "fixtures.hpp"
#include "torv/model/assembly_records.hpp"

// Motion links, rigid groups, flexible occurrences and the rigid test of
// their inner placements.
namespace torv::kest::model {
namespace {

using namespace testing;

// The root places A at (10, 0, 0), B at (10, 20, 0) and C; the joints
// Revolute1 (A to B) and Slider1 (B to C) relate them. D is placed in A's
// component.
struct LinkBench {
  Design d{sharedRegistry()};
  OccurrenceId a, b, c, inA;
  // Joint ids returned by addJoint; motion links name joints by these ids.
  std::uint64_t revolute = 0, slider = 0;

  LinkBench() {
    a = ok(d.addComponent(d.root, "A", math::Matrix4::translation({10, 0, 0})));
    b = ok(d.addComponent(d.root, "B", math::Matrix4::translation({10, 20, 0})));
    c = ok(d.addComponent(d.root, "C", math::Matrix4::rotation({0, 0, 1}, 0.5)));
    inA = ok(d.addComponent(d.findOccurrence(a)->component, "D", math::Matrix4{}));
    revolute = ok(d.addJoint(d.root, JointType::revolute, originOn({a}), originOn({b}), "0", "0", "0", "0", ""));
    slider = ok(d.addJoint(d.root, JointType::slider, originOn({b}), originOn({c}), "0", "0", "0", "0", ""));
  }
  // This dereferences without a check, so only ids of existing parameters may be passed.
  const params::Parameter& parameter(std::uint64_t id) const { return *d.parameters.findById(id); }
  // Gives the occurrence name in the quoted form the refusal messages use.
  std::string nameOf(OccurrenceId o) const { return core::quoted(d.findOccurrence(o)->name); }
};

// The ratio's dimension depends on the pair of motions. Angle to slide gives a length ratio, while
// the other three pairings give a plain number. The offset takes the second motion's dimension and
// defaults to zero in its unit. Links are named Link1, Link2 and so on in order, and their
// parameters are commented with the link's name.
TEST(AddMotionLink, TheRatioAndOffsetFollowTheMotionsTheyJoin) {
  LinkBench l;
  const std::uint64_t cylinder =
      ok(l.d.addJoint(l.d.root, JointType::cylindrical, originOn({l.a}), originOn({l.c}), "0", "0", "0", "0", ""));
  const struct {
    std::uint64_t first;
    const char* firstKey;
    std::uint64_t second;
    const char* secondKey;
    params::Dimension ratio, offset;
    const char* offsetText;
  } cases[] = {
      {l.revolute, "angle", l.slider, "slide", params::kLength, params::kLength, "0 mm"},
      {l.revolute, "angle", cylinder, "angle", params::kNumber, params::kAngle, "0 deg"},
      {l.slider, "slide", l.revolute, "angle", params::kNumber, params::kAngle, "0 deg"},
      {l.slider, "slide", cylinder, "slide", params::kNumber, params::kLength, "0 mm"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const std::uint64_t id = ok(l.d.addMotionLink(l.d.root, c.first, c.firstKey, c.second, c.secondKey, "2", "", ""));
    const MotionLink& link = l.d.motionLinks.back();
    EXPECT_EQ(link.id, id);
    EXPECT_EQ(link.name, "Link" + std::to_string(++n));
    EXPECT_EQ(l.d.kindOf(id), ObjectKind::assemblyRelation);
    EXPECT_FALSE(link.suppressed);
    EXPECT_EQ(l.parameter(link.ratio).dimension, c.ratio);
    EXPECT_EQ(l.parameter(link.ratio).comment, link.name + " ratio");
    EXPECT_EQ(l.parameter(link.offset).dimension, c.offset);
    EXPECT_EQ(l.parameter(link.offset).expression.text(), c.offsetText);
    EXPECT_EQ(l.parameter(link.offset).comment, link.name + " offset");
  }
  const std::uint64_t named =
      ok(l.d.addMotionLink(l.d.root, l.revolute, "angle", cylinder, "angle", "-20/12", "5 deg", "Gears"));
  EXPECT_EQ(l.d.motionLinks.back().name, "Gears");
  // An offset written as 5 deg is stored in radians, as 5 × π / 180.
  EXPECT_NEAR(l.parameter(l.d.motionLinks.back().offset).value.value, 5 * std::numbers::pi / 180, 1e-15);
  EXPECT_NE(named, 0u);
}

// Each case fails at its first problem: component, then joints of that component (an unknown joint
// reads the same), then the same joint twice, then free motion, ratio and offset. The parameter
// count must not change, so a ratio already made when the offset fails has to be removed again.
TEST(AddMotionLink, RefusesWithTheFirstProblemAndLeavesNoParameterBehind) {
  LinkBench l;
  const ComponentId aComponent = l.d.findOccurrence(l.a)->component;
  const std::uint64_t elsewhere =
      ok(l.d.addJoint(aComponent, JointType::revolute, originOn({}), originOn({l.inA}), "0", "0", "0", "0", ""));
  const std::uint64_t ball =
      ok(l.d.addJoint(l.d.root, JointType::ball, originOn({l.a}), originOn({l.c}), "0", "0", "0", "0", ""));
  const struct {
    ComponentId component;
    std::uint64_t first;
    const char* firstKey;
    std::uint64_t second;
    const char* secondKey;
    const char* ratio;
    const char* offset;
    std::string says;
  } cases[] = {
      {ComponentId(9999), l.revolute, "angle", l.slider, "slide", "1", "", "Motion link: no such component"},
      {l.d.root, l.revolute, "angle", elsewhere, "angle", "1", "", "Motion link: it links two joints of \"Design\""},
      {l.d.root, 9999, "angle", l.slider, "slide", "1", "", "Motion link: it links two joints of \"Design\""},
      {l.d.root, l.revolute, "angle", l.revolute, "angle", "1", "", "Motion link: a joint is not linked to itself"},
      {l.d.root, l.revolute, "slide", l.slider, "slide", "1", "",
       "Motion link: \"Revolute1\" (Revolute) leaves no slide free"},
      {l.d.root, l.revolute, "angle", ball, "angle", "1", "", "Motion link: \"Ball1\" (Ball) leaves no angle free"},
      {l.d.root, l.revolute, "angle", l.slider, "slide", "", "", "Motion link: the ratio: a value is needed"},
      {l.d.root, l.revolute, "angle", l.slider, "slide", "1 mm", "3 deg",
       "Motion link: the offset: this value needs a length, not an angle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::size_t parameters = l.d.parameters.parameters().size();
    expectRefusal(l.d.addMotionLink(c.component, c.first, c.firstKey, c.second, c.secondKey, c.ratio, c.offset, ""),
                  core::code::refused, c.says);
    EXPECT_EQ(l.d.parameters.parameters().size(), parameters);
    EXPECT_TRUE(l.d.motionLinks.empty());
  }
}

TEST(DeleteMotionLink, AnOffsetThatReadsTheRatioGoesWithIt) {
  LinkBench l;
  const std::uint64_t id = ok(l.d.addMotionLink(l.d.root, l.revolute, "angle", l.slider, "slide", "2 mm", "", ""));
  const MotionLink link = l.d.motionLinks.back();
  (void)ok(l.d.parameters.setExpression(link.offset, l.parameter(link.ratio).name + " * 3"));
  EXPECT_TRUE(ok(l.d.deleteMotionLink(id)));
  EXPECT_EQ(l.d.parameters.findById(link.ratio), nullptr);
  EXPECT_EQ(l.d.parameters.findById(link.offset), nullptr);
}

// relative holds each member's frame as seen from the first member, as twelve numbers: the top
// three rows of the matrix, with the translation fourth in each row. The first member's own frame
// is the identity, and B, 20 along Y from A, gets 20 as element 7.
TEST(AddRigidGroup, HoldsTheMembersAsTheyStandSeenFromTheFirst) {
  LinkBench l;
  const std::uint64_t id = ok(l.d.addRigidGroup(l.d.root, {l.a, l.b}, ""));
  const RigidGroup& g = l.d.rigidGroups.back();
  EXPECT_EQ(g.id, id);
  EXPECT_EQ(g.name, "Rigid Group1");
  EXPECT_EQ(l.d.kindOf(id), ObjectKind::assemblyRelation);
  EXPECT_EQ(g.members, (std::vector<OccurrenceId>{l.a, l.b}));
  EXPECT_EQ(g.relative,
            (std::vector<RigidFrame>{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 0}}));
  // Moving a member later does not change what the group holds.
  (void)ok(l.d.setOccurrenceTransform(l.b, math::Matrix4::translation({0, 0, 9})));
  EXPECT_EQ(l.d.rigidGroups.back().relative[1], (RigidFrame{1, 0, 0, 0, 0, 1, 0, 20, 0, 0, 1, 0}));
  // A turned member: its frame is the first's inverse times its own.
  const RigidGroup turned = l.d.rigidGroups[0];
  EXPECT_TRUE(l.d.deleteRigidGroup(turned.id));
  (void)ok(l.d.addRigidGroup(l.d.root, {l.c, l.a}, "Pair"));
  const math::Matrix4 seen = math::inverse(l.d.findOccurrence(l.c)->transform) * l.d.findOccurrence(l.a)->transform;
  EXPECT_EQ(l.d.rigidGroups.back().relative[1], rigidFrameOf(seen));
  EXPECT_EQ(l.d.rigidGroups.back().name, "Pair");
}

// The frames left are re-based on the new first member, so they still say
// where each member stands seen from it.
TEST(AddRigidGroup, AGroupWhoseFirstMemberGoesIsSeenFromTheTurnedNextOne) {
  LinkBench l;
  (void)ok(l.d.addRigidGroup(l.d.root, {l.a, l.c, l.b}, ""));
  (void)ok(l.d.removeOccurrence(l.a));
  ASSERT_EQ(l.d.rigidGroups.size(), 1u);
  const RigidGroup& g = l.d.rigidGroups[0];
  EXPECT_EQ(g.members, (std::vector<OccurrenceId>{l.c, l.b}));
  const math::Matrix4 seen = math::inverse(l.d.findOccurrence(l.c)->transform) * l.d.findOccurrence(l.b)->transform;
  ASSERT_EQ(g.relative.size(), 2u);
  // The values are compared within 1e-12 because the re-based frames come from an inverse and a
  // product.
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_NEAR(g.relative[0][k], (RigidFrame{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})[k], 1e-12) << k;
    EXPECT_NEAR(g.relative[1][k], rigidFrameOf(seen)[k], 1e-12) << k;
  }
}

// Members are checked in list order, and the first offending entry is reported. {A, A, D} reports
// A twice, while {A, D, A} reports D as placed elsewhere. An unknown occurrence reads as placed
// elsewhere too, and a member already in another group is refused with that group's name.
TEST(AddRigidGroup, RefusesWithTheFirstProblem) {
  LinkBench l;
  (void)ok(l.d.addRigidGroup(l.d.root, {l.b, l.c}, "Held"));
  const OccurrenceId loose = ok(l.d.addComponent(l.d.root, "E", math::Matrix4{}));
  const struct {
    ComponentId component;
    std::vector<OccurrenceId> members;
    std::string says;
  } cases[] = {
      {ComponentId(9999), {l.a, l.b}, "Rigid group: no such component"},
      {l.d.root, {l.a}, "Rigid group: a group holds two things or more"},
      {l.d.root, {}, "Rigid group: a group holds two things or more"},
      {l.d.root, {l.a, l.inA}, "Rigid group: what it holds is placed in \"Design\""},
      {l.d.root, {l.a, OccurrenceId(9999)}, "Rigid group: what it holds is placed in \"Design\""},
      {l.d.root, {l.a, l.inA, l.a}, "Rigid group: what it holds is placed in \"Design\""},
      {l.d.root, {l.a, l.a, l.inA}, "Rigid group: " + l.nameOf(l.a) + " is in it twice"},
      {l.d.root, {l.a, loose, l.a}, "Rigid group: " + l.nameOf(l.a) + " is in it twice"},
      {l.d.root, {l.a, l.b}, "Rigid group: " + l.nameOf(l.b) + " is in \"Held\" already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(l.d.addRigidGroup(c.component, c.members, ""), core::code::refused, c.says);
    EXPECT_EQ(l.d.rigidGroups.size(), 1u);
  }
}

// A length error of 1e-10 on an axis passes and one of 1e-8 fails, even with a 1e9 translation.
// Elements 3, 7, 11 and 15 form the bottom row, which must be exactly 0 0 0 1, and element 12
// holds the X translation. Scaling, mirroring, shear, NaN and infinity are all refused.
TEST(IsRigidTransform, AxesWithinTheToleranceAndAnExactBottomRow) {
  auto with = [](std::size_t at, double value) {
    math::Matrix4 m = math::Matrix4::rotation({1, 2, 3}, 0.7);
    m.m[at] = value;
    return m;
  };
  math::Matrix4 longX = math::Matrix4::translation({1e9, -4, 2});
  longX.m[0] = 1 + 1e-10;
  math::Matrix4 tooLongX = longX;
  tooLongX.m[0] = 1 + 1e-8;
  math::Matrix4 sheared;
  sheared.m[4] = 1e-6;
  math::Matrix4 mirrored;
  mirrored.m[10] = -1;
  const struct {
    math::Matrix4 m;
    bool rigid;
    const char* what;
  } cases[] = {
      {math::Matrix4{}, true, "identity"},
      {math::Matrix4::rotation({1, 2, 3}, 0.7) * math::Matrix4::translation({5, 6, 7}), true, "turned and moved"},
      {longX, true, "X longer by 1e-10"},
      {tooLongX, false, "X longer by 1e-8"},
      {with(15, 2), false, "element 15 is 2"},
      {with(3, 1e-300), false, "element 3 is not exactly 0"},
      {math::Matrix4::scaling(2), false, "scaled"},
      {mirrored, false, "mirrored"},
      {sheared, false, "sheared"},
      {with(5, std::numeric_limits<double>::quiet_NaN()), false, "NaN"},
      {with(12, std::numeric_limits<double>::infinity()), false, "moved without end"},
  };
  for (const auto& c : cases) EXPECT_EQ(isRigidTransform(c.m), c.rigid) << c.what;
}

// Refusals come in this order: an unknown outer occurrence, a rigid outer one, an occurrence two
// levels down (E inside D), and a placement that is not rigid. None of them leaves an entry
// behind. Setting the same inner occurrence twice replaces its entry, and placementOf gives the
// identity wherever nothing is kept.
TEST(SetInnerPlacement, OnlyOneLevelDownInAFlexibleOccurrence) {
  LinkBench l;
  const ComponentId dComponent = l.d.findOccurrence(l.inA)->component;
  const OccurrenceId deeper = ok(l.d.addComponent(dComponent, "E", math::Matrix4{}));
  expectRefusal(l.d.setInnerPlacement(OccurrenceId(9999), l.inA, {}), core::code::refused, "no such occurrence");
  expectRefusal(l.d.setInnerPlacement(l.a, OccurrenceId(9999), {}), core::code::refused,
                l.nameOf(l.a) + " is rigid: what is in it is placed as its component has it");
  EXPECT_TRUE(l.d.setFlexible(l.a, true));
  expectRefusal(l.d.setInnerPlacement(l.a, deeper, {}), core::code::refused, "that is not placed in " + l.nameOf(l.a));
  for (const math::Matrix4& m : {math::Matrix4::scaling(2), math::Matrix4::scaling({1, 1, -1})})
    expectRefusal(l.d.setInnerPlacement(l.a, l.inA, m), core::code::refused,
                  "a component can only be moved and turned, not scaled, mirrored or sheared");
  EXPECT_TRUE(l.d.findOccurrence(l.a)->inner.empty());

  const math::Matrix4 first = math::Matrix4::translation({1, 0, 0}), second = math::Matrix4::rotation({0, 1, 0}, 1);
  EXPECT_TRUE(ok(l.d.setInnerPlacement(l.a, l.inA, first)));
  EXPECT_TRUE(ok(l.d.setInnerPlacement(l.a, l.inA, second)));
  ASSERT_EQ(l.d.findOccurrence(l.a)->inner.size(), 1u);
  EXPECT_EQ(l.d.findOccurrence(l.a)->inner[0].transform, second);
  EXPECT_EQ(l.d.placementOf(l.a, l.inA), second);
  EXPECT_EQ(l.d.placementOf({}, l.inA), math::Matrix4{});
  EXPECT_EQ(l.d.placementOf(l.b, l.inA), math::Matrix4{});
  EXPECT_EQ(l.d.placementOf(l.a, OccurrenceId(9999)), math::Matrix4{});

  // Made rigid it drops what it kept, and made flexible again starts empty.
  EXPECT_TRUE(l.d.setFlexible(l.a, false));
  EXPECT_EQ(l.d.placementOf(l.a, l.inA), math::Matrix4{});
  EXPECT_TRUE(l.d.setFlexible(l.a, true));
  EXPECT_TRUE(l.d.findOccurrence(l.a)->inner.empty());
  // An unknown occurrence makes setFlexible return false.
  EXPECT_FALSE(l.d.setFlexible(OccurrenceId(9999), true));
}

}  // namespace
}  // namespace torv::kest::model
