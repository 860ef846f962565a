/*
 * Builds an emboss tool body from profile loops drawn in a frame. The profile is either pushed
 * along the frame's normal onto a chosen face or rolled round a cylindrical face, and each
 * resulting piece is thickened by an offset of `height`. makeEmbossTool checks the inputs and runs
 * emboss inside guarded. emboss builds the profile face, recording its piece edges, then gets a
 * Landing from projected or wrapped, and toolOf thickens every piece. Each face of the tool is
 * labelled as the start cap, the end cap, or the side of the profile piece whose edge it sits on.
 * The finder for the wrapped case reads Landing::rolled by reference, so the Landing must outlive
 * toolOf.
 */
#include "torv/geom/emboss.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeFix_Face.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>

#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Used as the operation name in kernel errors and for the guard.
constexpr const char* kEmbossWord = "EMBOSS";
// A wall edge's midpoint counts as lying on a tool face when it is within this distance.
constexpr double kSamePoint = 1e-6;
constexpr double kRoundOnce = 6.283184307179586;  // 2 pi less 1e-6
// Intervals per curved edge when rolling, giving 33 sample points.
constexpr int kCurveSamples = 32;

using PieceFinder = std::function<const PieceEdge*(const TopoDS_Edge&)>;

// The pieces of face to thicken and how to find the profile piece behind
// one of their edges. The lists the finder reads live here too.
struct Landing {
  std::vector<TopoDS_Face> faces;
  // Filled only when wrapping: the piece edges at their rolled positions, matched later against
  // the edges of the landed face.
  std::vector<PieceEdge> rolled;
  PieceFinder finder;
};

struct Input {
  gp_Ax2 axes;
  TopoDS_Face face;
  TopoDS_Face profile;
  // Filled by profileFace, so that each profile edge can be traced back to its loop and piece.
  std::vector<PieceEdge> pieceEdges;
};

gp_Dir middleNormal(const TopoDS_Face& face) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  BRepAdaptor_Surface surface(face);
  gp_Pnt p;
  gp_Vec du, dv;
  // The normal is taken at the centre of the face's UV bounds, as du × dv, and then follows the
  // face's orientation.
  surface.D1((u0 + u1) / 2, (v0 + v1) / 2, p, du, dv);
  gp_Dir n(du.Crossed(dv));
  return face.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
}

// Of a face that the prism crosses twice, only the part facing the sketch stays.
bool keepsProjected(const TopoDS_Face& face, const gp_Ax2& axes) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face, props);
  // Pieces with zero area, or an area that is not a number, are dropped.
  if (!(props.Mass() > 1e-12)) return false;
  const gp_Vec n(axes.Direction());
  // g is the signed height of the piece's centroid above the sketch plane, measured along its
  // normal.
  const double g = gp_Vec(axes.Location(), props.CentreOfMass()).Dot(n);
  // A piece lying in the sketch plane, within 1e-7, is always kept.
  if (std::fabs(g) <= 1e-7) return true;
  // A piece is kept when its normal points back towards the plane. For a piece above the plane (g
  // = 5) whose normal is opposite the frame direction, the product is (−1)(−1) > 0, so it stays;
  // the far side of a solid, facing away, is dropped.
  return middleNormal(face).Dot(axes.Direction()) * (g > 0 ? -1 : 1) > 0;
}

core::Result<Landing> projected(const Body& body, Input& in) {
  const math::Bounds3 b = body.bounds();
  const math::Vector3 centre = (b.min + b.max) * 0.5;
  // e is longer than the distance from the frame origin to any point of the body. The prism starts
  // e below the plane and runs 2e, so it passes through the whole body on both sides.
  const double e = distance(occt::toVector(in.axes.Location()), centre) + distance(b.min, b.max) + 1;
  const gp_Vec n(in.axes.Direction());
  gp_Trsf down;
  down.SetTranslation(-e * n);
  // The translated profile is a copy, so in.profile keeps its original place for
  // PieceEdgeViaPlane.
  const TopoDS_Shape start = BRepBuilderAPI_Transform(in.profile, down, true).Shape();
  BRepPrimAPI_MakePrism prism(start, 2 * e * n);
  // The common of the target face with the prism keeps the parts of that face inside the profile's
  // extrusion.
  BRepAlgoAPI_Common common(in.face, prism.Shape());
  if (!common.IsDone() || common.HasErrors()) {
    return occt::kernelError(kEmbossWord, "the profile could not be put on the face");
  }
  Landing landing;
  for (TopExp_Explorer it(common.Shape(), TopAbs_FACE); it.More(); it.Next()) {
    TopoDS_Face face = TopoDS::Face(it.Current());
    // Pieces take the target face's orientation, so keepsProjected reads the face's real outward
    // normal.
    face.Orientation(in.face.Orientation());
    if (keepsProjected(face, in.axes)) landing.faces.push_back(face);
  }
  if (landing.faces.empty()) return refused("the profile does not land on the face");
  // For projection, a piece edge is found by relating the landed edge to the profile's plane.
  landing.finder = PieceEdgeViaPlane(in.pieceEdges, in.axes.Location(), in.axes.Direction(), in.profile);
  return landing;
}

// Rolls points of the profile's plane onto the cylinder: lengths along T
// become arcs of the same length, lengths along the axis stay.
struct Roller {
  gp_Cylinder cylinder;
  gp_Pnt p;
  // t is the unit direction round the cylinder at p, along increasing u; a is the cylinder's axis.
  gp_Vec t, a;
  double u0 = 0, v0 = 0;
  // Track the u range over every rolled point, for the checks on how far round the profile goes.
  double lowest = INFINITY, highest = -INFINITY;

  gp_Pnt2d roll(const gp_Pnt& q) {
    const gp_Vec d(p, q);
    // Arc length equals radius times angle. With R = 10, a point 5π along t lands at u0 + π/2.
    const double u = u0 + d.Dot(t) / cylinder.Radius();
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
    return {u, v0 + d.Dot(a)};
  }
};

core::Result<Roller> rollerFor(const Input& in) {
  // The surface is restricted to the face, and its type decides whether wrapping is possible.
  BRepAdaptor_Surface surface(in.face, true);
  if (surface.GetType() != GeomAbs_Cylinder) return refused("only a cylindrical face can be wrapped round");
  Roller r;
  r.cylinder = surface.Cylinder();
  r.a = gp_Vec(r.cylinder.Axis().Direction());
  const gp_Vec n(in.axes.Direction());
  // The plane must be parallel to the axis, so the plane's normal must be perpendicular to it
  // within 1e-7.
  if (std::fabs(r.a.Dot(n)) > 1e-7) return refused("the profile's plane must be parallel to the cylinder's axis");
  const double w = gp_Vec(r.cylinder.Location(), in.axes.Location()).Dot(n);
  // Pick the side of the cylinder that faces the plane; when the plane passes through the
  // cylinder's location, n is used.
  const gp_Vec toPlane = std::fabs(w) > 1e-9 && w < 0 ? -n : n;
  // p is the point where the profile's plane is nearest the cylinder, the line that touches first
  // when rolling.
  r.p = r.cylinder.Location().Translated(toPlane * r.cylinder.Radius());
  ElSLib::Parameters(r.cylinder, r.p, r.u0, r.v0);
  gp_Pnt at;
  gp_Vec du, dv;
  ElSLib::D1(r.u0, r.v0, r.cylinder, at, du, dv);
  r.t = du.Normalized();
  return r;
}

// The rolled image of one profile edge; none for a straight edge that
// rolls to nothing.
core::Result<std::optional<TopoDS_Edge>> rolledEdge(const TopoDS_Edge& source, Roller& roller,
                                                    const Handle(Geom_Surface)& surface) {
  BRepAdaptor_Curve curve(source);
  const bool straight = curve.GetType() == GeomAbs_Line;
  // The roll is linear in the plane, so a straight edge stays straight in UV and needs only its
  // two ends; curves are sampled and fitted.
  const int n = straight ? 1 : kCurveSamples;
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, n + 1);
  // Samples are spaced evenly in parameter; rolling also widens the roller's u range.
  for (int i = 0; i <= n; ++i) points->SetValue(i + 1, roller.roll(curve.Value(first + (last - first) * i / n)));
  TopoDS_Edge edge;
  if (straight) {
    const gp_Pnt2d a = points->Value(1), b = points->Value(2);
    const double length = a.Distance(b);
    // An edge of zero UV length yields no edge, and rolledWire leaves it out of the wire.
    if (!(length > 1e-12)) return std::optional<TopoDS_Edge>{};
    Handle(Geom2d_Line) line = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
    // The UV direction is unit length, so the parameter runs from 0 to the edge's UV length.
    edge = BRepBuilderAPI_MakeEdge(line, surface, 0, length).Edge();
  } else {
    // An open interpolation with tolerance 1e-10 through the rolled samples.
    Geom2dAPI_Interpolate fit(points, false, 1e-10);
    fit.Perform();
    if (!fit.IsDone()) return occt::kernelError(kEmbossWord, "a curve could not be rolled round the cylinder");
    const Handle(Geom2d_BSplineCurve) c = fit.Curve();
    edge = BRepBuilderAPI_MakeEdge(c, surface, c->FirstParameter(), c->LastParameter()).Edge();
  }
  // Edges exist only as curves on the surface until now; later face and offset steps need 3D
  // curves.
  BRepLib::BuildCurves3d(edge);
  // Keep the source edge's orientation so the wire keeps running the same way.
  if (source.Orientation() == TopAbs_REVERSED) edge.Reverse();
  return std::optional<TopoDS_Edge>(edge);
}

core::Result<TopoDS_Wire> rolledWire(const TopoDS_Wire& wire, const Input& in, Roller& roller,
                                     const Handle(Geom_Surface)& surface, std::vector<PieceEdge>& rolled) {
  BRepBuilderAPI_MakeWire made;
  for (BRepTools_WireExplorer it(wire); it.More(); it.Next()) {
    // The piece is looked up on the unrolled edge, then recorded at the rolled edge's midpoint for
    // the later wall lookup.
    const PieceEdge* piece = nearestPieceEdge(it.Current(), in.pieceEdges);
    auto edge = rolledEdge(it.Current(), roller, surface);
    if (core::isError(edge)) return core::errorOf(edge);
    if (!core::valueOf(edge)) continue;
    const TopoDS_Edge& e = *core::valueOf(edge);
    if (piece != nullptr) rolled.push_back({piece->loop, piece->piece, edgeMidpoint(e)});
    made.Add(e);
  }
  if (!made.IsDone()) return occt::kernelError(kEmbossWord, "the profile could not be rolled round the cylinder");
  return made.Wire();
}

core::Result<TopoDS_Face> rolledFace(const Handle(Geom_Surface)& surface, const std::vector<TopoDS_Wire>& wires,
                                     bool reversed) {
  // The first wire bounds the face and the remaining ones are added as holes; wrapped puts the
  // outer wire first.
  BRepBuilderAPI_MakeFace make(surface, wires.front(), true);
  for (size_t i = 1; make.IsDone() && i < wires.size(); ++i) make.Add(wires[i]);
  if (!make.IsDone()) return occt::kernelError(kEmbossWord, "the rolled profile bounds no face");
  // The face is repaired before validity is checked.
  ShapeFix_Face fix(make.Face());
  fix.Perform();
  TopoDS_Face face = fix.Face();
  if (!BRepCheck_Analyzer(face).IsValid()) return occt::kernelError(kEmbossWord, "the rolled profile bounds no valid face");
  // The face is matched to the target face's orientation so the offset thickens the same way.
  if (reversed) face.Reverse();
  return face;
}

core::Result<Landing> wrapped(Input& in) {
  auto roller = rollerFor(in);
  if (core::isError(roller)) return core::errorOf(roller);
  Roller& r = core::valueOf(roller);
  const Handle(Geom_Surface) surface = new Geom_CylindricalSurface(r.cylinder);
  // The outer wire comes first, followed by every other wire of the profile.
  std::vector<TopoDS_Wire> sources{BRepTools::OuterWire(in.profile)};
  for (TopExp_Explorer it(in.profile, TopAbs_WIRE); it.More(); it.Next()) {
    if (!it.Current().IsSame(sources.front())) sources.push_back(TopoDS::Wire(it.Current()));
  }
  Landing landing;
  std::vector<TopoDS_Wire> wires;
  for (const TopoDS_Wire& source : sources) {
    auto wire = rolledWire(source, in, r, surface, landing.rolled);
    if (core::isError(wire)) return core::errorOf(wire);
    wires.push_back(core::valueOf(wire));
  }
  // The u range over all wires must stay under one turn: with R = 10, a profile 70 long across the
  // axis spans 7 rad and is refused.
  if (r.highest - r.lowest > kRoundOnce) return refused("the profile is longer than the cylinder is round");
  // Both ends of the range must also stay within one turn of u0. This is checked only after every
  // wire is rolled, because the range accumulates.
  if (std::max(std::fabs(r.lowest - r.u0), std::fabs(r.highest - r.u0)) > 2 * M_PI) {
    return refused("the profile is more than once round the cylinder from where its plane is nearest it");
  }
  // No finder is set here; emboss sets one after wrapped returns.
  auto face = rolledFace(surface, wires, in.face.Orientation() == TopAbs_REVERSED);
  if (core::isError(face)) return core::errorOf(face);
  landing.faces.push_back(core::valueOf(face));
  return landing;
}

bool nearShapes(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepExtrema_DistShapeShape measure(a, b);
  // A failed measurement counts as not near.
  return measure.IsDone() && measure.Value() <= kSamePoint;
}

using Records = std::vector<std::pair<TopoDS_Shape, FaceOrigin>>;

FaceOrigin thickRecord(const TopoDS_Face& g, const TopoDS_Face& q, BRepOffset_MakeOffset& offset,
                       const std::vector<std::pair<gp_Pnt, const PieceEdge*>>& walls) {
  // The base face itself, or any face the offset made from it, is the start cap. Faces generated
  // from it form the end cap. Otherwise the first wall whose edge midpoint lies on the face gives
  // the side. Anything else gets the default origin.
  if (g.IsSame(q)) return kStartCap;
  for (const TopoDS_Shape& s : offset.Modified(q)) {
    if (s.IsSame(g)) return kStartCap;
  }
  for (const TopoDS_Shape& s : offset.Generated(q)) {
    if (s.IsSame(g)) return kEndCap;
  }
  for (const auto& [mid, piece] : walls) {
    if (nearShapes(BRepBuilderAPI_MakeVertex(mid).Vertex(), g)) return sideOrigin(*piece);
  }
  return FaceOrigin{};
}

core::Result<TopoDS_Solid> thickened(const TopoDS_Face& q, double height, const PieceFinder& finder,
                                     Records& records) {
  BRepOffset_MakeOffset offset;
  // Offset by height at tolerance 1e-6 with intersection joins, and thickening on, so the face
  // becomes a closed solid.
  offset.Initialize(q, height, 1e-6, BRepOffset_Skin, false, false, GeomAbs_Intersection, true, false);
  offset.MakeOffsetShape();
  if (!offset.IsDone() || offset.Shape().IsNull()) {
    return occt::kernelError(kEmbossWord, "the face cannot be offset by that height there");
  }
  TopExp_Explorer solids(offset.Shape(), TopAbs_SOLID);
  if (!solids.More()) return occt::kernelError(kEmbossWord, "the offset is not a solid");
  TopoDS_Solid solid = TopoDS::Solid(solids.Current());
  // Orient the solid so its faces point outward.
  BRepLib::OrientClosedSolid(solid);
  std::vector<std::pair<gp_Pnt, const PieceEdge*>> walls;
  for (TopExp_Explorer it(q, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    // Walls come from the base face's edges; edges with no traced piece are skipped.
    if (const PieceEdge* piece = finder(edge)) walls.emplace_back(edgeMidpoint(edge), piece);
  }
  for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& g = TopoDS::Face(it.Current());
    // Every face of the solid gets a record, stored under the face shape and matched to indices
    // later.
    records.emplace_back(g, thickRecord(g, q, offset, walls));
  }
  return solid;
}

core::Result<ProfileSweep> toolOf(const Landing& landing, double height) {
  Records records;
  std::vector<TopoDS_Solid> solids;
  for (const TopoDS_Face& q : landing.faces) {
    auto solid = thickened(q, height, landing.finder, records);
    if (core::isError(solid)) return core::errorOf(solid);
    solids.push_back(core::valueOf(solid));
  }
  // Both landings produce at least one face, so there is at least one solid here.
  TopoDS_Shape shape = solids.front();
  if (solids.size() > 1) {
    // Several pieces are gathered into one compound body.
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Solid& s : solids) builder.Add(compound, s);
    shape = compound;
  }
  ProfileSweep tool;
  tool.body = Body(shape);
  if (tool.body.isEmpty() || !tool.body.isValid()) return occt::kernelError(kEmbossWord, "no valid body comes of it");
  // tool.faces follows the face map's order; a face with no matching record keeps the default
  // origin.
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(shape);
  tool.faces.assign(map.Extent(), FaceOrigin{});
  for (const auto& [face, origin] : records) {
    const int index = map.FindIndex(face);
    // Map indices start at 1.
    if (index > 0) tool.faces[index - 1] = origin;
  }
  return tool;
}

core::Result<ProfileSweep> emboss(const Body& body, int faceIndex, const gp_Ax2& axes,
                                  const std::vector<ProfileLoop>& loops, double height, bool wrap) {
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
  if (faceIndex < 0 || faceIndex >= faces.Extent()) return refused("no such face");
  // The face index is zero-based, while the map is 1-based.
  Input in{axes, TopoDS::Face(faces(faceIndex + 1)), {}, {}};
  auto profile = profileFace(axes, loops, &in.pieceEdges);
  if (core::isError(profile)) return core::errorOf(profile);
  in.profile = core::valueOf(profile);
  auto landing = wrap ? wrapped(in) : projected(body, in);
  if (core::isError(landing)) return core::errorOf(landing);
  Landing& l = core::valueOf(landing);
  if (wrap) {
    const std::vector<PieceEdge>& rolled = l.rolled;
    // The wrapped finder looks for the nearest edge in l.rolled, which it captures by reference; l
    // stays alive through toolOf.
    l.finder = [&rolled](const TopoDS_Edge& e) { return nearestPieceEdge(e, rolled); };
  }
  return toolOf(l, height);
}

}  // namespace

core::Result<ProfileSweep> makeEmbossTool(const Body& body, int faceIndex, const Frame& frame,
                                          const std::vector<ProfileLoop>& loops, double height, bool wrap) {
  if (body.isEmpty()) return refused("the body is empty");
  // Written as !(> 1e-9) so that zero and a height that is not a number are both refused; a
  // negative height is allowed.
  if (!(std::fabs(height) > 1e-9) || !std::isfinite(height)) return refused("a height of nothing");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!allFinite(loops)) return refused("a profile loop is open or too small");
  // Kernel exceptions from the whole build are caught by guarded under the emboss name.
  return occt::guarded<ProfileSweep>(
      kEmbossWord, [&] { return emboss(body, faceIndex, core::valueOf(axes), loops, height, wrap); });
}

}  // namespace torv::geom
