/*
 * Runs scripts that remove or edit the relations of a small assembly and checks what they print,
 * the undo steps they add and what they change. XactAssembly builds the assembly in C++ and clears
 * its history, and filled puts the ids into each script as numbers. Each table case gets a fresh
 * assembly and goes through xactCheck. One test runs three removals in one script and reads the
 * design afterwards. The last test calls the drag wrapper directly: malformed points must leave
 * the design and its history untouched, and a good drag in centimetres moves A and undoes as one
 * step.
 */
#include <pybind11/embed.h>

#include "xact_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::readersOneOk;
using testing::XactCase;
using testing::xactCheck;
using testing::xactRun;

// The plate with occurrences A and B held in a rigid group, an exploded
// view of two steps of A, a stored position, C patterned twice along X, and
// a saved view "front". The ids go into the scripts as numbers.
struct XactAssembly : ClassesOneDesign {
  model::OccurrenceId a, b, c;
  std::uint64_t rigid = 0, exploded = 0, position = 0, pattern = 0;

  XactAssembly() {
    a = readersOneOk(design.addComponent(design.root, "A", math::Matrix4::identity()));
    b = readersOneOk(design.addComponent(design.root, "B", math::Matrix4::identity()));
    c = readersOneOk(design.addComponent(design.root, "C", math::Matrix4::identity()));
    rigid = readersOneOk(design.addRigidGroup(design.root, {a, b}, "Held"));
    exploded = readersOneOk(design.addExplodedView(design.root, "Apart"));
    (void)readersOneOk(design.addExplodeStep(exploded, a, {0, 0, 10}, true));
    (void)readersOneOk(design.addExplodeStep(exploded, a, {0, 10, 0}, true));
    position = readersOneOk(design.addPosition(design.root, "Rest", {}));
    const auto xAxis = design.findComponent(design.root)->origin[3];
    pattern = readersOneOk(design.addComponentPattern(design.root, 0, {c}, xAxis, "3", "30 mm", "Row"));
    (void)readersOneOk(design.putView(model::NamedView{"front", {0, -1, 0}, {0, 0, 1}, {}, {}, 100, false}));
    // Clearing history means the undo names a case expects are only the ones its own script adds.
    design.clearHistory();
  }

  // The script with `{rigid}`, `{exploded}`, `{position}`, `{pattern}` and
  // `{a}` replaced by their ids.
  [[nodiscard]] std::string filled(std::string script) const {
    const std::pair<const char*, std::uint64_t> ids[] = {
        {"{rigid}", rigid}, {"{exploded}", exploded}, {"{position}", position}, {"{pattern}", pattern},
        {"{a}", a.value}};
    // Each key is replaced wherever it occurs. The search restarts from the beginning each time,
    // and it ends because a replaced number never contains a brace.
    for (const auto& [key, id] : ids)
      for (auto at = script.find(key); at != std::string::npos; at = script.find(key))
        script.replace(at, std::string(key).size(), std::to_string(id));
    return script;
  }
};

// The refusal a call raises, printed by the script.
std::string xactRefused(const std::string& call) {
  // Wraps one call so that a q.Error is printed instead of ending the script; a call that succeeds
  // prints nothing.
  return "try:\n    " + call + "\nexcept q.Error as e:\n    print(e)\n";
}

TEST(XactRelationEdits, RemovalsAndTheirRefusals) {
  // Each case gives a name, the script, the exact printed output and the undo names it must add;
  // refusals add none. Step indexes are reported one-based, so index 5 past the last is named step
  // 6. Skipping a pattern instance accepts both 2 and '2'.
  const XactCase cases[] = {
      {"views", "print(d.views)\n", "['front']\n", {}},
      {"remove a view", "d.remove_view('front')\nprint(d.views)\n", "[]\n", {"Delete view"}},
      {"an unknown view", xactRefused("d.remove_view('v')"), "The design has no view \"v\".\n", {}},
      {"the first explode step", "d.remove_explode_step({exploded}, 0)\n", "", {"Delete step"}},
      {"an explode step past the last", xactRefused("d.remove_explode_step({exploded}, 5)"),
       "\"Apart\" has no step 6\n", {}},
      {"an exploded view", "d.remove_exploded_view({exploded})\n", "", {"Delete exploded view"}},
      {"an unknown exploded view", xactRefused("d.remove_exploded_view(9999)"), "no such exploded view\n", {}},
      {"a position", "d.remove_position({position})\n", "", {"Delete position"}},
      {"an unknown position", xactRefused("d.remove_position(9999)"), "no such position\n", {}},
      {"a component pattern", "d.remove_component_pattern({pattern})\n", "", {"Delete component pattern"}},
      {"an unknown component pattern", xactRefused("d.remove_component_pattern(9999)"),
       "no such component pattern\n", {}},
      {"a rigid group", "d.remove_rigid_group({rigid})\n", "", {"Delete rigid group"}},
      {"an unknown rigid group", xactRefused("d.remove_rigid_group(9999)"), "There is no such rigid group.\n", {}},
      {"an unknown motion link", xactRefused("d.remove_motion_link(9999)"), "no such motion link\n", {}},
      {"leave a pattern instance out", "d.skip_pattern_instance({pattern}, 2)\n", "", {"Leave out"}},
      {"put it back", "d.skip_pattern_instance({pattern}, '2', skipped=False)\n", "", {"Put back"}},
      {"place the joints", "print(d.place_joints(outward=False))\n", "{'moved': [], 'failed': []}\n", {"Place"}},
  };
  // A fresh assembly for each case, so one case's removals never bear on the next.
  for (const auto& c : cases) {
    XactAssembly d;
    xactCheck(d.design, XactCase{c.name, d.filled(c.script), c.output, c.added});
  }
}

TEST(XactRelationEdits, RemovalsReachTheDesign) {
  XactAssembly d;
  const auto instances = d.design.occurrences.size();
  auto run = xactRun(d.design, d.filled("d.remove_explode_step({exploded}, 0)\nd.remove_rigid_group({rigid})\n"
                                        "d.remove_component_pattern({pattern})\n"));
  ASSERT_TRUE(run.ok) << run.error;
  ASSERT_NE(d.design.explodedView(d.exploded), nullptr);
  EXPECT_EQ(d.design.explodedView(d.exploded)->steps.size(), 1u);
  EXPECT_TRUE(d.design.rigidGroups.empty());
  EXPECT_TRUE(d.design.componentPatterns.empty());
  // Removing the pattern takes its instances with it, so the number of occurrences drops.
  EXPECT_LT(d.design.occurrences.size(), instances);
}

// Scripts have no way to an occurrence yet, so the drag is called on the
// wrappers directly.
TEST(XactRelationEdits, DragReadsItsPointsInsideTheStep) {
  XactAssembly d;
  (void)d.design.setUnits([&] {
    auto settings = d.design.settings;
    settings.units.length = params::unitBySymbol("cm");
    return settings;
  }());
  d.design.clearHistory();
  pybind11::object design = pybind11::cast(PyDesign{d.ref});
  pybind11::object a = pybind11::cast(PyOccurrence{d.ref, d.a});
  const auto before = testing::xactState(d.design);
  // Two-element and four-element tuples are refused in either point position, as is a text, and
  // all of these are refused before anything changes.
  for (auto bad : {pybind11::make_tuple(1, 2), pybind11::make_tuple(1, 2, 3, 4)}) {
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("drag")(a, pybind11::make_tuple(0, 0, 0), bad); }),
              "A point is (x, y, z).");
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("drag")(a, bad, pybind11::make_tuple(0, 0, 0)); }),
              "A point is (x, y, z).");
  }
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("drag")(a, "abc", pybind11::make_tuple(0, 0, 0)); }),
            "A point is (x, y, z).");
  EXPECT_TRUE(d.design.undoNames().empty());
  EXPECT_EQ(testing::xactState(d.design), before);

  // The points are read in the design's unit: a move from the origin to (2, 0, 0) cm is expected
  // to appear as 20 in the stored transform. The check sums m[3] and m[12] so it reads the
  // translation from either slot.
  auto report = design.attr("drag")(a, pybind11::make_tuple(0, 0, 0), pybind11::make_tuple(2, 0, 0));
  EXPECT_TRUE(report["moved"].cast<bool>());
  EXPECT_TRUE(report["reached"].cast<bool>());
  EXPECT_FALSE(report["touched"].cast<bool>());
  EXPECT_LT(report["missed_by"].cast<double>(), 1e-6);
  EXPECT_EQ(report["why"].cast<std::string>(), "");
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Drag"});
  EXPECT_NEAR(d.design.findOccurrence(d.a)->transform.m[3] + d.design.findOccurrence(d.a)->transform.m[12], 20, 1e-6);
  // Undo returns to the state captured before the refused calls, so the drag was a single step.
  ASSERT_TRUE(d.design.undo());
  EXPECT_EQ(testing::xactState(d.design), before);
}

}  // namespace
}  // namespace torv::kest::script
