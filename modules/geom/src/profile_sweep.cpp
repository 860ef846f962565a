/*
 * Traces each face of a swept body back to what made it: the side swept from a profile piece, the
 * start cap or the end cap. faceOrigins matches every profile edge to a PieceEdge by midpoint and
 * writes that piece's side origin on the faces the sweep generated from the edge. Through
 * OriginWriter, the same origin also reaches faces that a later operation's Modified and Generated
 * lists derive from them. Caps are written next, then faces still unset get a last proximity match
 * against PieceEdge points. The remaining helpers find a PieceEdge through the profile plane and
 * turn a swept shape into an oriented, validated solid.
 */
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"

namespace torv::geom {
namespace {

// Distance in model units under which two shapes or points count as the same place.
constexpr double kSweepSamePoint = 1e-6;

// Keeps the body's indexed face map and a parallel origin vector: map index i (1-based) owns
// origins_[i - 1]. Faces absent from the map are ignored, and a later write to a face overwrites
// an earlier one.
class OriginWriter {
 public:
  OriginWriter(const Body& body, BRepBuilderAPI_MakeShape* history)
      : map_(occt::indexedFaces(body.shape())), origins_(map_.Extent()), history_(history) {}

  // Writes to every face of `shape`, then to the faces the history made of them.
  void writeFacesOf(const TopoDS_Shape& shape, const FaceOrigin& origin) {
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
      write(it.Current(), origin);
      if (history_ == nullptr) continue;
      writeFaces(history_->Modified(it.Current()), origin);
      writeFaces(history_->Generated(it.Current()), origin);
    }
  }
  // Moves the origins out, leaving origins_ empty for any further use of the writer.
  [[nodiscard]] std::vector<FaceOrigin> take() { return std::move(origins_); }
  [[nodiscard]] const TopTools_IndexedMapOfShape& map() const { return map_; }
  [[nodiscard]] std::vector<FaceOrigin>& origins() { return origins_; }

 private:
  void write(const TopoDS_Shape& face, const FaceOrigin& origin) {
    const int index = map_.FindIndex(face);
    if (index > 0) origins_[index - 1] = origin;
  }
  void writeFaces(const TopTools_ListOfShape& shapes, const FaceOrigin& origin) {
    for (const TopoDS_Shape& s : shapes) {
      if (s.ShapeType() == TopAbs_FACE) write(s, origin);
    }
  }

  TopTools_IndexedMapOfShape map_;
  std::vector<FaceOrigin> origins_;
  BRepBuilderAPI_MakeShape* history_;
};

bool shapesTouch(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepExtrema_DistShapeShape distance(a, b);
  return distance.IsDone() && distance.Value() <= kSweepSamePoint;
}

// A face the sweep's own history left unexplained takes the one PieceEdge
// that lies on it; none or several leave it unexplained.
void fallback(OriginWriter& writer, const std::vector<PieceEdge>& pieceEdges) {
  for (int i = 0; i < writer.map().Extent(); ++i) {
    // Kind 0 is neither a start cap (1), an end cap (2) nor a side (3), so only such faces are
    // retried here.
    if (writer.origins()[i].kind != 0) continue;
    const PieceEdge* match = nullptr;
    int matches = 0;
    for (const PieceEdge& p : pieceEdges) {
      // The PieceEdge point becomes a vertex so that BRepExtrema can measure its distance to the
      // face. Only a single touching piece is written; a face touching the points of two pieces
      // keeps kind 0.
      if (!shapesTouch(BRepBuilderAPI_MakeVertex(p.point).Vertex(), writer.map()(i + 1))) continue;
      match = &p;
      ++matches;
    }
    if (matches == 1) writer.origins()[i] = sideOrigin(*match);
  }
}

}  // namespace

std::vector<FaceOrigin> faceOrigins(const Body& body, const TopoDS_Shape& profile,
                                    const std::vector<PieceEdge>& pieceEdges, BRepPrimAPI_MakeSweep& sweep,
                                    BRepBuilderAPI_MakeShape* history, bool caps) {
  OriginWriter writer(body, history);
  for (TopExp_Explorer it(profile, TopAbs_EDGE); it.More(); it.Next()) {
    const PieceEdge* piece = nearestPieceEdge(TopoDS::Edge(it.Current()), pieceEdges);
    if (piece == nullptr) continue;
    // A profile edge's Generated shapes are the side faces swept from it, and all of them take
    // that piece's origin.
    for (const TopoDS_Shape& made : sweep.Generated(it.Current())) writer.writeFacesOf(made, sideOrigin(*piece));
  }
  // Caps exist only when a face, not a wire, was swept.
  if (caps && profile.ShapeType() == TopAbs_FACE) {
    const TopoDS_Shape first = sweep.FirstShape();
    const TopoDS_Shape last = sweep.LastShape();
    if (!first.IsNull()) writer.writeFacesOf(first, kStartCap);
    // A closed sweep ends where it began: no end cap then.
    if (!last.IsNull() && !last.IsSame(first)) writer.writeFacesOf(last, kEndCap);
  }
  // With no PieceEdges the fallback could match nothing, so it is skipped.
  if (!pieceEdges.empty()) fallback(writer, pieceEdges);
  return writer.take();
}

const PieceEdge* nearestPieceEdge(const TopoDS_Edge& edge, const std::vector<PieceEdge>& pieceEdges) {
  const gp_Pnt mid = edgeMidpoint(edge);
  const PieceEdge* best = nullptr;
  // The comparison is strict, so a point exactly 1e-6 away does not match. On ties the earlier
  // PieceEdge is kept.
  double bestDistance = kSweepSamePoint;
  for (const PieceEdge& p : pieceEdges) {
    const double d = p.point.Distance(mid);
    if (d < bestDistance) {
      best = &p;
      bestDistance = d;
    }
  }
  return best;
}

const PieceEdge* PieceEdgeViaPlane::operator()(const TopoDS_Edge& edge) const {
  const gp_Pnt p = edgeMidpoint(edge);
  const gp_Vec n(normal_);
  // Subtracts the signed distance along the normal, leaving the foot of the midpoint on the plane
  // through origin_.
  const gp_Pnt onPlane = p.Translated(-n * gp_Vec(origin_, p).Dot(n));
  const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(onPlane).Vertex();
  for (TopExp_Explorer it(profile_, TopAbs_EDGE); it.More(); it.Next()) {
    BRepExtrema_DistShapeShape distance(vertex, it.Current());
    // The first profile edge within tolerance answers, not the nearest one, and its own midpoint
    // then picks the PieceEdge.
    if (distance.IsDone() && distance.Value() < kSweepSamePoint) {
      return nearestPieceEdge(TopoDS::Edge(it.Current()), pieceEdges_);
    }
  }
  return nullptr;
}

core::Result<Body> validSolid(const TopoDS_Shape& shape) {
  TopoDS_Shape oriented = shape;
  if (shape.ShapeType() == TopAbs_SOLID) {
    TopoDS_Solid solid = TopoDS::Solid(shape);
    // Only solids are re-oriented so that they enclose their material; other shapes are checked as
    // they are.
    BRepLib::OrientClosedSolid(solid);
    oriented = solid;
  }
  Body body(oriented);
  if (!body.isValid()) return occt::kernelError("EXTRUDE", "result is not a valid solid");
  return body;
}

}  // namespace torv::geom
