// The faces of the arrangement: dangling edges and bridges removed, every
// face walked with its inside on the left by turning at each vertex to the
// half-edge just clockwise of the one arrived by.
#include <algorithm>
#include <deque>

#include "profile_build.hpp"

namespace torv::kest::sketch::detail {
namespace {

std::vector<std::int32_t> degrees(const Arrangement& a) {
  std::vector<std::int32_t> degree(a.vertices.size(), 0);
  for (const auto& e : a.edges) {
    if (e.alive) ++degree[e.va], ++degree[e.vb];
  }
  return degree;
}

// Rounds of "every edge at a vertex of degree 1 dies", until one kills nothing.
void pruneByRounds(Arrangement& a) {
  for (bool removed = true; removed;) {
    removed = false;
    auto degree = degrees(a);
    for (auto& e : a.edges) {
      if (e.alive && (degree[e.va] == 1 || degree[e.vb] == 1)) e.alive = false, removed = true;
    }
  }
}

// The same edges die when peeled one vertex at a time: what is left either
// way is the largest part of the graph with no vertex of degree 1.
void pruneByQueue(Arrangement& a) {
  auto degree = degrees(a);
  std::vector<std::vector<std::int32_t>> at(a.vertices.size());
  std::deque<std::int32_t> queue;
  for (std::size_t e = 0; e < a.edges.size(); ++e) {
    if (!a.edges[e].alive) continue;
    at[a.edges[e].va].push_back(static_cast<std::int32_t>(e));
    at[a.edges[e].vb].push_back(static_cast<std::int32_t>(e));
  }
  for (std::size_t v = 0; v < degree.size(); ++v) {
    if (degree[v] == 1) queue.push_back(static_cast<std::int32_t>(v));
  }
  while (!queue.empty()) {
    std::int32_t v = queue.front();
    queue.pop_front();
    if (degree[v] != 1) continue;
    for (std::int32_t e : at[v]) {
      Edge& edge = a.edges[e];
      if (!edge.alive) continue;
      edge.alive = false;
      --degree[edge.va], --degree[edge.vb];
      std::int32_t other = edge.va == v ? edge.vb : edge.va;
      if (degree[other] == 1) queue.push_back(other);
      break;
    }
  }
}

struct Trace {
  std::vector<std::vector<std::int32_t>> loops;
  std::vector<std::int32_t> loopOf;  // per half-edge, -1 when not walked
};

Trace trace(const Arrangement& a) {
  std::size_t halves = a.edges.size() * 2;
  std::vector<std::vector<std::int32_t>> leaving(a.vertices.size());
  for (std::size_t h = 0; h < halves; ++h) {
    if (a.edges[h >> 1].alive) leaving[a.from(static_cast<std::int32_t>(h))].push_back(static_cast<std::int32_t>(h));
  }
  std::vector<std::int32_t> position(halves, -1);
  for (auto& list : leaving) {
    std::stable_sort(list.begin(), list.end(), [&](std::int32_t x, std::int32_t y) { return a.angles[x] < a.angles[y]; });
    for (std::size_t p = 0; p < list.size(); ++p) position[list[p]] = static_cast<std::int32_t>(p);
  }
  Trace t{{}, std::vector<std::int32_t>(halves, -1)};
  for (std::size_t start = 0; start < halves; ++start) {
    if (!a.edges[start >> 1].alive || t.loopOf[start] >= 0) continue;
    auto number = static_cast<std::int32_t>(t.loops.size());
    t.loops.emplace_back();
    for (auto h = static_cast<std::int32_t>(start); t.loopOf[h] < 0;) {
      t.loopOf[h] = number;
      t.loops.back().push_back(h);
      std::int32_t r = h ^ 1;
      const auto& list = leaving[a.from(r)];
      auto n = static_cast<std::int32_t>(list.size());
      h = list[(position[r] - 1 + n) % n];
    }
  }
  return t;
}

}  // namespace

std::vector<std::vector<std::int32_t>> traceFaces(Arrangement& a) {
  for (;;) {
    if (a.search == Search::linear) {
      pruneByRounds(a);
    } else {
      pruneByQueue(a);
    }
    Trace t = trace(a);
    if (t.loops.empty()) return {};
    bool removed = false;
    for (std::size_t e = 0; e < a.edges.size(); ++e) {
      Edge& edge = a.edges[e];
      if (edge.alive && t.loopOf[2 * e] == t.loopOf[2 * e + 1]) edge.alive = false, removed = true;
    }
    if (!removed) return std::move(t.loops);
  }
}

}  // namespace torv::kest::sketch::detail
