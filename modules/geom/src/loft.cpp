/*
 * Builds loft bodies from profile sections and, in the traced variants, records where each
 * resulting face comes from. makeLofted checks the sections and end conditions, then lofted uses
 * the exact smooth loft when it applies and the kernel's section loft otherwise. makeLoftedToPoint
 * builds a single rational surface from one section to an apex, capping it into a solid when
 * asked. The traced variants build the body the same way, split its faces where smoothness breaks,
 * then match each face's edge midpoints against rebuilt section edges to name the section and
 * piece it starts from, or the cap it is. All kernel work runs inside occt::guarded, with the
 * loft's word in its errors.
 */
#include "torv/geom/loft.hpp"

#include <cmath>
#include <map>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeUpgrade_ShapeDivideContinuity.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "loft_internal.hpp"
#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;
using math::Vector3;

constexpr const char* kLoftWord = "LOFT";
constexpr const char* kBadSection = "a cross section is open or too small";
// Largest distance at which a face edge's midpoint still counts as lying on a section edge.
constexpr double kOnEdge = 1e-6;

core::Result<Body> surfaceBody(const TopoDS_Shape& shape) {
  Body body(shape);
  if (body.isEmpty()) return occt::kernelError(kLoftWord, "no surface");
  return body;
}

// A solid is validated as it is; a surface from the exact loft is flipped before it is wrapped.
core::Result<Body> smoothBody(const TopoDS_Shape& shape, bool solid) {
  if (solid) return validSolid(shape);
  return surfaceBody(shape.Reversed());
}

// A closed loft is built as an open sheet, because kernelLoft never asks the kernel for a solid
// then, so its ring is sewn into one shell here and closed into a solid.
core::Result<Body> ringSolid(const TopoDS_Shape& loft) {
  const std::optional<TopoDS_Shell> shell = shellOf(sewn({loft}));
  if (!shell) return occt::kernelError(kLoftWord, "the ring does not close");
  BRepBuilderAPI_MakeSolid solid(*shell);
  if (!solid.IsDone()) return occt::kernelError(kLoftWord, "no solid");
  return validSolid(solid.Solid());
}

core::Result<Body> kernelLoft(const std::vector<LoftSection>& sections, const LoftNormals& normals, bool solid) {
  // The arguments are solid, ruled and precision: mode 0 gives ruled faces between sections, and a
  // closed loft is never built solid by the kernel.
  BRepOffsetAPI_ThruSections loft(solid && !normals.closed, normals.mode == 0, 1e-6);
  loft.CheckCompatibility(true);
  // Parametrizing by chord length places each section by the distance between points, not by point
  // count.
  loft.SetParType(Approx_ChordLength);
  TopoDS_Wire first;
  for (const LoftSection& s : sections) {
    auto axes = occt::toAx2(s.frame);
    if (core::isError(axes)) return core::errorOf(axes);
    const std::optional<TopoDS_Wire> wire = loopWire(core::valueOf(axes), s.loop, nullptr, 0);
    if (!wire) return refused(kBadSection);
    // Closed loops with negative signed area are reversed so that every closed wire runs the same
    // way; open loops are added as given.
    const bool clockwise = !s.loop.open && s.loop.twiceSignedArea() < 0;
    const TopoDS_Wire added = clockwise ? TopoDS::Wire(wire->Reversed()) : *wire;
    if (first.IsNull()) first = added;
    loft.AddWire(added);
  }
  // The first wire, already reversed if needed, is added again to close the ring.
  if (normals.closed) loft.AddWire(first);
  loft.Build();
  if (!loft.IsDone()) return occt::kernelError(kLoftWord, "the loft failed");
  if (!solid) return surfaceBody(loft.Shape());
  if (normals.closed) return ringSolid(loft.Shape());
  return validSolid(loft.Shape());
}

core::Result<Body> lofted(const std::vector<LoftSection>& sections, const LoftNormals& normals, bool solid) {
  // The exact loft is tried only for a nonzero mode with more than two sections or a mode above 1,
  // so two sections in mode 1 go straight to the kernel loft; smoothLoft's empty answer also falls
  // back to it.
  if (normals.mode != 0 && (sections.size() > 2 || normals.mode > 1)) {
    std::optional<core::Result<TopoDS_Shape>> smooth = smoothLoft(sections, solid, normals);
    if (smooth) {
      if (core::isError(*smooth)) return core::errorOf(*smooth);
      return smoothBody(core::valueOf(*smooth), solid);
    }
  }
  return kernelLoft(sections, normals, solid);
}

// Rows of four poles from each section pole to the point: straight, or
// with the dome leaving the point across the section's normal.
TColgp_Array2OfPnt pointRows(const SectionPoles& curve, const Vector3& apex, const Vector3& centre,
                             const Vector3& normal, bool dome, double handle) {
  // Each section pole gets one cubic row toward the apex. Straight: for p=(1,0,0) and apex (0,0,3)
  // the rows are (1,0,0), (2/3,0,1), (1/3,0,2), (0,0,3), a straight line. Dome: t is the in-plane
  // vector to the centre times handle, so the surface meets the apex parallel to the section's
  // plane.
  const int n = static_cast<int>(curve.poles.size());
  TColgp_Array2OfPnt poles(1, n, 1, 4);
  for (int i = 0; i < n; ++i) {
    const Vector3& p = curve.poles[i];
    Vector3 t = apex - p;
    if (dome) {
      const Vector3 in = centre - p;
      t = handle * (in - dot(in, normal) * normal);
    }
    poles.SetValue(i + 1, 1, occt::toPnt(p));
    poles.SetValue(i + 1, 2, occt::toPnt(p + (apex - p) / 3));
    poles.SetValue(i + 1, 3, occt::toPnt(apex - t / 3));
    poles.SetValue(i + 1, 4, occt::toPnt(apex));
  }
  return poles;
}

// The surface is quadratic along the section and one cubic span toward the apex. With n = 2·spans
// + 1 poles, a section of 9 poles gets spans 4, knots 0..4 and multiplicities 3,2,2,2,3. Each row
// repeats the section's weights, so every row stays the exact section curve.
TopoDS_Face pointFace(const SectionPoles& curve, const TColgp_Array2OfPnt& poles) {
  const int n = static_cast<int>(curve.poles.size());
  TColStd_Array2OfReal weights(1, n, 1, 4);
  for (int i = 0; i < n; ++i) {
    for (int j = 1; j <= 4; ++j) weights.SetValue(i + 1, j, curve.weights[i]);
  }
  const int spans = (n - 1) / 2;
  TColStd_Array1OfReal uk(1, spans + 1), vk(1, 2);
  TColStd_Array1OfInteger um(1, spans + 1), vm(1, 2);
  for (int i = 0; i <= spans; ++i) {
    uk.SetValue(i + 1, i);
    um.SetValue(i + 1, i == 0 || i == spans ? 3 : 2);
  }
  vk.SetValue(1, 0);
  vk.SetValue(2, 1);
  vm.SetValue(1, 4);
  vm.SetValue(2, 4);
  Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 2, 3, false, false);
  return BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
}

// The side face is capped with the section's planar face; only the first shell the sewing gives is
// made a solid.
core::Result<Body> pointSolid(const TopoDS_Face& face, const gp_Ax2& axes, const ProfileLoop& loop) {
  auto cap = profileFace(axes, {loop}, nullptr);
  if (core::isError(cap)) return core::errorOf(cap);
  TopExp_Explorer shells(sewn({face, core::valueOf(cap)}), TopAbs_SHELL);
  if (!shells.More()) return occt::kernelError(kLoftWord, "the sides and the section do not close");
  BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shells.Current()));
  if (!solid.IsDone()) return occt::kernelError(kLoftWord, "no solid");
  return validSolid(solid.Solid());
}

core::Result<Body> loftedToPoint(const gp_Ax2& axes, const ProfileLoop& loop, const Vector3& apex, bool dome,
                                 double weight, bool solid) {
  const Vector3 origin = occt::toVector(axes.Location()), normal = occt::toVector(axes.Direction());
  // Open loops are never reversed; a closed loop is reversed exactly when its winding and the side
  // of the plane the apex lies on disagree.
  const bool reversed = !loop.open && ((loop.twiceSignedArea() > 0) != (dot(apex - origin, normal) > 0));
  const SectionPoles curve = sectionPoles(axes, loop, 0, reversed);
  Vector3 centre;
  // The centre is the plain average of the loop's points, not an area centroid.
  for (const math::Vector2& p : loop.points) centre = centre + occt::toVector(modelPoint(axes, p));
  centre = centre / static_cast<double>(loop.points.size());
  double toApex = 0, radius = 0;
  int count = 0;
  // Only the even-indexed poles are sampled; these are the span ends, which lie on the section
  // itself.
  for (size_t i = 0; i < curve.poles.size(); i += 2, ++count) {
    const Vector3 d = curve.poles[i] - centre;
    toApex += distance(curve.poles[i], apex);
    radius += (d - dot(d, normal) * normal).length();
  }
  toApex /= count;
  radius /= count;
  // The handle makes |t| about toApex·weight for a pole at the average radius: radius 2, toApex 5
  // and weight 1 give handle 2.5 and |t| = 5. A section with no radius gets handle 0, which puts
  // the third pole on the apex.
  const double handle = radius > 1e-12 ? toApex * weight / radius : 0;
  const TopoDS_Face face = pointFace(curve, pointRows(curve, apex, centre, normal, dome, handle));
  if (solid) return pointSolid(face, axes, loop);
  auto body = surfaceBody(face);
  if (core::isError(body)) return body;
  // Checked as every other loft result is: a broken surface is no result.
  return validSolid(face);
}

// Each face split where the exact loft joins its Bezier pieces, so that a
// face comes from one piece of one section; the given body when that fails.
Body splitAtCreases(const Body& body, bool solid) {
  ShapeUpgrade_ShapeDivideContinuity divide(body.shape());
  divide.SetBoundaryCriterion(GeomAbs_C1);
  divide.SetSurfaceCriterion(GeomAbs_C1);
  divide.SetTolerance(1e-6);
  if (!divide.Perform() || divide.Result().IsNull()) return body;
  if (solid) {
    auto split = validSolid(divide.Result());
    return core::isError(split) ? body : core::valueOf(split);
  }
  Body split(divide.Result());
  return split.isEmpty() ? body : split;
}

// One edge of a rebuilt section wire, with the index of its section and the piece that
// nearestPieceEdge assigns to it.
struct SectionEdge {
  TopoDS_Edge edge;
  int section = 0;
  int piece = 0;
};

// Sections whose frame or wire cannot be rebuilt contribute no edges, nor do edges that match no
// piece; the empty section that stands for an apex therefore gives none.
std::vector<SectionEdge> sectionEdges(const std::vector<LoftSection>& sections) {
  std::vector<SectionEdge> out;
  for (size_t i = 0; i < sections.size(); ++i) {
    auto axes = occt::toAx2(sections[i].frame);
    if (core::isError(axes)) continue;
    std::vector<PieceEdge> pieces;
    const std::optional<TopoDS_Wire> wire = loopWire(core::valueOf(axes), sections[i].loop, &pieces, 0);
    if (!wire) continue;
    for (TopExp_Explorer it(*wire, TopAbs_EDGE); it.More(); it.Next()) {
      const PieceEdge* piece = nearestPieceEdge(TopoDS::Edge(it.Current()), pieces);
      if (piece != nullptr) out.push_back({TopoDS::Edge(it.Current()), static_cast<int>(i), piece->piece});
    }
  }
  return out;
}

// A side face names the section it starts from: the lowest it touches, but on
// a closed loft the span from the last section back to the first starts
// from the last, or it would share section 0's record with the next span.
FaceOrigin faceRecord(const TopoDS_Shape& face, const std::vector<SectionEdge>& edges, int sectionCount, bool caps,
                      bool closed) {
  std::map<int, std::pair<int, int>> hits;  // section -> (hits, lowest piece)
  int bounding = 0;
  // Degenerate edges, such as one collapsed at an apex, neither count toward the bounding total
  // nor get matched.
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    ++bounding;
    const TopoDS_Shape mid = BRepBuilderAPI_MakeVertex(edgeMidpoint(edge)).Vertex();
    // The break stops at the first section edge that holds the midpoint, so each face edge is
    // counted once.
    for (const SectionEdge& s : edges) {
      BRepExtrema_DistShapeShape measure(mid, s.edge);
      if (!measure.IsDone() || measure.Value() > kOnEdge) continue;
      auto [entry, fresh] = hits.try_emplace(s.section, 0, s.piece);
      ++entry->second.first;
      entry->second.second = std::min(entry->second.second, s.piece);
      break;
    }
  }
  // A face with no usable edges, or none on any section, gets the default record.
  if (bounding == 0 || hits.empty()) return FaceOrigin{};
  // A face whose edges all lie on one section is a cap when caps are wanted, and otherwise gets
  // the default record.
  for (const auto& [section, hit] : hits) {
    if (hit.first != bounding) continue;
    if (caps && section == 0) return kStartCap;
    if (caps && section == sectionCount - 1) return kEndCap;
    return FaceOrigin{};
  }
  // With four sections on a closed loft, the span from section 3 back to section 0 hits both, so
  // it takes section 3 rather than sharing section 0 with the span from 0 to 1.
  const bool wrapsRound = closed && hits.count(0) > 0 && hits.count(sectionCount - 1) > 0;
  const auto& [section, hit] = wrapsRound ? *hits.rbegin() : *hits.begin();
  // The record holds the starting section and the lowest piece among this face's edges that lie on
  // that section.
  return FaceOrigin{3, section, hit.second, 0, -1};
}

std::vector<FaceOrigin> loftFaceRecords(const Body& body, const std::vector<LoftSection>& sections, bool caps,
                                        bool closed) {
  const std::vector<SectionEdge> edges = sectionEdges(sections);
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
  std::vector<FaceOrigin> records;
  // Records follow the indexed face map, so record k belongs to face k + 1.
  for (int i = 1; i <= faces.Extent(); ++i) {
    records.push_back(faceRecord(faces(i), edges, static_cast<int>(sections.size()), caps, closed));
  }
  return records;
}

// The records are taken from the split body, so they line up with the faces that callers receive.
core::Result<ProfileSweep> traced(const Body& made, const std::vector<LoftSection>& sections, bool solid, bool caps,
                                  bool closed) {
  ProfileSweep sweep;
  sweep.body = splitAtCreases(made, solid);
  sweep.faces = loftFaceRecords(sweep.body, sections, caps, closed);
  return sweep;
}

}  // namespace

core::Result<Body> makeLofted(const std::vector<LoftSection>& sections, const LoftNormals& normals, bool solid) {
  // Everything that can be refused is checked here, before any kernel work.
  if (sections.size() < 2) return refused("At least two profiles must be selected.");
  if (normals.closed && sections.size() < 3) return refused("The selected entities are not valid.");
  for (const LoftSection& s : sections) {
    if (auto axes = occt::toAx2(s.frame); core::isError(axes)) return core::errorOf(axes);
    if (!isFinite(s.loop)) return refused(kBadSection);
  }
  // Only the end conditions of mode 6 read the angles and weights.
  if (normals.mode == 6 && !(std::isfinite(normals.startAngle) && std::isfinite(normals.endAngle) &&
                             std::isfinite(normals.startWeight) && std::isfinite(normals.endWeight))) {
    return refused("an end condition is not a number");
  }
  return occt::guarded<Body>(kLoftWord, [&] { return lofted(sections, normals, solid); });
}

core::Result<Body> makeLoftedToPoint(const LoftSection& section, const math::Vector3& point, bool dome, double weight,
                                     bool solid) {
  const ProfileLoop& loop = section.loop;
  if (loop.ellipse || loop.spline || loop.points.size() < 2) {
    return refused("a loft to a point takes a polyline, circle or arc section");
  }
  if (!isFinite(loop)) return refused(kBadSection);
  if (!math::isFinite(point)) return refused("the point to loft to is not a number");
  // Only a dome's handles are scaled by the weight.
  if (dome && !std::isfinite(weight)) return refused("the dome's weight is not a number");
  auto axes = occt::toAx2(section.frame);
  if (core::isError(axes)) return core::errorOf(axes);
  return occt::guarded<Body>(kLoftWord, [&] { return loftedToPoint(core::valueOf(axes), loop, point, dome, weight, solid); });
}

// Only a solid open loft has end caps to look for; a closed ring has none.
core::Result<ProfileSweep> makeLoftedTraced(const std::vector<LoftSection>& sections, const LoftNormals& normals,
                                            bool solid) {
  auto made = makeLofted(sections, normals, solid);
  if (core::isError(made)) return core::errorOf(made);
  return occt::guarded<ProfileSweep>(
      kLoftWord, [&] { return traced(core::valueOf(made), sections, solid, solid && !normals.closed, normals.closed); });
}

core::Result<ProfileSweep> makeLoftedToPointTraced(const LoftSection& section, const math::Vector3& point, bool dome,
                                                   double weight, bool solid) {
  auto made = makeLoftedToPoint(section, point, dome, weight, solid);
  if (core::isError(made)) return core::errorOf(made);
  // The empty second section stands for the point: no edges, so no end cap.
  return occt::guarded<ProfileSweep>(
      kLoftWord, [&] { return traced(core::valueOf(made), {section, LoftSection{}}, solid, solid, false); });
}

}  // namespace torv::geom
