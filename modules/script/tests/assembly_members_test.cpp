/*
 * Tests of the design's assembly members, each run as a script against the ScriptJointsAssembly
 * fixture. They cover interference, the contact set, exploded views, shown transforms and trails,
 * positions, component patterns, rigid groups, motion links, drag and transactions. Most tests
 * check the printed output together with the undo names the run left, so each one proves both the
 * result and whether an undo step was made. Several tests cast wrappers directly and then set the
 * holder's design to nullptr. This shows which members raise "The design is closed." and whether
 * an argument is checked before the design.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "joints_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ScriptJointsAssembly;
using testing::scriptJointsRaised;

// The names of the design's components, in order.
std::vector<std::string> componentNames(const model::Design& design) {
  std::vector<std::string> names;
  for (const auto& c : design.components) names.push_back(c.name);
  return names;
}

TEST(ScriptAssemblyBindings, InterferenceWithoutClashesMakesNothing) {
  ScriptJointsAssembly a;
  const auto run = a.run("print(d.interference(make_bodies=True))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "[]\n");
  // When nothing clashes, make_bodies adds no undo step and no component, leaving the fixture's
  // three.
  EXPECT_TRUE(a.design.undoNames().empty());
  EXPECT_EQ(componentNames(a.design), (std::vector<std::string>{"Design", "Base", "Arm"}));
}

TEST(ScriptAssemblyBindings, InterferenceReturnsWhatItFoundBeforeMakingBodies) {
  ScriptJointsAssembly a;
  // A second Arm at x = 15 shares 5 x 10 x 10 mm with Base.
  const auto run = a.run(
      "o3 = o2.copy(at=(15, 0, 0))\n"
      "r = d.interference(make_bodies=True)\n"
      "print(len(r), list(r[0]))\n"
      "e = r[0]\n"
      "print(e['volume'], sorted([e['a'].name, e['b'].name]))\n"
      "print(sorted([e['a_occurrence'] == o1, e['b_occurrence'] == o3]), e['a_occurrence'] != e['b_occurrence'])\n"
      "print(d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  // The volume of 500.0 is the 5 x 10 x 10 mm overlap. The dict keys print in insertion order, and
  // the bodies come under a single step named "Interference bodies".
  EXPECT_EQ(run.output,
            "1 ['what', 'volume', 'a', 'b', 'a_occurrence', 'b_occurrence']\n"
            "500.0 ['Bar', 'Block']\n"
            "[True, True] True\n"
            "Interference bodies\n");
  const auto names = componentNames(a.design);
  // The bodies that are made go into a new component named Interference, appended after the
  // existing ones.
  EXPECT_EQ(names.back(), "Interference");
}

TEST(ScriptAssemblyBindings, InterferenceOfARootBodyHasNoOccurrence) {
  // The design is in inches, so the volume comes back in cubic inches. Multiplying by 25.4 cubed
  // turns the 1 mm cube back into 1.0.
  ScriptJointsAssembly a("in");
  (void)a.cube(1);  // 1 mm of the root's own, inside Base
  // Because the history is cleared, the empty undo_names printed below shows that interference()
  // without make_bodies records nothing.
  a.design.clearHistory();
  const auto run = a.run(
      "r = d.interference()\n"
      "for e in r:\n"
      "    for key in ('a', 'b'):\n"
      "        print(e[key].name, e[key + '_occurrence'] is None)\n"
      "print(round(r[0]['volume'] * 25.4 ** 3, 9), d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  // The pair of bodies may be listed in either order, so both orders are accepted.
  EXPECT_TRUE(run.output == "Cube True\nBlock False\n1.0 []\n" || run.output == "Block False\nCube True\n1.0 []\n")
      << run.output;
}

TEST(ScriptAssemblyBindings, ContactSet) {
  struct Case {
    const char* name;
    std::string script;
    std::string output;
    std::vector<std::string> undo;
  };
  // Assigning [o2, o1, o2] reads back as [o2, o1], so duplicates are dropped and first-seen order
  // is kept. A refused assignment records no step.
  const Case cases[] = {
      {"set and read", "d.contact_set = [o2, o1, o2]\nprint(d.contact_set == [o2, o1])\n", "True\n",
       {"Contact set"}},
      {"None empties it", "d.contact_set = None\nprint(d.contact_set)\n", "[]\n", {"Contact set"}},
      {"an empty list too", "d.contact_set = []\nprint(d.contact_set)\n", "[]\n", {"Contact set"}},
      {"a body is refused", scriptJointsRaised("d.contact_set = [o1, d.bodies[0]]"), "RuntimeError\n", {}},
  };
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    // Each case starts from a contact set holding only Base and an empty history, so the undo list
    // shows only what the script did.
    a.design.setContactSet({a.base});
    a.design.clearHistory();
    const auto run = a.run(c.script);
    EXPECT_TRUE(run.ok) << c.name << ": " << run.error;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(a.design.undoNames(), c.undo) << c.name;
    // Only refusals are checked to leave the fixture's contact set in place.
    if (c.undo.empty()) {
      EXPECT_EQ(a.design.contactSet, std::vector<model::OccurrenceId>{a.base}) << c.name;
    }
  }
}

TEST(ScriptAssemblyBindings, ExplodeStoresMillimetresAndShowsDesignUnits) {
  // In an inch design, the move (1, 0, 0) is given and shown as 1.0 but stored as 25.4 mm.
  ScriptJointsAssembly a("in");
  const auto run = a.run(
      "v = c.add_exploded_view('Apart')\n"
      "d.explode(v, o2, (1, 0, 0))\n"
      "print(d.undo_names[0])\n"
      "e = d.exploded_views[0]\n"
      "print(list(e), e['name'], e['component'] == c)\n"
      "o, move, trail = e['steps'][0]\n"
      "print(o == o2, move, trail)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "Explode\n['id', 'name', 'component', 'steps'] Apart True\nTrue (1.0, 0.0, 0.0) True\n");
  ASSERT_EQ(a.design.explodedViews.size(), 1u);
  ASSERT_EQ(a.design.explodedViews[0].steps.size(), 1u);
  EXPECT_DOUBLE_EQ(a.design.explodedViews[0].steps[0].move.x, 25.4);
}

TEST(ScriptAssemblyBindings, ExplodeRefusals) {
  // A range of three numbers is refused here just like a two-item list, whereas drag accepts a
  // range further down. A zero move is refused by name.
  const std::pair<const char*, const char*> cases[] = {
      {"d.explode(v, o2, [1, 2])", "A move is three numbers: (x, y, z).\n"},
      {"d.explode(v, o2, range(1, 4))", "A move is three numbers: (x, y, z).\n"},
      {"d.explode(v, o2, (1, 'a', 0))", "RuntimeError\n"},
      {"d.explode(v, o2, (0, 0, 0))", "\"Apart\": a move of nothing explodes nothing\n"},
      {"d.explode(-1, o2, (1, 0, 0))", "TypeError\n"},
      {"d.explode(v, c, (1, 0, 0))", "TypeError\n"},
  };
  for (const auto& [call, output] : cases) {
    ScriptJointsAssembly a;
    const auto run = a.run("v = c.add_exploded_view('Apart')\n" + scriptJointsRaised(call) +
                           "print(d.undo_names, d.exploded_views[0]['steps'])\n");
    EXPECT_TRUE(run.ok) << call << ": " << run.error;
    // After every refusal, the only step is the one that added the exploded view, and that view
    // still has no steps.
    EXPECT_EQ(run.output, std::string(output) + "['Exploded view'] []\n") << call;
  }
}

TEST(ScriptAssemblyBindings, ExplodeReadsTheMoveBeforeTheDesign) {
  ScriptJointsAssembly a;
  pybind11::object design = pybind11::cast(PyDesign{a.ref});
  pybind11::object arm = pybind11::cast(PyOccurrence{a.ref, a.arm});
  // With the design gone, a bad move still gets its own message, so the move is read before the
  // design. A good move then meets the closed design.
  a.ref->design = nullptr;
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("explode")(1, arm, pybind11::make_tuple(1, 2)); }),
            "A move is three numbers: (x, y, z).");
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("explode")(1, arm, pybind11::make_tuple(1, 2, 3)); }),
            "The design is closed.");
}

TEST(ScriptAssemblyBindings, ShownTransformAndTrails) {
  ScriptJointsAssembly a;
  // Each transform is 16 numbers forming a row-major 4x4 matrix, so [3::4] is the last column.
  // After the 5 mm explode its z reads 35, while exploded=0 gives index 11, the z translation, as
  // 30.0. An unknown view gives no trails, but shown_transform raises for one.
  const auto run = a.run(
      "o2.transform = (10, 20, 30)\n"
      "print(d.shown_transform(o2))\n"
      "v = c.add_exploded_view('Apart')\n"
      "d.explode(v, o2, (0, 0, 5))\n"
      "print(d.shown_transform(o2, v)[3::4])\n"
      "print(d.shown_transform(o2, exploded=0)[11])\n"
      "print(d.explode_trails(999), len(d.explode_trails(v)))\n"
      "(x0, y0, z0), (x1, y1, z1) = d.explode_trails(v)[0]\n"
      "print(x1 - x0, y1 - y0, z1 - z0)\n" +
      scriptJointsRaised("d.shown_transform(o2, 99)"));
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "[1.0, 0.0, 0.0, 10.0, 0.0, 1.0, 0.0, 20.0, 0.0, 0.0, 1.0, 30.0, 0.0, 0.0, 0.0, 1.0]\n"
            "[10.0, 20.0, 35.0, 1.0]\n"
            "30.0\n"
            "[] 1\n"
            "0.0 0.0 5.0\n"
            "There is no such exploded view.\n");
}

TEST(ScriptAssemblyBindings, ShownTransformOfAnOccurrenceNotShown) {
  ScriptJointsAssembly a;
  pybind11::object design = pybind11::cast(PyDesign{a.ref});
  // This occurrence id exists nowhere in the fixture.
  pybind11::object gone = pybind11::cast(PyOccurrence{a.ref, model::OccurrenceId{999999}});
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("shown_transform")(gone); }),
            "That occurrence is not shown.");
  // After closing, both members report the closed design even when given unknown ids, so the
  // design is checked before the id.
  a.ref->design = nullptr;
  for (const char* member : {"shown_transform", "explode_trails"})
    EXPECT_EQ(testing::classesOneRaised([&] {
                return std::string(member) == "shown_transform" ? design.attr(member)(gone) : design.attr(member)(999);
              }),
              "The design is closed.")
        << member;
}

TEST(ScriptAssemblyBindings, PositionsAndApplyingOne) {
  ScriptJointsAssembly a;
  const auto run = a.runWithHinge(
      "p = c.add_position('Open', [(j, 'angle', '90 deg')])\n"
      "e = d.positions[0]\n"
      "print(list(e), e['id'] == p, e['name'])\n"
      "joint, key, value = e['values'][0]\n"
      "print(joint == j, key, value)\n"
      "moved = d.apply_position(p)\n"
      "print(o2 in moved, d.undo_names[0])\n" +
      scriptJointsRaised("d.apply_position(9999)") + "print(d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  // apply_position(9999) raises "no such position" and the last undo name stays Position, so a
  // refused apply adds no step.
  EXPECT_EQ(run.output,
            "['id', 'name', 'values'] True Open\nTrue angle 90 deg\nTrue Position\nno such position\nPosition\n");
}

TEST(ScriptAssemblyBindings, ComponentPatternsRigidGroupsAndMotionLinks) {
  ScriptJointsAssembly a;
  // The pattern has a count of 3 and skips instance 1. The instances print as ['2'] and skipped as
  // ['1'], so key 0, the original, is not listed. count and spacing are parameter ids read back
  // through d.parameters.
  const auto run = a.runWithHinge(
      "o3 = o2.copy(at=(0, 50, 0))\n"
      "k = c.add_joint(o1.origin_at('origin'), o3.origin_at('origin'), type='revolute', name='Other')\n"
      "c.add_component_pattern([o2], axis=c.origin('x'), count=3, distance='30 mm', name='Row')\n"
      "d.skip_pattern_instance(d.component_patterns[0]['id'], 1)\n"
      "e = d.component_patterns[0]\n"
      "print(list(e))\n"
      "print(e['name'], e['kind'], e['occurrences'] == [o2], [k for k, _ in e['instances']], e['skipped'])\n"
      "print(d.parameters[e['count']].text, d.parameters[e['spacing']].text)\n"
      "c.add_rigid_group([o1, o3], name='Held')\n"
      "g = d.rigid_groups[0]\n"
      "print(list(g), g['name'], g['occurrences'] == [o1, o3])\n"
      "c.add_motion_link(j, k, name='Gear')\n"
      "m = d.motion_links[0]\n"
      "print(list(m))\n"
      "print(m['name'], m['first'] == j, m['second'] == k, m['first_key'], m['second_key'], m['suppressed'])\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "['id', 'name', 'kind', 'occurrences', 'instances', 'skipped', 'count', 'spacing']\n"
            "Row row True ['2'] ['1']\n"
            "3 30 mm\n"
            "['id', 'name', 'occurrences'] Held True\n"
            "['id', 'name', 'first', 'second', 'first_key', 'second_key', 'suppressed']\n"
            "Gear True True angle angle False\n");
}

TEST(ScriptAssemblyBindings, SkippingPatternInstancesByKey) {
  struct Case {
    const char* call;
    const char* output;
    const char* undo;
  };
  // Key 0 and the float 2.0 are refused by name, and -1 is no pattern id. Each refusal leaves the
  // last step as "Component pattern", while leaving out or putting back an instance adds its own
  // step.
  const Case cases[] = {
      {"d.skip_pattern_instance(p, 0)", "\"Row\" has no instance 0 to leave out: 0 is what it repeats\n",
       "Component pattern"},
      {"d.skip_pattern_instance(p, 2.0)", "\"Row\" has no instance 2.0\n", "Component pattern"},
      {"d.skip_pattern_instance(p, 1, skipped=False)", "no error\n", "Put back"},
      {"d.skip_pattern_instance(p, 2)", "no error\n", "Leave out"},
      {"d.skip_pattern_instance(-1, 2)", "TypeError\n", "Component pattern"},
  };
  for (const auto& c : cases) {
    ScriptJointsAssembly a;
    const auto run = a.run(
        "c.add_component_pattern([o2], axis=c.origin('x'), count=3, distance='30 mm', name='Row')\n"
        "p = d.component_patterns[0]['id']\n" +
        scriptJointsRaised(c.call) + "print(d.undo_names[0])\n");
    EXPECT_TRUE(run.ok) << c.call << ": " << run.error;
    EXPECT_EQ(run.output, std::string(c.output) + c.undo + "\n") << c.call;
  }
}

TEST(ScriptAssemblyBindings, DragOfAGroundedOccurrenceSaysWhy) {
  ScriptJointsAssembly a;
  const auto run = a.run(
      "o2.grounded = True\n"
      "print(d.drag(o2, (50, 0, 0), (60, 0, 0)))\n"
      "print(d.undo_names[0])\n" +
      scriptJointsRaised("d.drag(o2, (50, 0, 0), (60, 0))") + "print(d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  // A grounded occurrence gives a dict with the reason rather than an error, yet a Drag step is
  // still recorded. The following two-number target is refused, and the last step stays Drag.
  EXPECT_EQ(run.output,
            "{'moved': False, 'reached': False, 'touched': False, 'missed_by': 0.0, "
            "'why': '\"Arm:1\" is grounded: it does not move'}\n"
            "Drag\nA point is (x, y, z).\nDrag\n");
}

TEST(ScriptAssemblyBindings, DragReadsTheTargetBeforeTheGrabbedPoint) {
  ScriptJointsAssembly a;
  // The grabbed point 5 is bad too, but the refusal is about the target (1, 2), so the target is
  // read first. Nothing is recorded.
  const auto run = a.run(scriptJointsRaised("d.drag(o2, 5, (1, 2))"));
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "A point is (x, y, z).\n");
  EXPECT_TRUE(a.design.undoNames().empty());
}

TEST(ScriptAssemblyBindings, DragOfWhatIsNoSequenceIsATypeError) {
  ScriptJointsAssembly a;
  const auto run = a.run(scriptJointsRaised("d.drag(o2, 5, (60, 0, 0))") +
                         scriptJointsRaised("d.drag(o2, (50, 0, 0), None)") +
                         scriptJointsRaised("d.drag(o2, (50, 0, 0), range(60, 63))"));
  EXPECT_TRUE(run.ok) << run.error;
  // A point that is no sequence at all is a TypeError. A range of three numbers is accepted as a
  // point and makes the one Drag step.
  EXPECT_EQ(run.output, "TypeError\nTypeError\nno error\n");
  EXPECT_EQ(a.design.undoNames(), std::vector<std::string>{"Drag"});
}

TEST(ScriptAssemblyBindings, PlaceJointsInsideATransactionRunsAlone) {
  ScriptJointsAssembly a;
  const auto run = a.runWithHinge(
      "with d.transaction('Both'):\n"
      "    r = d.place_joints(outward=False)\n"
      "print(sorted(r), d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  // The last undo name is the transaction's "Both", so the placement ran inside the block rather
  // than as a step of its own.
  EXPECT_EQ(run.output, "['failed', 'moved'] Both\n");
}

TEST(ScriptAssemblyBindings, ReadersOnAClosedDesign) {
  ScriptJointsAssembly a;
  pybind11::object design = pybind11::cast(PyDesign{a.ref});
  // Once the holder loses its design, every reader and both calls raise the closed message.
  a.ref->design = nullptr;
  for (const char* member : {"contact_set", "exploded_views", "positions", "component_patterns", "rigid_groups",
                             "motion_links"})
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr(member); }), "The design is closed.") << member;
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("interference")(); }), "The design is closed.");
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("apply_position")(1); }), "The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
