#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "torv/geom/body.hpp"

namespace torv::geom {

// What made one face of a tool body. `kind`: 0 none found, 1 start cap,
// 2 end cap, 3 side face made by piece `piece` of loop `loop`. `side` is 1 on
// side faces of a feature's second side; `pathPiece` is the path piece a
// sweep's side face runs along (-1 otherwise).
struct FaceOrigin {
  std::int32_t kind = 0;
  std::int32_t loop = -1;
  std::int32_t piece = -1;
  std::int32_t side = 0;
  std::int32_t pathPiece = -1;
  [[nodiscard]] bool operator==(const FaceOrigin&) const = default;
};

// A tool body with one FaceOrigin per face (in face-index order) and, for
// surface tools, (edge index, role) pairs of its boundary edges: role 0 start
// edge on the profile, 1 end edge, 2 and 3 side edges swept from the first
// and last vertex of an open profile.
struct ProfileSweep {
  Body body;
  std::vector<FaceOrigin> faces;
  std::vector<std::pair<int, int>> edges;

  ProfileSweep() = default;
  ProfileSweep(const ProfileSweep&) = default;
  ProfileSweep& operator=(const ProfileSweep&) = default;
  // Leaves the source with an empty body and empty lists.
  ProfileSweep(ProfileSweep&& other) noexcept { *this = std::move(other); }
  ProfileSweep& operator=(ProfileSweep&& other) noexcept {
    body = std::exchange(other.body, Body{});
    faces = std::exchange(other.faces, {});
    edges = std::exchange(other.edges, {});
    return *this;
  }
};

}  // namespace torv::geom
