/*
 * Tests detail::chainOf, which turns the sketch lines and arcs picked in a feature's curves input
 * into one end-to-end chain. chainOfPicked adds a probe feature whose compute hook calls chainOf
 * and keeps the result. The chain gives the loop's pieces with start, end and bulge, the curve ids
 * in chain order, whether the loop is open, and the sketch's frame. Tests cover reordering and
 * reversing pieces, the choice between equal fits, arc bulges, the joining tolerance, rejected
 * curve kinds and sketches, and unset input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::draw;
using testing::expectNear;
using testing::Ids;
using testing::ok;

using math::Vector2;

// The chain of the probe's "curves" holding `picked` (entity ids, in order).
core::Result<detail::Chain> chainOfPicked(Bench& b, const Ids& picked) {
  // If the hook is never called, the caller gets this refusal.
  core::Result<detail::Chain> got = core::refused("not run");
  // The hook must be set before run so the probe's regeneration calls it.
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::chainOf(c, "curves");
    return true;
  };
  model::FeatureArguments in;
  // An empty pick leaves the input unset rather than empty, which the unset-input test relies on.
  if (!picked.empty()) in.emplace("curves", picked);
  b.run(b.add("probe", in));
  return got;
}

// Corners of a 5 by 3 rectangle, listed counter-clockwise.
const Vector2 A{0, 0}, B{5, 0}, C{5, 3}, D{0, 3};

struct Ends {
  Vector2 start, end;
  // Defaulted equality compares the points exactly, which works because the corners are whole
  // numbers.
  bool operator==(const Ends&) const = default;
};

// The corners are whole millimetres: the pieces' ends are exact.
std::vector<Ends> ends(const detail::Chain& chain) {
  std::vector<Ends> out;
  // Keeps only start and end; bulges are checked separately.
  for (const geom::ProfilePiece& p : chain.loop.pieces) out.push_back({p.start, p.end});
  return out;
}

TEST(ChainOf, PutsLinesEndToEndWhateverTheOrderAndWay) {
  const struct {
    const char* what;
    std::vector<sketch::Line> lines;  // drawn in this order, picked in this order
    // Gives the expected curveIds; for AB, CD, BC the chain runs AB, BC, CD, so indices 0, 2, 1.
    std::vector<int> chainOrder;      // indices into lines
    std::vector<Ends> ends;
    // The rectangle closes back at C, so its loop is not open.
    bool open;
  } cases[] = {
      {"AB, CD, BC", {{A, B}, {C, D}, {B, C}}, {0, 2, 1}, {{A, B}, {B, C}, {C, D}}, true},
      {"BC drawn from C", {{A, B}, {C, D}, {C, B}}, {0, 2, 1}, {{A, B}, {B, C}, {C, D}}, true},
      {"one ending at the start goes in front", {{B, C}, {A, B}}, {1, 0}, {{A, B}, {B, C}}, true},
      {"one starting at the start goes in front turned", {{B, C}, {B, A}}, {1, 0}, {{A, B}, {B, C}}, true},
      {"a rectangle in any order and way",
       {{C, D}, {B, A}, {D, A}, {C, B}},
       {0, 2, 1, 3},
       {{C, D}, {D, A}, {A, B}, {B, C}},
       false},
      {"one line", {{A, B}}, {0}, {{A, B}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    const auto [sketch, ids] = b.sketch([&](sketch::Sketch& s) {
      Ids made;
      for (const sketch::Line& l : c.lines) made.push_back(draw(s, l));
      return made;
    });
    const auto got = chainOfPicked(b, ids);
    ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
    const detail::Chain& chain = core::valueOf(got);
    EXPECT_TRUE(ends(chain) == c.ends);
    EXPECT_EQ(chain.loop.open, c.open);
    Ids wanted;
    // Maps chain positions back to the entity ids the sketch returned.
    for (int i : c.chainOrder) wanted.push_back(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(chain.curveIds, wanted);
    // Straight pieces always carry bulge 0.
    for (const geom::ProfilePiece& p : chain.loop.pieces) EXPECT_EQ(p.bulge, 0);
  }
}

// Two lines over one another both fit at B: whichever was given first follows
// AB, and the other comes back from C.
TEST(ChainOf, OfTwoPiecesThatFitTheOneGivenFirstIsTaken) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Line{A, B}), draw(s, sketch::Line{B, C}), draw(s, sketch::Line{B, C})};
  });
  const auto first = chainOfPicked(b, {ids[0], ids[1], ids[2]});
  const auto second = chainOfPicked(b, {ids[0], ids[2], ids[1]});
  ASSERT_FALSE(core::isError(first));
  ASSERT_FALSE(core::isError(second));
  // Both orders succeed, and the line given first always takes the place after AB.
  EXPECT_EQ(core::valueOf(first).curveIds, (Ids{ids[0], ids[1], ids[2]}));
  EXPECT_EQ(core::valueOf(second).curveIds, (Ids{ids[0], ids[2], ids[1]}));
  // The later copy runs back from C to B.
  EXPECT_TRUE(ends(core::valueOf(first)).back() == (Ends{C, B}));
}

TEST(ChainOf, AnArcKeepsItsBulgeAndTurnsWithItsPiece) {
  Bench b;
  // A quarter arc from (5, 0) to (0, 5) and a line from (0, 0) to (5, 0).
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    // The arc is centred on the origin with radius 5 and runs from angle 0 to pi/2, so from (5, 0)
    // to (0, 5); the line runs from (0, 5) to (0, 0).
    return Ids{draw(s, sketch::Arc{{0, 0}, 5, 0, M_PI / 2}), draw(s, sketch::Line{{0, 5}, {0, 0}})};
  });
  const auto one = chainOfPicked(b, {ids[0]});
  ASSERT_FALSE(core::isError(one));
  ASSERT_EQ(core::valueOf(one).loop.pieces.size(), 1u);
  EXPECT_TRUE(core::valueOf(one).loop.open);
  // A bulge is the tangent of a quarter of the sweep: tan(pi/8), about 0.414, for 90 degrees.
  EXPECT_NEAR(core::valueOf(one).loop.pieces[0].bulge, std::tan(M_PI / 8), 1e-12);
  // The line first: the arc ends where the line starts, so it goes in front.
  const auto both = chainOfPicked(b, {ids[1], ids[0]});
  ASSERT_FALSE(core::isError(both));
  const detail::Chain& chain = core::valueOf(both);
  // The arc moves in front of the line, so the ids reverse the order they were picked in.
  EXPECT_EQ(chain.curveIds, (Ids{ids[0], ids[1]}));
  EXPECT_NEAR(chain.loop.pieces[0].bulge, std::tan(M_PI / 8), 1e-12);
  expectNear(chain.loop.pieces[0].start, {5, 0}, "arc start", 1e-12);
  EXPECT_TRUE(chain.loop.open);
}

TEST(ChainOf, AReversedArcNegatesItsBulge) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Line{{-3, 5}, {0, 5}}), draw(s, sketch::Arc{{0, 0}, 5, 0, M_PI / 2})};
  });
  // The line ends at (0, 5), where the arc ends, so the arc is run from end to start.
  const auto got = chainOfPicked(b, ids);
  ASSERT_FALSE(core::isError(got));
  const geom::ProfilePiece& arc = core::valueOf(got).loop.pieces.at(1);
  // Running the arc backwards keeps its size but flips the sign of its bulge.
  EXPECT_NEAR(arc.bulge, -std::tan(M_PI / 8), 1e-12);
  expectNear(arc.start, {0, 5}, "turned arc start", 1e-12);
  expectNear(arc.end, {5, 0}, "turned arc end", 1e-12);
}

TEST(ChainOf, EndsMeetBelowAMillionthOfAMillimetre) {
  const struct {
    double gap;
    bool chains;
  } cases[] = {{5e-7, true}, {2e-6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    Bench b;
    const auto [sketch, ids] = b.sketch([&](sketch::Sketch& s) {
      return Ids{draw(s, sketch::Line{{0, 0}, {5, 0}}), draw(s, sketch::Line{{5 + c.gap, 0}, {5, 4}})};
    });
    const auto got = chainOfPicked(b, ids);
    if (c.chains) {
      EXPECT_FALSE(core::isError(got));
    } else {
      testing::expectRefusal(got, core::code::refused, "Probe: Curves: the curves do not follow one another");
    }
  }
}

TEST(ChainOf, OnlyLinesAndArcsOfOneSketchAreTaken) {
  Bench b;
  const auto [first, mine] = b.sketch([](sketch::Sketch& s) {
    // The line is there to show that a good curve before a bad one does not stop the refusal.
    return Ids{draw(s, sketch::Line{{0, 0}, {5, 0}}), draw(s, sketch::Circle{{0, 0}, 2}),
               draw(s, sketch::Ellipse{{0, 0}, 1, 2, 0}), draw(s, sketch::Point{{1, 1}})};
  });
  const auto [second, theirs] = b.sketch([](sketch::Sketch& s) { return Ids{draw(s, sketch::Line{{5, 0}, {5, 5}})}; });
  const struct {
    Ids picked;
    const char* says;
  } cases[] = {
      {{mine[0], mine[1]}, "Probe: Curves: a circle cannot be used here (lines and arcs can)"},
      {{mine[2]}, "Probe: Curves: an ellipse cannot be used here (lines and arcs can)"},
      {{mine[3]}, "Probe: Curves: a point cannot be used here (lines and arcs can)"},
      {{mine[0], theirs[0]}, "Probe: Curves: the curves must be of one sketch"},
      {{theirs[0], mine[1]}, "Probe: Curves: the curves must be of one sketch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    testing::expectRefusal(chainOfPicked(b, c.picked), core::code::refused, c.says);
  }
}

TEST(ChainOf, AnUnsetInputIsAnEmptyChainInTheModelFrame) {
  Bench b;
  const auto got = chainOfPicked(b, {});
  ASSERT_FALSE(core::isError(got));
  const detail::Chain& chain = core::valueOf(got);
  EXPECT_TRUE(chain.loop.pieces.empty());
  EXPECT_TRUE(chain.curveIds.empty());
  // A default SketchFrame is expected when nothing is picked.
  EXPECT_EQ(chain.frame, model::SketchFrame{});
}

TEST(ChainOf, TakesTheFrameOfTheCurvesSketch) {
  Bench b;
  const model::ComponentId root = b.root();
  // The sketch is added on an explicit origin plane and filled through editSketch, so its frame
  // comes from the document.
  const FeatureId sketch = ok(b.d().addSketch(root, b.origin(root, 1), ""));
  Ids ids;
  (void)ok(b.d().editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    ids.push_back(draw(s, sketch::Line{{0, 0}, {1, 0}}));
    return true;
  }));
  const auto got = chainOfPicked(b, ids);
  ASSERT_FALSE(core::isError(got));
  // The chain must carry exactly the frame the document reports for that sketch.
  EXPECT_EQ(core::valueOf(got).frame, ok(b.d().sketchFrame(sketch)));
}

}  // namespace
}  // namespace torv::kest::features
