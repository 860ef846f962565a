#pragma once

// Planar faces with many holes split into tiles for meshing and for
// hidden-line removal.

#include <functional>
#include <vector>

#include <TopoDS_Face.hxx>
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

struct TilingOptions {
  // Marks every seam as of unbroken continuity between the coplanar faces on
  // its two sides, so that the hidden-line kernel never draws it.
  bool smoothSeams = false;
  // Only the faces this accepts are tiled; every face when empty.
  std::function<bool(const TopoDS_Face&)> accepts;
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
//
// The hidden-line kernel classifies every edge it tests against a face over
// all of the face's boundaries, so a plate drilled n times costs it n² there;
// with `smoothSeams` an edge meets only the tiles near it.
[[nodiscard]] TiledShape withHoledFacesTiled(const TopoDS_Shape& shape, const TilingOptions& options = {});

}  // namespace torv::geom
