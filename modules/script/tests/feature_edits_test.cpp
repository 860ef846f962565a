/*
 * Tests the script calls that edit a feature in place and how those edits meet undo, regeneration
 * and transactions. Table cases run on a fresh `ClassesOneDesign` through `xactCheck`, which
 * compares the output and undo names. The covered calls are suppressing, leaving out and putting
 * back pattern instances, unfreezing, updating, reading `derived` and grouping. Further tests
 * check that suppression is regenerated, that unfreezing is a single undoable step, and that
 * `allOrNothing` rolls back a failed edit inside an open transaction but keeps a successful one.
 */
#include <stdexcept>

#include <pybind11/embed.h>

#include "edit_step.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/frozen_result.hpp"
#include "xact_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::XactCase;
using testing::xactCheck;
using testing::xactRun;

// The refusal's message is printed instead of failing the run; the call must be a single line
// because it is indented once under `try`.
std::string xactRefusedCall(const std::string& call) {
  return "try:\n    " + call + "\nexcept q.Error as e:\n    print(e)\n";
}

TEST(XactFeatureEdits, StepsAndRefusals) {
  // Unsuppressing an unsuppressed feature and putting back an instance still record a step.
  // Refused calls record none, shown by their empty undo lists.
  const XactCase cases[] = {
      {"suppress", "f = d.feature('Extrude1')\nf.suppressed = True\nprint(f.suppressed, f.ok)\n",
       "True False\n", {"Suppress Extrude1"}},
      {"unsuppress what is not suppressed", "d.feature('Extrude1').suppressed = False\n", "",
       {"Unsuppress Extrude1"}},
      {"leave out an instance", "d.feature('Extrude1').skip(3)\nprint(d.feature('Extrude1').skipped)\n",
       "['3']\n", {"Leave out instance 3"}},
      {"put back an instance", "d.feature('Extrude1').skip('2.1', skipped=False)\n", "",
       {"Put back instance 2.1"}},
      {"unfreeze what is not frozen", xactRefusedCall("d.feature('Extrude1').unfreeze()"),
       "\"Extrude1\" is not frozen.\n", {}},
      {"update what derives nothing", xactRefusedCall("d.feature('Extrude1').update()"),
       "\"Extrude1\" takes nothing from another design.\n", {}},
      {"derived of another feature", "print(d.feature('Extrude1').derived)\n", "None\n", {}},
      {"freeze another design's feature",
       xactRefusedCall("q.Design().freeze(d.feature('Extrude1'))"), "That feature is another design's.\n", {}},
      {"a group of two",
       "g = d.add_group([d.feature('Sketch1'), d.feature('Extrude1')])\n"
       "print(g, [f.type for f in g.features], d.groups)\n",
       "<FeatureGroup Group1> ['sketch', 'extrude'] [<FeatureGroup Group1>]\n", {"Group"}},
      {"a named group", "print(d.add_group([d.feature('Extrude1')], 'Body work'))\n", "<FeatureGroup Body work>\n",
       {"Group"}},
  };
  for (const auto& c : cases) {
    // A fresh design for each case keeps undo names from one case out of the next.
    ClassesOneDesign d;
    xactCheck(d.design, c);
  }
}

TEST(XactFeatureEdits, SuppressionReachesTheDesignAndIsRegenerated) {
  ClassesOneDesign d;
  auto run = xactRun(d.design, "d.feature('Extrude1').suppressed = True\n");
  ASSERT_TRUE(run.ok) << run.error;
  const auto* extrude = d.design.feature(d.extrude);
  ASSERT_NE(extrude, nullptr);
  EXPECT_TRUE(extrude->suppressed);
  EXPECT_EQ(extrude->health, model::FeatureHealth::suppressed);
  // No regeneration is left pending: the script's edit was regenerated before the run returned.
  EXPECT_FALSE(d.design.needsRegen());
}

TEST(XactFeatureEdits, UnfreezeComputesTheFeatureAgainInOneStep) {
  ClassesOneDesign d;
  // An empty frozen result freezes the extrude. It is then regenerated, and the history is cleared
  // so that the unfreeze is the only step.
  ASSERT_TRUE(model::setFrozenResult(d.design, d.extrude, std::make_shared<const model::FrozenResult>()));
  (void)model::regenerate(d.design);
  d.design.clearHistory();
  auto run = xactRun(d.design, "f = d.feature('Extrude1')\nprint(f.frozen)\nf.unfreeze()\nprint(f.frozen, f.ok)\n");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "True\nFalse True\n");
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Compute Extrude1 again"});
  EXPECT_FALSE(d.design.needsRegen());
  // Undoing the single step brings the frozen result back.
  ASSERT_TRUE(d.design.undo());
  EXPECT_NE(d.design.feature(d.extrude)->frozen, nullptr);
}

// An edit of several changes that fails part way inside a script's
// transaction leaves none of them; one that succeeds folds into it.
TEST(XactFeatureEdits, AnEditOfSeveralChangesIsWholeOrNothing) {
  ClassesOneDesign d;
  // Changes made before the failing edit, like `author`, survive. The outer transaction stays the
  // only open one. The successful edit returns the lambda's 3 and its change folds into the single
  // "Script" step.
  auto outer = d.design.beginTransaction("Script");
  d.design.author = "kept";
  EXPECT_THROW((void)allOrNothing(d.design,
                                  [](model::Design& design) -> bool {
                                    design.properties.partNumber = "half";
                                    throw std::runtime_error("refused");
                                  }),
               std::runtime_error);
  EXPECT_EQ(d.design.properties.partNumber, "");
  EXPECT_EQ(d.design.author, "kept");
  EXPECT_EQ(d.design.openTransactions.size(), 1u);
  EXPECT_EQ(allOrNothing(d.design,
                         [](model::Design& design) {
                           design.properties.description = "whole";
                           return 3;
                         }),
            3);
  outer.commit();
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Script"});
  EXPECT_EQ(d.design.properties.description, "whole");
}

}  // namespace
}  // namespace torv::kest::script
