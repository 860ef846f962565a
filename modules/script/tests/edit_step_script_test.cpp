/*
 * Runs Python scripts through xactRun against a small assembly and checks how script edits become
 * undo steps. XactJoined grounds A at the origin, places B 50 mm along X, optionally joins them
 * rigidly, and then clears history so that only the script's steps are counted. The table-driven
 * tests show that a joint makes an edit also move B onto A as part of the same single step, and
 * that refused edits keep the redo list while real edits empty it.
 */
#include <pybind11/embed.h>

#include "xact_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::readersOneOk;
using testing::xactRun;

// A grounded at the origin and B placed 50 mm along X; with `joined`, a
// rigid joint holds B's origin on A's, which B does not meet yet.
struct XactJoined : ClassesOneDesign {
  model::OccurrenceId a, b;

  explicit XactJoined(bool joined) {
    a = readersOneOk(design.addComponent(design.root, "A", math::Matrix4::identity()));
    b = readersOneOk(design.addComponent(design.root, "B", math::Matrix4::translation({50, 0, 0})));
    design.findOccurrence(a)->grounded = true;
    if (joined) {
      model::JointOrigin one, two;
      one.path = {a};
      two.path = {b};
      (void)readersOneOk(design.addJoint(design.root, model::JointType::rigid, one, two, "0 mm", "0 mm", "0 mm",
                                         "0 deg", ""));
    }
    design.clearHistory();
  }

  // Element 12 holds B's X offset, as translation({50, 0, 0}) puts 50 there.
  [[nodiscard]] double bAlongX() { return design.findOccurrence(b)->transform.m[12]; }
};

TEST(XactEditStep, AStepPlacesTheAssemblyOnlyWhenItHasJoints) {
  struct Case {
    const char* name;
    bool joined;
    const char* script;
    double placedAt;
  };
  // With a joint, even a property edit solves the assembly and moves B to 0; without joints B
  // stays at 50.
  const Case cases[] = {
      {"an edit with a joint", true, "d.author = 'x'\n", 0},
      {"a block with a joint", true, "with d.transaction('T'):\n    d.author = 'x'\n    d.description = 'y'\n", 0},
      {"an edit without joints", false, "d.author = 'x'\n", 50},
  };
  for (const auto& c : cases) {
    XactJoined d(c.joined);
    auto run = xactRun(d.design, c.script);
    ASSERT_TRUE(run.ok) << c.name << ": " << run.error;
    // Undo takes back both the placement and the property change in one step, even for a
    // transaction block holding two edits.
    EXPECT_NEAR(d.bAlongX(), c.placedAt, 1e-6) << c.name;
    EXPECT_EQ(d.design.undoNames().size(), 1u) << c.name;
    ASSERT_TRUE(d.design.undo()) << c.name;
    EXPECT_NEAR(d.bAlongX(), 50, 1e-6) << c.name;
    EXPECT_EQ(d.design.author, "") << c.name;
  }
}

TEST(XactEditStep, RefusalsKeepTheRedoListAndEditsEmptyIt) {
  struct Case {
    const char* name;
    const char* script;
    const char* output;
  };
  // Removing rigid group 9999 raises q.Error; the redo list survives, so redo returns True and
  // restores author 'a'.
  const Case cases[] = {
      {"a refused edit keeps it",
       "d.author = 'a'\nd.undo()\ntry:\n    d.remove_rigid_group(9999)\nexcept q.Error:\n    pass\n"
       "print(d.redo(), d.author)\n",
       "True a\n"},
      {"an edit after undo empties it", "d.author = 'a'\nd.undo()\nd.author = 'b'\nprint(d.redo(), d.undo_names)\n",
       "False ['Edit properties']\n"},
      {"two edits are two steps, the later first",
       "d.author = 'a'\nd.roll_to_end()\nprint(d.undo_names)\n", "['Roll timeline', 'Edit properties']\n"},
  };
  for (const auto& c : cases) {
    ClassesOneDesign d;
    auto run = xactRun(d.design, c.script);
    ASSERT_TRUE(run.ok) << c.name << ": " << run.error;
    EXPECT_EQ(run.output, c.output) << c.name;
  }
}

}  // namespace
}  // namespace torv::kest::script
