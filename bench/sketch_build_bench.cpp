#include <benchmark/benchmark.h>

#include <cstdint>

#include "torv/sketch/sketch.hpp"

// Building a sketch through its public edits, as drawing tools, scripts and
// the design file reader do: N rectangles of four lines, each joined corner to
// corner, two sides horizontal and two vertical, with a width and a height.
// The time per rectangle should not grow with N.
namespace {

using namespace torv::kest::sketch;
using torv::math::Vector2;

std::uint64_t idOf(torv::core::Result<std::uint64_t> r) {
  return torv::core::isError(r) ? 0 : torv::core::valueOf(r);
}

Constraint relation(ConstraintKind kind, std::vector<PointRef> points, std::vector<std::uint64_t> entities,
                    double value = 0) {
  return Constraint{0, kind, std::move(points), std::move(entities), value, false, 0, 0};
}

bool addRectangle(Sketch& s, std::size_t k) {
  const double x = 10.0 * static_cast<double>(k % 1000);
  const double y = 10.0 * static_cast<double>(k / 1000);
  const Vector2 corner[4] = {{x, y}, {x + 4, y}, {x + 4, y + 3}, {x, y + 3}};
  std::uint64_t side[4];
  for (int i = 0; i < 4; ++i) side[i] = idOf(s.addEntity(Line{corner[i], corner[(i + 1) % 4]}, false));
  std::uint64_t made = 0;
  for (int i = 0; i < 4; ++i) {
    made += idOf(s.addConstraint(
        relation(ConstraintKind::coincident, {{side[i], PointRole::end, 0}, {side[(i + 1) % 4], PointRole::start, 0}}, {})));
  }
  made += idOf(s.addConstraint(relation(ConstraintKind::horizontal, {}, {side[0]})));
  made += idOf(s.addConstraint(relation(ConstraintKind::vertical, {}, {side[1]})));
  made += idOf(s.addConstraint(relation(ConstraintKind::horizontal, {}, {side[2]})));
  made += idOf(s.addConstraint(relation(ConstraintKind::vertical, {}, {side[3]})));
  made += idOf(s.addConstraint(relation(ConstraintKind::distance,
                                        {{side[0], PointRole::start, 0}, {side[0], PointRole::end, 0}}, {}, 4)));
  made += idOf(s.addConstraint(relation(ConstraintKind::distance,
                                        {{side[1], PointRole::start, 0}, {side[1], PointRole::end, 0}}, {}, 3)));
  return side[3] != 0 && made != 0;
}

void BM_BuildDimensionedRectangles(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    Sketch s;
    for (std::size_t k = 0; k < count; ++k) {
      if (!addRectangle(s, k)) state.SkipWithError("a rectangle was refused");
    }
    benchmark::DoNotOptimize(s.constraints.data());
    state.PauseTiming();
    s = Sketch();  // freeing the lists is not building
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.SetLabel("items are rectangles");
}
BENCHMARK(BM_BuildDimensionedRectangles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
