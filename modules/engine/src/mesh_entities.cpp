#include "torv/engine/mesh_entities.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "point_lists.hpp"

namespace torv::engine {

using math::Vector3;

namespace {

// A face number's vertex position from 0, or none. Magnitudes are taken in
// 64 bits: the magnitude of the most negative 32-bit number has no 32-bit form.
std::optional<std::size_t> vertexOf(std::int32_t number, std::size_t count) noexcept {
  const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(number)));
  if (magnitude == 0 || magnitude > count) return std::nullopt;
  return static_cast<std::size_t>(magnitude - 1);
}

struct FaceCorners {
  std::array<Vector3, 4> corners;
  std::int32_t hidden = 0;  // invisible-edge bits
};

std::optional<FaceCorners> faceCorners(const PolyfaceEntity& mesh, std::size_t index) {
  if (index >= mesh.faces.size()) return std::nullopt;
  const PolyfaceFace& f = mesh.faces[index];
  const std::size_t count = mesh.vertices.size();
  const auto a = vertexOf(f[0], count), b = vertexOf(f[1], count), c = vertexOf(f[2], count);
  if (!a || !b || !c) return std::nullopt;
  FaceCorners face;
  face.corners = {mesh.vertices[*a], mesh.vertices[*b], mesh.vertices[*c], mesh.vertices[*c]};
  if (f[3] != 0) {
    const auto e = vertexOf(f[3], count);
    if (!e) return std::nullopt;
    face.corners[3] = mesh.vertices[*e];
  }
  if (f[0] < 0) face.hidden |= 1;
  if (f[1] < 0) face.hidden |= 2;
  if (f[2] < 0) face.hidden |= 4;
  // A triangle's fourth edge is its third one again.
  if (f[3] < 0 || (f[3] == 0 && f[2] < 0)) face.hidden |= 8;
  return face;
}

// The test of Face3DEntity::isTriangle, without making an entity per face.
bool isTriangle(const std::array<Vector3, 4>& c) noexcept {
  const Vector3 d = c[3] - c[2];
  return std::fabs(d.x) <= 1e-10 && std::fabs(d.y) <= 1e-10 && std::fabs(d.z) <= 1e-10;
}

}  // namespace

std::unique_ptr<Face3DEntity> PolyfaceEntity::faceAsFace3D(std::size_t index) const {
  const auto face = faceCorners(*this, index);
  if (!face) return nullptr;
  const auto& c = face->corners;
  auto result = std::make_unique<Face3DEntity>(c[0], c[1], c[2], c[3]);
  result->edgeFlags = face->hidden;
  return result;
}

std::vector<std::array<Vector3, 2>> PolyfaceEntity::visibleEdges() const {
  std::vector<std::array<Vector3, 2>> edges;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const auto face = faceCorners(*this, i);
    if (!face) continue;
    const std::size_t n = isTriangle(face->corners) ? 3 : 4;
    for (std::size_t k = 0; k < n; ++k)
      if ((face->hidden & (1 << k)) == 0) edges.push_back({face->corners[k], face->corners[(k + 1) % n]});
  }
  return edges;
}

}  // namespace torv::engine
