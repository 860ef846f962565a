/*
 * Tests Dual, a number for forward-mode differentiation that holds a value and a list of partial
 * derivatives by variable index. Partials keep the order they were first met in: an operation
 * lists the first operand's indices, then appends those only the second has, merging shared ones
 * and keeping those that cancel to zero. The first sixteen partials are held inline and the rest
 * spill into the moreIndices and morePartials lists, which copies keep and moves hand over,
 * leaving a zero. distance on DualPoints is checked for its value and gradient, including at
 * coincident points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "torv/sketch/numeric_dual.hpp"

namespace {

using torv::kest::sketch::numeric::Dual;
using torv::kest::sketch::numeric::DualPoint;

// Defaulted equality lets whole lists of partials be compared at once.
struct Partial {
  std::int32_t index;
  double derivative;
  bool operator==(const Partial&) const = default;
};

// Reads through indexAt and partialAt, so inline and spilled partials come out as one list.
std::vector<Partial> partialsOf(const Dual& d) {
  std::vector<Partial> out;
  for (std::int32_t k = 0; k < d.count; ++k) out.push_back({d.indexAt(k), d.partialAt(k)});
  return out;
}

// A sum of `n` variables 0..n−1, each with derivative 1 + its index.
Dual sumOfVariables(int n) {
  Dual sum;
  for (int i = 0; i < n; ++i) sum = sum + Dual::variable(1.0, i) * Dual(1.0 + i);
  return sum;
}

std::vector<Partial> expectedSum(int n) {
  std::vector<Partial> out;
  for (int i = 0; i < n; ++i) out.push_back({i, 1.0 + i});
  return out;
}

// Cancelling leaves index 7 listed with a zero partial rather than dropping it.
TEST(Dual, VariableMinusItselfKeepsItsIndexWithZeroDerivative) {
  const Dual x = Dual::variable(2.5, 7);
  const Dual d = x - x;
  EXPECT_EQ(d.value, 0.0);
  EXPECT_EQ(partialsOf(d), (std::vector<Partial>{{7, 0.0}}));
}

// Each operand's partials are scaled by the other's value: index 4 by 5 and index 1 by 3.
TEST(Dual, ProductKeepsFirstOperandOrderWithOtherOperandsValue) {
  const Dual d = Dual::variable(3.0, 4) * Dual::variable(5.0, 1);
  EXPECT_EQ(d.value, 15.0);
  EXPECT_EQ(partialsOf(d), (std::vector<Partial>{{4, 5.0}, {1, 3.0}}));
}

// a − b: index 2 keeps 1; the shared 9 merges to 1 − 3 = −2; index 5, only in b, is appended as
// −1.
TEST(Dual, SumMergesSharedIndicesAndAppendsNewOnes) {
  const Dual a = Dual::variable(1.0, 2) + Dual::variable(1.0, 9);
  const Dual b = Dual::variable(1.0, 9) * Dual(3.0) + Dual::variable(1.0, 5);
  EXPECT_EQ(partialsOf(a - b), (std::vector<Partial>{{2, 1.0}, {9, -2.0}, {5, -1.0}}));
}

TEST(Dual, ConstantsCarryNoGradient) {
  EXPECT_EQ(Dual(4.0).count, 0);
  EXPECT_EQ(Dual().value, 0.0);
  const Dual s = sin(Dual(0.3));
  EXPECT_EQ(s.value, std::sin(0.3));
  EXPECT_EQ(s.count, 0);
  const Dual half = Dual::variable(6.0, 3) * 0.5;
  EXPECT_EQ(half.value, 3.0);
  EXPECT_EQ(partialsOf(half), (std::vector<Partial>{{3, 0.5}}));
}

// For 3/2 the partial by the numerator is 1/2 = 0.5 and by the denominator −3/2² = −0.75.
TEST(Dual, QuotientAndTrigonometryFollowTheChainRule) {
  const Dual q = Dual::variable(3.0, 0) / Dual::variable(2.0, 1);
  EXPECT_EQ(q.value, 1.5);
  EXPECT_EQ(partialsOf(q), (std::vector<Partial>{{0, 0.5}, {1, -0.75}}));
  const Dual s = sin(Dual::variable(0.4, 2));
  const Dual c = cos(Dual::variable(0.4, 2));
  EXPECT_EQ(partialsOf(s), (std::vector<Partial>{{2, std::cos(0.4)}}));
  EXPECT_EQ(partialsOf(c), (std::vector<Partial>{{2, -std::sin(0.4)}}));
}

TEST(Dual, DivisionByZeroGivesInfinitiesUnguarded) {
  const Dual q = Dual::variable(1.0, 0) / Dual::variable(0.0, 1);
  EXPECT_TRUE(std::isinf(q.value));
  EXPECT_TRUE(std::isinf(q.partialAt(0)));
}

// The value comes from the last argument, 7, not from 1·0 + 1·2; index 3 stays listed though its
// factor is zero.
TEST(Dual, CombineWithZeroFactorStillListsFirstOperandsIndices) {
  const Dual d = combine(Dual::variable(1.0, 3), 0.0, Dual::variable(1.0, 8), 2.0, 7.0);
  EXPECT_EQ(d.value, 7.0);
  EXPECT_EQ(partialsOf(d), (std::vector<Partial>{{3, 0.0}, {8, 2.0}}));
}

// Sixteen partials fit inline, so indices 16 to 19, with partials 17 to 20, spill over.
TEST(Dual, TwentyPartialsSpillFourIntoTheOverflow) {
  const Dual d = sumOfVariables(20);
  EXPECT_EQ(d.count, 20);
  EXPECT_EQ(d.moreIndices, (std::vector<std::int32_t>{16, 17, 18, 19}));
  EXPECT_EQ(d.morePartials, (std::vector<double>{17.0, 18.0, 19.0, 20.0}));
  EXPECT_EQ(partialsOf(d), expectedSum(20));
}

TEST(Dual, CopyKeepsEveryPartialAndMoveHandsOverflowOver) {
  Dual original = sumOfVariables(20);
  const Dual copied = original;
  EXPECT_EQ(partialsOf(copied), expectedSum(20));
  Dual assigned;
  assigned = copied;
  EXPECT_EQ(partialsOf(assigned), expectedSum(20));
  const Dual moved = std::move(original);
  EXPECT_EQ(partialsOf(moved), expectedSum(20));
  EXPECT_TRUE(original.moreIndices.empty());  // NOLINT: checking the moved-from state
  EXPECT_TRUE(original.morePartials.empty());
}

// A moved-from Dual is a valid zero: its count went with its overflow lists,
// so using it again reads nothing it no longer holds.
TEST(Dual, MovedFromIsAZeroThatCanBeUsedAgain) {
  Dual constructedFrom = sumOfVariables(20);
  const Dual taken = std::move(constructedFrom);
  Dual assignedFrom = sumOfVariables(20);
  Dual target;
  target = std::move(assignedFrom);
  for (Dual* left : {&constructedFrom, &assignedFrom}) {
    EXPECT_EQ(left->value, 0.0);  // NOLINT: checking the moved-from state
    EXPECT_EQ(left->count, 0);
    const Dual sum = *left + taken;
    EXPECT_EQ(sum.value, taken.value);
    EXPECT_EQ(partialsOf(sum), expectedSum(20));
    Dual reused = std::move(*left);
    reused = reused * Dual::variable(2.0, 30);
    EXPECT_EQ(partialsOf(reused), (std::vector<Partial>{{30, 0.0}}));
  }
  EXPECT_EQ(partialsOf(target), expectedSum(20));
}

// With 18 partials, index 17 lives in the overflow; adding 0.5 there gives 18.5, and the new index
// 40 is appended at position 18, making three spilled.
TEST(Dual, AddPartialFindsAnIndexHeldInTheOverflow) {
  Dual d = sumOfVariables(18);
  d.addPartial(17, 0.5);
  d.addPartial(40, 2.0);
  EXPECT_EQ(d.count, 19);
  EXPECT_EQ(d.partialAt(17), 18.5);
  EXPECT_EQ(d.indexAt(18), 40);
  EXPECT_EQ(d.morePartials.size(), 3u);
}

// From (0,0) to (3,4) the length is 5 and the gradient by p is (3/5, 4/5); q's partials are their
// negatives, x partials listed before y.
TEST(Distance, IsTheLengthWithTheUnitDirectionAsGradient) {
  const DualPoint p{Dual::variable(3.0, 0), Dual::variable(4.0, 1)};
  const DualPoint q{Dual::variable(0.0, 2), Dual::variable(0.0, 3)};
  const Dual d = distance(p, q);
  EXPECT_EQ(d.value, 5.0);
  EXPECT_EQ(partialsOf(d), (std::vector<Partial>{{0, 0.6}, {2, -0.6}, {1, 0.8}, {3, -0.8}}));
}

// At zero length the gradient is that of p.x − q.x, not one divided by zero.
TEST(Distance, CoincidentPointsGiveZeroWithTheXDifferenceGradient) {
  const DualPoint p{Dual::variable(1.0, 0), Dual::variable(2.0, 1)};
  const DualPoint q{Dual::variable(1.0, 2), Dual::variable(2.0, 3)};
  const Dual d = distance(p, q);
  EXPECT_EQ(d.value, 0.0);
  EXPECT_EQ(partialsOf(d), partialsOf(p.x - q.x));
}

TEST(Distance, NotFiniteCoordinatesGiveANotFiniteLength) {
  const DualPoint p{Dual::variable(std::numeric_limits<double>::quiet_NaN(), 0), Dual(0.0)};
  EXPECT_TRUE(std::isnan(distance(p, DualPoint{}).value));
}

}  // namespace
