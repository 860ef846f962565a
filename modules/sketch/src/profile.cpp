// Profiles of a sketch, and finding a stored profile's region again by its key.
#include <algorithm>

#include "profile_build.hpp"
#include "torv/core/error.hpp"

namespace torv::kest::sketch {

namespace detail {

// The arrangement is built once and shared: open ends, traced faces (turned into regions) and
// chains are all read from it.
Profiles buildProfilesWith(const Sketch& sketch, double tol, Search search) {
  Arrangement a = arrange(sketch, tol, search);
  Profiles p;
  p.openEnds = findOpenEnds(a);
  auto faces = traceFaces(a);
  p.regions = makeRegions(a, faces);
  p.chains = findChains(a);
  return p;
}

}  // namespace detail

Profiles buildProfiles(const Sketch& sketch, double tol) {
  return detail::buildProfilesWith(sketch, tol, detail::Search::indexed);
}

// Counts signed crossings of a rightward ray from p: an edge rising past p with p on its left adds
// 1, one falling with p on its right subtracts 1. A counter-clockwise unit square around (0.5,
// 0.5) gives 1; clockwise gives -1; an empty polygon gives 0.
int windingNumber(const std::vector<math::Vector2>& polygon, math::Vector2 p) noexcept {
  int winding = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    math::Vector2 a = polygon[i];
    math::Vector2 b = polygon[(i + 1) % polygon.size()];
    double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    // The half-open test (a.y ≤ p.y < b.y) counts a vertex at p's height once, not twice.
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0) ++winding;
    } else if (b.y <= p.y && side < 0) {
      --winding;
    }
  }
  return winding;
}

bool Region::contains(math::Vector2 p) const {
  if (windingNumber(outer.polygon, p) == 0) return false;
  return std::none_of(holes.begin(), holes.end(), [&](const Loop& h) { return windingNumber(h.polygon, p) != 0; });
}

// Only the outer boundary's pieces count, each as entity plus direction; sorting and deduplicating
// make the key independent of where the loop starts and of repeated pieces.
ProfileKey Region::key() const {
  ProfileKey k;
  for (const auto& piece : outer.pieces) k.sides.push_back({piece.entity, piece.from > piece.to});
  std::sort(k.sides.begin(), k.sides.end(), [](const ProfileKey::Side& x, const ProfileKey::Side& y) {
    return x.entity != y.entity ? x.entity < y.entity : x.reversed < y.reversed;
  });
  k.sides.erase(std::unique(k.sides.begin(), k.sides.end()), k.sides.end());
  k.inside = inside;
  return k;
}

// Several regions can share the same sides; the stored inside point then picks one.
core::Result<std::uint64_t> findRegion(const Profiles& profiles, const ProfileKey& key) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < profiles.regions.size(); ++i) {
    if (profiles.regions[i].key().sides == key.sides) candidates.push_back(i);
  }
  if (candidates.empty()) {
    return core::notFound("the profile is no longer there: no region is bounded by those curves in that way");
  }
  if (candidates.size() == 1) return std::uint64_t{candidates.front()};
  for (std::size_t i : candidates) {
    if (profiles.regions[i].contains(key.inside)) return std::uint64_t{i};
  }
  // No candidate contains the point: the nearest inside point wins, ties going to the earliest
  // region.
  std::size_t best = candidates.front();
  for (std::size_t i : candidates) {
    if (math::distance(profiles.regions[i].inside, key.inside) <
        math::distance(profiles.regions[best].inside, key.inside)) {
      best = i;
    }
  }
  return std::uint64_t{best};
}

}  // namespace torv::kest::sketch
