/*
 * Tests editing a joint through its Python wrapper. Each setter or method is one undo step with
 * its own label, and a refusal leaves both the joint and the undo list as they were. Several
 * keywords in one call are applied together or not at all, and lock and unlock hold or free the
 * present motion. runWithHinge gives every script the hinge j, so a single edit leaves exactly two
 * undo names.
 */
#include <pybind11/embed.h>

#include "joints_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::scriptJointsRaised;
using testing::ScriptJointsAssembly;

// Each changing member as one undo step under its label, and what it reads
// back afterwards.
TEST(ScriptJointsJoint, ChangesAreEditSteps) {
  // A script, what it must print, and the label its one step must carry.
  struct Case {
    std::string script;
    const char* output;
    const char* label;
  };
  const Case cases[] = {
      {"j.name = 'Pivot'\nprint(j)\n", "<Joint Pivot (revolute, ok)>\n", "Rename joint"},
      {"j.type = 'ball'\nprint(j.type, list(j.motion))\n", "ball ['turn']\n", "Joint type"},
      {"j.type = 'rigid'\nprint(j.motion)\n", "{}\n", "Joint type"},
      {"j.flip = True\nprint(j.flip)\n", "True\n", "Flip joint"},
      {"j.suppressed = True\nprint(j.suppressed, j.health)\n", "True suppressed\n", "Suppress joint"},
      {"j.set(offset_z='2 mm', angle=15)\nprint(j.value('offset_z'), j.value('angle'))\n", "2.0 15.0\n",
       "Edit joint"},
      {"j.drive(angle=30)\nprint(j.motion, j.settings['angle']['drive'])\n", "{'angle': 30.0} 30.0\n",
       "Drive joint"},
      {"j.limits('angle', least=-10, most=45)\nprint(j.settings)\n",
       "{'angle': {'drive': None, 'locked': False, 'least': -10.0, 'most': 45.0, 'rest': None}}\n", "Joint limits"},
      {"j.remove()\n" + scriptJointsRaised("j.name"), "This joint is no longer in the design.\n", "Delete joint"},
  };
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    const auto run = a.runWithHinge(c.script);
    EXPECT_TRUE(run.ok) << c.script << run.error;
    EXPECT_EQ(run.output, c.output) << c.script;
    const auto names = a.design.undoNames();
    // names[0] is the newest step. The hinge's own step lies beneath it, hence a size of 2.
    ASSERT_EQ(names.size(), 2u) << c.script;
    EXPECT_EQ(names[0], c.label) << c.script;
  }
}

TEST(ScriptJointsJoint, RefusalsLeaveNoStep) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"j.drive(slide=1)", "\"Hinge\" (Revolute) leaves no slide free to drive"},
      {"j.limits('angle', least=90, most=10)", "\"Hinge\": the least angle is more than the most"},
      {"j.limits('slide', most=10)", "\"Hinge\" (Revolute) leaves no slide free to limit"},
      {"j.value('foo')", "A joint has offset_x, offset_y, offset_z and angle."},
      {"j.type = 'Revolute'",
       "\"Revolute\" is not a joint type: rigid, revolute, slider, cylindrical, pin_slot, planar or ball."},
      {"j.name = ' '", "a joint needs a name"},
      {"j.set(angle=True)", "angle takes an expression (text) or a number, not True."},
      {"j.set(offset_z=1, bogus=2)", "a joint has offset_x, offset_y, offset_z and angle"},
      {"{j}", "TypeError"},
  };
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    // The offset_z of 2 mm set first must survive each refusal, and the two steps, hinge and set,
    // stay two.
    const auto run = a.runWithHinge("j.set(offset_z='2 mm')\n" + scriptJointsRaised(c.call) +
                                    "print(len(d.undo_names), j.value('offset_z'))\n");
    EXPECT_TRUE(run.ok) << c.call << run.error;
    EXPECT_EQ(run.output, std::string(c.message) + "\n2 2.0\n") << c.call;
  }
}

// A refusal part way through several keywords leaves none of them made,
// even when the script catches it inside its own transaction.
TEST(ScriptJointsJoint, SeveralKeywordsAreOneChange) {
  ScriptJointsAssembly a;
  const auto run = a.runWithHinge(
      "with d.transaction('T'):\n"
      "    try:\n        j.set(offset_x=3, offset_z=4, bogus=2)\n    except q.Error as e:\n        print(e)\n"
      "    try:\n        j.drive(angle=20, slide=1)\n    except q.Error as e:\n        print(e)\n"
      "print(j.value('offset_x'), j.value('offset_z'), j.settings)\n");
  EXPECT_TRUE(run.ok) << run.error;
  // offset_x of 3 and offset_z of 4 were not applied, and the drive of 20 left no setting, even
  // though the script caught both refusals.
  EXPECT_EQ(run.output,
            "a joint has offset_x, offset_y, offset_z and angle\n"
            "\"Hinge\" (Revolute) leaves no slide free to drive\n0.0 0.0 {}\n");
}

TEST(ScriptJointsJoint, LockHoldsThePresentMotionAndUnlockFreesIt) {
  ScriptJointsAssembly a;
  // drive(angle=None) ends the drive, yet the motion stays at 30. lock then records that angle as
  // the drive, and unlock clears both the drive and the lock.
  const auto run = a.runWithHinge(
      "j.drive(angle=30)\nj.drive(angle=None)\nprint(j.motion)\n"
      "j.lock()\nprint(d.undo_names[0], j.settings)\n"
      "j.unlock()\nprint(d.undo_names[0], j.settings['angle']['drive'], j.settings['angle']['locked'])\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "{'angle': 30.0}\n"
            "Lock joint {'angle': {'drive': 30.0, 'locked': True, 'least': None, 'most': None, 'rest': None}}\n"
            "Unlock joint None False\n");
}

TEST(ScriptJointsJoint, EqualityWithoutHash) {
  ScriptJointsAssembly a;
  const auto run = a.runWithHinge("print(j.id)\n");
  ASSERT_TRUE(run.ok) << run.error;
  const auto id = a.design.joints.at(0).id;
  EXPECT_EQ(run.output, std::to_string(id) + "\n");
  const auto one = py::cast(PyJoint{a.ref, id});
  // Two wrappers on the same id compare equal, and a different id does not.
  EXPECT_TRUE(one.equal(py::cast(PyJoint{a.ref, id})));
  EXPECT_FALSE(one.equal(py::cast(PyJoint{a.ref, id + 1})));
  // __hash__ is None, so a joint can be neither a set member nor a dict key.
  EXPECT_TRUE(py::type::of(one).attr("__hash__").is_none());
}

}  // namespace
}  // namespace torv::kest::script
