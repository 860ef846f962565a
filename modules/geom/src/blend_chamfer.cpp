#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "blend_finish.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/blend.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kChamfer = "chamfer";
// An angle must lie strictly between these: at zero or a right angle the
// bevel would collapse onto one of the faces.
constexpr double kChamferAngleMargin = 1e-9;
constexpr double kRightAngleLess = 1.5707963257948965;  // pi / 2 - 1e-9
// Sizes this close are one size, as for fillet radii.
constexpr double kSameSize = 1e-12;

// (contour number in the builder, index of the record that started it).
using ContourList = std::vector<std::pair<int, std::size_t>>;

bool isPositiveSize(double d) { return std::isfinite(d) && d > 0; }

bool onFace(const TopoDS_Shape& edge, const TopoDS_Shape& face) {
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    if (it.Current().IsSame(edge)) return true;
  }
  return false;
}

std::optional<core::Error> checkRecord(const ChamferEdge& c, const TopTools_IndexedMapOfShape& edges,
                                       const TopTools_IndexedMapOfShape& faces) {
  if (!isPositiveSize(c.distance)) return refused("the distance must be above zero");
  if (c.face < 0) return std::nullopt;
  if (c.face >= faces.Extent()) return refused("no such face");
  if (c.byAngle && !(c.angle > kChamferAngleMargin && c.angle < kRightAngleLess)) {
    return refused("the angle must be between zero and a right angle");
  }
  if (!c.byAngle && !isPositiveSize(c.distance2)) return refused("the distances must be above zero");
  if (!onFace(edges(c.edge + 1), faces(c.face + 1))) {
    return refused("an edge does not lie on the face its distance is measured on");
  }
  return std::nullopt;
}

std::optional<core::Error> checkRecords(const Body& body, const std::vector<ChamferEdge>& records,
                                        const TopTools_IndexedMapOfShape& edges,
                                        const TopTools_IndexedMapOfShape& faces) {
  if (body.kind() != Body::Kind::solid) return refused("only a solid's edges can be blended");
  if (records.empty()) return refused("no edges given");
  for (const ChamferEdge& c : records) {
    if (c.edge < 0 || c.edge >= edges.Extent()) return refused("no such edge");
  }
  for (const ChamferEdge& c : records) {
    if (auto failed = checkRecord(c, edges, faces)) return failed;
  }
  return std::nullopt;
}

bool sameSize(double a, double b) { return std::abs(a - b) <= kSameSize; }

// Whether `edge` runs along chain `contour` of the builder, walking the
// chain's edges end to end from the first edge's own direction.
bool runsAlongChain(const BRepFilletAPI_MakeChamfer& chamfer, int contour, const TopoDS_Shape& edge) {
  const int n = chamfer.NbEdges(contour);
  TopoDS_Vertex reached;
  for (int j = 1; j <= n; ++j) {
    TopoDS_Vertex first, last;
    TopExp::Vertices(chamfer.Edge(contour, j), first, last);
    bool along = true;
    if (j > 1) {
      along = first.IsSame(reached);
    } else if (n > 1) {
      TopoDS_Vertex nextFirst, nextLast;
      TopExp::Vertices(chamfer.Edge(contour, 2), nextFirst, nextLast);
      along = last.IsSame(nextFirst) || last.IsSame(nextLast);
    }
    if (chamfer.Edge(contour, j).IsSame(edge)) return along;
    reached = along ? last : first;
  }
  return true;
}

// Whether the face a record measures from lies right of its chain's
// direction. A face lies left of the edges it runs forward, seen from
// outside the solid.
bool onRightOfChain(const BRepFilletAPI_MakeChamfer& chamfer, int contour, const TopoDS_Shape& edge,
                    const TopoDS_Shape& face) {
  bool forward = true;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    if (!it.Current().IsSame(edge)) continue;
    forward = it.Current().Orientation() == TopAbs_FORWARD;
    break;
  }
  return forward != runsAlongChain(chamfer, contour, edge);
}

// A record's sizes in the terms of its chain: distances as (on the chain's
// left side, on its right), so that one bevel named from faces on either
// side compares alike; a distance and angle keep the side they are measured on.
struct Bevel {
  bool byAngle = false;
  bool fromRight = false;
  double size = 0;
  double other = 0;  // the right distance, or the angle
};

Bevel bevelOf(const BRepFilletAPI_MakeChamfer& chamfer, int contour, const ChamferEdge& c,
              const TopTools_IndexedMapOfShape& edges, const TopTools_IndexedMapOfShape& faces) {
  if (c.face < 0) return {false, false, c.distance, c.distance};
  const bool right = onRightOfChain(chamfer, contour, edges(c.edge + 1), faces(c.face + 1));
  if (c.byAngle) return {true, right, c.distance, c.angle};
  return right ? Bevel{false, false, c.distance2, c.distance} : Bevel{false, false, c.distance, c.distance2};
}

// A distance and angle measured from the other side is the same bevel only
// when the bevel is even.
bool sameBevel(const Bevel& a, const Bevel& b) {
  if (a.byAngle != b.byAngle || !sameSize(a.size, b.size) || !sameSize(a.other, b.other)) return false;
  return !a.byAngle || a.fromRight == b.fromRight || sameSize(a.other, std::numbers::pi / 4);
}

// A record whose edge an earlier record already bevelled (itself or as part
// of its tangent chain) adds nothing, but only when it asks for the same
// bevel: otherwise one of the two would be dropped without a word.
std::optional<core::Error> checkCovered(const BRepFilletAPI_MakeChamfer& chamfer, const std::vector<ChamferEdge>& records,
                                        const ContourList& contours, int contour, std::size_t r,
                                        const TopTools_IndexedMapOfShape& edges,
                                        const TopTools_IndexedMapOfShape& faces) {
  const Bevel asked = bevelOf(chamfer, contour, records[r], edges, faces);
  for (const auto& [c, earlier] : contours) {
    if (c != contour || sameBevel(bevelOf(chamfer, contour, records[earlier], edges, faces), asked)) continue;
    if (records[earlier].edge == records[r].edge) return refused("an edge is given two chamfer sizes");
    return refused(
        "edges of two chamfer records run on from one another smoothly: they are one chamfer and take one size");
  }
  return std::nullopt;
}

void add(BRepFilletAPI_MakeChamfer& chamfer, const ChamferEdge& c, const TopoDS_Edge& e,
         const TopTools_IndexedMapOfShape& faces) {
  if (c.face < 0) return chamfer.Add(c.distance, e);
  const TopoDS_Face& f = TopoDS::Face(faces(c.face + 1));
  if (c.byAngle) return chamfer.AddDA(c.distance, c.angle, e, f);
  chamfer.Add(c.distance, c.distance2, e, f);
}

std::optional<core::Error> loadRecords(BRepFilletAPI_MakeChamfer& chamfer, const std::vector<ChamferEdge>& records,
                                       const TopTools_IndexedMapOfShape& edges,
                                       const TopTools_IndexedMapOfShape& faces) {
  ContourList contours;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(records[r].edge + 1));
    if (const int c = chamfer.Contour(e); c != 0) {
      if (auto failed = checkCovered(chamfer, records, contours, c, r, edges, faces)) return failed;
      continue;
    }
    add(chamfer, records[r], e, faces);
    contours.emplace_back(chamfer.Contour(e), r);
  }
  return std::nullopt;
}

}  // namespace

core::Result<TracedBody> chamferEdgesEachTraced(const Body& body, const std::vector<ChamferEdge>& records,
                                                const Progress* progress) {
  return occt::guarded<TracedBody>(kChamfer, [&]() -> core::Result<TracedBody> {
    const TopTools_IndexedMapOfShape edges = occt::indexedEdges(body.shape());
    const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
    if (auto failed = checkRecords(body, records, edges, faces)) return *failed;
    BRepFilletAPI_MakeChamfer chamfer(body.shape());
    if (auto failed = loadRecords(chamfer, records, edges, faces)) return *failed;
    return finishBlend(body, chamfer, kChamfer, progress);
  });
}

}  // namespace torv::geom
