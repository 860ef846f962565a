#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <variant>
#include <vector>

#include "torv/assembly/drag.hpp"
#include "torv/assembly/interference.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

// Interference of 500 boxes of the root component, in groups whose members
// all overlap one another and groups far apart: a group size g makes
// 500 (g - 1) / 2 of the 124750 pairs overlap (g 1: none, 6: 1 %, 50: 9.8 %).
// The time should follow the overlapping pairs (counter "overlapping"), not
// the number of pairs.
//
// Dragging the last link of a chain of 200 revolutes by one step, 50 drags
// per iteration, with no contact set (0) and with the last 20 links, each
// holding a 2 mm cube, in the contact set (1). BM_ContactTest times one
// contact test of that set alone; the contact share of a drag is the
// difference of the two drag times over the time with contact.
namespace {

using namespace torv::kest;
using torv::math::Matrix4;

struct Scene {
  model::FeatureRegistry registry;
  std::unique_ptr<model::Design> design = std::make_unique<model::Design>(registry);
};

torv::geom::Body box(double side) {
  return std::get<0>(torv::geom::makeBox(torv::geom::Frame{}, side, side, side));
}

std::unique_ptr<Scene> makeBoxes(int count, int group) {
  auto scene = std::make_unique<Scene>();
  model::Design& d = *scene->design;
  for (int i = 0; i < count; ++i) {
    const double x = 100.0 * (i / group) + 0.1 * (i % group);
    auto moved = box(10).transformed(Matrix4::translation({x, 0, 0}));
    (void)d.addBody(d.root, std::get<0>(std::move(moved)), "");
  }
  return scene;
}

void BM_InterferenceBoxes(benchmark::State& state) {
  const int group = static_cast<int>(state.range(0));
  auto scene = makeBoxes(500, group);
  std::size_t clashes = 0;
  for (auto _ : state) clashes = assembly::interference(*scene->design, {}).size();
  state.counters["overlapping"] = 500.0 * (group - 1) / 2;
  state.counters["clashes"] = static_cast<double>(clashes);
}
BENCHMARK(BM_InterferenceBoxes)->Arg(1)->Arg(6)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Chain {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  model::OccurrenceId last;
};

// A grounded base and N links, each joined to the one before by a revolute
// 10 mm along its X; the last `withBodies` links hold a 2 mm cube.
Chain makeChain(int n, int withBodies) {
  Chain chain;
  model::Design& d = *chain.scene->design;
  const Matrix4 step = Matrix4::translation({10, 0, 0}) * Matrix4::rotation({1, 0, 0}, std::numbers::pi);
  model::OccurrenceId previous = std::get<0>(d.addComponent(d.root, "Base", {}));
  d.findOccurrence(previous)->grounded = true;
  Matrix4 meets;
  std::vector<model::OccurrenceId> members;
  for (int i = 0; i < n; ++i) {
    meets = meets * step;
    const model::OccurrenceId link = std::get<0>(d.addComponent(d.root, "Link", meets));
    if (i >= n - withBodies) {
      (void)d.addBody(d.findOccurrence(link)->component, box(2), "");
      members.push_back(link);
    }
    model::JointOrigin one;
    one.path = {previous};
    one.snap = model::JointOriginKind::fixed;
    one.frame = model::RigidFrame{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
    model::JointOrigin two;
    two.path = {link};
    const auto id = std::get<0>(d.addJoint(d.root, model::JointType::revolute, one, two, "0", "0", "0", "0", ""));
    d.setJointNew(id, false);
    previous = link;
  }
  d.setContactSet(members);
  chain.last = previous;
  return chain;
}

void BM_DragChainEnd(benchmark::State& state) {
  const bool contact = state.range(0) != 0;
  Chain chain = makeChain(200, contact ? 20 : 0);
  model::Design& d = *chain.scene->design;
  int drags = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      const torv::math::Vector3 at = d.findOccurrence(chain.last)->transform.transformPoint(torv::math::Vector3{});
      const double sway = (i % 2 == 0) ? 1.0 : -1.0;
      benchmark::DoNotOptimize(assembly::dragOccurrence(d, chain.last, at, at + torv::math::Vector3{0, sway, 0}, 1));
      ++drags;
    }
  }
  // Seconds per drag.
  state.counters["per_drag"] = benchmark::Counter(static_cast<double>(drags), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragChainEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ContactTest(benchmark::State& state) {
  Chain chain = makeChain(200, 20);
  bool touches = false;
  for (auto _ : state) touches = assembly::contactSetTouches(*chain.scene->design);
  state.counters["touches"] = touches ? 1 : 0;
}
BENCHMARK(BM_ContactTest)->Unit(benchmark::kMillisecond);

}  // namespace
