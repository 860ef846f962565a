/*
 * Computes bounds, transforms, copies, nearest-point queries and grips for grid meshes and
 * polyface meshes. A grid mesh keeps its vertices row by row, `cols` per row, and `vertexIndex`
 * turns a row and column into a list position, refusing products that overflow and positions past
 * the end of the list. Distance and closest point feed mesh segments into a `NearestSearch`: every
 * grid line that exists for a grid mesh, and only the visible face edges for a polyface. A grid
 * mesh's grips are its existing corners. A polyface's grips are all of its vertices, in list
 * order.
 */
#include <algorithm>
#include <array>
#include <limits>

#include "nearest_search.hpp"
#include "point_lists.hpp"
#include "torv/engine/mesh_entities.hpp"

namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

// Offers the mesh lines that exist, rows first, then columns. The counts
// come from files and may promise far more vertices than the list holds, so
// every loop stops where the list ends: the work is bounded by the list.
void offerMeshLines(const MeshEntity& mesh, NearestSearch& search) noexcept {
  const auto& v = mesh.vertices;
  // Widened to 64 bits so that row and column arithmetic on counts read from files cannot wrap.
  const std::uint64_t rows = mesh.rows, cols = mesh.cols, size = v.size();
  auto segment = [&](std::size_t a, std::size_t b) { search.offerSegment(flatPoint(v[a]), flatPoint(v[b]), 1e-10); };
  for (std::uint64_t i = 0; i < rows; ++i) {
    // A row starts at i × cols, which grows with i, so the first row that starts past the list
    // ends the loop.
    const auto rowStart = mesh.vertexIndex(i, 0);
    if (!rowStart) break;  // later rows start later still
    // Only the vertices of this row that the list actually holds. For example, cols 4 and 10
    // vertices give row 2 a start of 8 and present 2, so the only segment is 8–9.
    const std::uint64_t present = std::min<std::uint64_t>(cols, size - *rowStart);
    for (std::uint64_t j = 0; j + 1 < present; ++j) segment(*rowStart + j, *rowStart + j + 1);
    // The closing segment of a row is drawn only when the whole row exists.
    if (mesh.closedN && cols > 1 && present == cols) segment(*rowStart + cols - 1, *rowStart);
  }
  // Column j begins at index j, so no column at or past the list size has any vertex.
  for (std::uint64_t j = 0; j < cols && j < size; ++j) {
    for (std::uint64_t i = 0; i + 1 < rows; ++i) {
      const auto below = mesh.vertexIndex(i + 1, j);
      if (!below) break;
      // Row i comes before row i + 1 in the list, so this lookup succeeds whenever `below` did.
      segment(*mesh.vertexIndex(i, j), *below);
    }
    if (mesh.closedM && rows > 1)
      if (const auto last = mesh.vertexIndex(rows - 1, j)) segment(*last, static_cast<std::size_t>(j));
  }
}

// The corner vertices in grip order, the missing ones left out.
std::vector<std::size_t> cornerIndices(const MeshEntity& mesh) {
  std::vector<std::size_t> corners;
  // An empty grid would make `rows - 1` or `cols - 1` wrap around to the largest value.
  if (mesh.vertices.empty() || mesh.rows == 0 || mesh.cols == 0) return corners;
  const std::uint64_t lastRow = mesh.rows - 1, lastColumn = mesh.cols - 1;
  // A single row or column repeats corners. For example, rows 1 and cols 3 give indices 0, 2, 0,
  // 2, so grip 2 moves the same vertex as grip 0.
  for (const auto& [row, column] : std::array<std::array<std::uint64_t, 2>, 4>{
           {{0, 0}, {0, lastColumn}, {lastRow, 0}, {lastRow, lastColumn}}})
    if (const auto index = mesh.vertexIndex(row, column)) corners.push_back(*index);
  return corners;
}

}  // namespace

std::optional<std::size_t> MeshEntity::vertexIndex(std::uint64_t row, std::uint64_t column) const noexcept {
  std::uint64_t index = 0;
  // Returns nothing when `row × cols + column` overflows 64 bits, rather than wrapping to a small
  // index.
  if (__builtin_mul_overflow(row, cols, &index) || __builtin_add_overflow(index, column, &index)) return std::nullopt;
  if (index >= vertices.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

math::Bounds2 MeshEntity::bounds() const { return boxOfFlatPoints(vertices); }

void MeshEntity::transform(const math::Matrix4& m) { mapPoints(m, vertices); }

std::unique_ptr<Entity> MeshEntity::clone() const {
  auto copy = std::make_unique<MeshEntity>(rows, cols, vertices, closedM, closedN);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double MeshEntity::distanceTo(Vector2 p) const {
  // A grid with no rows or columns is as far away as possible.
  if (rows == 0 || cols == 0) return std::numeric_limits<double>::max();
  NearestSearch search(p);
  offerMeshLines(*this, search);
  return search.distance();
}

Vector2 MeshEntity::closestPoint(Vector2 p) const {
  if (rows == 0 || cols == 0) return {};
  NearestSearch search(p);
  offerMeshLines(*this, search);
  // When no segment was offered, the origin is returned.
  return search.found() ? search.best() : Vector2{};
}

std::vector<Vector2> MeshEntity::gripPoints() const {
  std::vector<Vector2> grips;
  for (const std::size_t i : cornerIndices(*this)) grips.push_back(flatPoint(vertices[i]));
  return grips;
}

void MeshEntity::moveGrip(std::size_t index, Vector2 target) {
  const std::vector<std::size_t> corners = cornerIndices(*this);
  if (index < corners.size()) moveFlatPointAt(vertices, corners[index], target);
}

math::Bounds2 PolyfaceEntity::bounds() const { return boxOfFlatPoints(vertices); }

void PolyfaceEntity::transform(const math::Matrix4& m) { mapPoints(m, vertices); }

std::unique_ptr<Entity> PolyfaceEntity::clone() const {
  auto copy = std::make_unique<PolyfaceEntity>(vertices, faces);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 PolyfaceEntity::closestPoint(Vector2 p) const {
  // An empty polyface answers with the query point itself.
  if (vertices.empty()) return p;
  NearestSearch search(p);
  for (const auto& edge : visibleEdges()) search.offerSegment(flatPoint(edge[0]), flatPoint(edge[1]), 1e-10);
  // When every edge is hidden or no face resolves, the result falls back to the first vertex.
  return search.found() ? search.best() : flatPoint(vertices.front());
}

std::vector<Vector2> PolyfaceEntity::gripPoints() const { return flatPoints(vertices); }

void PolyfaceEntity::moveGrip(std::size_t index, Vector2 target) { moveFlatPointAt(vertices, index, target); }

}  // namespace torv::engine
