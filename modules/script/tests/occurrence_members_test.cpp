/*
 * Runs scripts against ScriptJointsAssembly, in which o1 is Base:1, o2 is Arm:1, c is a component
 * listing them and d is the design. The tests check occurrence members: transform, flags,
 * appearance, removal, copies, reordering and joint origins. Undo names show the edit steps: an
 * accepted edit adds one named step and a refused one adds none. scriptJointsRaised wraps a
 * statement so its error message is printed and the script goes on.
 */
#include <pybind11/embed.h>

#include "joints_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::scriptJointsRaised;
using testing::ScriptJointsAssembly;

TEST(ScriptJointsOccurrence, TransformReadsRowByRowAndMovesAsOneStep) {
  ScriptJointsAssembly a;
  // (1, 2, 3) becomes a translation, with 1, 2 and 3 landing at indices 3, 7 and 11 of the
  // row-major sixteen. Twelve numbers are refused as a malformed placement, and a scale of 2 as
  // not rigid. The undo count stays at 2 after each refusal.
  const auto run = a.run(
      "o1.transform = (1, 2, 3)\n"
      "print(o1.transform)\nprint(d.undo_names[0] == 'Move ' + o1.name)\n"
      "print(o2.transform[3])\n"
      "o1.transform = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]\nprint(o1.transform[3])\n" +
      scriptJointsRaised("o1.transform = [0] * 12") + "print(len(d.undo_names))\n" +
      scriptJointsRaised("o1.transform = [2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]") +
      "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "[1.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.0, 1.0, 3.0, 0.0, 0.0, 0.0, 1.0]\nTrue\n50.0\n0.0\n"
            "A placement is (x, y, z) or sixteen numbers, row by row.\n2\n"
            "a component can only be moved and turned, not scaled, mirrored or sheared\n2\n");
  // The identity move put Base back with no x offset.
  EXPECT_EQ(a.design.findOccurrence(a.base)->transform.at(0, 3), 0.0);
}

TEST(ScriptJointsOccurrence, TransformIsInTheDesignsLengthUnit) {
  // In an inch design, 25.4 mm reads back as 1.0, and writing (1, 0, 0) stores 25.4 mm.
  ScriptJointsAssembly a("in");
  a.design.findOccurrence(a.arm)->transform = math::Matrix4::translation({25.4, 0, 0});
  const auto run = a.run("print(o2.transform[3], o2.transform[12:])\no1.transform = (1, 0, 0)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "1.0 [0.0, 0.0, 0.0, 1.0]\n");
  EXPECT_DOUBLE_EQ(a.design.findOccurrence(a.base)->transform.at(0, 3), 25.4);
}

// Each flag and look as one undo step under its own label.
TEST(ScriptJointsOccurrence, FlagsAndLookAreEditSteps) {
  struct Case {
    const char* script;
    const char* output;
    const char* label;
  };
  // Each case runs on a fresh assembly, so exactly one step is expected. Grounding either way is
  // labelled "Ground", while flexible gives "Flexible" or "Rigid". 0xff0000 prints as 16711680.
  const Case cases[] = {
      {"o1.visible = False\nprint(o1.visible)\n", "False\n", "Show or hide"},
      {"o1.grounded = True\nprint(o1.grounded)\n", "True\n", "Ground"},
      {"o1.grounded = False\nprint(o1.grounded)\n", "False\n", "Ground"},
      {"o1.flexible = True\nprint(o1.flexible)\n", "True\n", "Flexible"},
      {"o1.flexible = False\nprint(o1.flexible)\n", "False\n", "Rigid"},
      {"o1.appearance = {'color': 0xff0000}\nprint(o1.appearance['color'])\n", "16711680\n", "Appearance"},
  };
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    const auto run = a.run(c.script);
    EXPECT_TRUE(run.ok) << c.script << run.error;
    EXPECT_EQ(run.output, c.output) << c.script;
    const auto names = a.design.undoNames();
    ASSERT_EQ(names.size(), 1u) << c.script;
    EXPECT_EQ(names[0], c.label);
  }
}

TEST(ScriptJointsOccurrence, GoneOccurrence) {
  ScriptJointsAssembly a;
  // After removal, appearance, move_to, transform and repr each raise the same gone message. The
  // undo list holds only the delete.
  const auto run = a.run(
      "o1.remove()\nprint(d.undo_names)\n"
      "o1.visible = False\no1.grounded = True\no1.flexible = True\n" +
      scriptJointsRaised("o1.appearance = {'opacity': 5}") + scriptJointsRaised("o1.move_to(0)") +
      scriptJointsRaised("o1.transform") + scriptJointsRaised("repr(o1)"));
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "['Delete Base:1']\n"
            "This occurrence is no longer in the design.\nThis occurrence is no longer in the design.\n"
            "This occurrence is no longer in the design.\nThis occurrence is no longer in the design.\n");
  // The last of its component's places took the component with it.
  EXPECT_EQ(a.design.findComponent(a.baseComponent), nullptr);
}

TEST(ScriptJointsOccurrence, AppearanceOutOfRange) {
  ScriptJointsAssembly a;
  const auto run = a.run(scriptJointsRaised("o1.appearance = {'opacity': 5}") + "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "An appearance's opacity, metalness and roughness are from 0 to 1.\n0\n");
}

TEST(ScriptJointsOccurrence, CopiesAndPlaces) {
  ScriptJointsAssembly a;
  // copy keeps the component and transform as "Paste". copy_new makes a new component named Lever
  // at (0, 5, 0), so transform[7] is 5. A two-number placement is refused. move_to(-3) brings
  // Arm:1 to the front and move_to(99) puts it last.
  const auto run = a.run(
      "p = o2.copy()\nprint(p, p.component == o2.component, p.transform == o2.transform, d.undo_names[0])\n"
      "n = o2.copy_new(at=(0, 5, 0), name='Lever')\n"
      "print(n, n.component == o2.component, n.transform[7], d.undo_names[0])\n" +
      scriptJointsRaised("o2.copy(at=(1, 2))") +
      "print(len(c.occurrences))\n"
      "o2.move_to(-3)\nprint([o.name for o in c.occurrences], d.undo_names[0])\n"
      "o2.move_to(99)\nprint(c.occurrences[-1] == o2)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "<Occurrence Arm:2> True True Paste Arm:1\n"
            "<Occurrence Lever:1> False 5.0 Paste New Arm:1\n"
            "A placement is (x, y, z) or sixteen numbers, row by row.\n4\n"
            "['Arm:1', 'Base:1', 'Arm:2', 'Lever:1'] Reorder Arm:1\nTrue\n");
}

TEST(ScriptJointsOccurrence, JointOrigins) {
  ScriptJointsAssembly a;
  // Adds a Pin component inside Arm's component, then clears history so the undo count starts at
  // zero.
  const auto sub = testing::readersOneOk(a.design.addComponent(a.armComponent, "Pin", math::Matrix4::identity()));
  a.design.clearHistory();
  const auto run = a.run(
      scriptJointsRaised("o1.origin_at('nope')") + "print(repr(o1.origin_at('fixed')), o1.origin_at('origin').snap)\n"
      "pin = o2.component.occurrences[0]\n"
      "print(pin.origin_at('origin', inside=o2))\n" +
      scriptJointsRaised("pin.origin_at('origin', inside=o1)") + "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "\"nope\" is not a joint origin: centre, middle, face_centre, vertex, point, origin, between_faces or "
            "edges_crossing.\n"
            "<JointOrigin fixed> origin\n<JointOrigin origin>\n"
            "\"Pin:1\" is not placed in \"Base:1\".\n0\n");
  (void)sub;
}

}  // namespace
}  // namespace torv::kest::script
