#pragma once

// Tracing the faces of a swept tool back to the caps and profile pieces.

#include <utility>
#include <vector>

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepPrimAPI_MakeSweep.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>

#include "occt_bridge.hpp"
#include "profile_internal.hpp"
#include "torv/geom/profile_sweep.hpp"

namespace torv::geom {

inline constexpr FaceOrigin kStartCap{1, -1, -1, 0, -1};
inline constexpr FaceOrigin kEndCap{2, -1, -1, 0, -1};
[[nodiscard]] inline FaceOrigin sideOrigin(const PieceEdge& p) { return {3, p.loop, p.piece, 0, -1}; }

// One record per face of `body`. `history` (may be null) is an operation
// applied after the sweep, whose Modified and Generated lists carry records
// on. Kernel exceptions pass.
[[nodiscard]] std::vector<FaceOrigin> faceOrigins(const Body& body, const TopoDS_Shape& profile,
                                                  const std::vector<PieceEdge>& pieceEdges,
                                                  BRepPrimAPI_MakeSweep& sweep, BRepBuilderAPI_MakeShape* history,
                                                  bool caps);

// The PieceEdge whose point is nearest the edge's midpoint, within 1e-6.
[[nodiscard]] const PieceEdge* nearestPieceEdge(const TopoDS_Edge& edge, const std::vector<PieceEdge>& pieceEdges);

// For edges that left the profile plane: the midpoint projected onto the
// plane finds the profile edge (within 1e-6) whose PieceEdge answers.
class PieceEdgeViaPlane {
 public:
  PieceEdgeViaPlane(const std::vector<PieceEdge>& pieceEdges, const gp_Pnt& origin, const gp_Dir& normal,
                    const TopoDS_Face& profile)
      : pieceEdges_(pieceEdges), origin_(origin), normal_(normal), profile_(profile) {}
  [[nodiscard]] const PieceEdge* operator()(const TopoDS_Edge& edge) const;

 private:
  const std::vector<PieceEdge>& pieceEdges_;
  gp_Pnt origin_;
  gp_Dir normal_;
  TopoDS_Face profile_;
};

// (edge index, role) of a surface tool's boundary edges swept from `wire`:
// with `ends`, each profile edge's first (0) and last (1) image; for an open
// wire the shapes swept from its first (2) and last (3) vertex. Only edges of
// the body's map that `keep(index)` accepts are listed.
template <class Sweep, class Keep>
[[nodiscard]] std::vector<std::pair<int, int>> boundaryEdgeRoles(const Body& body, const TopoDS_Wire& wire,
                                                                 Sweep& sweep, bool ends, Keep keep) {
  const TopTools_IndexedMapOfShape map = occt::indexedEdges(body.shape());
  std::vector<std::pair<int, int>> roles;
  const auto append = [&](const TopoDS_Shape& shape, int role) {
    const int index = map.FindIndex(shape);
    if (index > 0 && keep(index - 1)) roles.emplace_back(index - 1, role);
  };
  for (TopExp_Explorer it(wire, TopAbs_EDGE); ends && it.More(); it.Next()) {
    append(sweep.FirstShape(it.Current()), 0);
    append(sweep.LastShape(it.Current()), 1);
  }
  if (BRep_Tool::IsClosed(wire) || wire.Closed()) return roles;
  TopoDS_Vertex first, last;
  TopExp::Vertices(wire, first, last);
  for (const TopoDS_Shape& s : sweep.Generated(first)) append(s, 2);
  for (const TopoDS_Shape& s : sweep.Generated(last)) append(s, 3);
  return roles;
}

// The body over the shape (a solid oriented to enclose its material) when
// valid; otherwise the "EXTRUDE" kernel error every solid tool reports.
[[nodiscard]] core::Result<Body> validSolid(const TopoDS_Shape& shape);

}  // namespace torv::geom
