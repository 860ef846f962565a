// Refitting a solid round faces that took new surfaces.
//
// Notation: a face is "chosen" when it has a new surface; the "distinct
// faces" of an edge or vertex are the faces that contain it, repeats (a seam
// edge lists its face twice) dropped. Sameness everywhere is the kernel's
// IsSame: same underlying shape and location, orientation ignored.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BRepTools_Modification.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomInt_IntSS.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "face_retrim.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

// A point within this of a surface lies on it; matches the kernel's own
// confusion tolerance, so refitted geometry passes its checks.
constexpr double kOnSurface = 1e-7;
// Alternating projection settles a vertex to within this of every surface.
constexpr double kVertexReach = 1e-6;
// A sweep of projections that moves the point by less than this ends the settling loop.
constexpr double kSettled = 1e-11;
// Cap on projection sweeps; after it the point is kept as it stands and only checked against
// kVertexReach.
constexpr int kMostSweeps = 200;
// Three plane normals spanning less than this volume meet nowhere useful.
constexpr double kLeastDeterminant = 1e-9;
// A pcurve direction component below this counts as zero, making a seam line an iso-line; also the
// least shift worth applying in keepInPeriod.
constexpr double kAxisParallel = 1e-9;
// An old vertex parameter is kept when the curve's point there lies within this of the vertex's
// target.
constexpr double kSameParameter = 1e-9;
// Returned when projection finds no foot; it exceeds every threshold, so each "within tolerance"
// test fails on it.
constexpr double kNowhere = 1e300;
// Where along the edge a rigidly moved curve is tested against its
// unchosen neighbours: both ends and two uneven inner points.
constexpr double kSamples[] = {0, 0.37, 0.71, 1};

// Planes are done in closed form as the offset's component along the unit normal, e.g. a plane
// through the origin with normal +Z gives 3 for (1,2,3); other surfaces go through projection.
double distanceToSurface(const Handle(Geom_Surface)& surface, const gp_Pnt& p) {
  if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
    const gp_Ax1 axis = plane->Axis();
    return std::abs(gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())));
  }
  GeomAPI_ProjectPointOnSurf foot(p, surface);
  return foot.NbPoints() > 0 ? foot.LowerDistance() : kNowhere;
}

// A plane drops the normal component, e.g. (1,2,3) onto z=0 becomes (1,2,0); when projection finds
// no foot the point comes back unchanged, so a failing surface makes settledPoint stop early and
// its reach check decides.
gp_Pnt projectOntoSurface(const Handle(Geom_Surface)& surface, const gp_Pnt& p) {
  if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
    const gp_Ax1 axis = plane->Axis();
    const gp_Vec n(axis.Direction());
    return p.Translated(-gp_Vec(axis.Location(), p).Dot(n) * n);
  }
  GeomAPI_ProjectPointOnSurf foot(p, surface);
  return foot.NbPoints() > 0 ? foot.NearestPoint() : p;
}

// keepsParameters claims the new curve is parametrised like the old one, which parameterOn still
// checks point by point; rigidCopy marks the old curve moved by the motion, letting chosen faces
// keep their old pcurves.
struct RebuiltEdge {
  Handle(Geom_Curve) curve;  // null: the edge keeps its curve
  bool keepsParameters = false;
  bool rigidCopy = false;
};

// point matters only when moved is true; otherwise the vertex keeps its old point.
struct RebuiltVertex {
  gp_Pnt point;
  bool moved = false;
};

// Answers the modifier's per-shape questions from memoised edge and vertex rebuilds, so every
// override that asks about the same edge or vertex sees one consistent result.
class FaceRetrim : public BRepTools_Modification {
 public:
  // Faces are numbered by faces_ (FindIndex is 1-based, 0 means absent) and surfaces_ is keyed by
  // those numbers; both ancestor maps are built from the original shape, so all lookups expect
  // original sub-shapes.
  FaceRetrim(const TopoDS_Shape& shape, FaceSurfaces surfaces, std::optional<gp_Trsf> motion)
      : surfaces_(std::move(surfaces)), motion_(std::move(motion)), faces_(occt::indexedFaces(shape)) {
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces_);
    TopExp::MapShapesAndAncestors(shape, TopAbs_VERTEX, TopAbs_FACE, vertexFaces_);
  }

  // Set when some geometry could not be rebuilt; the overrides then keep old geometry, so only
  // this flag reports the trouble.
  [[nodiscard]] bool failed() const noexcept { return failed_; }

  Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l, Standard_Real& tol,
                              Standard_Boolean& revWires, Standard_Boolean& revFace) override;
  Standard_Boolean NewCurve(const TopoDS_Edge& e, Handle(Geom_Curve)& c, TopLoc_Location& l,
                            Standard_Real& tol) override;
  Standard_Boolean NewPoint(const TopoDS_Vertex& v, gp_Pnt& p, Standard_Real& tol) override;
  Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge& newE,
                              const TopoDS_Face& newF, Handle(Geom2d_Curve)& c, Standard_Real& tol) override;
  Standard_Boolean NewParameter(const TopoDS_Vertex& v, const TopoDS_Edge& e, Standard_Real& p,
                                Standard_Real& tol) override;
  GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2,
                           const TopoDS_Edge& newE, const TopoDS_Face& newF1, const TopoDS_Face& newF2) override;

 private:
  [[nodiscard]] bool isChosen(const TopoDS_Shape& face) const;
  [[nodiscard]] Handle(Geom_Surface) surfaceOf(const TopoDS_Face& face) const;
  [[nodiscard]] std::vector<TopoDS_Face> distinctFaces(const TopoDS_Shape& s,
                                                       const TopTools_IndexedDataMapOfShapeListOfShape& map) const;
  [[nodiscard]] bool anyChosen(const std::vector<TopoDS_Face>& faces) const;

  // Memoised front for rebuildEdge; rebuildEdge does the work once per edge.
  RebuiltEdge rebuiltEdge(const TopoDS_Edge& edge);
  RebuiltVertex rebuiltVertex(const TopoDS_Vertex& vertex);
  RebuiltEdge rebuildEdge(const TopoDS_Edge& edge);
  RebuiltVertex rebuildVertex(const TopoDS_Vertex& vertex);
  [[nodiscard]] bool travelsOnUnchosen(const Handle(Geom_Curve)& moved, double first, double last,
                                       const std::vector<TopoDS_Face>& faces) const;
  RebuiltEdge seamCurve(const TopoDS_Edge& edge, const TopoDS_Face& face);
  RebuiltEdge meetingCurve(const Handle(Geom_Curve)& curve, double first, double last,
                           const std::vector<TopoDS_Face>& faces);
  std::optional<gp_Pnt> planesMeeting(const std::vector<Handle(Geom_Surface)>& surfaces, bool& misses) const;
  RebuiltVertex settledPoint(const TopoDS_Vertex& vertex, const std::vector<TopoDS_Face>& faces,
                             const std::vector<Handle(Geom_Surface)>& surfaces);
  double parameterOn(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge, const RebuiltEdge& r);
  void keepInPeriod(const Handle(Geom2d_Curve)& old, double s0, double e0, const Handle(Geom_Surface)& surface,
                    const Handle(Geom2d_Curve)& fresh, double mid) const;

  // Returns an empty edge, so the edge keeps its old curve, while marking the whole retrim as
  // failed.
  RebuiltEdge failEdge() {
    failed_ = true;
    return {};
  }
  // Returning false makes the modifier keep the old pcurve; the flag still records the failure.
  bool fail() {
    failed_ = true;
    return false;
  }

  FaceSurfaces surfaces_;
  // When set, the rigid motion tried first for edges and vertices before any intersection or
  // projection.
  std::optional<gp_Trsf> motion_;
  TopTools_IndexedMapOfShape faces_;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces_;
  TopTools_IndexedDataMapOfShapeListOfShape vertexFaces_;
  // Searched linearly and only appended to, so each sub-shape is worked out
  // once and every override sees the same answer. Answers are handed out by
  // value: the lists grow while the modifier asks.
  std::vector<std::pair<TopoDS_Edge, RebuiltEdge>> edges_;
  std::vector<std::pair<TopoDS_Vertex, RebuiltVertex>> vertices_;
  // Sticky: nothing clears it once set.
  bool failed_ = false;
};

// Faces outside the shape get index 0 and so always count as unchosen.
bool FaceRetrim::isChosen(const TopoDS_Shape& face) const {
  const int index = faces_.FindIndex(face);
  return index > 0 && surfaces_.count(index) > 0;
}

// Falls back to the face's existing surface for faces with no new one.
Handle(Geom_Surface) FaceRetrim::surfaceOf(const TopoDS_Face& face) const {
  if (const auto it = surfaces_.find(faces_.FindIndex(face)); it != surfaces_.end()) return it->second;
  return BRep_Tool::Surface(face);
}

// Keeps the map's order and drops IsSame repeats; a shape not in the map yields an empty list.
std::vector<TopoDS_Face> FaceRetrim::distinctFaces(const TopoDS_Shape& s,
                                                   const TopTools_IndexedDataMapOfShapeListOfShape& map) const {
  std::vector<TopoDS_Face> faces;
  if (!map.Contains(s)) return faces;
  for (const TopoDS_Shape& f : map.FindFromKey(s)) {
    const auto same = [&](const TopoDS_Face& g) { return g.IsSame(f); };
    if (std::none_of(faces.begin(), faces.end(), same)) faces.push_back(TopoDS::Face(f));
  }
  return faces;
}

bool FaceRetrim::anyChosen(const std::vector<TopoDS_Face>& faces) const {
  return std::any_of(faces.begin(), faces.end(), [&](const TopoDS_Face& f) { return isChosen(f); });
}

// Lookup by IsSame lets both orientations of an edge share one entry, stored forward.
RebuiltEdge FaceRetrim::rebuiltEdge(const TopoDS_Edge& edge) {
  for (const auto& [e, r] : edges_) {
    if (e.IsSame(edge)) return r;
  }
  RebuiltEdge r = rebuildEdge(edge);
  edges_.emplace_back(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), std::move(r));
  return edges_.back().second;
}

// Same memoisation as rebuiltEdge, for vertices.
RebuiltVertex FaceRetrim::rebuiltVertex(const TopoDS_Vertex& vertex) {
  for (const auto& [v, r] : vertices_) {
    if (v.IsSame(vertex)) return r;
  }
  RebuiltVertex r = rebuildVertex(vertex);
  vertices_.emplace_back(TopoDS::Vertex(vertex.Oriented(TopAbs_FORWARD)), r);
  return vertices_.back().second;
}

// ---- edges

RebuiltEdge FaceRetrim::rebuildEdge(const TopoDS_Edge& edge) {
  // Reaching the size checks below means at least one face is chosen, so the list is never empty
  // there.
  const std::vector<TopoDS_Face> faces = distinctFaces(edge, edgeFaces_);
  if (!anyChosen(faces)) return {};
  double first = 0, last = 0;
  // A degenerate edge has no 3D curve and keeps everything as is.
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
  if (curve.IsNull()) return {};
  // The rigid copy is tried first; with every face chosen the unchosen check passes vacuously and
  // the moved curve is always taken.
  if (motion_) {
    const Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(curve->Transformed(*motion_));
    if (travelsOnUnchosen(moved, first, last, faces)) return {moved, true, true};
  }
  // One distinct face means a seam, whose face is listed twice in the ancestor map.
  if (faces.size() == 1) return seamCurve(edge, faces.front());
  if (faces.size() == 2) return meetingCurve(curve, first, last, faces);
  // Three or more faces share this edge; no single meeting curve is sought.
  return failEdge();
}

// True when the moved curve still lies on every unchosen face of the edge,
// so it may simply travel with the chosen ones.
bool FaceRetrim::travelsOnUnchosen(const Handle(Geom_Curve)& moved, double first, double last,
                                   const std::vector<TopoDS_Face>& faces) const {
  // Each unchosen face is sampled at four points, e.g. range 0..10 tests parameters 0, 3.7, 7.1
  // and 10; the negated comparison also fails on kNowhere.
  for (const TopoDS_Face& f : faces) {
    if (isChosen(f)) continue;
    const Handle(Geom_Surface) surface = surfaceOf(f);
    for (const double s : kSamples) {
      if (!(distanceToSurface(surface, moved->Value(first + s * (last - first))) < kOnSurface)) return false;
    }
  }
  return true;
}

// A seam runs along an iso-line of its face's surface; the new seam is the
// same iso-line of the new surface.
RebuiltEdge FaceRetrim::seamCurve(const TopoDS_Edge& edge, const TopoDS_Face& face) {
  double f = 0, l = 0;
  // Read on the forward edge so the line's direction follows the edge's own direction, not the
  // face's use of it.
  Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Oriented(TopAbs_FORWARD)), face, f, l);
  if (const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(pcurve)) {
    pcurve = trimmed->BasisCurve();
  }
  // Only straight pcurves can be iso-lines; any other shape fails.
  const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(pcurve);
  if (line.IsNull()) return failEdge();
  const gp_Pnt2d o = line->Location();
  const gp_Dir2d d = line->Direction();
  const Handle(Geom_Surface) surface = surfaceOf(face);
  // A line with direction (0,±1) runs along v at fixed u = o.X(); for (0,-1) the iso is reversed,
  // and because reversing changes parameters keepsParameters is then false.
  if (std::abs(d.X()) < kAxisParallel) {
    const Handle(Geom_Curve) iso = surface->UIso(o.X());
    return {d.Y() < 0 ? iso->Reversed() : iso, d.Y() >= 0, false};
  }
  // Likewise a line with direction (±1,0) runs along u at fixed v = o.Y().
  if (std::abs(d.Y()) < kAxisParallel) {
    const Handle(Geom_Curve) iso = surface->VIso(o.Y());
    return {d.X() < 0 ? iso->Reversed() : iso, d.X() >= 0, false};
  }
  return failEdge();
}

// The intersection line of the edge's two surfaces nearest the edge's middle,
// turned to run the edge's way.
RebuiltEdge FaceRetrim::meetingCurve(const Handle(Geom_Curve)& curve, double first, double last,
                                     const std::vector<TopoDS_Face>& faces) {
  const double mid = (first + last) / 2;
  const gp_Pnt middle = curve->Value(mid);
  GeomInt_IntSS meeting;
  // Intersects the two current surfaces at kOnSurface with approximation requested for the 3D
  // lines only.
  meeting.Perform(surfaceOf(faces[0]), surfaceOf(faces[1]), kOnSurface, true, false, false);
  if (!meeting.IsDone() || meeting.NbLines() == 0) return failEdge();
  Handle(Geom_Curve) best;
  double bestDistance = kNowhere, bestParameter = 0;
  // Trimmed results are unwrapped so the projection sees the whole line; the strict comparison
  // keeps the earlier line on a tie, and its foot parameter is kept for the tangent test.
  for (int i = 1; i <= meeting.NbLines(); ++i) {
    Handle(Geom_Curve) line = meeting.Line(i);
    if (const Handle(Geom_TrimmedCurve) trimmed = Handle(Geom_TrimmedCurve)::DownCast(line)) {
      line = trimmed->BasisCurve();
    }
    GeomAPI_ProjectPointOnCurve foot(middle, line);
    if (foot.NbPoints() == 0 || !(foot.LowerDistance() < bestDistance)) continue;
    best = line;
    bestDistance = foot.LowerDistance();
    bestParameter = foot.LowerDistanceParameter();
  }
  if (best.IsNull()) return failEdge();
  const Handle(Geom_Circle) oldCircle = Handle(Geom_Circle)::DownCast(curve);
  const Handle(Geom_Circle) newCircle = Handle(Geom_Circle)::DownCast(best);
  // Two circles: the new centre and radius with the old axis and X direction, so angles keep
  // measuring from the same place in the same sense.
  if (!oldCircle.IsNull() && !newCircle.IsNull()) {
    // The old circle's frame keeps the old parametrisation on the new circle.
    const gp_Ax2 frame(newCircle->Location(), oldCircle->Axis().Direction(), oldCircle->XAxis().Direction());
    return {new Geom_Circle(frame, newCircle->Radius()), true, false};
  }
  // Otherwise the edge's tangent at its middle is compared with the line's tangent at the nearest
  // foot, e.g. (1,0,0) against (-1,0,0) gives a dot of -1 and the line is reversed.
  gp_Pnt p;
  gp_Vec oldTangent, newTangent;
  curve->D1(mid, p, oldTangent);
  best->D1(bestParameter, p, newTangent);
  return {oldTangent.Dot(newTangent) < 0 ? best->Reversed() : best, false, false};
}

// ---- vertices

RebuiltVertex FaceRetrim::rebuildVertex(const TopoDS_Vertex& vertex) {
  const std::vector<TopoDS_Face> faces = distinctFaces(vertex, vertexFaces_);
  // A vertex touching no chosen face keeps its point.
  if (!anyChosen(faces)) return {};
  const gp_Pnt p0 = BRep_Tool::Pnt(vertex);
  const bool allChosen = std::all_of(faces.begin(), faces.end(), [&](const TopoDS_Face& f) { return isChosen(f); });
  // Only when every face is chosen does the vertex simply follow the motion; any unchosen face
  // forces a fresh meeting point.
  if (motion_ && allChosen) return {p0.Transformed(*motion_), true};
  std::vector<Handle(Geom_Surface)> surfaces;
  for (const TopoDS_Face& f : faces) surfaces.push_back(surfaceOf(f));
  bool misses = false;
  // All-plane vertices are solved exactly; a point that misses some plane is still used, but the
  // retrim is marked failed.
  if (const std::optional<gp_Pnt> x = planesMeeting(surfaces, misses)) {
    if (misses) failed_ = true;
    return {*x, true};
  }
  return settledPoint(vertex, faces, surfaces);
}

// Where three planes of the vertex meet, when all its surfaces are planes and
// three of them meet in one point; `misses` tells whether another plane of the
// vertex passes by that point.
std::optional<gp_Pnt> FaceRetrim::planesMeeting(const std::vector<Handle(Geom_Surface)>& surfaces,
                                                bool& misses) const {
  std::vector<gp_Pln> planes;
  for (const Handle(Geom_Surface)& s : surfaces) {
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(s);
    // Any non-plane surface sends the vertex to alternating projection instead.
    if (plane.IsNull()) return std::nullopt;
    planes.push_back(plane->Pln());
  }
  const std::size_t n = planes.size();
  const auto normal = [&](std::size_t i) { return planes[i].Axis().Direction().XYZ(); };
  const auto offset = [&](std::size_t i) { return normal(i).Dot(planes[i].Location().XYZ()); };
  // With fewer than three planes no triple exists and nullopt is returned; the first triple with a
  // large enough determinant wins.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        const gp_XYZ jk = normal(j).Crossed(normal(k)), ki = normal(k).Crossed(normal(i)),
                     ij = normal(i).Crossed(normal(j));
        const double det = normal(i).Dot(jk);
        if (std::abs(det) < kLeastDeterminant) continue;
        // Solved by the triple-product formula, e.g. planes x=1, y=2, z=3 with unit axis normals
        // give jk=X, ki=Y, ij=Z, det=1 and the point (1,2,3).
        const gp_XYZ x = (offset(i) * jk + offset(j) * ki + offset(k) * ij) / det;
        // Checks every plane, including the three used, against the solved point.
        misses = std::any_of(planes.begin(), planes.end(),
                             [&](const gp_Pln& p) { return !(p.Distance(gp_Pnt(x)) < kOnSurface); });
        return gp_Pnt(x);
      }
    }
  }
  return std::nullopt;
}

// Projects the vertex on each of its surfaces in turn until it stops moving.
RebuiltVertex FaceRetrim::settledPoint(const TopoDS_Vertex& vertex, const std::vector<TopoDS_Face>& faces,
                                       const std::vector<Handle(Geom_Surface)>& surfaces) {
  const gp_Pnt p0 = BRep_Tool::Pnt(vertex);
  gp_Pnt p = p0;
  // The moved point is taken as the start when it lies on the first chosen face's surface;
  // rebuildVertex calls here only after anyChosen, so that face exists.
  if (motion_) {
    const auto chosen = std::find_if(faces.begin(), faces.end(), [&](const TopoDS_Face& f) { return isChosen(f); });
    const gp_Pnt moved = p0.Transformed(*motion_);
    if (distanceToSurface(surfaceOf(*chosen), moved) < kOnSurface) p = moved;
  }
  // Each sweep projects onto every surface in order, so the point ends each sweep exactly on the
  // last surface and near the others.
  for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
    const gp_Pnt before = p;
    for (const Handle(Geom_Surface)& s : surfaces) p = projectOntoSurface(s, p);
    if (p.Distance(before) < kSettled) break;
  }
  // A point that never settles within kVertexReach of every surface is still returned as moved,
  // with the retrim marked failed.
  const bool reached = std::all_of(surfaces.begin(), surfaces.end(), [&](const Handle(Geom_Surface)& s) {
    return !(distanceToSurface(s, p) > kVertexReach);
  });
  if (!reached) failed_ = true;
  return {p, true};
}

// ---- parameters and pcurves

// The vertex's orientation is read as the edge's orientation leaves it (the
// kernel's convention), which tells the two ends of a closed edge apart.
double FaceRetrim::parameterOn(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge, const RebuiltEdge& r) {
  double first = 0, last = 0;
  // Falls back to the edge's old curve; first and last are then its old range.
  const Handle(Geom_Curve) curve = r.curve.IsNull() ? BRep_Tool::Curve(edge, first, last) : r.curve;
  const RebuiltVertex v = rebuiltVertex(vertex);
  // The vertex's new point when it moved, else its old one, is what the parameter must reach.
  const gp_Pnt target = v.moved ? v.point : BRep_Tool::Pnt(vertex);
  const double old = BRep_Tool::Parameter(vertex, edge);
  if (curve.IsNull()) return old;
  // The old parameter survives only if the curve is unchanged or claims the old parametrisation
  // and the old parameter really lands on the target.
  if ((r.keepsParameters || r.curve.IsNull()) && curve->Value(old).Distance(target) < kSameParameter) return old;
  GeomAPI_ProjectPointOnCurve foot(target, curve);
  // Projection gives 0 when no foot is found.
  double t = foot.NbPoints() > 0 ? foot.LowerDistanceParameter() : 0;
  TopoDS_Vertex v1, v2;
  TopExp::Vertices(edge, v1, v2);
  // On a closed periodic edge both ends project to one parameter; e.g. a circle over 0..2π whose
  // far end has old parameter 2π, above the midpoint π, gets the projected 0 plus 2π.
  if (v1.IsSame(v2) && curve->IsPeriodic()) {
    // The closing vertex is met at both ends; the one at the range's far
    // end takes the parameter one period on.
    BRep_Tool::Range(edge, first, last);
    if (old > (first + last) / 2) t += curve->Period();
  }
  return t;
}

Standard_Boolean FaceRetrim::NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l,
                                        Standard_Real& tol, Standard_Boolean& revWires, Standard_Boolean& revFace) {
  // Only chosen faces get a new surface; the others keep theirs.
  const auto it = surfaces_.find(faces_.FindIndex(f));
  if (it == surfaces_.end()) return false;
  s = it->second;
  // The new surface is used with no location, wires and face keeping their orientation and the
  // face its old tolerance.
  l = TopLoc_Location();
  tol = BRep_Tool::Tolerance(f);
  revWires = false;
  revFace = false;
  return true;
}

Standard_Boolean FaceRetrim::NewCurve(const TopoDS_Edge& e, Handle(Geom_Curve)& c, TopLoc_Location& l,
                                      Standard_Real& tol) {
  // A null curve tells the modifier to keep the edge's curve.
  const RebuiltEdge r = rebuiltEdge(e);
  if (r.curve.IsNull()) return false;
  c = r.curve;
  l = TopLoc_Location();
  tol = BRep_Tool::Tolerance(e);
  return true;
}

Standard_Boolean FaceRetrim::NewPoint(const TopoDS_Vertex& v, gp_Pnt& p, Standard_Real& tol) {
  // An unmoved vertex keeps its point.
  const RebuiltVertex r = rebuiltVertex(v);
  if (!r.moved) return false;
  p = r.point;
  tol = BRep_Tool::Tolerance(v);
  return true;
}

Standard_Boolean FaceRetrim::NewParameter(const TopoDS_Vertex& v, const TopoDS_Edge& e, Standard_Real& p,
                                          Standard_Real& tol) {
  // A parameter is needed when either the edge's curve or the vertex's point changed.
  const RebuiltEdge r = rebuiltEdge(e);
  const bool moved = rebuiltVertex(v).moved;
  if (r.curve.IsNull() && !moved) return false;
  tol = BRep_Tool::Tolerance(v);
  double first = 0, last = 0;
  // An edge with no 3D curve and no new one keeps its old parameter.
  if (r.curve.IsNull() && BRep_Tool::Curve(e, first, last).IsNull()) return false;
  p = parameterOn(v, e, r);
  return true;
}

// Keeps a new pcurve on a periodic surface in the period of the old one, so
// that a seam's two sides stay apart.
void FaceRetrim::keepInPeriod(const Handle(Geom2d_Curve)& old, double s0, double e0,
                              const Handle(Geom_Surface)& surface, const Handle(Geom2d_Curve)& fresh,
                              double mid) const {
  // Shifts by whole periods only, e.g. old midpoint u=6.4 and new u=0.1 with period 2π give
  // round(6.3/2π)=1 and a shift of 2π; the fresh curve is translated in place.
  if (old.IsNull() || !(surface->IsUPeriodic() || surface->IsVPeriodic())) return;
  const gp_Pnt2d a = old->Value((s0 + e0) / 2);
  const gp_Pnt2d b = fresh->Value(mid);
  const auto shift = [](bool periodic, double period, double delta) {
    return periodic ? period * std::round(delta / period) : 0.0;
  };
  const double du = shift(surface->IsUPeriodic(), surface->IsUPeriodic() ? surface->UPeriod() : 1, a.X() - b.X());
  const double dv = shift(surface->IsVPeriodic(), surface->IsVPeriodic() ? surface->VPeriod() : 1, a.Y() - b.Y());
  if (std::hypot(du, dv) > kAxisParallel) fresh->Translate(gp_Vec2d(du, dv));
}

Standard_Boolean FaceRetrim::NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&,
                                        const TopoDS_Face&, Handle(Geom2d_Curve)& c, Standard_Real& tol) {
  const RebuiltEdge r = rebuiltEdge(e);
  const bool chosen = isChosen(f);
  // An unchanged edge on an unchosen face keeps its old pcurve.
  if (r.curve.IsNull() && !chosen) return false;
  double s0 = 0, e0 = 0;
  const Handle(Geom2d_Curve) old = BRep_Tool::CurveOnSurface(e, f, s0, e0);
  // A rigidly moved edge on a chosen face reuses its old pcurve unchanged rather than projecting
  // again.
  if (motion_ && chosen && r.rigidCopy && !old.IsNull()) {
    c = old;
    tol = BRep_Tool::Tolerance(e);
    return true;
  }
  const Handle(Geom_Surface) surface = surfaceOf(f);
  Handle(Geom_Curve) curve = r.curve;
  double t1 = 0, t2 = 0;
  if (!curve.IsNull()) {
    // Ends and parameters along the edge's own direction, however the face
    // uses it.
    const TopoDS_Edge forward = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(forward, v1, v2, false);
    t1 = parameterOn(v1, forward, r);
    t2 = parameterOn(v2, forward, r);
    // A periodic curve whose end parameter is not past the start wraps one period, e.g. a full
    // circle with t1=t2=0 runs 0..2π.
    if (t2 <= t1 && curve->IsPeriodic()) t2 += curve->Period();
  } else {
    // A chosen face whose edge kept its curve projects that curve over its old range onto the new
    // surface.
    curve = BRep_Tool::Curve(e, t1, t2);
  }
  // An empty or inverted range cannot be projected and fails.
  if (curve.IsNull() || !(t2 > t1)) return fail();
  // Goes in as the requested tolerance and comes back as the one reached, which then raises the
  // edge tolerance if larger.
  double reached = kOnSurface;
  const Handle(Geom2d_Curve) pcurve = GeomProjLib::Curve2d(curve, t1, t2, surface, reached);
  if (pcurve.IsNull()) return fail();
  keepInPeriod(old, s0, e0, surface, pcurve, (t1 + t2) / 2);
  c = pcurve;
  tol = std::max(BRep_Tool::Tolerance(e), reached);
  return true;
}

// The continuity between the two faces along the edge is carried over from the original edge.
GeomAbs_Shape FaceRetrim::Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2,
                                     const TopoDS_Edge&, const TopoDS_Face&, const TopoDS_Face&) {
  return BRep_Tool::Continuity(e, f1, f2);
}

}  // namespace

// Runs the modifier over the shape with a fresh retrim; success needs both the modifier to finish
// and no failure recorded during any rebuild.
bool retrimFaces(BRepTools_Modifier& modifier, const TopoDS_Shape& shape, FaceSurfaces surfaces,
                 const std::optional<gp_Trsf>& motion) {
  const Handle(FaceRetrim) retrim = new FaceRetrim(shape, std::move(surfaces), motion);
  modifier.Init(shape);
  modifier.Perform(retrim);
  return modifier.IsDone() && !retrim->failed();
}

}  // namespace torv::geom
