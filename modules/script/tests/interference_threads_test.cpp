#include <string>

#include <gtest/gtest.h>

#include "joints_fixtures.hpp"
#include "torv/geom/boolean.hpp"

// Design.interference on a bolt in its tapped hole: the two bodies overlap
// by the thread's depth, which is meant and left out unless asked for.
namespace torv::kest::script {
namespace {

using testing::readersOneOk;

// "Nut": a 20 x 20 x 10 mm plate with a 5 mm hole through it at (10, 10),
// the tap drill of M6. "Bolt": a 6 mm shaft, 20 mm long, down that hole
// from z = -5. The scripts find the plate's occurrence as nut, the shaft's
// as bolt, and thread names the cylindrical face of an occurrence's body
// as an M6 thread.
struct BoltInTappedHole : testing::ReadersOneDesign {
  model::OccurrenceId nut, bolt;

  BoltInTappedHole() {
    nut = readersOneOk(design.addComponent(design.root, "Nut", math::Matrix4::identity()));
    bolt = readersOneOk(design.addComponent(design.root, "Bolt", math::Matrix4::identity()));
    const auto plate = readersOneOk(geom::makeBox(geom::Frame{}, 20, 20, 10));
    const auto drill = readersOneOk(geom::makeCylinder(geom::Frame{{10, 10, -1}}, 2.5, 12));
    const auto drilled = readersOneOk(geom::subtract(plate, {drill}, {})).body;
    (void)readersOneOk(design.addBody(design.findOccurrence(nut)->component, drilled, "Plate"));
    const auto shaft = readersOneOk(geom::makeCylinder(geom::Frame{{10, 10, -5}}, 3, 20));
    (void)readersOneOk(design.addBody(design.findOccurrence(bolt)->component, shaft, "Shaft"));
    design.clearHistory();
  }

  testing::XactRun run(const std::string& script) {
    return testing::xactRun(design,
                            "import math\nnut, bolt = d.root.occurrences\n"
                            "def thread(o):\n"
                            "    face = o.component.bodies[0].faces(surface='cylinder')\n"
                            "    return o.component.add_feature('thread', face=face, size='m6')\n" +
                                script);
  }
};

TEST(ScriptInterferenceThreads, APairBothThreadedIsLeftOutUnlessAsked) {
  BoltInTappedHole t;
  const auto run = t.run(
      "print([thread(o).ok for o in (nut, bolt)], len(d.undo_names))\n"
      "print(d.interference())\n"
      "r = d.interference(skip_threads=False)\n"
      "print(len(r), list(r[0]))\n"
      "e = r[0]\n"
      "print(e['what'], e['a'].name, e['b'].name, e['a_occurrence'] == nut, e['b_occurrence'] == bolt)\n"
      "print(abs(e['volume'] - 27.5 * math.pi) < 1e-6, len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "[True, True] 2\n"
            "[]\n"
            "1 ['what', 'volume', 'a', 'b', 'a_occurrence', 'b_occurrence']\n"
            "Plate (Nut:1) and Shaft (Bolt:1) Plate Shaft True True\n"
            "True 2\n");
}

TEST(ScriptInterferenceThreads, OneThreadedBodyIsNoThreadedPair) {
  // Only the bolt carries a thread: the plain hole it is forced into clashes.
  BoltInTappedHole t;
  const auto run = t.run(
      "thread(bolt)\n"
      "print([e['what'] for e in d.interference()])\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "['Plate (Nut:1) and Shaft (Bolt:1)']\n");
}

TEST(ScriptInterferenceThreads, MakingBodiesOfAThreadedPairTakesWhatWasAskedFor) {
  BoltInTappedHole t;
  const auto run = t.run(
      "thread(nut)\nthread(bolt)\n"
      "print(d.interference(make_bodies=True), d.undo_names[0])\n"
      "r = d.interference(skip_threads=False, make_bodies=True)\n"
      "print(len(r), d.undo_names[0])\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "[] Add Thread\n1 Interference bodies\n");
  EXPECT_EQ(t.design.components.back().name, "Interference");
}

}  // namespace
}  // namespace torv::kest::script
