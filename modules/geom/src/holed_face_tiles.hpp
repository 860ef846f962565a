#pragma once

// Planar faces with many holes split into tiles for meshing.

#include <vector>

#include <TopoDS_Shape.hxx>

namespace torv::geom {

// A planar face with at least this many inner wires is tiled.
inline constexpr int kLeastHolesToTile = 64;

struct TiledShape {
  // The input itself when no face was tiled.
  TopoDS_Shape shape;
  // For each face of `shape` in its map order (occt::indexedFaces), the
  // 0-based index of the input's face it covers all or part of.
  std::vector<int> faceOf;
  bool tiled = false;
};

// The shape with each planar face of `kLeastHolesToTile` holes or more
// replaced by a frame and a grid of tiles on the same plane. The kernel's
// mesher works a face's boundaries all at once, and its time and memory grow
// much faster than the number of holes; a tile holds a few holes, so a plate
// drilled thousands of times meshes tile by tile.
//
// The tiles cover exactly the face they replace: every edge of the input
// stays as it is (no hole or outer edge is cut) and the only new edges are
// the tile seams, straight lines between holes inside the face. A face whose
// holes leave no straight gap across it, or whose outer boundary comes near
// the tiles, stays whole. The input is not changed, but the new faces share
// its edges and its faces not tiled: mesh a copy of the result.
[[nodiscard]] TiledShape withHoledFacesTiled(const TopoDS_Shape& shape);

}  // namespace torv::geom
