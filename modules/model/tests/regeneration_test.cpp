/*
 * Tests the regenerate pass as a whole. Features compute once and then replay from stored results,
 * bodies keep their ids and names when recomputed, errors and cancels leave the design in a known
 * state, and progress callbacks hear of the work done. The SplitIntoWorkItems tests show when the
 * timeline is cut into one work item per component and when it stays whole. The parallel tests
 * check that a split run gives the same bodies, names and timeline-ordered ids as a run in turn.
 * The last tests cover temporary ids for entities made during a pass, a work item reading its own
 * results, and runOnWorkers carrying on when some threads fail to start.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "regen_fixtures.hpp"
#include "worker_threads.hpp"

namespace torv::kest::model {
namespace {

using testing::addCube;
using testing::bodyNamed;
using testing::joinCube;
using testing::lengthOf;
using testing::ok;
using testing::RegenBench;
using testing::regenState;
using testing::regenType;
using testing::setInput;
using testing::volumeOf;

using Ids = std::vector<std::uint64_t>;
using Features = std::vector<FeatureId>;

TEST(Regenerate, ComputesOnceThenReplays) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId one = b.add("cube");
  FeatureId two = b.add("cube", {}, {{"size", std::string("2 mm")}});
  RegenReport report = regenerate(b.d());
  // One work item, as both features sit in the root component.
  EXPECT_EQ(report.workItems, 1u);
  // Both are computed on the first pass, reported in timeline order.
  EXPECT_EQ(report.recomputed, (Features{one, two}));
  EXPECT_EQ(report.errors, 0u);
  EXPECT_EQ(report.warnings, 0u);
  EXPECT_FALSE(report.stopped);
  EXPECT_FALSE(b.d().needsRegen());
  ASSERT_EQ(b.d().bodies.size(), 2u);
  const DesignBody& first = bodyNamed(b.d(), "Body1");
  EXPECT_DOUBLE_EQ(volumeOf(first.shape), 1000);
  EXPECT_DOUBLE_EQ(volumeOf(bodyNamed(b.d(), "Body2").shape), 8);
  EXPECT_EQ(first.createdBy, one);
  EXPECT_EQ(first.naming.faces.size(), 6u);
  // Face tags start with "f<id>:" of the feature that made the body.
  EXPECT_EQ(first.naming.faces[0], TagList{"f" + std::to_string(one.value) + ":face#0"});
  EXPECT_EQ(b.d().kinds.at(first.id.value), ObjectKind::body);
  EXPECT_EQ(b.d().feature(one)->outputs, Ids{first.id.value});
  EXPECT_EQ(b.d().feature(one)->health, FeatureHealth::ok);
  EXPECT_EQ(b.d().cache.at(one).created, std::vector<BodyId>{first.id});

  const std::string before = regenState(b.d());
  // Nothing is recomputed, and because regenState writes shapes as pointers, an equal string shows
  // that the stored shapes were reused.
  RegenReport again = regenerate(b.d());
  EXPECT_TRUE(again.recomputed.empty());
  EXPECT_EQ(again.workItems, 1u);
  EXPECT_EQ(regenState(b.d()), before);
}

TEST(Regenerate, AValueThatKeepsItsNumberNeedsNoRegeneration) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId id = b.add("cube");
  regenerate(b.d());
  const std::uint64_t size = std::get<1>(*b.d().feature(id)->inputValue("size"));
  // "1 cm" evaluates to the same 10 the cube was built with, so no regeneration is needed. "11 mm"
  // changes the number, and the cube is rebuilt at 11*11*11 = 1331.
  ASSERT_FALSE(core::isError(b.d().parameters.setExpression(size, "1 cm")));
  EXPECT_FALSE(b.d().needsRegen());
  ASSERT_FALSE(core::isError(b.d().parameters.setExpression(size, "11 mm")));
  EXPECT_TRUE(b.d().needsRegen());
  EXPECT_EQ(regenerate(b.d()).recomputed, Features{id});
  EXPECT_NEAR(volumeOf(bodyNamed(b.d(), "Body1").shape), 1331, 1e-9);
}

TEST(Regenerate, BodiesKeepTheirIdsAndNamesWhenComputedAgain) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId id = b.add("cube", {}, {{"twice", true}});
  regenerate(b.d());
  const Ids made = b.d().feature(id)->outputs;
  ASSERT_EQ(made.size(), 2u);
  ASSERT_FALSE(core::isError(b.d().renameBody(BodyId(made[0]), "Kept")));
  RegenOptions all;
  // forceAll recomputes a feature whose inputs did not change, and its body ids and the given name
  // "Kept" still survive.
  all.forceAll = true;
  EXPECT_EQ(regenerate(b.d(), all).recomputed, Features{id});
  EXPECT_EQ(b.d().feature(id)->outputs, made);
  ASSERT_EQ(b.d().bodies.size(), 2u);
  EXPECT_EQ(b.d().findBody(BodyId(made[0]))->name, "Kept");
}

TEST(Regenerate, ABodyNoLongerMadeGoesOnlyWhenItsFeatureMadeIt) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId id = b.add("cube", {}, {{"twice", true}});
  regenerate(b.d());
  const Ids made = b.d().feature(id)->outputs;
  // With "twice" cleared the feature yields one body. The second body, made by this feature,
  // leaves the bodies, the kinds map and the root component's list.
  setInput(b.d(), id, "twice", false);
  regenerate(b.d());
  EXPECT_EQ(b.d().feature(id)->outputs, Ids{made[0]});
  EXPECT_EQ(b.d().findBody(BodyId(made[1])), nullptr);
  EXPECT_FALSE(b.d().kinds.contains(made[1]));
  EXPECT_EQ(b.d().findComponent(b.d().root)->bodies, std::vector<BodyId>{BodyId(made[0])});

  // A dropped body whose record says another feature made it stays.
  setInput(b.d(), id, "twice", true);
  regenerate(b.d());
  const Ids again = b.d().feature(id)->outputs;
  ASSERT_EQ(again.size(), 2u);
  EXPECT_NE(again[1], made[1]);  // a new id: the old one was given up
  // With another feature recorded as its maker, the next drop keeps the body and only empties its
  // shape.
  b.d().findBody(BodyId(again[1]))->createdBy = FeatureId(12345);
  setInput(b.d(), id, "twice", false);
  regenerate(b.d());
  ASSERT_NE(b.d().findBody(BodyId(again[1])), nullptr);
  EXPECT_TRUE(b.d().findBody(BodyId(again[1]))->shape.isEmpty());
}

// Fails above 20 mm, so that an edit can break it and mend it.
core::Result<bool> cubeUpTo20(RegenContext& c) {
  // The size is compared as the number lengthOf returns, so "30 mm" is refused while "3 mm" builds
  // a cube of volume 27.
  if (lengthOf(c, "size") > 20) return core::refused("Cube: too big");
  return addCube(c);
}

TEST(Regenerate, AFeatureInErrorKeepsItsBodiesWithoutAShape) {
  RegenBench b({regenType("cube", "Cube", cubeUpTo20)});
  FeatureId id = b.add("cube");
  regenerate(b.d());
  const Ids made = b.d().feature(id)->outputs;
  setInput(b.d(), id, "size", std::string("30 mm"));
  RegenReport report = regenerate(b.d());
  EXPECT_EQ(report.errors, 1u);
  EXPECT_EQ(b.d().feature(id)->health, FeatureHealth::error);
  EXPECT_EQ(b.d().feature(id)->message, "Cube: too big");
  // In error the feature keeps its output ids, and its body stays in the design with an empty
  // shape, no face names and no stored writes.
  EXPECT_EQ(b.d().feature(id)->outputs, made);
  ASSERT_EQ(b.d().bodies.size(), 1u);
  EXPECT_TRUE(b.d().bodies[0].shape.isEmpty());
  EXPECT_TRUE(b.d().bodies[0].naming.faces.empty());
  EXPECT_TRUE(b.d().cache.at(id).writes.empty());

  setInput(b.d(), id, "size", std::string("3 mm"));
  EXPECT_EQ(regenerate(b.d()).errors, 0u);
  EXPECT_EQ(b.d().feature(id)->outputs, made);
  EXPECT_DOUBLE_EQ(volumeOf(b.d().bodies[0].shape), 27);
}

TEST(Regenerate, ACancelLeavesTheDesignAsItWas) {
  int computes = 0;
  RegenBench b({regenType("cube", "Cube", [&](RegenContext& c) {
    ++computes;
    return addCube(c);
  })});
  FeatureId one = b.add("cube");
  b.add("cube");
  regenerate(b.d());
  setInput(b.d(), one, "size", std::string("4 mm"));
  const std::string before = regenState(b.d());

  // Always true: stops before the first feature. From the second question
  // on: stops right after the first computation.
  for (int stopAt : {1, 2}) {
    SCOPED_TRACE(stopAt);
    computes = 0;
    int asked = 0;
    RegenOptions options;
    // asked counts the calls. With stopAt 2 the first call lets one feature compute and the second
    // stops the pass, yet the state still matches, so work done before the stop is not kept.
    options.cancel = [&] { return ++asked >= stopAt; };
    RegenReport report = regenerate(b.d(), options);
    EXPECT_TRUE(report.stopped);
    EXPECT_TRUE(report.recomputed.empty());
    EXPECT_EQ(report.errors, 0u);
    EXPECT_EQ(report.warnings, 0u);
    EXPECT_EQ(report.workItems, 1u);
    EXPECT_EQ(computes, stopAt - 1);
    EXPECT_EQ(regenState(b.d()), before);
  }
}

TEST(Regenerate, ProgressHearsOfEveryFeatureThatIsNotReplayed) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  FeatureId one = b.add("cube");
  FeatureId two = b.add("cube");
  regenerate(b.d());
  setInput(b.d(), two, "size", std::string("4 mm"));
  std::vector<std::pair<FeatureId, std::size_t>> told;
  RegenOptions options;
  // count is the timeline's length, 2; only feature two, at position 1, is reported because
  // feature one replays.
  options.progress = [&](const Feature& f, std::size_t position, std::size_t count) {
    EXPECT_EQ(count, 2u);
    told.emplace_back(f.id, position);
  };
  regenerate(b.d(), options);
  EXPECT_EQ(told, (std::vector<std::pair<FeatureId, std::size_t>>{{two, 1}}));
  (void)one;
}

TEST(Regenerate, NewBodiesTakeTheFirstFreeNamesInTimelineOrder) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  testing::addBody(b.d(), b.d().root, testing::box(1));
  testing::addBody(b.d(), b.d().root, testing::box(1));
  // Bodies already hold Body1 and Body3, so the first cube takes the gap Body2 and the second the
  // next free name, Body4.
  b.d().bodies[0].name = "Body1";
  b.d().bodies[1].name = "Body3";
  FeatureId one = b.add("cube");
  FeatureId two = b.add("cube");
  regenerate(b.d());
  EXPECT_EQ(b.d().findBody(BodyId(b.d().feature(one)->outputs.at(0)))->name, "Body2");
  EXPECT_EQ(b.d().findBody(BodyId(b.d().feature(two)->outputs.at(0)))->name, "Body4");
  // Given bodies keep their given shapes.
  EXPECT_DOUBLE_EQ(volumeOf(b.d().bodies[1].shape), 1);
}

TEST(Regenerate, AnExceptionOfACallbackLeavesTheDesignAsItWas) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  ComponentId a = b.component("A");
  ComponentId c = b.component("C");
  b.add("cube", a);
  b.add("cube", c);
  const std::string before = regenState(b.d());
  // A throwing progress callback escapes regenerate with one thread and with four threads over two
  // components, and the design reads the same afterwards.
  for (std::uint32_t threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    RegenOptions options;
    options.threads = threads;
    options.progress = [](const Feature&, std::size_t, std::size_t) { throw std::runtime_error("progress"); };
    EXPECT_THROW(regenerate(b.d(), options), std::runtime_error);
    EXPECT_EQ(regenState(b.d()), before);
  }
}

// Positions of the work items splitIntoWorkItems gives.
std::vector<WorkItem> split(const Design& d, std::uint32_t threads, bool allowed = true) {
  // allowed goes straight to splitIntoWorkItems; false keeps one item even with four threads.
  RegenOptions options;
  options.threads = threads;
  return splitIntoWorkItems(d, options, allowed);
}

TEST(SplitIntoWorkItems, OneItemPerComponentOnlyWhenTwoNeedWorkAndNothingCrosses) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  ComponentId a = b.component("A");
  ComponentId c = b.component("C");
  using Items = std::vector<WorkItem>;
  // With no features there is still one empty item.
  EXPECT_EQ(split(b.d(), 4), Items{{}});
  b.add("cube", a);
  EXPECT_EQ(split(b.d(), 4), Items{{0}});
  b.add("cube", c);
  b.add("cube", a);
  // Features 0 and 2 of A form one item and feature 1 of C the other; items list timeline
  // positions in order.
  EXPECT_EQ(split(b.d(), 4), (Items{{0, 2}, {1}}));
  // Zero threads splits like four, and one thread keeps a single item.
  EXPECT_EQ(split(b.d(), 0), (Items{{0, 2}, {1}}));
  EXPECT_EQ(split(b.d(), 1), (Items{{0, 1, 2}}));
  EXPECT_EQ(split(b.d(), 4, false), (Items{{0, 1, 2}}));

  regenerate(b.d());
  setInput(b.d(), b.d().features[1].id, "size", std::string("2 mm"));
  EXPECT_EQ(split(b.d(), 4), (Items{{0, 1, 2}}));  // only C needs work
  setInput(b.d(), b.d().features[0].id, "size", std::string("2 mm"));
  EXPECT_EQ(split(b.d(), 4), (Items{{0, 2}, {1}}));

  // A feature of A that names a body of C.
  const BodyId cBody(b.d().features[1].outputs.at(0));
  // A feature of A naming a body of C ties the components, so everything goes in one item.
  b.add("cube", a, {{"bodies", Ids{cBody.value}}});
  EXPECT_EQ(split(b.d(), 4), (Items{{0, 1, 2, 3}}));
}

TEST(SplitIntoWorkItems, AStoredResultThatCrossesComponentsKeepsOneItem) {
  RegenBench b({regenType("cube", "Cube", addCube)});
  ComponentId a = b.component("A");
  ComponentId c = b.component("C");
  b.add("cube", a);
  b.add("cube", c);
  regenerate(b.d());
  const BodyId cBody(b.d().features[1].outputs.at(0));
  const FeatureId first = b.d().features[0].id;
  // Marking every feature not computed makes both components need work, so the split into two
  // becomes possible.
  for (Feature& f : b.d().features) f.health = FeatureHealth::notComputed;
  EXPECT_EQ(split(b.d(), 4).size(), 2u);
  // Each case touches C from the first feature's stored result: a read body, a read component, or
  // a written body. Each one merges the items.
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    FeatureResult& r = b.d().cache.at(first);
    r.reads.clear();
    r.readsAllIn.clear();
    if (how == 0) r.reads = {cBody};
    if (how == 1) r.readsAllIn = {c};
    if (how == 2) r.writes.push_back({cBody, {}, {}});
    EXPECT_EQ(split(b.d(), 4).size(), 1u);
  }
}

// Two components, features alternating between them.
struct TwoComponents {
  RegenBench bench{{regenType("cube", "Cube", addCube), regenType("join", "Join", joinCube)}};
  ComponentId a = bench.component("A", math::Matrix4::translation({100, 0, 0}));
  ComponentId c = bench.component("C");

  explicit TwoComponents(std::string_view type) {
    // For i from 0 to 5 the features alternate A, C, A, and so on, with x = i mm and size 2+i mm.
    // With "join", each component's first feature adds a body and the rest join into it.
    for (int i = 0; i < 6; ++i)
      bench.add(type, i % 2 ? c : a, {{"x", std::to_string(i) + " mm"}, {"size", std::to_string(2 + i) + " mm"}});
  }
};

TEST(Regenerate, ComponentsRegenerateInParallelAsTheyWouldInTurn) {
  for (std::string_view type : {"cube", "join"}) {
    SCOPED_TRACE(type);
    TwoComponents parallel(type);
    TwoComponents serial(type);
    RegenOptions options;
    options.threads = 4;
    RegenReport report = regenerate(parallel.bench.d(), options);
    EXPECT_EQ(report.workItems, 2u);
    EXPECT_EQ(report.recomputed.size(), 6u);
    options.threads = 1;
    EXPECT_EQ(regenerate(serial.bench.d(), options).workItems, 1u);
    const Design& p = parallel.bench.d();
    const Design& s = serial.bench.d();
    ASSERT_EQ(p.bodies.size(), s.bodies.size());
    // Bodies are compared position by position, so the parallel run must also keep the serial
    // run's order.
    for (std::size_t i = 0; i < p.bodies.size(); ++i) {
      EXPECT_EQ(p.bodies[i].id, s.bodies[i].id);
      EXPECT_EQ(p.bodies[i].name, s.bodies[i].name);
      EXPECT_EQ(p.bodies[i].component, s.bodies[i].component);
      EXPECT_NEAR(volumeOf(p.bodies[i].shape), volumeOf(s.bodies[i].shape), 1e-9);
      EXPECT_EQ(p.bodies[i].naming, s.bodies[i].naming);
    }
    // Real ids follow the timeline, whichever worker finished first.
    std::vector<BodyId> made;
    for (const Feature& f : p.features) {
      const std::vector<BodyId>& created = p.cache.at(f.id).created;
      made.insert(made.end(), created.begin(), created.end());
    }
    // cube makes one body per feature, six in all; join makes one per component, two in all.
    EXPECT_EQ(made.size(), type == "cube" ? 6u : 2u);
    EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
    EXPECT_FALSE(parallel.bench.d().needsRegen());
  }
}

TEST(Regenerate, ProgressAndCancelReachEveryWorker) {
  TwoComponents two("cube");
  std::mutex seen;
  std::set<std::size_t> positions;
  std::atomic<int> inside{0};
  RegenOptions options;
  options.threads = 2;
  options.progress = [&](const Feature&, std::size_t position, std::size_t count) {
    EXPECT_EQ(++inside, 1);  // never two at once
    EXPECT_EQ(count, 6u);
    std::lock_guard<std::mutex> lock(seen);
    positions.insert(position);
    --inside;
  };
  EXPECT_EQ(regenerate(two.bench.d(), options).workItems, 2u);
  // All six positions are reported although the features are spread over two workers.
  EXPECT_EQ(positions, (std::set<std::size_t>{0, 1, 2, 3, 4, 5}));

  setInput(two.bench.d(), two.bench.d().features[0].id, "size", std::string("9 mm"));
  setInput(two.bench.d(), two.bench.d().features[1].id, "size", std::string("9 mm"));
  const std::string before = regenState(two.bench.d());
  options.progress = nullptr;
  // Both components need work and the cancel always stops; the stopped report counts one work item
  // and the design is unchanged.
  options.cancel = [] { return true; };
  RegenReport stopped = regenerate(two.bench.d(), options);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.workItems, 1u);
  EXPECT_EQ(regenState(two.bench.d()), before);
}

TEST(Regenerate, AWorkItemReachingIntoAnotherComponentIsRedoneAsOne) {
  std::atomic<std::uint64_t> other{0};
  std::atomic<int> seen{-1};
  RegenBench b({regenType("cube", "Cube", addCube), regenType("count", "Count", [&](RegenContext& c) {
                  // A feature of C counting A's bodies reaches across components. The pass ends as
                  // one work item, and seen is 1 (A's cube), so the count ran with A's result in
                  // view.
                  seen = static_cast<int>(c.componentBodies(ComponentId(other.load())).size());
                  return addCube(c);
                })});
  ComponentId a = b.component("A");
  ComponentId c = b.component("C");
  other = a.value;
  b.add("cube", a);
  FeatureId counter = b.add("count", c);
  RegenOptions options;
  options.threads = 4;
  RegenReport report = regenerate(b.d(), options);
  EXPECT_EQ(report.workItems, 1u);
  EXPECT_EQ(seen, 1);
  // The whole-component read is recorded in readsAllIn, which is what keeps later splits whole.
  EXPECT_EQ(b.d().cache.at(counter).readsAllIn, std::vector<ComponentId>{a});
  EXPECT_EQ(b.d().feature(counter)->health, FeatureHealth::ok);
  // Its stored result now crosses components: never split again.
  EXPECT_EQ(split(b.d(), 4).size(), 1u);
}

TEST(Regenerate, EntitiesMadeUnderTemporaryIdsGetRealOnes) {
  std::uint64_t temporary = 0;
  RegenBench b({regenType("pattern", "Pattern", [&](RegenContext& c) -> core::Result<bool> {
    RegenPass& pass = c.pass();
    auto made = std::make_shared<sketch::Sketch>();
    // The new point gets the pass's next temporary id while 7 keeps a plain id. After the pass,
    // the temporary entity carries the design's next real id, in the sketch and in the pattern's
    // made list alike.
    temporary = pass.nextTemporaryId++;
    EXPECT_FALSE(core::isError(made->insertEntity({7, sketch::Point{{0, 0}}})));
    EXPECT_FALSE(core::isError(made->insertEntity({temporary, sketch::Point{{1, 0}}})));
    SketchPattern pattern;
    pattern.sources = {7};
    pattern.made = {{temporary}};
    pass.sketch = made;
    pass.patterns = std::vector<SketchPattern>{pattern};
    return true;
  })});
  FeatureId id = b.add("pattern");
  // The id the design will hand out next, read before the pass.
  const std::uint64_t next = b.d().ids.value;
  regenerate(b.d());
  const Feature& f = *b.d().feature(id);
  EXPECT_GE(temporary, kFirstTemporaryId);
  ASSERT_EQ(f.patterns.size(), 1u);
  EXPECT_EQ(f.patterns[0].made, std::vector<std::vector<std::uint64_t>>{{next}});
  ASSERT_NE(f.sketch, nullptr);
  EXPECT_NE(f.sketch->findEntity(next), nullptr);
  EXPECT_EQ(f.sketch->findEntity(temporary), nullptr);
  EXPECT_NE(f.sketch->findEntity(7), nullptr);
}

TEST(Regenerate, AWorkItemSeesItsOwnOutcomesBeforeTheStoredResults) {
  std::vector<BodyId> seen;
  RegenBench b({regenType("cube", "Cube", addCube), regenType("look", "Look", [&](RegenContext& c) {
                  const FeatureId before(c.ids("after").at(0));
                  // latestResult gives this pass's result for the cube, whose created ids are
                  // still temporary on the first pass; an unknown feature gives null.
                  seen = c.pass().latestResult(before)->created;
                  EXPECT_EQ(c.pass().latestResult(FeatureId(999)), nullptr);
                  return core::Result<bool>(true);
                })});
  FeatureId cube = b.add("cube");
  FeatureId look = b.add("look", {}, {{"after", Ids{cube.value}}});
  regenerate(b.d());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GE(seen[0].value, kFirstTemporaryId);
  // Only look changes, so the cube replays and latestResult gives the stored result with real ids.
  setInput(b.d(), look, "size", std::string("2 mm"));
  regenerate(b.d());
  EXPECT_EQ(seen, b.d().cache.at(cube).created);
}

TEST(WorkerThreads, ThreadsThatCannotStartLeaveTheWorkToTheOthers) {
  // After startable threads have started, the starter throws; all the work must still be done by
  // those threads plus the calling one.
  for (int startable : {0, 1, 3}) {
    SCOPED_TRACE(startable);
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex m;
    std::set<std::thread::id> workers;
    auto work = [&] {
      {
        std::lock_guard<std::mutex> lock(m);
        workers.insert(std::this_thread::get_id());
      }
      while (next.fetch_add(1) < 40) ++done;
    };
    int started = 0;
    detail::ThreadStarter starter = [&](const std::function<void()>& f) {
      if (started == startable) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return std::thread(f);
    };
    // Asks for 7 workers; the set of thread ids shows that startable + 1 took part, the caller
    // included.
    detail::runOnWorkers(7, work, starter);
    EXPECT_EQ(done, 40);
    EXPECT_EQ(workers.size(), static_cast<std::size_t>(startable + 1));
    EXPECT_TRUE(workers.contains(std::this_thread::get_id()));
  }
}

}  // namespace
}  // namespace torv::kest::model
