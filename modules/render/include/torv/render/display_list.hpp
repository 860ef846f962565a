#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/document_reactor.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

namespace torv::render {

// One entity's picture flattened for painting, with a copy of the
// properties a painter needs. Lengths are drawing units.
struct DisplayList {
  std::uint64_t entityId = 0;
  std::uint64_t buildCount = 0;  // every build or geometry rebuild adds 1
  // From one process-wide sequence at each full build: no two full builds,
  // in any cache, share a stamp. 0 until built.
  std::uint64_t stamp = 0;
  // Stroked first to last; a closed curve repeats its first point.
  std::vector<std::vector<math::Vector2>> polylines;
  // Closed outlines, first point not repeated, that together make one area.
  std::vector<std::vector<math::Vector2>> fills;
  std::vector<std::vector<math::Vector3>> wires;
  engine::Color color;
  std::string layer;
  std::string linetype;
  double linetypeScale = 1.0;
  std::int32_t transparency = 0;
  double elevation = 0;
  math::Bounds2 bounds;  // in drawing coordinates
  std::uint8_t lod = 4;  // size class on screen, 0 to 5
  double diagonal = 0;  // of `bounds`; 0 when empty
  // The geometry is empty or only part of the picture: the kind paints the rest.
  bool needsEntityPaint = false;
  bool isPoint = false;
  bool hasWidths = false;  // a polyline with a segment width
};

// The size class of an on-screen length in pixels: 0 below 2, 1 below 4,
// 2 below 20, 3 below 100, 4 below 500, else 5.
[[nodiscard]] std::uint8_t sizeClass(double pixels) noexcept;

// The hardware thread count `rebuildAll` plans with: the system's report,
// unless a count was set here (tests and benchmarks set one; nullopt goes
// back to the system's).
void setReportedHardwareThreads(std::optional<unsigned> count);
[[nodiscard]] unsigned reportedHardwareThreads();

// The display lists of one drawing's entities, one per entity id, kept
// current as a reactor or built on demand. Not safe for concurrent calls:
// its owner calls it from one thread at a time. Only `rebuildAll` uses more
// threads, and it joins them before it returns.
class DisplayListCache : public engine::IDocumentReactor {
 public:
  // Not owned; null until the owner sets it.
  engine::Drawing* drawing = nullptr;
  std::unordered_map<std::uint64_t, DisplayList> lists;
  double scale = 1.0;  // pixels per drawing unit
  // Counts changes; atomic because every build on every worker adds to it.
  std::atomic<std::uint64_t> generation{0};
  // The ids of the references inserting each block, in the order recorded;
  // an id recorded twice appears twice.
  std::unordered_map<std::string, std::vector<std::uint64_t>> referencesByBlock;

  DisplayListCache() = default;
  DisplayListCache(const DisplayListCache&) = delete;
  DisplayListCache& operator=(const DisplayListCache&) = delete;

  void entityAdded(engine::Entity& entity) override;
  // As entityAdded: the list is rebuilt in place.
  void entityModified(engine::Entity& entity) override;
  void entityErased(std::uint64_t id) override;
  void documentReloaded() override { rebuildAll(); }
  [[nodiscard]] bool query() override { return false; }

  // Rebuilds the geometry of the lists whose size class changes; a change
  // within 1e-10 does nothing.
  void setScale(double pixelsPerUnit);
  // Builds one entity's list into a list the caller owns. The entity is not
  // const: some kinds keep what they computed for the display (isolines,
  // smoothed faces, evaluated dynamic blocks). Exceptions of the producers
  // (memory, a subdivision failure) pass out; the list is then partly built.
  void buildList(engine::Entity& entity, DisplayList& list);
  // Every list anew; in parallel for large drawings. A worker's exception is
  // kept, every worker is joined, then the first exception in slice order is
  // raised again and the cache is left without lists.
  void rebuildAll();

 private:
  void recordReference(const engine::Entity& entity);
  void buildRange(const std::vector<engine::Entity*>& entities, std::vector<DisplayList>& built, std::size_t first,
                  std::size_t last);
  void buildInParallel(const std::vector<engine::Entity*>& entities, std::vector<DisplayList>& built,
                       unsigned threads);
  [[nodiscard]] engine::Entity* findEntity(std::uint64_t id) const;

  // Each recorded reference id with the block names it was recorded under,
  // so that erasing it visits only those vectors.
  std::unordered_map<std::uint64_t, std::vector<std::string>> blocksOfReference_;
};

}  // namespace torv::render
