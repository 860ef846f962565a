#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "system_fixtures.hpp"
#include "torv/sketch/constraint_effect.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using Effect = ConstraintEffect::Effect;

TEST(Freedom, CountsWhatCanStillMove) {
  const struct {
    const char* name;
    Sketch sketch;
    std::int32_t total;
    std::vector<std::uint64_t> free;
    std::int32_t groups;
  } cases[] = {
      {"a lone point", sketchOf({Point{{1, 2}}}), 2, {1}, 1},
      {"a fixed point", Draft{Point{{1, 2}}}.with(K::fix, {at(1)}, {}).sketch, 0, {}, 1},
      {"two coincident points", Draft{Point{{0, 0}}, Point{{1, 0}}}.with(K::coincident, {at(1), at(2)}, {}).sketch,
       2, {1, 2}, 1},
      {"a line with a fixed start and a length",
       Draft{Line{{0, 0}, {3, 4}}}
           .with(K::fix, {at(1, R::start)}, {})
           .with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 5)
           .sketch,
       1, {1}, 1},
      {"a fixed line and a free point", Draft{Point{{5, 5}}, Line{{0, 0}, {3, 4}}}.with(K::fix, {}, {2}).sketch, 2,
       {1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Freedom f = analyseFreedom(c.sketch);
    EXPECT_EQ(f.total, c.total);
    EXPECT_EQ(f.freeEntities, c.free);
    EXPECT_EQ(f.groups, c.groups);
  }
}

TEST(Freedom, AReferenceEntityIsNeverFree) {
  Sketch s = sketchOf({Line{{0, 0}, {3, 4}}, Point{{1, 1}}});
  s.setReference(1, true);
  const Freedom f = analyseFreedom(s);
  EXPECT_EQ(f.total, 2);
  EXPECT_FALSE(f.isFree(1));
  EXPECT_TRUE(f.isFree(2));
}

// A chain of points, each a fixed distance from the next and the first fixed:
// every point keeps one freedom, its turn about the one before. Past 48
// points the group takes the sparse path; past some 260 it has so many free
// variables that it is first factored on the pivots a matching finds. A
// distance given twice (inserted, as a loaded sketch may hold it) makes
// those pivots dependent, and the whole group is factored instead.
TEST(Freedom, LargeGroupsCountAsSmallOnesDo) {
  for (const std::uint64_t points : {10u, 60u, 300u}) {
    for (const bool repeated : {false, true}) {
      SCOPED_TRACE(testing::Message() << points << (repeated ? " with a repeated distance" : ""));
      Sketch s;
      for (std::uint64_t i = 0; i < points; ++i) ASSERT_FALSE(core::isError(s.addEntity(Point{{1.0 * i, 0.1 * (i % 2)}}, false)));
      ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::fix, {at(1)}, {}))));
      for (std::uint64_t i = 1; i < points; ++i) {
        ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::distance, {at(i), at(i + 1)}, {}, 1.2))));
      }
      if (repeated) {
        Constraint again = constraintOf(K::distance, {at(points / 2), at(points / 2 + 1)}, {}, 1.2);
        again.id = 9000;
        ASSERT_FALSE(core::isError(s.insertConstraint(again)));
      }
      const Freedom f = analyseFreedom(s);
      EXPECT_EQ(f.total, static_cast<std::int32_t>(points - 1));
      EXPECT_EQ(f.freeEntities.size(), points - 1);
      EXPECT_FALSE(f.isFree(1));
    }
  }
}

// A long chain whose far half is braced into triangles: the braced points
// cannot move once their two neighbours are placed, so only the loose half
// and the points that start each triangle are free.
TEST(Freedom, ABracedPartOfALargeGroupStaysFixed) {
  Sketch s;
  constexpr std::uint64_t kPoints = 400;
  // A zigzag: no three consecutive points in a line, where a brace would
  // hold its point only to second order.
  for (std::uint64_t i = 0; i < kPoints; ++i) ASSERT_FALSE(core::isError(s.addEntity(Point{{1.0 * i, 0.3 * (i % 2)}}, false)));
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::fix, {at(1)}, {}))));
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::fix, {at(2)}, {}))));
  for (std::uint64_t i = 1; i < kPoints; ++i) {
    ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::distance, {at(i), at(i + 1)}, {}, 1.2))));
  }
  // Points 2 … 120 each also held at a distance from the point two before:
  // with 1 and 2 fixed, every one of them is placed.
  for (std::uint64_t i = 3; i <= 120; ++i) {
    ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::distance, {at(i - 2), at(i)}, {}, 2.1))));
  }
  const Freedom f = analyseFreedom(s);
  EXPECT_EQ(f.total, static_cast<std::int32_t>(kPoints - 120));
  for (std::uint64_t i = 1; i <= 120; ++i) EXPECT_FALSE(f.isFree(i)) << i;
  for (std::uint64_t i = 121; i <= kPoints; ++i) EXPECT_TRUE(f.isFree(i)) << i;
}

// Counts every id drawn; a classification must draw none.
struct CountingIds : params::IdSource {
  std::uint64_t next = 1000;
  int drawn = 0;
  std::uint64_t nextId() override {
    ++drawn;
    return next++;
  }
  void reservePast(std::uint64_t id) override { next = std::max(next, id + 1); }
};

TEST(ConstraintEffect, AnImpliedCoincidenceIsRedundantThroughItsChain) {
  Sketch s = Draft{Point{{0, 0}}, Point{{0, 0}}, Point{{0, 0}}}
                 .with(K::coincident, {at(1), at(2)}, {})
                 .with(K::coincident, {at(2), at(3)}, {})
                 .sketch;
  CountingIds ids;
  s.ids = &ids;
  const Sketch before = s;
  const ConstraintEffect e = classifyConstraint(s, constraintOf(K::coincident, {at(1), at(3)}, {}));
  EXPECT_EQ(e.effect, Effect::redundant);
  EXPECT_EQ(e.through, (std::vector<std::uint64_t>{s.constraints[0].id, s.constraints[1].id}));
  EXPECT_EQ(ids.drawn, 0);
  EXPECT_EQ(s.constraints.size(), before.constraints.size());
  EXPECT_EQ(s.nextId, before.nextId);
}

TEST(ConstraintEffect, AnImpliedRelationNotMetContradicts) {
  // Both lines are horizontal, so parallel is implied; moving one end breaks it.
  Sketch s = Draft{Line{{0, 0}, {4, 0}}, Line{{0, 2}, {4, 2}}}
                 .with(K::horizontal, {}, {1})
                 .with(K::horizontal, {}, {2})
                 .sketch;
  EXPECT_EQ(classifyConstraint(s, constraintOf(K::parallel, {}, {1, 2})).effect, Effect::redundant);
  std::get<Line>(s.entities[1].geometry).end = {4, 3};
  const ConstraintEffect e = classifyConstraint(s, constraintOf(K::parallel, {}, {1, 2}));
  EXPECT_EQ(e.effect, Effect::contradicts);
  EXPECT_FALSE(e.through.empty());
}

TEST(ConstraintEffect, ARadiusBesideADiameterIsRedundantWhateverItsValue) {
  Sketch s = Draft{Circle{{0, 0}, 2}}.with(K::diameter, {}, {1}, 4).sketch;
  const ConstraintEffect e = classifyConstraint(s, constraintOf(K::radius, {}, {1}, 7));
  EXPECT_EQ(e.effect, Effect::redundant);
  EXPECT_EQ(e.through, (std::vector<std::uint64_t>{s.constraints[0].id}));
}

// An angle dimension is judged at the angle drawn. Judged at 1 rad, its
// gradient would vanish where the lines are drawn 1 + π/2 rad (about 147.3°)
// apart, and an angle that takes the last freedom away would look implied.
TEST(ConstraintEffect, AnAngleDimensionIsJudgedAtTheAngleDrawn) {
  for (const double drawn : {1 + std::numbers::pi / 2, 1.0, 0.3, std::numbers::pi / 2}) {
    SCOPED_TRACE(drawn);
    // Line 1 fixed; line 2 starts where line 1 does and has a length: it can
    // only turn about that start.
    Sketch s = Draft{Line{{0, 0}, {4, 0}}, Line{{0, 0}, {3 * std::cos(drawn), 3 * std::sin(drawn)}}}
                   .with(K::fix, {}, {1})
                   .with(K::coincident, {at(1, R::start), at(2, R::start)}, {})
                   .with(K::distance, {at(2, R::start), at(2, R::end)}, {}, 3)
                   .sketch;
    for (const double value : {1.0, 0.5, drawn}) {
      const ConstraintEffect e = classifyConstraint(s, constraintOf(K::angle, {}, {1, 2}, value));
      EXPECT_EQ(e.effect, Effect::adds);
      EXPECT_TRUE(e.through.empty());
    }
  }
  // Once the turn is taken by a perpendicular, an angle is implied by it.
  Sketch square = Draft{Line{{0, 0}, {4, 0}}, Line{{0, 0}, {0, 3}}}
                      .with(K::fix, {}, {1})
                      .with(K::coincident, {at(1, R::start), at(2, R::start)}, {})
                      .with(K::perpendicular, {}, {1, 2})
                      .sketch;
  const ConstraintEffect e = classifyConstraint(square, constraintOf(K::angle, {}, {1, 2}, 1));
  EXPECT_EQ(e.effect, Effect::redundant);
  EXPECT_EQ(e.through, (std::vector<std::uint64_t>{square.constraints[2].id}));
}

// A group over 96 variables takes the sparse path: a closed chain of 30 lines
// joined end to start (120 variables). A coincidence already made through the
// chain is implied by it; one that closes the chain a second way is not.
TEST(ConstraintEffect, AGroupOverNinetySixVariablesIsJudgedAsASmallOne) {
  Sketch s;
  constexpr std::uint64_t kLines = 30;
  for (std::uint64_t i = 0; i < kLines; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / kLines;
    const double b = 2 * std::numbers::pi * static_cast<double>(i + 1) / kLines;
    ASSERT_FALSE(core::isError(s.addEntity(Line{{10 * std::cos(a), 10 * std::sin(a)}, {10 * std::cos(b), 10 * std::sin(b)}}, false)));
  }
  for (std::uint64_t i = 1; i <= kLines; ++i) {
    ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::coincident, {at(i, R::end), at(i % kLines + 1, R::start)}, {}))));
  }
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::horizontal, {at(1, R::start), at(2, R::start)}, {}))));
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::horizontal, {at(2, R::start), at(3, R::start)}, {}))));
  const ConstraintEffect implied = classifyConstraint(s, constraintOf(K::horizontal, {at(1, R::start), at(3, R::start)}, {}));
  EXPECT_EQ(implied.effect, Effect::contradicts);  // implied, but the drawn points are not level
  EXPECT_EQ(implied.through, (std::vector<std::uint64_t>{s.constraints[kLines].id, s.constraints[kLines + 1].id}));
  const ConstraintEffect adds = classifyConstraint(s, constraintOf(K::distance, {at(1, R::start), at(1, R::end)}, {}, 2));
  EXPECT_EQ(adds.effect, Effect::adds);
  EXPECT_TRUE(adds.through.empty());
  const ConstraintEffect dimension =
      classifyConstraint(s, constraintOf(K::horizontalDistance, {at(1, R::start), at(2, R::start)}, {}, 2));
  EXPECT_EQ(dimension.effect, Effect::adds);
}

TEST(ConstraintEffect, WhatCannotBeJudgedAdds) {
  Sketch s = Draft{Point{{0, 0}}, Point{{1, 0}}, Line{{0, 0}, {1, 1}}}.with(K::coincident, {at(1), at(2)}, {}).sketch;
  const struct {
    const char* name;
    Constraint c;
  } cases[] = {
      {"a fix", constraintOf(K::fix, {at(1)}, {})},
      {"a driven dimension", constraintOf(K::distance, {at(1), at(2)}, {}, 0, true)},
      {"a duplicate the sketch refuses", constraintOf(K::coincident, {at(1), at(2)}, {})},
      {"one that takes freedom away", constraintOf(K::horizontal, {}, {3})},
      {"one with nothing else in its group", constraintOf(K::vertical, {}, {3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConstraintEffect e = classifyConstraint(s, c.c);
    EXPECT_EQ(e.effect, Effect::adds);
    EXPECT_TRUE(e.through.empty());
  }
}

}  // namespace
}  // namespace torv::kest::sketch
