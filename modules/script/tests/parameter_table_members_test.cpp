/*
 * Drives a design's parameter table and transaction blocks from Python scripts, then checks both
 * the printed output and the C++ design afterwards. Adding, reading, iterating and removing
 * parameters each print what the script sees, and refusals are printed through attempt.
 * Transactions must fold several edits into one undo step and roll back everything when an
 * exception leaves the block. When a helper module keeps a block open past the end of a script,
 * the block must be cancelled, so that leaving it later from another design's script changes
 * nothing.
 */
#include <pybind11/embed.h>

#include "design_core_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::designCoreRun;
using testing::designCoreRunOk;

// The name of the first parameter a feature owns.
std::string designCoreModelParameter(const model::Design& design) {
  // Walks the parameters in table order and returns the name of the first one of model kind, or ""
  // when there is none; the test guards against that empty result.
  for (const auto& p : design.parameters.parameters())
    if (p.kind == params::Parameter::model) return p.name;
  return "";
}

TEST(DesignCoreParameters, AddGetIterateAndRemove) {
  ClassesOneDesign d;
  // The name of a parameter owned by a feature, spliced into the script so that the refusal for
  // removing a feature's value can be checked.
  const auto model = designCoreModelParameter(d.design);
  ASSERT_FALSE(model.empty());
  // In order: a bare 25 on a length reads as 25 mm and names its undo step. measures='number'
  // drops the unit, and get on an unknown name gives None. The last three names show 'wall' ahead
  // of the two new ones, and k = 2 * w evaluates to 50 mm. Each attempt then prints its refusal:
  // an unknown measure, a duplicate name, an unknown name, a feature's value, and w while k uses
  // it. Removing k succeeds, prints ok and becomes the newest undo name.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "w = d.parameters.add('w', 25)\n"
                            "print(w.expression, repr(w), d.undo_names[0])\n"
                            "print(repr(d.parameters.add('n', 3, measures='number')), d.parameters.get('nope'))\n"
                            "print(d.parameters.get('w') == w, [p.name for p in d.parameters][-3:])\n"
                            "print(repr(d.parameters.add('k', '2 * w', comment='twice')))\n"
                            "attempt(lambda: d.parameters.add('a', 90, measures='degrees'))\n"
                            "attempt(lambda: d.parameters.add('w', 1))\n"
                            "attempt(lambda: d.parameters.remove('zz'))\n"
                            "attempt(lambda: d.parameters.remove('" + model + "'))\n"
                            "attempt(lambda: d.parameters.remove('w'))\n"
                            "attempt(lambda: d.parameters.remove('k'))\n"
                            "print(d.undo_names[0])\n"),
            // A bare number on a length is stored with the design's unit.
            "25 mm <Parameter w = 25 mm> Add parameter w\n"
            "<Parameter n = 3> None\n"
            "True ['wall', 'w', 'n']\n"
            "<Parameter k = 50 mm>\n"
            "\"degrees\" is not something a parameter can measure (length, angle, number, mass, time, area, "
            "volume).\n"
            "there is already a parameter named \"w\"\n"
            "There is no parameter \"zz\".\n"
            "\"" + model + "\" is a feature's value: it goes when its feature does.\n"
            + "\"w\" is used by k and cannot be deleted\n"
            "ok\n"
            "Delete parameter k\n");
  // After the script, k is gone, w stays as a user parameter, and the refused 'a' was never added.
  EXPECT_EQ(d.design.parameters.findByName("k"), nullptr);
  ASSERT_NE(d.design.parameters.findByName("w"), nullptr);
  EXPECT_EQ(d.design.parameters.findByName("w")->kind, params::Parameter::user);
  EXPECT_EQ(d.design.parameters.findByName("a"), nullptr);
}

TEST(DesignCoreParameters, IteratingWhileAddingWalksTheListOfTheCall) {
  ClassesOneDesign d;
  // The loop adds a parameter on its first pass, yet it counts one fewer than the table's final
  // length, so iteration walks the list as it stood when the loop began.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "seen = 0\nfor p in d.parameters:\n    seen += 1\n"
                            "    if seen == 1:\n        d.parameters.add('extra', 1)\n"
                            "print(seen == len(d.parameters) - 1)\n"),
            "True\n");
}

TEST(DesignCoreTransaction, ThreeEditsAreOneStep) {
  ClassesOneDesign d;
  // Counted before the script so the check after it shows the whole script added exactly one step.
  const auto before = d.design.undoNames().size();
  // Inside the block, undo prints False because nothing is committed yet, and the block's three
  // edits show as the single step Holes. The Broken block's ValueError passes out unchanged; its
  // author change and its gap parameter are rolled back, and no undo step is added.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "with d.transaction('Holes'):\n"
                            "    d.author = 'a'\n"
                            "    d.parameters.add('hole', 3)\n"
                            "    d.save_view('V', (1, 0, 0))\n"
                            "    print(d.undo())\n"
                            "print(d.undo_names[0])\n"
                            "names = d.undo_names\n"
                            "try:\n"
                            "    with d.transaction('Broken'):\n"
                            "        d.author = 'b'\n"
                            "        d.parameters.add('gap', 1)\n"
                            "        raise ValueError('inside')\n"
                            "except ValueError as e:\n"
                            "    print('passed on', e)\n"
                            "print(d.author, d.undo_names == names, d.parameters.get('gap'))\n"),
            "False\nHoles\npassed on inside\na True None\n");
  EXPECT_EQ(d.design.undoNames().size(), before + 1);
  EXPECT_EQ(d.design.author, "a");
  EXPECT_NE(d.design.parameters.findByName("hole"), nullptr);
  EXPECT_NE(d.design.findView("V"), nullptr);
  EXPECT_EQ(d.design.parameters.findByName("gap"), nullptr);
}

// A helper module keeps a block open; the program then makes another design
// current. The first design's block was cancelled, and leaving it later
// touches neither design.
TEST(DesignCoreTransaction, ABlockLeftOpenAcrossADesignChangeEndsQuietly) {
  ClassesOneDesign first;
  ClassesOneDesign second;
  testing::TempFolder helpers("design-core-helpers");
  (void)helpers.write("design_core_keeper.py",
                      "import quorvane as q\nblock = None\n"
                      "def open_block():\n"
                      "    global block\n"
                      "    block = q.design().transaction('Kept')\n"
                      "    block.__enter__()\n"
                      "    q.design().author = 'inside'\n");
  // Puts the helper folder first on sys.path, so both scripts import the same keeper module, and
  // its block survives between the two runs.
  const std::string path = "import sys\nsys.path.insert(0, r'" + core::platform::pathText(helpers.path()) + "')\n"
                           "import design_core_keeper as keeper\n";
  // The first run ends with the block still entered, so the run fails and the block's author edit
  // is undone on the first design.
  auto opened = designCoreRun(&first.design, path + "keeper.open_block()\n");
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.error, "The script left a transaction open.");
  EXPECT_FALSE(first.design.inTransaction());
  EXPECT_EQ(first.design.author, "");
  // Exiting the stale block returns False and touches neither design. The later author edit on the
  // second design is then an ordinary step of its own.
  auto left = designCoreRun(&second.design, path + "print(keeper.block.__exit__(None, None, None))\n"
                                                   "d.author = 'second'\n");
  EXPECT_TRUE(left.ok) << left.error;
  EXPECT_EQ(left.output, "False\n");
  EXPECT_EQ(first.design.author, "");
  EXPECT_TRUE(first.design.undoNames().empty());
  EXPECT_EQ(second.design.author, "second");
  EXPECT_EQ(second.design.undoNames(), std::vector<std::string>{"Edit properties"});
  EXPECT_FALSE(second.design.inTransaction());
}

}  // namespace
}  // namespace torv::kest::script
