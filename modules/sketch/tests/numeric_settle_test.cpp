#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "torv/sketch/numeric_settle.hpp"

namespace {

using namespace torv::kest::sketch::numeric;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A value vector with every variable free: the set is 0..n−1 and the column
// map the identity, as the assembly solver passes them.
struct Problem {
  std::vector<double> values;
  std::vector<std::int32_t> set;
  std::vector<std::int32_t> columnMap;

  explicit Problem(std::vector<double> start) : values(std::move(start)) {
    set.resize(values.size());
    std::iota(set.begin(), set.end(), 0);
    columnMap = set;
  }
  Dual x(std::int32_t i) const { return Dual::variable(values[static_cast<std::size_t>(i)], i); }
  void hold(std::int32_t i) {
    columnMap.assign(values.size(), -1);
    std::erase(set, i);
    for (std::size_t c = 0; c < set.size(); ++c) columnMap[static_cast<std::size_t>(set[c])] = static_cast<std::int32_t>(c);
  }
};

struct Outcome {
  Settled settled;
  std::int32_t steps;
  std::vector<Dual> residuals;
};

Outcome run(Problem& p, const ResidualFunction& f, double tolerance = 1e-11, std::int32_t limit = 200) {
  Outcome out{Settled::settled, -1, {}};
  out.settled = settle(p.values, p.set, p.columnMap, f, tolerance, limit, out.residuals, out.steps);
  return out;
}

std::vector<Dual> constants(std::vector<double> values) {
  return std::vector<Dual>(values.begin(), values.end());
}

TEST(LargestResidual, IsTheLargestAbsoluteValue) {
  EXPECT_EQ(largestResidual({}), 0.0);
  EXPECT_EQ(largestResidual(constants({0.5, -3.0, 2.0})), 3.0);
  EXPECT_EQ(sumOfSquares({}), 0.0);
  EXPECT_EQ(sumOfSquares(constants({1.0, -2.0})), 5.0);
}

TEST(LargestResidual, AnyNotFiniteValueReportsInfinityWhereverItStands) {
  for (const auto& list : {constants({nan, 0.0}), constants({0.0, nan}), constants({1.0, -infinity})}) {
    EXPECT_EQ(largestResidual(list), infinity);
  }
}

TEST(Settle, NoResidualsIsSettledAfterNoSteps) {
  Problem p({1.0});
  const auto out = run(p, [](std::vector<Dual>& r) { r.clear(); });
  EXPECT_EQ(out.settled, Settled::settled);
  EXPECT_EQ(out.steps, 0);
}

TEST(Settle, ResidualsWithNoVariablesAreAllFixed) {
  Problem p({});
  const auto out = run(p, [](std::vector<Dual>& r) { r.assign({Dual(1.0)}); });
  EXPECT_EQ(out.settled, Settled::allFixed);
}

TEST(Settle, StepLimitZeroIsOutOfStepsBeforeTheSetIsLookedAt) {
  Problem p({});
  const auto out = run(p, [](std::vector<Dual>& r) { r.assign({Dual(1.0)}); }, 1e-11, 0);
  EXPECT_EQ(out.settled, Settled::outOfSteps);
  EXPECT_EQ(out.steps, 0);
}

TEST(Settle, LinearResidualSettlesInOneStep) {
  Problem p({0.0});
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(p.x(0) - 3.0);
  });
  EXPECT_EQ(out.settled, Settled::settled);
  EXPECT_EQ(out.steps, 1);
  EXPECT_EQ(p.values[0], 3.0);
  EXPECT_EQ(out.residuals.size(), 1u);
}

TEST(Settle, OnlyTheSetMoves) {
  Problem p({0.0, 0.0});
  p.hold(1);
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(p.x(0) + p.x(1) - 4.0);
  });
  EXPECT_EQ(out.settled, Settled::settled);
  EXPECT_EQ(p.values, (std::vector<double>{4.0, 0.0}));
}

// Underdetermined x₀ + … + x_{n−1} = n from zero: the minimum-norm step puts
// every variable at 1. The dense path (up to 96) gets there exactly in one
// step; the sparse path (from 97) falls short by its regularisation,
// n·1e-12, which is above the tolerance, and needs a second step.
TEST(Settle, UnderdeterminedSystemTakesTheMinimumNormStepOnBothPaths) {
  for (int n : {2, 96, 97, 300}) {
    SCOPED_TRACE(n);
    Problem p(std::vector<double>(static_cast<std::size_t>(n), 0.0));
    const auto out = run(p, [&](std::vector<Dual>& r) {
      Dual sum;
      for (int i = 0; i < n; ++i) sum = sum + p.x(i);
      r.clear();
      r.push_back(sum - static_cast<double>(n));
    });
    EXPECT_EQ(out.settled, Settled::settled);
    EXPECT_EQ(out.steps, n <= 96 ? 1 : 2);
    for (double v : p.values) EXPECT_NEAR(v, 1.0, 1e-12);
  }
}

// A chain of points 1 apart on the x axis asked to be 1.5 apart, first point
// held: nonlinear, coupled, and on both paths by its length.
TEST(Settle, DistanceChainSettlesOnBothPaths) {
  for (int points : {10, 48, 49, 120}) {
    SCOPED_TRACE(points);
    std::vector<double> start;
    for (int i = 0; i < points; ++i) start.insert(start.end(), {1.0 * i, 0.1 * (i % 2)});
    Problem p(start);
    p.hold(0);
    p.hold(1);
    const auto out = run(p, [&](std::vector<Dual>& r) {
      r.clear();
      for (int i = 0; i + 1 < points; ++i) {
        r.push_back(distance({p.x(2 * i), p.x(2 * i + 1)}, {p.x(2 * i + 2), p.x(2 * i + 3)}) - 1.5);
      }
    });
    EXPECT_EQ(out.settled, Settled::settled);
    EXPECT_LE(largestResidual(out.residuals), 1e-11);
    EXPECT_EQ(p.values[0], 0.0);
    EXPECT_EQ(p.values[1], 0.0);
  }
}

// x = 1 and x = 2 cannot both hold: the least-squares step to 1.5 is taken,
// then nothing lowers the sum and the values stay where that step left them.
TEST(Settle, InconsistentSystemCannotMeetAndKeepsTheLastStart) {
  Problem p({0.0});
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(p.x(0) - 1.0);
    r.push_back(p.x(0) - 2.0);
  });
  EXPECT_EQ(out.settled, Settled::cannotMeet);
  EXPECT_GE(out.steps, 1);
  EXPECT_NEAR(p.values[0], 1.5, 1e-15);
  EXPECT_NEAR(largestResidual(out.residuals), 0.5, 1e-15);
}

// The same with a gap of 2⁻³³: left at ±2⁻³⁴, within 100 tolerances.
TEST(Settle, InconsistencyWithinAHundredTolerancesIsSettled) {
  const double gap = std::ldexp(1.0, -33);
  Problem p({0.0});
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(p.x(0) - 1.0);
    r.push_back(p.x(0) - (1.0 + gap));
  });
  EXPECT_EQ(out.settled, Settled::settled);
  EXPECT_NEAR(p.values[0], 1.0 + gap / 2, 1e-15);
}

TEST(Settle, TooFewStepsIsOutOfStepsAtTheLastAcceptedStep) {
  Problem p({10.0});
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(p.x(0) * p.x(0) - 2.0);
  }, 1e-11, 2);
  EXPECT_EQ(out.settled, Settled::outOfSteps);
  EXPECT_EQ(out.steps, 2);
  EXPECT_EQ(out.residuals[0].value, p.values[0] * p.values[0] - 2.0);
}

// x² = −1 has no root: the first step reaches 0, where the sum is least and
// the Jacobian vanishes; neither the line search nor the damped fallback can
// lower it from there. With 96 idle variables beside x the same runs on the
// sparse path, whose damped matrix then has columns with nothing stored.
TEST(Settle, RootlessSystemEndsAsCannotMeetOnBothPaths) {
  for (std::size_t n : {1u, 97u}) {
    SCOPED_TRACE(n);
    std::vector<double> start(n, 0.0);
    start[0] = 1.0;
    Problem p(start);
    const auto out = run(p, [&](std::vector<Dual>& r) {
      r.clear();
      r.push_back(p.x(0) * p.x(0) + 1.0);
    });
    EXPECT_EQ(out.settled, Settled::cannotMeet);
    EXPECT_LT(std::fabs(p.values[0]), 1e-3);
  }
}

// A residual that is not finite never counts as settled, whatever the
// tolerance, and its values are left as they were.
TEST(Settle, NotFiniteResidualIsNeverSettled) {
  const struct {
    const char* what;
    std::vector<double> start;
    bool held;
  } cases[] = {
      {"NaN input", {nan}, false},
      {"NaN held input", {nan}, true},
      {"infinite input", {infinity}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Problem p(c.start);
    if (c.held) p.hold(0);
    const auto out = run(p, [&](std::vector<Dual>& r) {
      r.clear();
      r.push_back(Dual(0.0));
      r.push_back(p.x(0) - 3.0);
    }, 1e300);
    EXPECT_NE(out.settled, Settled::settled);
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(largestResidual(out.residuals), infinity);
  }
}

// A zero-length line: the residual divides by a length that the start makes 0.
TEST(Settle, ResidualThatDividesByZeroLengthIsNotSettled) {
  Problem p({1.0, 1.0});
  const auto out = run(p, [&](std::vector<Dual>& r) {
    r.clear();
    const Dual length = p.x(1) - p.x(0);
    r.push_back((p.x(1) - p.x(0)) / length - 1.0);
  }, 1e-3);
  EXPECT_EQ(out.settled, Settled::cannotMeet);
  EXPECT_EQ(p.values, (std::vector<double>{1.0, 1.0}));
}

// A residual of x with derivative 1 everywhere and a value read from a table
// of trial points (1 elsewhere), so the Gauss-Newton step from 0 is −1 and the
// trials of the line search and the damped fallback land on known points.
// Idle variables beside x (no residual names them) put it on the sparse path.
struct Scripted {
  struct Row {
    double at;
    double value;
  };
  std::vector<Row> rows;
  int calls = 0;

  ResidualFunction over(Problem& p) {
    return [this, &p](std::vector<Dual>& r) {
      ++calls;
      const double x = p.values[0];
      double value = 1.0;
      for (const Row& row : rows) {
        if (std::fabs(x - row.at) < 1e-9) value = row.value;
      }
      r.clear();
      r.push_back(chain(p.x(0), value, 1.0));
    };
  }
};

Problem scriptedProblem(std::size_t idle) { return Problem(std::vector<double>(1 + idle, 0.0)); }

// The full step (α = 1) leaves the sum of squares unchanged, α = 1/2 lowers
// it by less than α·1e-4 of it, and α = 1/4 by just more: only the last is
// accepted, after one call per trial.
TEST(Settle, LineSearchHalvesUntilTheDecreaseIsSufficient) {
  for (std::size_t idle : {0u, 96u}) {
    SCOPED_TRACE(idle);
    Problem p = scriptedProblem(idle);
    Scripted f{{{-1.0, -1.0}, {-0.5, std::sqrt(0.99996)}, {-0.25, std::sqrt(0.99997)}}};
    const auto out = run(p, f.over(p), 1e-11, 1);
    EXPECT_EQ(out.settled, Settled::outOfSteps);
    EXPECT_EQ(out.steps, 1);
    EXPECT_NEAR(p.values[0], -0.25, 1e-12);
    EXPECT_EQ(f.calls, 1 + 3);
    ASSERT_EQ(out.residuals.size(), 1u);
    EXPECT_EQ(out.residuals[0].value, std::sqrt(0.99997));
  }
}

// No length of the line search helps, so the damped steps (JᵀJ + λ)·δ = −Jᵀr
// are tried with λ = 1e-6, 1e-5, … of the largest diagonal entry (here 1).
// The first lowers the sum by only 5e-13 of it, short of the 1e-12 wanted.
TEST(Settle, DampedStepsGrowLambdaTenfoldUntilOneLowersTheSum) {
  for (std::size_t idle : {0u, 96u}) {
    SCOPED_TRACE(idle);
    Problem p = scriptedProblem(idle);
    Scripted f{{{-1 / (1 + 1e-6), std::sqrt(1 - 5e-13)}, {-1 / (1 + 1e-5), 0.5}}};
    const auto out = run(p, f.over(p), 1e-11, 1);
    EXPECT_EQ(out.settled, Settled::outOfSteps);
    EXPECT_EQ(out.steps, 1);
    EXPECT_NEAR(p.values[0], -1 / (1 + 1e-5), 1e-15);
    EXPECT_EQ(f.calls, 1 + 14 + 2);
    for (std::size_t k = 1; k < p.values.size(); ++k) EXPECT_EQ(p.values[k], 0.0);
  }
}

// When nothing helps: 14 line-search lengths, 15 damped tries (λ from 1e-6
// while below 1e9), one call at the restored start, and the start kept.
TEST(Settle, WhenNoStepHelpsTheStartIsRestored) {
  for (std::size_t idle : {0u, 96u}) {
    SCOPED_TRACE(idle);
    Problem p = scriptedProblem(idle);
    Scripted f;
    const auto out = run(p, f.over(p));
    EXPECT_EQ(out.settled, Settled::cannotMeet);
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(p.values[0], 0.0);
    EXPECT_EQ(f.calls, 1 + 14 + 15 + 1);
  }
}

// x + y = 2 stated twice: J has rank 1, and the step is the minimum-norm one,
// (1, 1), with no rank test first. On the sparse path J·Jᵀ is singular and
// only its regularisation makes the step; it falls short by a few 1e-12.
TEST(Settle, RankDeficientSystemTakesTheMinimumNormStep) {
  for (std::size_t idle : {0u, 96u}) {
    SCOPED_TRACE(idle);
    Problem p(std::vector<double>(2 + idle, 0.0));
    const auto out = run(p, [&](std::vector<Dual>& r) {
      r.clear();
      r.push_back(p.x(0) + p.x(1) - 2.0);
      r.push_back(p.x(0) * 2.0 + p.x(1) * 2.0 - 4.0);
    });
    EXPECT_EQ(out.settled, Settled::settled);
    EXPECT_EQ(out.steps, 1);
    EXPECT_NEAR(p.values[0], 1.0, 1e-12);
    EXPECT_NEAR(p.values[1], 1.0, 1e-12);
  }
}

TEST(Settle, ValuesOutsideTheSetAreNeverWritten) {
  std::vector<double> values{5.0, 0.0, 7.0};
  const std::vector<std::int32_t> set{1};
  const std::vector<std::int32_t> columnMap{-1, 0, -1};
  std::vector<Dual> residuals;
  std::int32_t steps = 0;
  const auto f = [&](std::vector<Dual>& r) {
    r.clear();
    r.push_back(Dual::variable(values[1], 1) - Dual::variable(values[0], 0) - Dual::variable(values[2], 2));
  };
  EXPECT_EQ(settle(values, set, columnMap, f, 1e-11, 200, residuals, steps), Settled::settled);
  EXPECT_EQ(values, (std::vector<double>{5.0, 12.0, 7.0}));
}

}  // namespace
