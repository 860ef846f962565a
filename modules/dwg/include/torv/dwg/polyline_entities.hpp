#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// Lightweight polylines, and the polylines whose vertices are entities of
// their own in the files (2D and 3D polylines, polygon and polyface meshes).
namespace kdraw {

struct LwPolylineVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
};

struct LwPolylineEntity : EntityBase<LwPolylineEntity, entitykind::lwPolyline> {
  std::vector<LwPolylineVertex> vertices;
  bool closed = false;
  double constantWidth = 0.0;
  double elevation = 0.0;
  bool plinegen = false;  // the linetype pattern runs over the whole polyline
  Point3 normal{0, 0, 1};
};

struct PolylineVertex {
  Point3 position;
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
  std::int32_t flags = 0;  // the VERTEX's own flags
};

namespace meshkind {
inline constexpr std::uint8_t none = 0, polygon = 1, polyface = 2;
}

struct PolylineEntity : EntityBase<PolylineEntity, entitykind::polyline> {
  std::vector<PolylineVertex> vertices;  // a polyface mesh's face records excluded
  bool closed = false;                   // a polygon mesh: closed in the M direction
  bool is3d = false;
  bool curveFit = false;
  bool splineFit = false;
  bool plinegen = false;
  std::uint8_t meshKind = meshkind::none;
  std::int32_t mCount = 0;
  std::int32_t nCount = 0;
  std::int32_t mDensity = 0;
  std::int32_t nDensity = 0;
  std::int32_t curveType = 0;  // curves and smooth surface type
  bool closedN = false;
  // A polyface mesh's faces: 1-based vertex numbers, negative where the edge
  // from that corner is invisible, 0 for no corner.
  std::vector<std::array<std::int32_t, 4>> faces;
  Point3 normal{0, 0, 1};
  // The VERTEX entities in file order, the vertices before the face records.
  std::vector<std::uint64_t> vertexHandles;
  std::uint64_t seqendHandle = 0;
};

}  // namespace kdraw
