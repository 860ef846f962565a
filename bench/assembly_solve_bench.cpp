#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

#include "torv/assembly/owner.hpp"
#include "torv/assembly/solve.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

// A grounded base and a chain of N occurrences, each joined to the one before
// by a revolute joint 10 mm along its X, each turned 1 degree about X off its
// joint: 7N unknowns. Solved with outward placing on (1) and off (0); the
// counter "steps" is the settle's accepted steps for the same group settled
// at once from the present placements. "again" solves the solved chain a
// second time: nothing moves.
namespace {

using namespace torv::kest;
using torv::math::Matrix4;

struct Chain {
  model::FeatureRegistry registry;
  std::unique_ptr<model::Design> design = std::make_unique<model::Design>(registry);
};

std::unique_ptr<Chain> makeChain(int n) {
  auto chain = std::make_unique<Chain>();
  model::Design& d = *chain->design;
  const Matrix4 step = Matrix4::translation({10, 0, 0}) * Matrix4::rotation({1, 0, 0}, std::numbers::pi);
  const Matrix4 off = Matrix4::rotation({1, 0, 0}, std::numbers::pi / 180);
  model::OccurrenceId previous = std::get<0>(d.addComponent(d.root, "Base", {}));
  d.findOccurrence(previous)->grounded = true;
  Matrix4 meets;
  for (int i = 0; i < n; ++i) {
    meets = meets * step;
    const model::OccurrenceId link = std::get<0>(d.addComponent(d.root, "Link", meets * off));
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
  return chain;
}

int settleSteps(model::Design& design) {
  assembly::Owner owner(design, design.root);
  assembly::PlaceReport report;
  owner.gather(report);
  owner.chooseFreeEntries(-1);
  (void)owner.settle({}, 100);
  return owner.lastSteps;
}

void BM_SolveChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool outward = state.range(1) != 0;
  int steps = 0;
  std::size_t moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto chain = makeChain(n);
    steps = settleSteps(*chain->design);
    state.ResumeTiming();
    const assembly::PlaceReport report = assembly::solve(*chain->design, {.outward = outward});
    moved = report.moved.size();
    state.PauseTiming();
    chain.reset();
    state.ResumeTiming();
  }
  state.counters["steps"] = steps;
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_SolveChain)->ArgsProduct({{25, 50, 100, 200}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_SolveChainAgain(benchmark::State& state) {
  auto chain = makeChain(static_cast<int>(state.range(0)));
  (void)assembly::solve(*chain->design, {});
  std::size_t moved = 0;
  for (auto _ : state) {
    moved = assembly::solve(*chain->design, {}).moved.size();
  }
  state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_SolveChainAgain)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
