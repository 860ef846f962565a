#pragma once

// Profile loops as kernel geometry, shared by the tools that sweep them.

#include <optional>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/profile.hpp"

namespace torv::geom {

// Which loop and piece made a kernel edge, with the edge's mid-parameter
// point, so that faces swept from the edge can be traced back to the piece.
struct PieceEdge {
  int loop = 0;
  int piece = 0;
  gp_Pnt point;
};

struct Circle2 {
  math::Vector2 center;
  double radius = 0;
  bool counterClockwise = true;
};

[[nodiscard]] gp_Pnt modelPoint(const gp_Ax2& axes, const math::Vector2& p);
// The point at the middle of the edge's parameter range, location applied.
[[nodiscard]] gp_Pnt edgeMidpoint(const TopoDS_Edge& edge);

[[nodiscard]] std::optional<TopoDS_Edge> pieceEdge(const gp_Ax2& axes, const ProfilePiece& piece);
// Kernel exceptions pass; "no wire" is none.
[[nodiscard]] std::optional<TopoDS_Wire> loopWire(const gp_Ax2& axes, const ProfileLoop& loop,
                                                  std::vector<PieceEdge>* pieceEdges, int loopIndex);
[[nodiscard]] std::optional<Circle2> fullCircle(const ProfileLoop& loop);
[[nodiscard]] std::optional<math::Vector2> bulgeCenter(const ProfileLoop& loop, int segment);
[[nodiscard]] double twiceSignedArea(const gp_Ax2& axes, const ProfileLoop& loop);
// Every number of the form the loop takes (its pieces, ellipse, spline, or
// points and bulges) is finite. Operations refuse other loops before any
// kernel call: the kernel takes such geometry without a word, and may hang on it.
[[nodiscard]] bool isFinite(const ProfileLoop& loop);
[[nodiscard]] bool allFinite(const std::vector<ProfileLoop>& loops);

// The loop with the largest |area| (the first on ties), given the areas.
[[nodiscard]] int outerLoopIndex(const std::vector<double>& areas);

// The planar face with holes; refusals and "EXTRUDE" kernel errors as values,
// kernel exceptions pass.
[[nodiscard]] core::Result<TopoDS_Face> profileFace(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops,
                                                    std::vector<PieceEdge>* pieceEdges);

}  // namespace torv::geom
