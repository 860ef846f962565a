/*
 * Tests DisplayListCache: size classes, builds and stamps, and rebuilds on zoom that happen only
 * when a class changes. It also covers finding paper-space entities, erasing, the table of
 * references by block name, and parallel rebuilds. The parallel tests swap in a thread starter and
 * a reported thread count through the fixtures' scope guards. That lets them count worker starts,
 * make every start fail, or watch each worker finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

#include "display_fixtures.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/region.hpp"

namespace torv::render {
namespace {

using engine::CircleEntity;
using engine::Drawing;
using math::Vector2;
using test::listOf;
using test::ReportedThreads;
using test::ThreadStarterSwap;

// Classes by on-screen size: below 2 pixels is 0, below 4 is 1, below 20 is 2, below 100 is 3,
// below 500 is 4, and anything larger is 5.
TEST(DisplayList, SizeClassesStepAtTwoFourTwentyHundredAndFiveHundredPixels) {
  const struct {
    double pixels;
    int size;
  } cases[] = {{0, 0}, {1.99, 0}, {2, 1}, {3.99, 1}, {4, 2}, {19.9, 2}, {20, 3}, {99, 3}, {100, 4}, {499, 4},
               {500, 5}, {1e300, 5}};
  for (const auto& c : cases) EXPECT_EQ(sizeClass(c.pixels), c.size) << c.pixels;
}

// A default DisplayList has class 4 and an empty box until it is built.
TEST(DisplayListCache, StartsEmptyAtScaleOne) {
  const DisplayListCache cache;
  EXPECT_EQ(cache.drawing, nullptr);
  EXPECT_TRUE(cache.lists.empty());
  EXPECT_TRUE(cache.referencesByBlock.empty());
  EXPECT_EQ(cache.scale, 1.0);
  EXPECT_EQ(cache.generation.load(), 0u);
  const DisplayList list;
  EXPECT_EQ(list.lod, 4);
  EXPECT_TRUE(list.bounds.isEmpty());
}

TEST(DisplayListCache, ABuildCopiesThePropertiesAndStampsEachBuildAfresh) {
  CircleEntity circle({10, 0}, 5);
  circle.layer = "Walls";
  circle.linetype = "DASHED";
  circle.linetypeScale = 2;
  circle.transparency = 33;
  circle.elevation = 4;
  DisplayListCache cache;
  DisplayList list;
  cache.buildList(circle, list);
  const std::uint64_t first = list.stamp;
  cache.buildList(circle, list);
  EXPECT_GT(list.stamp, first);
  EXPECT_EQ(list.buildCount, 2u);
  EXPECT_EQ(cache.generation.load(), 2u);
  EXPECT_EQ(list.entityId, circle.id);
  EXPECT_EQ(list.layer, "Walls");
  EXPECT_EQ(list.linetype, "DASHED");
  EXPECT_EQ(list.linetypeScale, 2);
  EXPECT_EQ(list.transparency, 33);
  EXPECT_EQ(list.elevation, 4);
  EXPECT_DOUBLE_EQ(list.diagonal, std::sqrt(200.0));
  EXPECT_EQ(list.lod, 2);  // 14.1 pixels
  EXPECT_TRUE(cache.lists.empty());
}

// A region with no loops has an empty box and diagonal 0, so it stays class 0 however far the view
// zooms.
TEST(DisplayListCache, AnEntityWithAnEmptyBoxIsOfTheSmallestClassAtAnyScale) {
  Drawing drawing;
  drawing.addEntity(std::make_unique<engine::RegionEntity>());
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();
  for (const double scale : {1e-3, 1.0, 1e9}) {
    cache.setScale(scale);
    const DisplayList& list = cache.lists.begin()->second;
    EXPECT_EQ(list.diagonal, 0);
    EXPECT_EQ(list.lod, 0);
  }
}

// At scale 1 the small circle's diagonal is 2.83 pixels, class 1. The large one's is 2828 pixels,
// class 5, with 129 points.
TEST(DisplayListCache, SetScaleRebuildsOnlyTheListsWhoseClassChanges) {
  Drawing drawing;
  const auto* small = drawing.addEntity(std::make_unique<CircleEntity>(Vector2{0, 0}, 1));
  const auto* large = drawing.addEntity(std::make_unique<CircleEntity>(Vector2{0, 0}, 1000));
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();
  ASSERT_EQ(cache.lists.at(large->id).polylines[0].size(), 129u);
  cache.setScale(4);  // small: 2.8 to 11.3 pixels across, class 1 to 2; large stays 5
  EXPECT_EQ(cache.lists.at(small->id).buildCount, 2u);
  EXPECT_EQ(cache.lists.at(small->id).polylines[0].size(), 9u);
  EXPECT_EQ(cache.lists.at(large->id).buildCount, 1u);
  const std::uint64_t generation = cache.generation.load();
  // A step of 1e-11 counts as no change: both the scale and the generation stay as they were.
  cache.setScale(4 + 1e-11);
  EXPECT_EQ(cache.generation.load(), generation);
  EXPECT_EQ(cache.scale, 4);
}

TEST(DisplayListCache, AListPaintedByItsEntityKeepsItsGeometryThroughAZoom) {
  Drawing drawing;
  const auto* image = drawing.addEntity(std::make_unique<engine::ImageEntity>("a.png", Vector2{0, 0}, 4, 3));
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();
  const DisplayList before = cache.lists.at(image->id);
  ASSERT_TRUE(before.needsEntityPaint);
  // An entity-painted image is moved to class 5 at scale 1000 without a rebuild, so its build
  // count and outline stay the same.
  cache.setScale(1000);
  const DisplayList& after = cache.lists.at(image->id);
  EXPECT_EQ(after.lod, 5);
  EXPECT_EQ(after.buildCount, before.buildCount);
  EXPECT_EQ(after.polylines, before.polylines);
}

TEST(DisplayListCache, ZoomingFindsPaperSpaceEntitiesInTheirLayouts) {
  Drawing drawing;
  drawing.ensureLayouts();
  engine::Layout* layout = drawing.layouts.active();
  ASSERT_NE(layout, nullptr);
  auto* circle = layout->add(std::make_unique<CircleEntity>(Vector2{0, 0}, 1));
  DisplayListCache cache;
  cache.drawing = &drawing;
  // entityAdded builds the circle once. setScale(100) then finds it in the active layout and
  // rebuilds it with radius 100 on screen, which gives 33 points.
  cache.entityAdded(*circle);
  cache.setScale(100);
  EXPECT_EQ(cache.lists.at(circle->id).buildCount, 2u);
  EXPECT_EQ(cache.lists.at(circle->id).polylines[0].size(), 33u);
}

TEST(DisplayListCache, ErasingAnUnknownIdOnlyCountsAChange) {
  DisplayListCache cache;
  cache.entityErased(12345);
  EXPECT_EQ(cache.generation.load(), 1u);
  EXPECT_TRUE(cache.lists.empty());
}

TEST(DisplayListCache, AReferenceRecordedTwiceIsErasedEverywhere) {
  Drawing drawing;
  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->blockName = "DOOR";
  auto* r = static_cast<engine::BlockReferenceEntity*>(drawing.addEntity(std::move(reference)));
  DisplayListCache cache;
  cache.drawing = &drawing;
  // entityAdded and the first entityModified each record DOOR. Renaming to WINDOW and modifying
  // again leaves both DOOR entries, so the id is listed twice. Erasing removes the id under every
  // name.
  cache.entityAdded(*r);
  cache.entityModified(*r);
  r->blockName = "WINDOW";
  cache.entityModified(*r);
  EXPECT_EQ(cache.referencesByBlock["DOOR"], (std::vector<std::uint64_t>{r->id, r->id}));
  EXPECT_EQ(cache.lists.at(r->id).buildCount, 3u);
  cache.entityErased(r->id);
  EXPECT_TRUE(cache.referencesByBlock["DOOR"].empty());
  EXPECT_TRUE(cache.referencesByBlock["WINDOW"].empty());
  EXPECT_TRUE(cache.lists.empty());
}

TEST(DisplayListCache, WithoutADrawingNothingIsListedAndReferencesArePaintedByThemselves) {
  DisplayListCache cache;
  // With no drawing, rebuildAll lists nothing but still counts one change. A reference gets no
  // geometry and is left to its own painting.
  cache.rebuildAll();
  EXPECT_TRUE(cache.lists.empty());
  EXPECT_EQ(cache.generation.load(), 1u);
  engine::BlockReferenceEntity reference;
  reference.blockName = "DOOR";
  cache.entityAdded(reference);
  const DisplayList& list = cache.lists.at(reference.id);
  EXPECT_TRUE(list.polylines.empty());
  EXPECT_TRUE(list.needsEntityPaint);
  CircleEntity circle({0, 0}, 1);
  cache.entityAdded(circle);
  // With no drawing to find the circle in, setScale gives it its new class but does not rebuild
  // it.
  cache.setScale(50);
  EXPECT_EQ(cache.lists.at(circle.id).lod, 4);  // 141 pixels
  EXPECT_EQ(cache.lists.at(circle.id).buildCount, 1u);
}

// A drawing of n circles of growing radius, then a reference to an empty block.
std::unique_ptr<Drawing> circles(std::size_t n) {
  auto drawing = std::make_unique<Drawing>();
  drawing->blocks.add("EMPTY");
  for (std::size_t i = 0; i < n; ++i)
    drawing->addEntity(std::make_unique<CircleEntity>(Vector2{double(i), 0}, 0.5 + double(i % 700)));
  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->blockName = "EMPTY";
  drawing->addEntity(std::move(reference));
  return drawing;
}

// How many workers a rebuild starts, counted as they start.
std::size_t startsDuringRebuild(Drawing& drawing, unsigned reported) {
  std::atomic<std::size_t> starts{0};
  const ThreadStarterSwap counting([&starts](std::function<void()> work) {
    ++starts;
    return std::thread(std::move(work));
  });
  const ReportedThreads threads(reported);
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();
  EXPECT_EQ(cache.lists.size(), drawing.entities().size());
  return starts.load();
}

TEST(DisplayListCache, RebuildsGoParallelFrom1500EntitiesOnAtMostEightThreads) {
  const auto below = circles(1499);
  const auto at = circles(1500);
  // The 1499-circle drawing is rebuilt by the caller alone, and the 1500-circle drawing starts
  // workers. With 8 reported threads, the caller and 7 workers share the work. A report of 16 is
  // capped to the same 8, 2 gives one worker, and 1 gives none.
  EXPECT_EQ(startsDuringRebuild(*below, 8), 0u);
  EXPECT_EQ(startsDuringRebuild(*at, 8), 7u);
  EXPECT_EQ(startsDuringRebuild(*at, 16), 7u);
  EXPECT_EQ(startsDuringRebuild(*at, 2), 1u);
  EXPECT_EQ(startsDuringRebuild(*at, 0), 0u);  // a report of 0 counts as 1
  EXPECT_EQ(startsDuringRebuild(*at, 1), 0u);
}

TEST(DisplayListCache, AParallelRebuildListsWhatASerialOneDoes) {
  const auto drawing = circles(4000);
  DisplayListCache serial, parallel;
  serial.drawing = parallel.drawing = drawing.get();
  serial.scale = parallel.scale = 3;
  {
    const ReportedThreads one(1);
    serial.rebuildAll();
  }
  {
    const ReportedThreads eight(8);
    parallel.rebuildAll();
  }
  // The parallel run gives each entity the same geometry, class and box as the serial one, and
  // records the reference once.
  ASSERT_EQ(parallel.lists.size(), serial.lists.size());
  for (const auto& [id, list] : serial.lists) {
    const DisplayList& other = parallel.lists.at(id);
    EXPECT_EQ(other.polylines, list.polylines);
    EXPECT_EQ(other.lod, list.lod);
    EXPECT_EQ(other.bounds, list.bounds);
  }
  EXPECT_EQ(parallel.referencesByBlock["EMPTY"].size(), 1u);
}

TEST(DisplayListCache, AWorkerThatCannotStartLeavesItsSliceToTheCaller) {
  const auto drawing = circles(3000);
  const ThreadStarterSwap failing([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  const ReportedThreads eight(8);
  DisplayListCache cache;
  cache.drawing = drawing.get();
  // Every start throws, yet the rebuild still lists every entity and builds each one exactly once.
  cache.rebuildAll();
  ASSERT_EQ(cache.lists.size(), drawing->entities().size());
  for (const auto& [id, list] : cache.lists) EXPECT_EQ(list.buildCount, 1u);
}

// A point-like entity whose box cannot be computed.
class FailingEntity : public engine::Entity {
 public:
  engine::EntityType type() const override { return engine::EntityType::Point; }
  // bounds always throws, so any build that asks for the box fails.
  math::Bounds2 bounds() const override { throw std::runtime_error("no box"); }
  void transform(const math::Matrix4&) override {}
  std::unique_ptr<Entity> clone() const override { return std::make_unique<FailingEntity>(); }
  double distanceTo(Vector2 p) const override { return Entity::distanceTo(p); }
  Vector2 closestPoint(Vector2 p) const override { return p; }
  std::vector<Vector2> gripPoints() const override { return {}; }
  void moveGrip(std::size_t, Vector2) override {}
};

TEST(DisplayListCache, AFailureOnAWorkerReachesTheCallerAfterEveryWorkerJoined) {
  const auto drawing = circles(3000);
  drawing->addEntity(std::make_unique<FailingEntity>());  // in the last worker's slice
  std::atomic<int> finished{0};
  // Each worker counts itself only after its work returns. All 7 count, so the worker holding the
  // failing entity returned normally, and the error came back through rebuildAll. No lists are
  // kept after the failure.
  const ThreadStarterSwap counting([&finished](std::function<void()> work) {
    return std::thread([&finished, work = std::move(work)] {
      work();
      ++finished;
    });
  });
  const ReportedThreads eight(8);
  DisplayListCache cache;
  cache.drawing = drawing.get();
  EXPECT_THROW(cache.rebuildAll(), std::runtime_error);
  EXPECT_EQ(finished.load(), 7);
  EXPECT_TRUE(cache.lists.empty());
}

}  // namespace
}  // namespace torv::render
