#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/sketch.hpp"

// What a sketch's curves bound: closed regions with their holes, chains of
// curves joined end to end, and the curve ends that meet nothing. Construction
// geometry and points take no part. Plain values; entities by id.
namespace torv::kest::sketch {

// The part of one curve between two vertices; from > to walks the curve
// against its own direction. Parameters are those of SampledCurve.
struct LoopPiece {
  std::uint64_t entity = 0;
  double from = 0;
  double to = 0;
  math::Vector2 start;  // the curve at from
  math::Vector2 end;    // the curve at to
};

struct Loop {
  std::vector<LoopPiece> pieces;  // in walking order, each ending where the next begins
  double area = 0;                // signed: positive counter-clockwise
  std::vector<math::Vector2> polygon;  // samples of the pieces, for inside tests
};

// Names a region across solves: the outline's entities with the direction it
// walks them, ascending by entity then not reversed first, and a point inside.
struct ProfileKey {
  struct Side {
    std::uint64_t entity = 0;
    bool reversed = false;
    [[nodiscard]] bool operator==(const Side&) const = default;
  };
  std::vector<Side> sides;
  math::Vector2 inside;
};

struct Region {
  Loop outer;               // counter-clockwise
  std::vector<Loop> holes;  // each clockwise; each island is also a region
  double area = 0;          // outer area less the holes
  math::Vector2 inside;     // inside the outline, in no hole

  [[nodiscard]] ProfileKey key() const;
  [[nodiscard]] bool contains(math::Vector2 p) const;
};

struct Chain {
  std::vector<std::uint64_t> entities;  // in walking order
  std::vector<bool> reversed;           // walked from its end to its start
  bool closed = false;
};

struct OpenEnd {
  std::uint64_t entity = 0;
  std::int32_t role = 1;  // 1 the curve's start, 2 its end
  math::Vector2 point;
  double gap = -1;  // to the nearest other open end; -1 when there is none
};

struct Profiles {
  std::vector<Region> regions;  // by smallest outline entity index, then inside x, y
  std::vector<Chain> chains;
  std::vector<OpenEnd> openEnds;  // by curve in sketch order, a start before an end
};

// Points within 2 × tol are one vertex; every caller passes 1e-6. Never fails.
[[nodiscard]] Profiles buildProfiles(const Sketch& sketch, double tol);
// The index in profiles.regions of the region the key names; notFound when
// no region is bounded by the key's sides in those directions.
[[nodiscard]] core::Result<std::uint64_t> findRegion(const Profiles& profiles, const ProfileKey& key);
// The polygon is closed (its last point joins its first); 0 for no points.
[[nodiscard]] int windingNumber(const std::vector<math::Vector2>& polygon, math::Vector2 p) noexcept;

}  // namespace torv::kest::sketch
