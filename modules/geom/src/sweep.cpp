/*
 * Sweeps planar profile loops along a path into a solid or a sheet, and labels each resulting face
 * with its origin. sweptOn first places the profile at the path start (placement, then
 * placeProfile), then sweeps each placed wire through pipeStep, whose frame mode is chosen by
 * setTrihedron. For a solid, the outer loop is swept with caps and every other loop is swept and
 * cut from it, with the face records carried through each cut. withRecords then moves the records
 * onto the final body's face indices and ties kind-3 faces to the nearest path piece.
 */
#include "torv/geom/sweep.hpp"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Law_Linear.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"
#include "sweep_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kSweepWord = "SWEEP";
constexpr double kNoDirection = 1e-12;
constexpr double kPathInPlane = 1e-9;  // |cos| between path start and profile normal
constexpr double kNoLaw = 1e-12;
constexpr double kSweepNearer = 1e-9;
// The twist spine samples the path at 257 points, evenly spaced in curve parameter rather than in
// arc length.
constexpr int kSpineSpans = 256;

using FaceRecords = std::vector<std::pair<TopoDS_Shape, FaceOrigin>>;

// The profile wires placed at the path start, with their PieceEdges moved
// along, and the placed profile frame.
struct Placed {
  std::vector<TopoDS_Wire> wires;
  // Twice the signed area of each unmoved loop, in wire order; solidSweep picks the outer loop
  // from these.
  std::vector<double> areas;
  std::vector<PieceEdge> pieceEdges;
  gp_Ax2 frame;
};

// Everything one pipe run needs besides the wire it sweeps.
struct Pipe {
  const TopoDS_Wire& path;
  const BRepAdaptor_CompCurve& curve;
  const SweepOptions& options;
  // When non-null, this overrides the parallel and Frenet modes in setTrihedron.
  const gp_Dir* binormal;
  const Placed& placed;
};

math::Vector3 asVector(const gp_XYZ& p) { return occt::toVector(p); }
gp_Dir asDir(const math::Vector3& v) { return gp_Dir(v.x, v.y, v.z); }

// translateOnly wins over alignToPath. In the default mode the profile is only translated, and it
// is refused when the unit start tangent is nearly in the profile's plane, for example |cos| =
// 1e-10 < 1e-9.
core::Result<gp_Trsf> placement(const gp_Ax2& axes, const gp_Pnt& p0, const gp_Vec& t0,
                                const math::Vector3& anchor, const SweepOptions& options) {
  gp_Trsf move;
  const gp_Vec shift(occt::toPnt(anchor), p0);
  if (options.translateOnly) {
    move.SetTranslation(shift);
    return move;
  }
  if (options.alignToPath) {
    const AxisFrame f = frameAlong(occt::toVector(t0));
    // Maps the profile's normal and X direction at the anchor onto the z and x of the frame built
    // from the start tangent at p0.
    const gp_Ax3 from(occt::toPnt(anchor), axes.Direction(), axes.XDirection());
    const gp_Ax3 to(p0, asDir(f.z), asDir(f.x));
    move.SetDisplacement(from, to);
    return move;
  }
  if (std::fabs(t0.Dot(gp_Vec(axes.Direction()))) < kPathInPlane) {
    return refused("Path curve is coplanar with or tangent to the plane of the profile curve.");
  }
  move.SetTranslation(shift);
  return move;
}

core::Result<Placed> placeProfile(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, const gp_Trsf& move) {
  Placed placed;
  for (size_t i = 0; i < loops.size(); ++i) {
    // loopWire appends this loop's PieceEdges, tagged with loop index i, in unmoved coordinates;
    // they are moved further down so they match the placed wires.
    const std::optional<TopoDS_Wire> wire = loopWire(axes, loops[i], &placed.pieceEdges, static_cast<int>(i));
    if (!wire) return refused("a profile loop is open or too small");
    const TopoDS_Shape moved = BRepBuilderAPI_Transform(*wire, move, true).Shape();
    if (moved.IsNull() || moved.ShapeType() != TopAbs_WIRE) return refused("a profile loop is open or too small");
    placed.wires.push_back(TopoDS::Wire(moved));
    placed.areas.push_back(twiceSignedArea(axes, loops[i]));
  }
  for (PieceEdge& p : placed.pieceEdges) p.point.Transform(move);
  const gp_Dir x = axes.XDirection().Transformed(move);
  const gp_Dir y = axes.YDirection().Transformed(move);
  // The placed frame takes the moved origin and X, with Z recomputed as X×Y; setTrihedron uses it
  // as the fixed frame in parallel mode.
  placed.frame = gp_Ax2(axes.Location().Transformed(move), x.Crossed(y), x);
  return placed;
}

double reachOfWire(const gp_Pnt& p0, const TopoDS_Wire& wire) {
  // The result is floored at 1, so a profile whose vertices lie 0.2 and 0.5 from p0 still gives a
  // spine radius of 1.
  double reach = 1;
  for (TopExp_Explorer it(wire, TopAbs_VERTEX); it.More(); it.Next()) {
    reach = std::max(reach, p0.Distance(BRep_Tool::Pnt(TopoDS::Vertex(it.Current()))));
  }
  return reach;
}

// Reflects `v` in the plane square to `d` (c = d·d, already checked > 0).
math::Vector3 reflected(const math::Vector3& v, const math::Vector3& d, double c) {
  // A Householder reflection, v − 2(d·v)/c·d; for v = d = (1,0,0) and c = 1 it gives (−1,0,0).
  return v - (2 / c) * dot(d, v) * d;
}

// A curve that winds round the path at radius R, turning by the twist in
// proportion to arc length; its reference direction is carried along the
// path by double reflection so that it does not spin on its own.
core::Result<TopoDS_Wire> twistSpine(const BRepAdaptor_CompCurve& curve, double twist, const TopoDS_Wire& profile) {
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  std::vector<math::Vector3> x(kSpineSpans + 1), t(kSpineSpans + 1);
  std::vector<double> s(kSpineSpans + 1, 0.0);
  for (int i = 0; i <= kSpineSpans; ++i) {
    gp_Pnt p;
    gp_Vec d;
    // Records the position, the unit tangent and the cumulative chord length; a zero derivative is
    // kept as it is, not normalised.
    curve.D1(first + (last - first) * i / kSpineSpans, p, d);
    x[i] = asVector(p.XYZ());
    t[i] = d.Magnitude() > 1e-15 ? occt::toVector(d) / d.Magnitude() : occt::toVector(d);
    if (i > 0) s[i] = s[i - 1] + distance(x[i], x[i - 1]);
  }
  const double length = s[kSpineSpans];
  // Written as a negation so that a NaN length is refused as well.
  if (!(length > 1e-12)) return refused("the path has no length");
  math::Vector3 r = frameAlong(t[0]).x;
  const double radius = reachOfWire(occt::toPnt(x[0]), profile);
  TColgp_Array1OfPnt points(1, kSpineSpans + 1);
  for (int i = 0; i <= kSpineSpans; ++i) {
    if (i > 0) {
      const math::Vector3 dx = x[i] - x[i - 1];
      const double c1 = dot(dx, dx);
      if (c1 > 1e-30) {
        // The first reflection, in the plane square to the chord, carries r and the previous
        // tangent to the next point. The second, in the plane square to the gap between the
        // carried and the true tangent, lines the tangent up, and r follows.
        const math::Vector3 rr = reflected(r, dx, c1), tr = reflected(t[i - 1], dx, c1);
        const math::Vector3 dt = t[i] - tr;
        const double c2 = dot(dt, dt);
        // When the carried tangent already matches (c2 ≤ 1e-30), the second reflection is skipped.
        r = c2 > 1e-30 ? reflected(rr, dt, c2) : rr;
      }
    }
    // The angle grows linearly with arc length; with twist = π, the point halfway along gets a =
    // π/2 and sits at radius·(t×r) from the path.
    const double a = s[i] * twist / length;
    points.SetValue(i + 1, occt::toPnt(x[i] + radius * (std::cos(a) * r + std::sin(a) * cross(t[i], r))));
  }
  // A cubic-to-degree-8 C2 fit whose tolerance scales with the radius: radius 10 gives 1e-6.
  GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, radius * 1e-7);
  if (!fit.IsDone()) return occt::kernelError(kSweepWord, "the twist failed");
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(fit.Curve()).Edge()).Wire();
}

// A binormal beats parallel mode, which beats Frenet or corrected Frenet. A nonzero twist then
// replaces whichever mode was set, except in parallel mode, where the twist is ignored.
core::Result<bool> setTrihedron(BRepOffsetAPI_MakePipeShell& pipe, const Pipe& p, const TopoDS_Wire& profile) {
  if (p.binormal != nullptr) {
    pipe.SetMode(*p.binormal);
  } else if (p.options.parallel) {
    pipe.SetMode(p.placed.frame);
  } else {
    pipe.SetMode(static_cast<Standard_Boolean>(p.options.frenet));
  }
  pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
  if (std::fabs(p.options.twist) > kNoLaw && !p.options.parallel) {
    auto spine = twistSpine(p.curve, p.options.twist, profile);
    if (core::isError(spine)) return core::errorOf(spine);
    // The spine serves as the auxiliary curve, without curvilinear equivalence and without
    // contact.
    pipe.SetMode(core::valueOf(spine), false, BRepFill_NoContact);
  }
  // The bool carries nothing; callers only check for an error.
  return true;
}

// Sweeps one placed wire, appending the records of the faces it made.
core::Result<TopoDS_Shape> pipeStep(const Pipe& p, const TopoDS_Wire& profile, bool solid, bool caps,
                                    FaceRecords& records) {
  BRepOffsetAPI_MakePipeShell pipe(p.path);
  auto set = setTrihedron(pipe, p, profile);
  if (core::isError(set)) return core::errorOf(set);
  if (std::fabs(p.options.scale - 1) > kNoLaw) {
    Handle(Law_Linear) law = new Law_Linear();
    // Scale rises linearly in curve parameter from 1 at the start to options.scale at the end;
    // with scale 2, the profile is 1.5 times its size at mid-parameter.
    law->Set(p.curve.FirstParameter(), 1.0, p.curve.LastParameter(), p.options.scale);
    pipe.SetLaw(profile, law, false, false);
  } else {
    pipe.Add(profile, false, false);
  }
  pipe.Build();
  if (!pipe.IsDone()) return occt::kernelError(kSweepWord, "the sweep failed");
  if (solid && !pipe.MakeSolid()) return occt::kernelError(kSweepWord, "no solid");
  for (TopExp_Explorer it(profile, TopAbs_EDGE); it.More(); it.Next()) {
    // Each profile edge is matched to its nearest PieceEdge; faces from unmatched edges get no
    // record.
    const PieceEdge* piece = nearestPieceEdge(TopoDS::Edge(it.Current()), p.placed.pieceEdges);
    if (piece == nullptr) continue;
    for (const TopoDS_Shape& made : pipe.Generated(it.Current())) {
      for (TopExp_Explorer f(made, TopAbs_FACE); f.More(); f.Next()) records.emplace_back(f.Current(), sideOrigin(*piece));
    }
  }
  if (solid && caps) {
    const TopoDS_Shape first = pipe.FirstShape(), last = pipe.LastShape();
    for (TopExp_Explorer f(first, TopAbs_FACE); f.More(); f.Next()) records.emplace_back(f.Current(), kStartCap);
    // When the first and last shapes are the same, only kStartCap records are made.
    if (!last.IsSame(first)) {
      for (TopExp_Explorer f(last, TopAbs_FACE); f.More(); f.Next()) records.emplace_back(f.Current(), kEndCap);
    }
  }
  return pipe.Shape();
}

// Carries the records through a cut: deleted faces lose theirs, modified
// faces hand theirs to every image.
FaceRecords carried(BRepAlgoAPI_Cut& cut, const FaceRecords& records) {
  FaceRecords out;
  for (const auto& [face, origin] : records) {
    // Deleted faces drop their record, faces with no images keep theirs unchanged, and every image
    // of a modified face inherits the origin.
    if (cut.IsDeleted(face)) continue;
    const TopTools_ListOfShape& images = cut.Modified(face);
    if (images.IsEmpty()) {
      out.emplace_back(face, origin);
      continue;
    }
    for (const TopoDS_Shape& image : images) out.emplace_back(image, origin);
  }
  return out;
}

// The cut result as a single solid when it holds one, or as a compound of
// all its solids: holes that split the profile leave several, and every one
// is part of the sweep. Each solid is oriented to enclose its material.
TopoDS_Shape sweptSolids(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Solid> solids;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) solids.push_back(TopoDS::Solid(it.Current()));
  // A non-compound shape, or one holding no solid, comes back untouched; a lone solid is unwrapped
  // without reorienting.
  if (shape.ShapeType() != TopAbs_COMPOUND || solids.empty()) return shape;
  if (solids.size() == 1) return solids.front();
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (TopoDS_Solid& s : solids) {
    BRepLib::OrientClosedSolid(s);
    builder.Add(compound, s);
  }
  return compound;
}

core::Result<TopoDS_Shape> solidSweep(const Pipe& p, FaceRecords& records) {
  const int outer = outerLoopIndex(p.placed.areas);
  // Only the outer loop's pipe gets cap records; the other loops are swept without caps and cut
  // away.
  auto shape = pipeStep(p, p.placed.wires[outer], true, true, records);
  if (core::isError(shape)) return shape;
  TopoDS_Shape result = core::valueOf(shape);
  for (size_t i = 0; i < p.placed.wires.size(); ++i) {
    if (static_cast<int>(i) == outer) continue;
    auto hole = pipeStep(p, p.placed.wires[i], true, false, records);
    if (core::isError(hole)) return hole;
    BRepAlgoAPI_Cut cut(result, core::valueOf(hole));
    if (!cut.IsDone()) return occt::kernelError(kSweepWord, "the sweep failed");
    // Records are replaced after each cut, so the next cut looks up the current faces.
    records = carried(cut, records);
    result = cut.Shape();
  }
  return sweptSolids(result);
}

gp_Pnt faceMiddle(const TopoDS_Face& face) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  // Evaluates the surface at the centre of the face's UV bounds.
  return BRep_Tool::Surface(face)->Value((u0 + u1) / 2, (v0 + v1) / 2);
}

int nearestPathPiece(const TopoDS_Face& face, const PathEdges& pathEdges) {
  const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(faceMiddle(face)).Vertex();
  int best = -1;
  double bestDistance = 0;
  for (const auto& [edge, index] : pathEdges) {
    BRepExtrema_DistShapeShape measure(vertex, edge);
    if (!measure.IsDone()) continue;
    // A later edge wins only if it is nearer by more than kSweepNearer, so near-ties keep the edge
    // met first.
    if (best < 0 || measure.Value() < bestDistance - kSweepNearer) {
      best = index;
      bestDistance = measure.Value();
    }
  }
  return best;
}

ProfileSweep withRecords(const Body& body, const FaceRecords& records, const PathEdges& pathEdges, int pieceCount,
                         bool reversed) {
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
  ProfileSweep sweep;
  sweep.body = body;
  sweep.faces.assign(map.Extent(), FaceOrigin{});
  for (const auto& [face, origin] : records) {
    const int index = map.FindIndex(face);
    // A face named by several records keeps the last one; faces with no record keep a default
    // FaceOrigin.
    if (index > 0) sweep.faces[index - 1] = origin;
  }
  for (int i = 0; i < map.Extent(); ++i) {
    if (sweep.faces[i].kind != 3) continue;
    const int piece = nearestPathPiece(TopoDS::Face(map(i + 1)), pathEdges);
    // On a reversed path the index is flipped: with 4 pieces, nearest piece 0 becomes 3.
    if (piece >= 0) sweep.faces[i].pathPiece = reversed ? pieceCount - 1 - piece : piece;
  }
  return sweep;
}

core::Result<Body> surfaceSweep(const Pipe& p, FaceRecords& records) {
  // A sheet sweep takes exactly one loop and neither makes a solid nor records caps.
  if (p.placed.wires.size() != 1) return refused("a swept surface takes one profile curve");
  auto shape = pipeStep(p, p.placed.wires.front(), false, false, records);
  if (core::isError(shape)) return core::errorOf(shape);
  Body body(core::valueOf(shape));
  if (body.isEmpty()) return occt::kernelError(kSweepWord, "no surface");
  return body;
}

core::Result<ProfileSweep> sweptFromPath(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops,
                                         const std::vector<PathPiece>& given, const math::Vector3& pathStart,
                                         const SweepOptions& options, bool solid) {
  const std::vector<PathPiece> path = options.reversePath ? reversedPath(given) : given;
  PathEdges edges;
  // pathWire fills `edges` with each path edge and its piece index, which withRecords later
  // measures against.
  const std::optional<TopoDS_Wire> wire = pathWire(path, {}, edges);
  if (!wire) return refused("the path is not one connected curve");
  return sweptOn(axes, loops, *wire, edges, static_cast<int>(given.size()), pathStart, options, solid, nullptr);
}

}  // namespace

core::Result<ProfileSweep> sweptOn(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, const TopoDS_Wire& path,
                                   const PathEdges& pathEdges, int pieceCount, const math::Vector3& anchor,
                                   const SweepOptions& options, bool solid, const gp_Dir* binormal) {
  const BRepAdaptor_CompCurve curve(path, false);
  gp_Pnt p0;
  gp_Vec t;
  curve.D1(curve.FirstParameter(), p0, t);
  // The tangent is normalised before placement, so the coplanarity test there compares a true
  // cosine.
  if (t.Magnitude() < kNoDirection) return refused("the path has no direction at its start");
  auto move = placement(axes, p0, t.Normalized(), anchor, options);
  if (core::isError(move)) return core::errorOf(move);
  auto placed = placeProfile(axes, loops, core::valueOf(move));
  if (core::isError(placed)) return core::errorOf(placed);
  const Pipe pipe{path, curve, options, binormal, core::valueOf(placed)};
  FaceRecords records;
  // A sheet skips validSolid; only a solid must pass it before records are applied.
  if (!solid) {
    auto body = surfaceSweep(pipe, records);
    if (core::isError(body)) return core::errorOf(body);
    return withRecords(core::valueOf(body), records, pathEdges, pieceCount, options.reversePath);
  }
  auto shape = solidSweep(pipe, records);
  if (core::isError(shape)) return core::errorOf(shape);
  auto body = validSolid(core::valueOf(shape));
  if (core::isError(body)) return core::errorOf(body);
  return withRecords(core::valueOf(body), records, pathEdges, pieceCount, options.reversePath);
}

core::Result<ProfileSweep> makeSweptTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                           const std::vector<PathPiece>& path, const math::Vector3& pathStart,
                                           const SweepOptions& options, bool solid) {
  if (loops.empty() || path.empty()) return refused("a sweep needs a profile and a path");
  // Negation catches a NaN scale; a non-finite twist is also refused here with the same message.
  if (!(options.scale > 0) || !std::isfinite(options.scale) || !std::isfinite(options.twist)) {
    return refused("a sweep needs a positive scale");
  }
  for (const PathPiece& piece : path) {
    if (!isFinite(piece)) return refused("the path is not one connected curve");
  }
  if (!math::isFinite(pathStart)) return refused("the profile's point on the path is not a number");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!allFinite(loops)) return refused("a profile loop is open or too small");
  // The kernel run happens only after every input has been checked finite, inside occt::guarded.
  return occt::guarded<ProfileSweep>(
      kSweepWord, [&] { return sweptFromPath(core::valueOf(axes), loops, path, pathStart, options, solid); });
}

}  // namespace torv::geom
