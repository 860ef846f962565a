// The loose ends of a sketch's outline and its chains of curves joined end to end.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "profile_build.hpp"

namespace torv::kest::sketch::detail {
namespace {

using math::Vector2;

// The nearest other end of each open end. The indexed form sweeps the ends by
// x and stops once the x gap alone exceeds the best distance (with a margin
// for the rounding of the distance), giving the same minimum as the scan.
void setGaps(std::vector<OpenEnd>& ends, Search search) {
  std::size_t n = ends.size();
  if (search == Search::linear) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        double d = math::distance(ends[i].point, ends[j].point);
        if (j != i && (ends[i].gap < 0 || d < ends[i].gap)) ends[i].gap = d;
      }
    }
    return;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return ends[x].point.x < ends[y].point.x; });
  for (std::size_t at = 0; at < n; ++at) {
    OpenEnd& e = ends[order[at]];
    auto look = [&](std::size_t other) {
      double dx = std::fabs(ends[other].point.x - e.point.x);
      if (e.gap >= 0 && dx > e.gap * (1 + 1e-12)) return false;
      double d = math::distance(e.point, ends[other].point);
      if (e.gap < 0 || d < e.gap) e.gap = d;
      return true;
    };
    for (std::size_t j = at + 1; j < n && look(order[j]);) ++j;
    for (std::size_t j = at; j > 0 && look(order[j - 1]);) --j;
  }
}

struct CurveEnd {
  std::int32_t curve;
  bool atStart;
};

// Per vertex, the ends of open curves there: by curve, a start before an end.
std::vector<std::vector<CurveEnd>> openCurveEnds(const Arrangement& a) {
  std::vector<std::vector<CurveEnd>> at(a.vertices.size());
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    if (a.curves[k].closed) continue;
    at[a.ends[k][0]].push_back({static_cast<std::int32_t>(k), true});
    at[a.ends[k][1]].push_back({static_cast<std::int32_t>(k), false});
  }
  return at;
}

class ChainWalk {
 public:
  explicit ChainWalk(const Arrangement& a) : a_(a), endsAt_(openCurveEnds(a)), taken_(a.curves.size(), false) {}

  [[nodiscard]] bool taken(std::size_t k) const { return taken_[k]; }

  Chain walk(std::int32_t c) {
    Chain chain;
    if (a_.curves[c].closed) {
      taken_[c] = true;
      return {{a_.curves[c].entity}, {false}, true};
    }
    auto [first, reversed, cycle] = walkBack(c);
    std::int32_t cur = first;
    for (std::size_t step = 0; step < a_.curves.size(); ++step) {
      chain.entities.push_back(a_.curves[cur].entity);
      chain.reversed.push_back(reversed);
      taken_[cur] = true;
      const CurveEnd* next = neighbour(cur, a_.ends[cur][reversed ? 0 : 1]);
      if (!next || taken_[next->curve]) break;
      cur = next->curve;
      reversed = !next->atStart;
    }
    chain.closed = cycle || (chain.entities.size() == 1 && a_.ends[first][0] == a_.ends[first][1]);
    return chain;
  }

 private:
  struct Start {
    std::int32_t curve;
    bool reversed;
    bool cycle;
  };

  // The first other open curve with an end at v when exactly two ends meet there.
  const CurveEnd* neighbour(std::int32_t cur, std::int32_t v) const {
    const auto& list = endsAt_[v];
    if (list.size() != 2) return nullptr;
    for (const auto& e : list) {
      if (e.curve != cur) return &e;
    }
    return nullptr;
  }

  Start walkBack(std::int32_t c) const {
    std::int32_t cur = c;
    bool reversed = false;
    for (std::size_t step = 0; step < a_.curves.size(); ++step) {
      const CurveEnd* prev = neighbour(cur, a_.ends[cur][reversed ? 1 : 0]);
      if (!prev) break;
      if (prev->curve == c) return {c, false, true};
      cur = prev->curve;
      reversed = prev->atStart;
    }
    return {cur, reversed, false};
  }

  const Arrangement& a_;
  std::vector<std::vector<CurveEnd>> endsAt_;
  std::vector<bool> taken_;
};

}  // namespace

std::vector<OpenEnd> findOpenEnds(const Arrangement& a) {
  std::vector<std::int32_t> degree(a.vertices.size(), 0);
  for (const auto& e : a.edges) {
    if (e.alive) ++degree[e.va], ++degree[e.vb];
  }
  std::vector<OpenEnd> ends;
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    const auto& c = a.curves[k];
    if (c.closed) continue;
    if (degree[a.ends[k][0]] == 1) ends.push_back({c.entity, 1, c.pointAt(c.t0), -1});
    if (degree[a.ends[k][1]] == 1) ends.push_back({c.entity, 2, c.pointAt(c.t1), -1});
  }
  setGaps(ends, a.search);
  return ends;
}

std::vector<Chain> findChains(const Arrangement& a) {
  ChainWalk walker(a);
  std::vector<Chain> chains;
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    if (!walker.taken(k)) chains.push_back(walker.walk(static_cast<std::int32_t>(k)));
  }
  return chains;
}

}  // namespace torv::kest::sketch::detail
