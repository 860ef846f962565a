/*
 * Keeps one display list per entity id, built from the drawing's entities, plus a two-way record
 * linking each block reference id to the block names it uses. Adding or modifying an entity
 * rebuilds its list in place through buildList. Erasing one drops its list and its reference
 * records. Every change bumps the generation counter. rebuildAll clears everything, builds
 * non-reference lists into a scratch vector (possibly across worker threads), moves them into the
 * map, then builds block references on the calling thread. setScale recomputes each list's size
 * class and regenerates geometry only for lists whose class changed.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "display_producers.hpp"
#include "display_threads.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/render/display_curves.hpp"
#include "torv/render/display_list.hpp"

namespace torv::render {
namespace {

// Below this many entities other than block references a rebuild stays on
// the calling thread; above, it uses at most kMostRebuildThreads.
constexpr std::size_t kParallelFrom = 1500;
constexpr unsigned kMostRebuildThreads = 8;

// One sequence for every cache of the process, so stamps never repeat.
std::atomic<std::uint64_t> stampSequence{0};

// 0 stands for "the system's report"; a set count is stored plus one.
std::atomic<unsigned> reportedOverride{0};

// An inverted box (min past max on either axis) counts as empty and gives 0; otherwise the
// diagonal length, e.g. a 3 x 4 box gives 5.
double diagonalOf(const math::Bounds2& box) noexcept {
  if (box.min.x > box.max.x || box.min.y > box.max.y) return 0;
  return std::sqrt(math::square(box.max.x - box.min.x) + math::square(box.max.y - box.min.y));
}

// Empties only the three geometry vectors; flags, bounds and style fields are left for the caller
// to reset.
void clearGeometry(DisplayList& list) {
  list.polylines.clear();
  list.fills.clear();
  list.wires.clear();
}

}  // namespace

namespace detail {

// A function-local static returned by reference, so a starter assigned through it is used by every
// later start; the default just wraps std::thread.
ThreadStarter& displayListThreadStarter() {
  static ThreadStarter starter = [](std::function<void()> work) { return std::thread(std::move(work)); };
  return starter;
}

}  // namespace detail

// Maps a size in pixels to class 0..5 at thresholds 2, 4, 20, 100 and 500; e.g. a 10-unit diagonal
// at 3 pixels per unit is 30 pixels, class 3. NaN fails every test and lands in class 5.
std::uint8_t sizeClass(double p) noexcept {
  if (p < 2) return 0;
  if (p < 4) return 1;
  if (p < 20) return 2;
  if (p < 100) return 3;
  if (p < 500) return 4;
  return 5;
}

void setReportedHardwareThreads(std::optional<unsigned> count) {
  // Stores count + 1 so that 0 can mean unset; capping at 2^20 first keeps the + 1 from wrapping.
  // Setting 4 stores 5; nullopt stores 0.
  reportedOverride.store(count ? std::min(*count, 1u << 20) + 1 : 0);
}

unsigned reportedHardwareThreads() {
  const unsigned set = reportedOverride.load();
  // hardware_concurrency may report 0; rebuildAll raises that to 1.
  return set != 0 ? set - 1 : std::thread::hardware_concurrency();
}

// Only block references are recorded; blocksOfReference_ keeps each name at most once per id, and
// entityErased uses it to find which name vectors to purge.
void DisplayListCache::recordReference(const engine::Entity& entity) {
  if (entity.type() != engine::EntityType::BlockReference) return;
  const std::string& name = static_cast<const engine::BlockReferenceEntity&>(entity).blockName;
  referencesByBlock[name].push_back(entity.id);
  auto& names = blocksOfReference_[entity.id];
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// operator[] creates an empty list for a new id, so add and modify share this path; buildList
// resets whatever the list held.
void DisplayListCache::entityAdded(engine::Entity& entity) {
  buildList(entity, lists[entity.id]);
  recordReference(entity);
}

void DisplayListCache::entityModified(engine::Entity& entity) { entityAdded(entity); }

// An unknown id leaves the maps untouched but still bumps the generation.
void DisplayListCache::entityErased(std::uint64_t id) {
  if (lists.count(id) != 0) {
    if (auto recorded = blocksOfReference_.find(id); recorded != blocksOfReference_.end()) {
      for (const std::string& name : recorded->second) {
        auto& ids = referencesByBlock[name];
        // Erase-remove drops every copy of the id from that block's vector, not just the first.
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
      }
      blocksOfReference_.erase(recorded);
    }
    lists.erase(id);
  }
  generation.fetch_add(1);
}

// May run on several threads at once for different lists; its only shared writes are to the
// atomics stampSequence and generation. Stamps start at 1, so a stamp of 0 never comes from a
// build.
void DisplayListCache::buildList(engine::Entity& entity, DisplayList& list) {
  list.entityId = entity.id;
  ++list.buildCount;
  list.stamp = stampSequence.fetch_add(1) + 1;
  generation.fetch_add(1);
  clearGeometry(list);
  list.needsEntityPaint = false;
  list.isPoint = false;
  list.hasWidths = false;
  // The box comes before the geometry so that a spline's segment count sees
  // this build's size rather than the last one's.
  list.bounds = entity.worldBounds();
  list.diagonal = diagonalOf(list.bounds);
  // Producers only append, which is why clearGeometry ran above.
  detail::buildGeometry(entity, list, {scale, drawing});
  addThicknessEdges(entity, list);
  list.color = entity.color;
  list.layer = entity.layer;
  list.linetype = entity.linetype;
  list.linetypeScale = entity.linetypeScale;
  list.transparency = entity.transparency;
  list.elevation = entity.elevation;
  // E.g. a diagonal of 50 at 0.1 pixels per unit is 5 pixels, class 2.
  list.lod = sizeClass(list.diagonal * scale);
}

// Searches the drawing's own entities first, then each layout in record order; nullptr if none has
// the id. drawing must be non-null.
engine::Entity* DisplayListCache::findEntity(std::uint64_t id) const {
  if (engine::Entity* e = drawing->entityById(id)) return e;
  for (const auto& [name, layout] : drawing->layouts.records)
    if (engine::Entity* e = layout->entityById(id)) return e;
  return nullptr;
}

void DisplayListCache::setScale(double pixelsPerUnit) {
  // Changes under 1e-10 are ignored, so repeated calls with the same scale do no work.
  if (std::fabs(pixelsPerUnit - scale) < 1e-10) return;
  scale = pixelsPerUnit;
  for (auto& [id, list] : lists) {
    const std::uint8_t c = sizeClass(pixelsPerUnit * list.diagonal);
    if (c == list.lod) continue;
    list.lod = c;
    // Point lists, lists flagged needsEntityPaint, and any list when no drawing is set only take
    // the new class; their geometry is kept.
    if (list.needsEntityPaint || list.isPoint || !drawing) continue;
    engine::Entity* entity = findEntity(list.entityId);
    if (!entity) continue;
    // Only the geometry is regenerated; bounds, stamp and style fields from the last buildList
    // stay.
    clearGeometry(list);
    ++list.buildCount;
    generation.fetch_add(1);
    detail::buildGeometry(*entity, list, {scale, drawing});
    addThicknessEdges(*entity, list);
  }
}

// Half-open range [first, last); built must hold at least last elements, and entity i fills
// built[i].
void DisplayListCache::buildRange(const std::vector<engine::Entity*>& entities, std::vector<DisplayList>& built,
                                  std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) buildList(*entities[i], built[i]);
}

// Slice j of s entities goes to worker j, slice 0 to the calling thread. A
// slice whose worker cannot start is the calling thread's too. Every thread
// keeps its first exception; all are joined before one is raised.
void DisplayListCache::buildInParallel(const std::vector<engine::Entity*>& entities, std::vector<DisplayList>& built,
                                       unsigned threads) {
  const std::size_t n = entities.size();
  // Ceiling division: n = 2000 on 8 threads gives s = 250; n = 10 on 8 gives s = 2, so slices 0..4
  // cover everything and j = 5 stops the loop.
  const std::size_t s = (n + threads - 1) / threads;
  // One slot per slice index, so no two threads write the same slot.
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> workers;
  std::vector<unsigned> leftToCaller;
  const auto runSlice = [&](unsigned j) {
    try {
      buildRange(entities, built, j * s, std::min(n, (j + 1) * s));
    } catch (...) {
      failures[j] = std::current_exception();
    }
  };
  for (unsigned j = 1; j < threads; ++j) {
    if (j * s >= n) break;
    try {
      // The worker captures runSlice by reference; every worker is joined before return, so it
      // outlives them.
      workers.push_back(detail::displayListThreadStarter()([&runSlice, j] { runSlice(j); }));
    } catch (...) {
      leftToCaller.push_back(j);
    }
  }
  // The calling thread runs slice 0 while the workers run, then any slices whose start failed.
  runSlice(0);
  for (const unsigned j : leftToCaller) runSlice(j);
  for (std::thread& w : workers) w.join();
  // Rethrows the failure of the lowest slice index; the others are dropped and built may be partly
  // filled.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

void DisplayListCache::rebuildAll() {
  // Bumped before the early return, so a cache with no drawing still reports a change.
  generation.fetch_add(1);
  lists.clear();
  referencesByBlock.clear();
  blocksOfReference_.clear();
  if (!drawing) return;
  std::vector<engine::Entity*> others, references;
  for (const auto& e : drawing->entities())
    (e->type() == engine::EntityType::BlockReference ? references : others).push_back(e.get());
  std::vector<DisplayList> built(others.size());
  // Clamped to 1..8: a report of 0 becomes 1 and builds serially; 16 becomes 8.
  unsigned threads = std::min(std::max(reportedHardwareThreads(), 1u), kMostRebuildThreads);
  if (others.size() < kParallelFrom || threads == 1)
    buildRange(others, built, 0, others.size());
  else
    buildInParallel(others, built, threads);
  lists.reserve(others.size() + references.size());
  // If two entities share an id, the later one's list wins.
  for (std::size_t i = 0; i < others.size(); ++i) lists[others[i]->id] = std::move(built[i]);
  // Expansion reaches into blocks and evaluates dynamic ones: calling thread only.
  for (engine::Entity* reference : references) entityAdded(*reference);
}

}  // namespace torv::render
