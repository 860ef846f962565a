/*
 * Tests component patterns, which repeat occurrences of a component along a row or around a ring.
 * addComponentPattern creates a pattern together with a count parameter and a spacing parameter.
 * placePatternInstances brings instances in line with the sources and returns the occurrences it
 * changed. skipPatternInstance leaves places out or puts them back. deleteComponentPattern removes
 * a pattern, and adoptComponentPattern takes a ready-made record. Instances are keyed "1" up to
 * count - 1, with 0 standing for the source itself. PatternedBench builds the placements the tests
 * measure against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/model/assembly_records.hpp"

// Component patterns: rows and rings of occurrences that follow their sources.
namespace torv::kest::model {
namespace {

using namespace testing;

// Values passed as the pattern's ring argument: 0 for a row, 1 for a ring.
constexpr std::int32_t kRow = 0, kRing = 1;

// The root places a wheel at (20, 0, 0) and a nut at (0, 0, 5); Arm, placed
// beside them, places a pin of its own.
struct PatternedBench {
  Design d{sharedRegistry()};
  OccurrenceId wheel, nut, arm, pin;

  PatternedBench() {
    wheel = ok(d.addComponent(d.root, "Wheel", math::Matrix4::translation({20, 0, 0})));
    nut = ok(d.addComponent(d.root, "Nut", math::Matrix4::translation({0, 0, 5})));
    arm = ok(d.addComponent(d.root, "Arm", math::Matrix4{}));
    // Pin is placed in Arm, not in the root, which makes it an invalid source for a pattern in the
    // root.
    pin = ok(d.addComponent(d.findOccurrence(arm)->component, "Pin", math::Matrix4{}));
  }
  std::uint64_t axis(std::int32_t index) const { return d.findComponent(d.root)->origin[index]; }
  // The bench takes root origin index 3 as the x axis and 5 as the z axis.
  std::uint64_t xAxis() const { return axis(3); }
  std::uint64_t zAxis() const { return axis(5); }
  // Linear search through the patterns. It throws when the id is unknown, so a bad id fails the
  // test.
  const ComponentPattern& pattern(std::uint64_t id) const {
    for (const ComponentPattern& p : d.componentPatterns)
      if (p.id == id) return p;
    throw std::out_of_range("no such pattern");
  }
  // Keys of the instances made from one source, in the pattern's stored order.
  std::vector<std::string> keys(std::uint64_t id, OccurrenceId source) const {
    std::vector<std::string> found;
    for (const PatternInstance& i : pattern(id).made)
      if (i.source == source) found.push_back(i.key);
    return found;
  }
  const math::Matrix4& placed(std::uint64_t id, OccurrenceId source, std::string_view key) const {
    for (const PatternInstance& i : pattern(id).made)
      if (i.source == source && i.key == key) return d.findOccurrence(i.occurrence)->transform;
    throw std::out_of_range("no such instance");
  }
  // Returns a default-built id when no instance matches.
  OccurrenceId instance(std::uint64_t id, OccurrenceId source, std::string_view key) const {
    for (const PatternInstance& i : pattern(id).made)
      if (i.source == source && i.key == key) return i.occurrence;
    return {};
  }
  // Changes only the count's expression. Instances follow on the next placePatternInstances call.
  void setCount(std::uint64_t id, const char* text) { (void)ok(d.parameters.setExpression(pattern(id).count, text)); }
};

// Checks where the local origin lands and that the local x direction is turned by turn about z, to
// within 1e-12.
void expectPlacedAt(const math::Matrix4& m, math::Vector3 where, double turn, const char* what) {
  expectNear(m.transformPoint(math::Vector3{}), where, what, 1e-12);
  expectNear(m.transformDirection({1, 0, 0}), {std::cos(turn), std::sin(turn), 0}, what, 1e-12);
}

TEST(AddComponentPattern, ARingSharesItsAngleOutOrEndsOnIt) {
  const double deg = std::numbers::pi / 180;
  const struct {
    const char* angle;
    const char* count;
    std::vector<double> turns;  // degrees, places 1 on
  } cases[] = {
      {"360 deg", "4", {90, 180, 270}},
      {"180 deg", "3", {90, 180}},
      {"-360 deg", "4", {-90, -180, -270}},
      {"", "2", {180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.angle) + " " + c.count);
    PatternedBench b;
    const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRing, {b.wheel}, b.zAxis(), c.count, c.angle, ""));
    ASSERT_EQ(b.pattern(id).made.size(), c.turns.size());
    for (std::size_t k = 0; k < c.turns.size(); ++k) {
      const double turn = c.turns[k] * deg;
      const std::string key = std::to_string(k + 1);
      // The wheel at (20, 0, 0) turned about z lands at (20cos, 20sin, 0). For 90 degrees that is
      // (0, 20, 0).
      expectPlacedAt(b.placed(id, b.wheel, key), {20 * std::cos(turn), 20 * std::sin(turn), 0}, turn, key.c_str());
      EXPECT_EQ(b.d.findOccurrence(b.instance(id, b.wheel, key))->component, b.d.findOccurrence(b.wheel)->component);
    }
  }
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRing, {b.wheel}, b.zAxis(), "3", "", ""));
  // An empty angle is stored as the expression "360 deg".
  EXPECT_EQ(b.d.parameters.findById(b.pattern(id).spacing)->expression.text(), "360 deg");
}

TEST(AddComponentPattern, ARowStepsAlongTheAxisAndRecordsItsParameters) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRow, {b.wheel, b.nut}, b.xAxis(), "3", "10 mm", ""));
  const ComponentPattern& p = b.pattern(id);
  EXPECT_EQ(p.name, "Component Pattern1");
  EXPECT_EQ(b.d.kindOf(id), ObjectKind::assemblyRelation);
  EXPECT_EQ(p.ring, kRow);
  EXPECT_EQ(p.axis, b.xAxis());
  const params::Parameter* count = b.d.parameters.findById(p.count);
  const params::Parameter* spacing = b.d.parameters.findById(p.spacing);
  EXPECT_EQ(count->comment, "Component Pattern1 count");
  EXPECT_EQ(count->dimension, params::kNumber);
  EXPECT_EQ(spacing->comment, "Component Pattern1 distance");
  EXPECT_EQ(spacing->dimension, params::kLength);
  // Each step adds 10 mm along x: the wheel at 20 gives 30 and 40, and the nut at (0, 0, 5) gives
  // (20, 0, 5) for key 2.
  expectPlacedAt(b.placed(id, b.wheel, "1"), {30, 0, 0}, 0, "wheel 1");
  expectPlacedAt(b.placed(id, b.wheel, "2"), {40, 0, 0}, 0, "wheel 2");
  expectPlacedAt(b.placed(id, b.nut, "2"), {20, 0, 5}, 0, "nut 2");
  // Ordered by source, then by place.
  std::vector<std::pair<OccurrenceId, std::string>> order;
  for (const PatternInstance& i : p.made) order.emplace_back(i.source, i.key);
  EXPECT_EQ(order, (std::vector<std::pair<OccurrenceId, std::string>>{
                       {b.wheel, "1"}, {b.wheel, "2"}, {b.nut, "1"}, {b.nut, "2"}}));
  // A given name replaces "Component Pattern1", and a ring's spacing comment ends in "angle".
  const std::uint64_t named = ok(b.d.addComponentPattern(b.d.root, kRing, {b.arm}, b.zAxis(), "2", "", "Spokes"));
  EXPECT_EQ(b.pattern(named).name, "Spokes");
  EXPECT_EQ(b.d.parameters.findById(b.pattern(named).spacing)->comment, "Spokes angle");
}

TEST(AddComponentPattern, RefusesWithTheFirstProblemAndKeepsNoParameter) {
  PatternedBench b;
  // This pattern exists so that one of its instances can be offered as a source below.
  const std::uint64_t made = ok(b.d.addComponentPattern(b.d.root, kRing, {b.arm}, b.zAxis(), "2", "", ""));
  const OccurrenceId instance = b.instance(made, b.arm, "1");
  // An axis of Arm, not of the root, is refused as the pattern's axis.
  const std::uint64_t armAxis = b.d.findComponent(b.d.findOccurrence(b.arm)->component)->origin[5];
  const std::string wheel = core::quoted(b.d.findOccurrence(b.wheel)->name);
  const std::string onAxis = "Component pattern: the axis must be an origin axis or a work axis of \"Design\"";
  const struct {
    ComponentId component;
    std::int32_t ring;
    std::vector<OccurrenceId> sources;
    std::uint64_t axis;
    const char* count;
    const char* spacing;
    std::string says;
  } cases[] = {
      {ComponentId(9999), kRow, {b.wheel}, b.xAxis(), "3", "1 mm", "Component pattern: no such component"},
      {b.d.root, kRow, {}, b.xAxis(), "3", "1 mm", "Component pattern: there is nothing to repeat"},
      {b.d.root,
       kRow,
       {b.wheel, b.pin},
       b.xAxis(),
       "3",
       "1 mm",
       "Component pattern: what it repeats must be placed in \"Design\""},
      {b.d.root,
       kRow,
       {instance},
       b.xAxis(),
       "3",
       "1 mm",
       "Component pattern: " + core::quoted(b.d.findOccurrence(instance)->name) + " is placed by a pattern"},
      {b.d.root,
       kRow,
       {b.wheel, b.nut, b.wheel},
       b.xAxis(),
       "3",
       "1 mm",
       "Component pattern: " + wheel + " is given twice"},
      {b.d.root, kRow, {b.wheel}, armAxis, "3", "1 mm", onAxis},
      {b.d.root, kRow, {b.wheel}, b.axis(0), "3", "1 mm", onAxis},
      {b.d.root, kRow, {b.wheel}, 9999, "3", "1 mm", onAxis},
      {b.d.root, kRow, {b.wheel}, b.xAxis(), "", "1 mm", "Component pattern: the count: a value is needed"},
      {b.d.root, kRow, {b.wheel}, b.xAxis(), "3", "", "Component pattern: the distance: a value is needed"},
      {b.d.root,
       kRing,
       {b.wheel},
       b.xAxis(),
       "3",
       "2 mm",
       "Component pattern: the angle: this value needs an angle, not a length"},
      {b.d.root,
       kRow,
       {b.wheel},
       b.xAxis(),
       "2.5",
       "1 mm",
       "Component pattern: the count must be a whole number from 2 to 1000"},
      {b.d.root,
       kRow,
       {b.wheel},
       b.xAxis(),
       "1",
       "1 mm",
       "Component pattern: the count must be a whole number from 2 to 1000"},
      {b.d.root,
       kRow,
       {b.wheel},
       b.xAxis(),
       "1001",
       "1 mm",
       "Component pattern: the count must be a whole number from 2 to 1000"},
      {b.d.root,
       kRow,
       {b.wheel},
       b.xAxis(),
       "3",
       "0 mm",
       "Component pattern: a distance of nothing puts every instance on its source"},
      {b.d.root,
       kRing,
       {b.wheel},
       b.xAxis(),
       "3",
       "1e-13 rad",
       "Component pattern: an angle of nothing puts every instance on its source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Counts are taken before each call so that every refusal is shown to leave no parameter,
    // occurrence or extra pattern.
    const std::size_t parameters = b.d.parameters.parameters().size(), occurrences = b.d.occurrences.size();
    expectRefusal(b.d.addComponentPattern(c.component, c.ring, c.sources, c.axis, c.count, c.spacing, ""),
                  core::code::refused, c.says);
    EXPECT_EQ(b.d.parameters.parameters().size(), parameters);
    EXPECT_EQ(b.d.occurrences.size(), occurrences);
    EXPECT_EQ(b.d.componentPatterns.size(), 1u);
  }
}

TEST(PlacePatternInstances, KeysRunInNumericOrder) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRing, {b.wheel}, b.zAxis(), "12", "", ""));
  // Keys sort as numbers, so "10" and "11" come after "9".
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  b.setCount(id, "3");
  const std::vector<OccurrenceId> before = {b.instance(id, b.wheel, "1"), b.instance(id, b.wheel, "2")};
  const std::vector<OccurrenceId> changed = b.d.placePatternInstances();
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "2"}));
  // Places 3 to 11 went, from the last; 1 and 2 moved onto the thirds.
  ASSERT_EQ(changed.size(), 11u);
  // The last two changed occurrences are the kept instances 1 and 2, moved after the removals.
  EXPECT_EQ(std::vector<OccurrenceId>(changed.end() - 2, changed.end()), before);
  // With a count of 3 the full turn is split into thirds. The wheel at 20 turned 120 degrees sits
  // at x = 20·cos(120°) = -10.
  expectPlacedAt(b.placed(id, b.wheel, "1"), {-10, 20 * std::sin(2 * std::numbers::pi / 3), 0},
                 2 * std::numbers::pi / 3, "a third of a turn");
}

TEST(PlacePatternInstances, ACountIsRoundedAndOneOutOfRangeLeavesTheInstances) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRow, {b.wheel}, b.xAxis(), "2", "5 mm", ""));
  b.setCount(id, "2.5");
  // 2.5 is rounded to 3, so one instance, key 2, is added next to key 1.
  EXPECT_EQ(b.d.placePatternInstances().size(), 1u);
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "2"}));
  b.setCount(id, "1001");
  std::string problem;
  // 1001 is out of range, so nothing changes, and the problem text names the pattern.
  EXPECT_TRUE(b.d.placePatternInstances(&problem).empty());
  EXPECT_EQ(problem, "\"Component Pattern1\" cannot be placed: the count must be a whole number from 2 to 1000");
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "2"}));
  // Only the first problem is kept, and a text given filled stays.
  std::string given = "earlier";
  (void)b.d.placePatternInstances(&given);
  EXPECT_EQ(given, "earlier");
}

TEST(PlacePatternInstances, FollowsMovedSourcesAndPutsMovedInstancesBack) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRow, {b.wheel}, b.xAxis(), "3", "10 mm", ""));
  // Right after adding there is nothing to change.
  EXPECT_TRUE(b.d.placePatternInstances().empty());
  const OccurrenceId second = b.instance(id, b.wheel, "2");
  (void)ok(b.d.setOccurrenceTransform(second, math::Matrix4{}));
  // An instance moved by hand is put back at 40 and reported as changed.
  EXPECT_EQ(b.d.placePatternInstances(), std::vector<OccurrenceId>{second});
  expectPlacedAt(b.placed(id, b.wheel, "2"), {40, 0, 0}, 0, "put back");
  (void)ok(b.d.setOccurrenceTransform(b.wheel, math::Matrix4::translation({0, 7, 0})));
  // Moving the source to y = 7 moves both instances. Instance 1 is 10 mm along x from it, at (10,
  // 7, 0).
  EXPECT_EQ(b.d.placePatternInstances().size(), 2u);
  expectPlacedAt(b.placed(id, b.wheel, "1"), {10, 7, 0}, 0, "followed");
}

TEST(PlacePatternInstances, AnInstanceDeletedByHandLeavesItsPlaceOutForEverySource) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRow, {b.wheel, b.nut}, b.xAxis(), "4", "1 mm", ""));
  const OccurrenceId nutTwo = b.instance(id, b.nut, "2");
  const OccurrenceId wheelTwo = b.instance(id, b.wheel, "2");
  (void)ok(b.d.removeOccurrence(nutTwo));
  // Deleting nut's instance 2 by hand makes 2 a skipped place for every source, so wheel's
  // instance 2 goes too.
  EXPECT_EQ(b.d.placePatternInstances(), std::vector<OccurrenceId>{wheelTwo});
  EXPECT_EQ(b.pattern(id).skipped, std::vector<std::string>{"2"});
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(b.keys(id, b.nut), (std::vector<std::string>{"1", "3"}));

  // A source that goes takes its instances along; with none left the
  // pattern stays, empty.
  (void)ok(b.d.removeOccurrence(b.wheel));
  (void)b.d.placePatternInstances();
  // The removed source is dropped from sources along with its instances.
  EXPECT_EQ(b.pattern(id).sources, std::vector<OccurrenceId>{b.nut});
  EXPECT_TRUE(b.keys(id, b.wheel).empty());
  (void)ok(b.d.removeOccurrence(b.nut));
  (void)b.d.placePatternInstances();
  EXPECT_TRUE(b.pattern(id).sources.empty());
  EXPECT_TRUE(b.pattern(id).made.empty());
}

TEST(PlacePatternInstances, APatternWhoseAxisIsGoneStaysWhereItStood) {
  PatternedBench b;
  const std::uint64_t count = ok(b.d.parameters.add(params::Parameter::model, "", params::kNumber, "3", ""));
  const std::uint64_t spacing = ok(b.d.parameters.add(params::Parameter::model, "", params::kLength, "1 mm", ""));
  (void)ok(b.d.adoptComponentPattern(
      ComponentPattern{b.d.ids.nextId(), "Lost", b.d.root, kRow, {b.wheel}, 9999, count, spacing, {}, {}}));
  std::string problem;
  EXPECT_TRUE(b.d.placePatternInstances(&problem).empty());
  EXPECT_EQ(problem, "\"Lost\" cannot be placed: its axis has gone");
}

TEST(SkipPatternInstance, LeavesPlacesOutAndPutsThemBack) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRow, {b.wheel}, b.xAxis(), "5", "1 mm", "Row"));
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "3", true)));
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "1", true)));
  // Skipping 3 a second time still succeeds, and skipped stays sorted without duplicates.
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "3", true)));
  EXPECT_EQ(b.pattern(id).skipped, (std::vector<std::string>{"1", "3"}));
  // A count of 5 makes keys 1 to 4. With 1 and 3 left out, 2 and 4 remain.
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"2", "4"}));
  // Putting back 2, which was never skipped, still succeeds.
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "2", false)));
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "3", false)));
  EXPECT_EQ(b.pattern(id).skipped, std::vector<std::string>{"1"});
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"2", "3", "4"}));
  // The restored instance 3 is three 1 mm steps from the wheel at 20.
  expectPlacedAt(b.placed(id, b.wheel, "3"), {23, 0, 0}, 0, "put back");
  // Out of range, negative, not a number, empty, padded or too large for a number: each of these
  // is refused as no instance.
  for (const char* key : {"5", "-1", "3x", "", " 2", "99999999999999999999"})
    expectRefusal(b.d.skipPatternInstance(id, key, true), core::code::refused,
                  "\"Row\" has no instance " + std::string(key));
  // Key 0 is refused with its own reason, because it stands for the source.
  expectRefusal(b.d.skipPatternInstance(id, "0", true), core::code::refused,
                "\"Row\" has no instance 0 to leave out: 0 is what it repeats");
  expectRefusal(b.d.skipPatternInstance(9999, "1", true), core::code::refused, "no such component pattern");
}

TEST(SkipPatternInstance, KeysThatAreNoNumbersSortAfterTheNumbers) {
  PatternedBench b;
  const std::uint64_t count = ok(b.d.parameters.add(params::Parameter::model, "", params::kNumber, "12", ""));
  const std::uint64_t spacing = ok(b.d.parameters.add(params::Parameter::model, "", params::kLength, "1 mm", ""));
  const std::uint64_t id = b.d.ids.nextId();
  (void)ok(b.d.adoptComponentPattern(ComponentPattern{id,
                                                      "Damaged",
                                                      b.d.root,
                                                      kRow,
                                                      {b.wheel},
                                                      b.xAxis(),
                                                      count,
                                                      spacing,
                                                      {"zz", "10", "a", "99999999999999999999", "3"},
                                                      {}}));
  EXPECT_TRUE(ok(b.d.skipPatternInstance(id, "2", true)));
  // After one skip the list is sorted: numbers in numeric order, the 20-digit key among them, then
  // the other keys in text order.
  EXPECT_EQ(b.pattern(id).skipped, (std::vector<std::string>{"2", "3", "10", "99999999999999999999", "a", "zz"}));
  // A count of 12 gives keys 1 to 11. Without 2, 3 and 10, the eight shown remain.
  EXPECT_EQ(b.keys(id, b.wheel), (std::vector<std::string>{"1", "4", "5", "6", "7", "8", "9", "11"}));
}

TEST(DeleteComponentPattern, KeepsTheSourcesAndRemovesTheRest) {
  PatternedBench b;
  const std::uint64_t id = ok(b.d.addComponentPattern(b.d.root, kRing, {b.wheel}, b.zAxis(), "3", "", ""));
  // A copy is kept because the pattern record goes with the delete.
  const ComponentPattern p = b.pattern(id);
  EXPECT_TRUE(ok(b.d.deleteComponentPattern(id)));
  EXPECT_TRUE(b.d.componentPatterns.empty());
  EXPECT_EQ(b.d.kindOf(id), ObjectKind::none);
  // Every instance, the count and the spacing parameters go, and the source stays.
  for (const PatternInstance& i : p.made) EXPECT_EQ(b.d.findOccurrence(i.occurrence), nullptr);
  EXPECT_NE(b.d.findOccurrence(b.wheel), nullptr);
  EXPECT_EQ(b.d.parameters.findById(p.count), nullptr);
  EXPECT_EQ(b.d.parameters.findById(p.spacing), nullptr);
  expectRefusal(b.d.deleteComponentPattern(id), core::code::refused, "no such component pattern");
}

}  // namespace
}  // namespace torv::kest::model
