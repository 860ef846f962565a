#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "torv/geom/boolean.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regeneration.hpp"

// A timeline of features that each make a box and join it to their
// component's body. (a) One component of N features: regenerated cold (every
// feature computed), as a no-op (everything replayed), after an edit of the
// last feature and after an edit of the first, which makes every later
// feature compute again since each one reads the body the first one made.
// (b) C components of 20 features each, regenerated cold on 1 to 8 threads
// (0: the hardware's concurrency). The counter "kernel" is the share of the
// time spent in the two kernel calls of the computes (box and union), summed
// over the workers; in (a) one worker, so 1 - kernel is our own share.
// (c) The same chains of boxes and unions straight on the kernel, one chain
// per work item on plain threads: what the kernel allows, beside (b).
namespace {

using namespace torv::kest::model;
using Clock = std::chrono::steady_clock;

std::atomic<std::int64_t> kernelNanoseconds{0};

template <class Call>
auto timedKernelCall(Call call) {
  const auto start = Clock::now();
  auto result = call();
  kernelNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return result;
}

double lengthInput(const RegenContext& c, std::string_view key) {
  const FeatureInputValue* v = c.feature().inputValue(key);
  const std::uint64_t* id = v ? std::get_if<1>(v) : nullptr;
  const torv::kest::params::Parameter* p = id ? c.design().parameters.findById(*id) : nullptr;
  return p ? p->value.value : 0;
}

torv::core::Result<bool> joinBox(RegenContext& c) {
  torv::geom::Frame at;
  at.origin = {lengthInput(c, "x"), 0, 0};
  const double size = lengthInput(c, "size");
  auto box = timedKernelCall([&] { return torv::geom::makeBox(at, size, size, size); });
  if (torv::core::isError(box)) return torv::core::errorOf(box);
  const torv::geom::Body& tool = torv::core::valueOf(box);
  const std::vector<BodyId> bodies = c.componentBodies(c.feature().component);
  if (bodies.empty()) {
    c.addBody(tool, {}, "");
    return true;
  }
  const torv::geom::Body target = *c.currentBody(bodies.front());
  const Naming targetNaming = *c.currentNaming(bodies.front());
  auto joined = timedKernelCall([&] { return torv::geom::unite({target, tool}, {}); });
  if (torv::core::isError(joined)) return torv::core::errorOf(joined);
  const torv::geom::TracedBody& made = torv::core::valueOf(joined);
  Naming naming =
      carryNaming(c.feature().id, "join", made.history, {{&target, &targetNaming}, {&tool, nullptr}}, made.body);
  return c.modifyBody(bodies.front(), made.body, std::move(naming));
}

const FeatureRegistry& benchRegistry() {
  static const FeatureRegistry registry = [] {
    FeatureRegistry r;
    FeatureType t;
    t.key = "bench_box";
    t.label = "Box";
    t.inputs = {valueInput("size", "Size", torv::kest::params::kLength, "10 mm"),
                valueInput("x", "X", torv::kest::params::kLength, "0 mm")};
    t.compute = joinBox;
    (void)r.add(std::move(t));
    return r;
  }();
  return registry;
}

// Boxes of 10 mm, 6 mm apart along x: each overlaps the one before.
std::unique_ptr<Design> boxes(std::int64_t components, std::int64_t perComponent) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  auto d = std::make_unique<Design>(benchRegistry());
  std::vector<ComponentId> owners;
  if (components == 0) owners.push_back(d->root);
  for (std::int64_t k = 0; k < components; ++k) {
    auto placed = d->addComponent(d->root, "Part" + std::to_string(k), {});
    owners.push_back(d->findOccurrence(std::get<OccurrenceId>(placed))->component);
  }
  for (ComponentId owner : owners)
    for (std::int64_t i = 0; i < perComponent; ++i)
      (void)d->addFeature("bench_box", owner, {{"x", std::to_string(6 * i) + " mm"}}, "");
  return d;
}

// As an edit in the feature's panel does: marks the feature not computed.
void setSize(Design& d, std::size_t position, bool bigger) {
  const FeatureInputArgument size = std::string(bigger ? "10.5 mm" : "10 mm");
  (void)d.setFeatureInput(d.features[position].id, "size", &size);
}

enum class Run { cold, noop, editLast, editFirst };

void report(benchmark::State& state, const RegenReport& last, double wall, std::int64_t kernel) {
  state.counters["workItems"] = last.workItems;
  state.counters["recomputed"] = double(last.recomputed.size());
  state.counters["errors"] = last.errors;
  state.counters["kernel"] = wall > 0 ? double(kernel) / wall : 0;
  state.SetItemsProcessed(state.iterations() * std::int64_t(last.recomputed.size()));
}

void timeline(benchmark::State& state, Run run) {
  auto d = boxes(0, state.range(0));
  RegenOptions options;
  options.threads = 1;
  (void)regenerate(*d, options);
  options.forceAll = run == Run::cold;
  RegenReport last;
  bool bigger = false;
  double wall = 0;
  kernelNanoseconds = 0;
  for (auto _ : state) {
    if (run == Run::editLast || run == Run::editFirst) {
      state.PauseTiming();
      bigger = !bigger;
      setSize(*d, run == Run::editLast ? d->features.size() - 1 : 0, bigger);
      state.ResumeTiming();
    }
    const auto start = Clock::now();
    last = regenerate(*d, options);
    wall += double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    benchmark::DoNotOptimize(last);
  }
  report(state, last, wall, kernelNanoseconds.load());
}

void threads(benchmark::State& state) {
  auto d = boxes(state.range(0), 20);
  RegenOptions options;
  options.threads = std::uint32_t(state.range(1));
  options.forceAll = true;
  RegenReport last;
  double wall = 0;
  kernelNanoseconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    last = regenerate(*d, options);
    wall += double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    benchmark::DoNotOptimize(last);
  }
  report(state, last, wall, kernelNanoseconds.load());
}

// One chain: 20 boxes, each united with the body so far.
void rawChain() {
  torv::geom::Body body;
  for (int i = 0; i < 20; ++i) {
    torv::geom::Frame at;
    at.origin = {6.0 * i, 0, 0};
    const torv::geom::Body box = torv::core::valueOf(torv::geom::makeBox(at, 10, 10, 10));
    if (body.isEmpty()) {
      body = box;
      continue;
    }
    auto joined = torv::geom::unite({body, box}, {});
    if (torv::core::isError(joined)) return;
    body = torv::core::valueOf(joined).body;
  }
  benchmark::DoNotOptimize(body);
}

void rawKernel(benchmark::State& state) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  const std::int64_t chains = state.range(0);
  const std::int64_t workers = std::min(chains, state.range(1));
  for (auto _ : state) {
    std::atomic<std::int64_t> next{0};
    auto work = [&] {
      while (next.fetch_add(1) < chains) rawChain();
    };
    std::vector<std::thread> started;
    for (std::int64_t i = 1; i < workers; ++i) started.emplace_back(work);
    work();
    for (std::thread& t : started) t.join();
  }
  state.SetItemsProcessed(state.iterations() * chains * 20);
}

void ladder(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {25, 50, 100, 200}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void threadTable(benchmark::internal::Benchmark* b) {
  for (std::int64_t c : {1, 2, 4, 8, 16})
    for (std::int64_t t : {1, 2, 4, 8, 0}) b->Args({c, t});
  b->ArgNames({"C", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(timeline, cold, Run::cold)->Apply(ladder);
BENCHMARK_CAPTURE(timeline, noop, Run::noop)->Apply(ladder);
BENCHMARK_CAPTURE(timeline, editLast, Run::editLast)->Apply(ladder);
BENCHMARK_CAPTURE(timeline, editFirst, Run::editFirst)->Apply(ladder);
BENCHMARK(threads)->Apply(threadTable);
BENCHMARK(rawKernel)
    ->ArgsProduct({{1, 2, 4, 8, 16}, {1, 2, 4, 8}})
    ->ArgNames({"C", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
