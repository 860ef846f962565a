#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "torv/sketch/curve_sampling.hpp"
#include "torv/sketch/profile.hpp"

// The working data of one profile build, shared by its steps.
//
// Notation: a curve is a non-construction, non-point entity, indexed by its
// position among the curves; a vertex is a point that every curve point within
// 2 × tol of it joins; edge e runs along its curve from vertex va at ta to vb
// at tb (ta < tb); half-edge 2e walks it forwards, 2e + 1 backwards.
namespace torv::kest::sketch::detail {

// How the look-ups run: through grids and sorts, or by the plain scans that
// define the results. Both give the same Profiles bit for bit.
enum class Search { indexed, linear };

struct Edge {
  std::int32_t curve = 0;
  double ta = 0;
  double tb = 0;
  std::int32_t va = 0;
  std::int32_t vb = 0;
  bool alive = true;
};

struct Arrangement {
  double tol = 0;
  Search search = Search::indexed;
  std::vector<SampledCurve> curves;
  std::vector<std::vector<double>> splits;  // parameters per curve
  std::vector<math::Vector2> vertices;
  std::vector<std::array<std::int32_t, 2>> ends;  // open curves: first and last vertex; closed: -1
  std::vector<Edge> edges;
  std::vector<double> angles;  // leaving angle per half-edge

  [[nodiscard]] std::int32_t from(std::int32_t half) const noexcept {
    const Edge& e = edges[half >> 1];
    return (half & 1) ? e.vb : e.va;
  }
};

// Curves, splits, vertices, edges, overlaps and leaving angles.
[[nodiscard]] Arrangement arrange(const Sketch& sketch, double tol, Search search);
// The curve ends that meet no other edge, with their gaps.
[[nodiscard]] std::vector<OpenEnd> findOpenEnds(const Arrangement& a);
// Prunes dangling edges and bridges (marking them dead) and returns the faces
// as lists of half-edges.
[[nodiscard]] std::vector<std::vector<std::int32_t>> traceFaces(Arrangement& a);
// The regions of the traced faces, with holes, inside points and final order.
[[nodiscard]] std::vector<Region> makeRegions(const Arrangement& a,
                                              const std::vector<std::vector<std::int32_t>>& faces);
// Open curves joined end to end, and each closed curve alone.
[[nodiscard]] std::vector<Chain> findChains(const Arrangement& a);

[[nodiscard]] Profiles buildProfilesWith(const Sketch& sketch, double tol, Search search);

}  // namespace torv::kest::sketch::detail
