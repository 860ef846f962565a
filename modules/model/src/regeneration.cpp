/*
 * Regenerates the design's timeline, either as one work item covering every feature or as one work
 * item per component run on worker threads. The split is used only when features of two or more
 * components need work and nothing reaches across components. Each work item gets its own
 * RegenPass, seeded with the given shapes of its bodies. After all work items finish, outcomes are
 * merged into the design unless a pass stopped. If a parallel run raised the shared stop flag,
 * regenerate runs everything again as a single work item.
 */
#include "torv/model/regeneration.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "regen_merge.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regen_pass.hpp"
#include "worker_threads.hpp"

namespace torv::kest::model {
namespace {

using detail::Passes;

WorkItem wholeTimeline(const Design& design) {
  WorkItem all(design.features.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

bool ownBody(const Design& design, BodyId id, ComponentId component) {
  const DesignBody* b = design.findBody(id);
  // An id the design does not know, such as a new body, counts as the component's own.
  return !b || b->component == component;
}

// The stored result reads, writes or lists bodies of another component.
bool resultCrossesComponents(const Design& design, const FeatureResult& r, ComponentId component) {
  auto foreign = [&](BodyId id) { return !ownBody(design, id, component); };
  return std::any_of(r.reads.begin(), r.reads.end(), foreign) ||
         std::any_of(r.writes.begin(), r.writes.end(), [&](const MadeBody& m) { return foreign(m.id); }) ||
         std::any_of(r.readsAllIn.begin(), r.readsAllIn.end(), [&](ComponentId c) { return c != component; });
}

bool needsWork(const Design& design, const RegenOptions& options, const Feature& f, const FeatureResult* stored) {
  // Work is needed when forced, when nothing was stored or computed, when the health is
  // notComputed, or when the input fingerprint changed.
  if (options.forceAll || !stored || !stored->computed || f.health == FeatureHealth::notComputed) return true;
  return !sameFingerprint(inputFingerprint(design, f), stored->fingerprint);
}

Passes makePasses(const Design& design, const RegenOptions& options, RegenShared& shared,
                  const std::vector<WorkItem>& items) {
  Passes passes;
  passes.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto pass = std::make_unique<RegenPass>(design, options, shared);
    // Only split passes get a component. A single pass keeps the default one, so noteBodyAccess
    // never stops it.
    if (items.size() > 1) pass->component = design.features[items[i].front()].component;
    // Pass i starts counting at (i + 0x400000) << 40, so the passes' temporary id ranges start
    // 2^40 apart.
    pass->nextTemporaryId = (std::uint64_t{i} + 0x400000) << 40;
    pass->rollbackIndex = design.rollbackIndex();
    passes.push_back(std::move(pass));
  }
  return passes;
}

// Bodies no feature made start from their given shapes: in the one pass, or
// in the pass serving their component, or among the unworked bodies.
std::map<BodyId, BodyState> seedBodies(const Design& design, Passes& passes) {
  std::map<BodyId, BodyState> unworked;
  for (const DesignBody& b : design.bodies) {
    // Bodies of a component with no features of their own have no serving pass and go to unworked.
    if (b.createdBy || b.givenShape.isEmpty()) continue;
    BodyState state{b.givenShape, namingOf(b)};
    auto serving = std::find_if(passes.begin(), passes.end(), [&](const auto& p) { return p->component == b.component; });
    if (passes.size() == 1)
      passes.front()->bodies.insert_or_assign(b.id, std::move(state));
    else if (serving != passes.end())
      (*serving)->bodies.insert_or_assign(b.id, std::move(state));
    else
      unworked.insert_or_assign(b.id, std::move(state));
  }
  return unworked;
}

// Every work item on min(items, K) workers, the calling thread one of them.
// The first exception of a work item is kept and thrown again after the
// joins; it also stops the other work items at their next test.
void runInParallel(const RegenOptions& options, RegenShared& shared, Passes& passes,
                   const std::vector<WorkItem>& items) {
  // Zero threads means the hardware concurrency, at least 1, and no more workers than work items.
  const unsigned k = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(items.size(), k);
  std::atomic<std::size_t> next{0};
  std::mutex errorMutex;
  std::exception_ptr first;
  auto workerLoop = [&] {
    // Workers claim items through the atomic counter, so each item runs once.
    for (std::size_t i = next.fetch_add(1); i < items.size(); i = next.fetch_add(1)) {
      try {
        (void)runWorkItem(*passes[i], items[i]);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!first) first = std::current_exception();
        shared.stop.exchange(true);
      }
    }
  };
  detail::runOnWorkers(workers - 1, workerLoop);
  if (first) std::rethrow_exception(first);
}

}  // namespace

std::vector<WorkItem> splitIntoWorkItems(const Design& design, const RegenOptions& options, bool allowSplit) {
  // Splitting is skipped when it is disallowed, when threads is 1, when there are fewer than two
  // features, when any feature reads another component, or when any stored result crosses
  // components.
  if (!allowSplit || options.threads == 1 || design.features.size() < 2) return {wholeTimeline(design)};
  std::vector<ComponentId> order;  // components as they first appear
  std::vector<ComponentId> needing;
  for (const Feature& f : design.features) {
    if (!componentsRead(design, f).empty()) return {wholeTimeline(design)};
    auto stored = design.cache.find(f.id);
    const FeatureResult* result = stored == design.cache.end() ? nullptr : &stored->second;
    if (result && resultCrossesComponents(design, *result, f.component)) return {wholeTimeline(design)};
    if (std::find(order.begin(), order.end(), f.component) == order.end()) order.push_back(f.component);
    if (needsWork(design, options, f, result) && std::find(needing.begin(), needing.end(), f.component) == needing.end())
      needing.push_back(f.component);
  }
  // With fewer than two components needing work, a split gains nothing.
  if (needing.size() < 2) return {wholeTimeline(design)};
  std::vector<WorkItem> items(order.size());
  // Items follow the order in which components first appear and hold ascending timeline indices:
  // components A, B, A, B give items [0, 2] and [1, 3].
  for (std::size_t p = 0; p < design.features.size(); ++p) {
    auto at = std::find(order.begin(), order.end(), design.features[p].component);
    items[static_cast<std::size_t>(at - order.begin())].push_back(p);
  }
  return items;
}

std::optional<RegenReport> runRegeneration(Design& design, const RegenOptions& options, bool allowSplit) {
  RegenReport report;
  const std::vector<WorkItem> items = splitIntoWorkItems(design, options, allowSplit);
  RegenShared shared;
  Passes passes = makePasses(design, options, shared, items);
  std::map<BodyId, BodyState> unworked = seedBodies(design, passes);

  if (items.size() == 1) {
    (void)runWorkItem(*passes.front(), items.front());
  } else {
    runInParallel(options, shared, passes, items);
    // A work item reached into another component: redo as one work item.
    if (shared.stop.load()) return std::nullopt;
  }
  // A stopped pass means nothing is merged.
  if (std::any_of(passes.begin(), passes.end(), [](const auto& p) { return p->stopped; })) {
    report.stopped = true;
    return report;
  }
  detail::mergeOutcomes(design, passes, std::move(unworked), report);
  return report;
}

RegenReport regenerate(Design& design, const RegenOptions& options) {
  if (auto report = runRegeneration(design, options, true)) return std::move(*report);
  // Without splitting there is one work item, whose branch never returns none, so the dereference
  // holds.
  return std::move(*runRegeneration(design, options, false));
}

}  // namespace torv::kest::model
