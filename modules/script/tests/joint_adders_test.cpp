/*
 * Tests the Python adders for joints and assembly objects: joints, as-built joints, rigid groups,
 * component patterns, exploded views, positions and motion links. Each test runs a script against
 * a fresh ScriptJointsAssembly, prints values and undo names, then checks both the printed text
 * and the stored design. scriptJointsRaised wraps a call whose refusal is expected; the expected
 * output shows its message followed by whatever the script prints next, such as the undo count.
 */
#include <pybind11/embed.h>

#include "joints_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::scriptJointsRaised;
using testing::ScriptJointsAssembly;

// Wrong arguments are refused before the step: nothing changes.
TEST(ScriptJointsAdders, ArgumentRefusals) {
  // A refused call and the exact text it prints. A Python exception's type name stands in where
  // the argument is rejected before any message of the module.
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), type='Revolute')",
       "\"Revolute\" is not a joint type: rigid, revolute, slider, cylindrical, pin_slot, planar or ball."},
      {"c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), offset=(0, 0))", "offset is (x, y, z)."},
      {"c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), offset=5)", "TypeError"},
      {"c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), angle=True)",
       "angle takes an expression (text) or a number, not True."},
      {"c.add_as_built_joint(o1.origin_at('origin'), o2, type='hinge')",
       "\"hinge\" is not a joint type: rigid, revolute, slider, cylindrical, pin_slot, planar or ball."},
      {"c.add_component_pattern([o1], axis=c.origin('z'), count=4)",
       "Give a distance (a row along the axis) or an angle (a ring round it)."},
      {"c.add_component_pattern([o1], axis=c.origin('z'), count=4, distance=5, angle=90)",
       "Give a distance (a row) or an angle (a ring), not both."},
      {"c.add_component_pattern([o1, 3], axis=c.origin('z'), count=4, distance=5)",
       "A component pattern repeats occurrences."},
      {"c.add_component_pattern(o1, axis=1.5, count=4, distance=5)", "RuntimeError"},
      // True counts as one place, which the design refuses.
      {"c.add_component_pattern(o1, axis=c.origin('z'), count=True, distance=5)",
       "Component pattern: the count must be a whole number from 2 to 1000"},
      {"c.add_rigid_group([o1.component.bodies[0]])", "A rigid group holds occurrences."},
      {"c.add_position('P', [(j, 'angle')])", "A position's value is (joint, key, value)."},
      {"c.add_position('P', [(o1, 'angle', 3)])", "A position's value is (joint, key, value)."},
      {"c.add_motion_link(j, j, ratio=[2])", "ratio takes an expression (text) or a number, not [2]."},
  };
  // Each case gets a fresh assembly with its hinge, so refusals cannot pile up. An undo count of 1
  // after the refusal means nothing was added to the step already there.
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    const auto run = a.runWithHinge(scriptJointsRaised(c.call) + "print(len(d.undo_names))\n");
    EXPECT_TRUE(run.ok) << c.call << run.error;
    EXPECT_EQ(run.output, std::string(c.message) + "\n1\n") << c.call;
  }
}

TEST(ScriptJointsAdders, JointWithOffsetsAngleAndFlip) {
  ScriptJointsAssembly a;
  // offset mixes numbers with a text expression, and flip=True is kept as given.
  const auto run = a.run(
      "j = c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), type='revolute', name='Hinge', "
      "offset=(5, 0, '2 mm'), flip=True)\n"
      "print(j, j.flip, d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  // The whole add is one step, named 'Joint'.
  EXPECT_EQ(run.output, "<Joint Hinge (revolute, ok)> True ['Joint']\n");
  ASSERT_EQ(a.design.joints.size(), 1u);
  const auto& joint = a.design.joints[0];
  // A bare number is in the design's length unit, which the design writes out.
  const std::string texts[] = {"5 mm", "0 mm", "2 mm", "0 deg"};
  // values hold offset x, y and z, then the angle. The numbers 5 and 0 gain the design's mm, and
  // the angle with nothing given reads '0 deg'.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.parameterText(joint.values[i]), texts[i]) << i;
  // The solve of the same step brought Arm's origin onto Base's, offset.
  EXPECT_TRUE(a.design.undo());
  EXPECT_TRUE(a.design.joints.empty());
  // Undoing the single step removes the joint and puts Arm back at an x translation of 50.
  EXPECT_EQ(a.design.findOccurrence(a.arm)->transform.at(0, 3), 50.0);
}

TEST(ScriptJointsAdders, AsBuiltJointMovesNothing) {
  ScriptJointsAssembly a;
  // The first call is made inside o1's component, whose origin is refused for not being inside
  // "Base". The count of 0 shows that nothing was recorded.
  const auto run = a.run(
      scriptJointsRaised("o1.component.add_as_built_joint(o1.component.origin_at('origin'), o2)") +
      "print(len(d.undo_names))\n"
      "j = c.add_as_built_joint(o1.origin_at('origin'), o2)\nprint(j.type, o2.transform[3], d.undo_names)\n");
  // o2's transform still reads 50.0 after the as-built joint, and the add is one 'Joint' step.
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "That joint origin is not inside \"Base\".\n0\nrevolute 50.0 ['Joint']\n");
}

TEST(ScriptJointsAdders, AssemblyObjects) {
  ScriptJointsAssembly a;
  // o3 is a copy of o2, giving a second revolute joint k for the positions and the motion link.
  const auto run = a.runWithHinge(
      "o3 = o2.copy(at=(0, 50, 0))\n"
      "k = c.add_joint(o1.origin_at('origin'), o3.origin_at('origin'), type='revolute')\n"
      "print(type(c.add_rigid_group([o1, o2], name='Held')), d.undo_names[0])\n"
      "c.add_component_pattern(o1, axis=c.origin('z'), count=4, angle=True)\nprint(d.undo_names[0])\n"
      "c.add_component_pattern([o3], axis=c.origin('x'), count=3, distance='7 mm')\n"
      "print(type(c.add_exploded_view('Apart')), d.undo_names[0])\n"
      "print(type(c.capture_position('Now')), d.undo_names[0])\n"
      "c.add_position('Set', [[j, 'angle', 10], (k, 'angle', '5 deg')])\nprint(d.undo_names[0])\n" +
      scriptJointsRaised("c.add_position('Set', [])") +
      "c.add_motion_link(j, k)\nprint(d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  // The second 'Set' is refused because a position of that name already exists.
  EXPECT_EQ(run.output,
            "<class 'int'> Rigid group\nComponent pattern\n<class 'int'> Exploded view\n<class 'int'> Position\n"
            "Position\nPosition: \"Design\" has a position called \"Set\" already\nMotion link\n");
  const auto& d = a.design;
  ASSERT_EQ(d.componentPatterns.size(), 2u);
  // The angle pattern is a ring (1), and angle=True is stored as a spacing of '360 deg'. The
  // distance pattern below is a row (0).
  EXPECT_EQ(d.componentPatterns[0].ring, 1);
  EXPECT_EQ(a.parameterText(d.componentPatterns[0].count), "4");
  EXPECT_EQ(a.parameterText(d.componentPatterns[0].spacing), "360 deg");
  EXPECT_EQ(d.componentPatterns[1].ring, 0);
  EXPECT_EQ(a.parameterText(d.componentPatterns[1].count), "3");
  EXPECT_EQ(a.parameterText(d.componentPatterns[1].spacing), "7 mm");
  ASSERT_EQ(d.positions.size(), 2u);
  // Each position value keeps its text as given: '10' stays without a unit.
  ASSERT_EQ(d.positions[1].values.size(), 2u);
  EXPECT_EQ(d.positions[1].values[0].value, "10");
  EXPECT_EQ(d.positions[1].values[1].value, "5 deg");
  ASSERT_EQ(d.motionLinks.size(), 1u);
  // With no ratio given, the motion link's ratio is 1.
  EXPECT_EQ(a.parameterText(d.motionLinks[0].ratio), "1");
  // No offset is zero in the kind of the second motion.
  EXPECT_EQ(a.parameterText(d.motionLinks[0].offset), "0 deg");
}

}  // namespace
}  // namespace torv::kest::script
