/*
 * Producers for 3D and mesh-like entities, each of which appends polylines to list.wires and
 * touches no other geometry. Faces, 3D polylines and sections copy their points, closing loops by
 * repeating the first point. Meshes walk rows and columns of a vertex grid without reading past
 * the vertex list. Polyface and subdivision meshes turn each edge pair into a two-point wire.
 * Solids use their stored wireframe, or one extracted at the drawing's ISOLINES density and cached
 * on the entity.
 */
#include <algorithm>

#include "display_producers.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::render::detail {
namespace {

using math::Vector3;

// The density at which the solid's stored wireframe is used as is; also the density used when no
// drawing is set.
constexpr std::int32_t kSolidWireframeDensity = 4;
// Upper bound of the clamp applied to ISOLINES.
constexpr std::int32_t kMostIsolines = 2047;

void appendEdges(const std::vector<std::array<Vector3, 2>>& edges, DisplayList& list) {
  for (const auto& e : edges) list.wires.push_back({e[0], e[1]});
}

}  // namespace

// Both shapes close by repeating corner 0: a triangle gives a 4-point wire, a quad a 5-point one.
void appendFace3D(const engine::Face3DEntity& face, DisplayList& list) {
  const auto& c = face.corners;
  if (face.isTriangle())
    list.wires.push_back({c[0], c[1], c[2], c[0]});
  else
    list.wires.push_back({c[0], c[1], c[2], c[3], c[0]});
}

void appendPolyline3D(const engine::Polyline3DEntity& polyline, DisplayList& list) {
  // Fewer than two vertices draws nothing; a closed 4-vertex polyline becomes a 5-point wire.
  if (polyline.vertices.size() < 2) return;
  std::vector<Vector3> wire = polyline.vertices;
  if (polyline.closed) wire.push_back(wire.front());
  list.wires.push_back(std::move(wire));
}

// Rows, then columns. The counts come from files: the walks step through
// the vertex list and end at its end, whatever rows x cols claims, so no
// product of the counts is formed and nothing is read past the list.
void appendMesh(const engine::MeshEntity& mesh, DisplayList& list) {
  const auto& v = mesh.vertices;
  const std::size_t size = v.size();
  const std::uint64_t rows = mesh.rows, cols = mesh.cols;
  if (rows == 0 || cols == 0 || size == 0) return;
  const auto appendWalk = [&](std::uint64_t start, std::uint64_t step, std::uint64_t count, bool closed) {
    std::vector<Vector3> wire;
    // E.g. 10 vertices, cols 4, rows 3: rows start at 0, 4 and 8, and the last gets only v[8] and
    // v[9]; column 2 gets v[2] and v[6], since 10 - 6 <= 4 stops it.
    for (std::uint64_t k = 0, at = start; k < count && at < size; ++k) {
      wire.push_back(v[at]);
      // Comparing size - at, never at + step, keeps huge counts from overflowing; at < size holds
      // here, so the subtraction cannot wrap.
      if (size - at <= step) break;  // the next one lies past the list
      at += step;
    }
    if (wire.empty()) return;
    // The closing point is added even when the walk stopped short of count.
    if (closed) wire.push_back(v[start]);
    list.wires.push_back(std::move(wire));
  };
  for (std::uint64_t i = 0, start = 0; i < rows && start < size; ++i) {
    appendWalk(start, 1, cols, mesh.closedN);
    if (size - start <= cols) break;
    start += cols;
  }
  // j < size keeps a column start inside the list when cols exceeds the vertex count.
  for (std::uint64_t j = 0; j < cols && j < size; ++j) appendWalk(j, cols, rows, mesh.closedM);
}

void appendSolid3D(engine::Solid3DEntity& solid, DisplayList& list, const BuildContext& context) {
  std::int32_t density = context.drawing ? context.drawing->intVariable("ISOLINES") : kSolidWireframeDensity;
  // E.g. a negative ISOLINES gives 0 and a value of 5000 gives 2047.
  density = std::clamp(density, 0, kMostIsolines);
  const engine::Solid3DEntity::Wireframe* wireframe = &solid.wireframe;
  if (density != kSolidWireframeDensity) {
    // The cached wireframe is reused while its density matches; any other density re-extracts from
    // the solid's sab and sat data and replaces the cache on the entity.
    if (!solid.isolineCache || solid.isolineCacheDensity != density) {
      solid.isolineCache = std::make_shared<const engine::Solid3DEntity::Wireframe>(
          geom::acis::extractWireframe(solid.sab, solid.sat, density));
      solid.isolineCacheDensity = density;
    }
    wireframe = solid.isolineCache.get();
  }
  for (const auto& polyline : *wireframe)
    if (polyline.size() >= 2) list.wires.push_back(polyline);
}

void appendPolyface(const engine::PolyfaceEntity& mesh, DisplayList& list) { appendEdges(mesh.visibleEdges(), list); }

void appendSection(const engine::SectionEntity& section, DisplayList& list) {
  if (section.vertices.size() >= 2) list.wires.push_back(section.vertices);
}

void appendSubDMesh(const engine::SubDMeshEntity& mesh, DisplayList& list) { appendEdges(mesh.edges(), list); }

}  // namespace torv::render::detail
