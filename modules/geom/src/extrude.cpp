/*
 * Builds extruded solids and sheets from planar profile loops laid in a frame, either straight
 * along a vector or along the frame normal with a taper. Each public entry checks its numbers and
 * the frame before any kernel work, then runs inside occt::guarded, which returns kernel failures
 * as errors. Solids come from the profile face swept by BRepPrimAPI_MakePrism and, for a taper,
 * leaned by BRepOffsetAPI_DraftAngle. Sheets sweep a single loop's wire and are returned reversed.
 * The traced variants also map each result face back to where it came from through faceOrigins,
 * which reads the prism's history and the draft's history.
 */
#include "torv/geom/extrude.hpp"

#include <cmath>

#include <BRepOffsetAPI_DraftAngle.hxx>
#include <Geom_Plane.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr double kMinLength = 1e-9;
constexpr double kInPlane = 1e-9;  // |cos| between direction and normal
constexpr double kNoTaper = 1e-12;
constexpr double kCapAngle = 1e-9;
constexpr const char* kExtrudeWord = "EXTRUDE";
constexpr const char* kBadLoop = "a profile loop is open or too small";
constexpr const char* kTooSmall = "the profile is too small";

// Rejects NaN, infinities and magnitudes at or below 1e-9. The sign is allowed, so a negative
// height extrudes the other way.
bool isLength(double v) { return std::isfinite(v) && std::fabs(v) > kMinLength; }

bool isDirection(const math::Vector3& vector) {
  const double length = vector.length();
  return length > kMinLength && std::isfinite(length);
}

// The vector is returned unscaled, so its length becomes the extrusion length. A direction whose
// unit vector has a dot product below 1e-9 in size with the plane normal would sweep the profile
// within its own plane, and is refused.
core::Result<gp_Vec> directionOutOfPlane(const gp_Ax2& axes, const math::Vector3& vector) {
  if (!isDirection(vector)) return refused("an extrusion needs a non-zero direction");
  const gp_Vec v(vector.x, vector.y, vector.z);
  if (std::fabs(v.Normalized().Dot(gp_Vec(axes.Direction()))) < kInPlane) {
    return refused("the direction lies in the profile's plane");
  }
  return v;
}

// The caps are the planar faces square to the pull; every other face leans.
bool isCap(const TopoDS_Face& face, const gp_Dir& pull) {
  Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
  if (plane.IsNull()) return false;
  // The angle ranges from 0 to π, so a normal along the pull and one against it both count as
  // caps.
  const double angle = plane->Axis().Direction().Angle(pull);
  return angle <= kCapAngle || angle >= M_PI - kCapAngle;
}

// Adds every face, or every face that is not a cap, to the draft with the same pull, angle and
// neutral plane. It stops at the first face the kernel will not accept. The draft itself is built
// later by the caller.
core::Result<bool> addTaperFaces(BRepOffsetAPI_DraftAngle& draft, const TopoDS_Shape& shape, const gp_Dir& pull,
                                 double angle, const gp_Pln& neutral, bool skipCaps) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    if (skipCaps && isCap(face, pull)) continue;
    draft.Add(face, pull, angle, neutral, true);
    if (!draft.AddDone()) return refused("the taper cannot be applied to this profile");
  }
  return true;
}

// Only full-circle loops are checked here; other shapes are left to the draft's own failure. A
// positive taper shrinks the outer loop and a negative one shrinks the holes, by tan|taper| per
// unit of height. Example: radius 5, taper 0.1 rad, height 60 gives tan 0.1 × 60 ≈ 6.02 ≥ 5, so
// the circle closes and the taper is refused.
bool closesBeforeHeight(const std::vector<ProfileLoop>& loops, int outer, double height, double taper) {
  for (size_t i = 0; i < loops.size(); ++i) {
    const std::optional<Circle2> circle = fullCircle(loops[i]);
    const bool shrinks = static_cast<int>(i) == outer ? taper > 0 : taper < 0;
    if (circle && shrinks && circle->radius <= std::tan(std::fabs(taper)) * std::fabs(height)) return true;
  }
  return false;
}

core::Result<ProfileSweep> alongTraced(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops,
                                       const math::Vector3& vector) {
  auto along = directionOutOfPlane(axes, vector);
  if (core::isError(along)) return core::errorOf(along);
  std::vector<PieceEdge> pieceEdges;
  auto face = profileFace(axes, loops, &pieceEdges);
  if (core::isError(face)) return core::errorOf(face);
  BRepPrimAPI_MakePrism prism(core::valueOf(face), core::valueOf(along), false, true);
  auto body = validSolid(prism.Shape());
  if (core::isError(body)) return core::errorOf(body);
  ProfileSweep result;
  result.body = core::valueOf(body);
  // Passing the prism lets faceOrigins trace each side face back to the profile edge it was swept
  // from.
  result.faces = faceOrigins(result.body, core::valueOf(face), pieceEdges, prism, nullptr, true);
  return result;
}

core::Result<ProfileSweep> taperedTraced(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, double height,
                                         double taper) {
  std::vector<PieceEdge> pieceEdges;
  auto face = profileFace(axes, loops, &pieceEdges);
  if (core::isError(face)) return core::errorOf(face);
  std::vector<double> areas;
  for (const ProfileLoop& loop : loops) areas.push_back(twiceSignedArea(axes, loop));
  // outerLoopIndex picks the outer loop from the twice-signed areas. The check runs before any
  // kernel call, so a closing circle gets a clear refusal instead of a failed draft.
  if (closesBeforeHeight(loops, outerLoopIndex(areas), height, taper)) {
    return refused("the taper closes the profile before the height");
  }
  // The prism always runs along pull for |height|, so a negative height flips the pull rather than
  // giving a negative length. The neutral plane passes through the frame origin, square to the
  // pull, so the profile outline stays in place and the lean grows with distance from it.
  const gp_Dir pull = height > 0 ? axes.Direction() : axes.Direction().Reversed();
  BRepPrimAPI_MakePrism prism(core::valueOf(face), gp_Vec(pull) * std::fabs(height), false, true);
  BRepOffsetAPI_DraftAngle draft(prism.Shape());
  // Caps are skipped, so only the side walls lean and the two ends stay square to the pull.
  auto added = addTaperFaces(draft, prism.Shape(), pull, taper, gp_Pln(axes.Location(), pull), true);
  if (core::isError(added)) return core::errorOf(added);
  draft.Build();
  if (!draft.IsDone()) return refused("the taper closes the profile before the height");
  auto body = validSolid(draft.Shape());
  if (core::isError(body)) return core::errorOf(body);
  ProfileSweep result;
  result.body = core::valueOf(body);
  // Both the prism and the draft are passed, so each final face can be traced through both steps.
  result.faces = faceOrigins(result.body, core::valueOf(face), pieceEdges, prism, &draft, true);
  return result;
}

// The sheet's body faces the other way from the prism's shape.
Body reversedBody(const TopoDS_Shape& shape) { return Body(shape.Reversed()); }

core::Result<TopoDS_Wire> surfaceWire(const gp_Ax2& axes, const ProfileLoop& loop, std::vector<PieceEdge>* out) {
  const std::optional<TopoDS_Wire> wire = loopWire(axes, loop, out, 0);
  // A loop that loopWire cannot turn into a wire is refused as too small.
  if (!wire) return refused(kTooSmall);
  return *wire;
}

core::Result<Body> surface(const gp_Ax2& axes, const ProfileLoop& loop, const gp_Vec& vector, double taper) {
  auto wire = surfaceWire(axes, loop, nullptr);
  if (core::isError(wire)) return core::errorOf(wire);
  BRepPrimAPI_MakePrism prism(core::valueOf(wire), vector, false, true);
  TopoDS_Shape shape = prism.Shape();
  // A taper at or below 1e-12 in size skips the draft and leaves the straight sheet.
  if (std::fabs(taper) > kNoTaper) {
    const gp_Dir u(vector);
    // The angle keeps its sign when the vector's dot product with the frame normal is positive,
    // and flips it otherwise. directionOutOfPlane has already ruled out a zero dot product.
    const double angle = taper * (vector.Dot(gp_Vec(axes.Direction())) > 0 ? 1 : -1);
    BRepOffsetAPI_DraftAngle draft(shape);
    // The neutral plane is the profile's own plane, and no face is skipped: a swept wire has only
    // side walls.
    auto added = addTaperFaces(draft, shape, u, angle, gp_Pln(axes.Location(), axes.Direction()), false);
    if (core::isError(added)) return core::errorOf(added);
    draft.Build();
    if (!draft.IsDone()) return refused("the taper cannot be applied to this profile");
    shape = draft.Shape();
  }
  Body body = reversedBody(shape);
  if (body.isEmpty()) return occt::kernelError(kExtrudeWord, "no surface");
  return body;
}

}  // namespace

// Sweeps along the frame normal scaled by height, so a negative height goes below the plane. Only
// the body is kept from the traced result.
core::Result<Body> makeExtrudedProfile(const Frame& frame, const std::vector<ProfileLoop>& loops, double height) {
  if (!isLength(height)) return refused("an extrusion needs a profile and a non-zero height");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  const gp_Dir n = core::valueOf(axes).Direction();
  auto sweep = makeExtrudedProfileAlongTraced(frame, loops, {n.X() * height, n.Y() * height, n.Z() * height});
  if (core::isError(sweep)) return core::errorOf(sweep);
  return std::move(core::valueOf(sweep).body);
}

core::Result<ProfileSweep> makeExtrudedProfileAlongTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                          const math::Vector3& vector) {
  // The vector is judged before the frame, as in the other entries.
  if (!isDirection(vector)) return refused("an extrusion needs a non-zero direction");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  // Loops with non-finite data are refused before any kernel call, with the same message as an
  // open or tiny loop.
  if (!allFinite(loops)) return refused(kBadLoop);
  return occt::guarded<ProfileSweep>(kExtrudeWord, [&] { return alongTraced(core::valueOf(axes), loops, vector); });
}

core::Result<ProfileSweep> makeTaperedExtrusionTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                      double height, double taper) {
  // A taper of 90 degrees or more would lay the walls flat, and tan grows without bound near it.
  // NaN is already caught by isfinite.
  if (!isLength(height) || !std::isfinite(taper) || !(std::fabs(taper) < M_PI / 2)) {
    return refused("a tapered extrusion needs a non-zero height and a taper under 90 degrees");
  }
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!allFinite(loops)) return refused(kBadLoop);
  const gp_Ax2& a = core::valueOf(axes);
  // A taper under 1e-12 in size becomes a straight extrusion along normal × height. That path
  // repeats the checks and never builds a draft.
  if (std::fabs(taper) < kNoTaper) {
    const gp_Vec v = gp_Vec(a.Direction()) * height;
    return makeExtrudedProfileAlongTraced(frame, loops, {v.X(), v.Y(), v.Z()});
  }
  return occt::guarded<ProfileSweep>(kExtrudeWord, [&] { return taperedTraced(a, loops, height, taper); });
}

core::Result<Body> makeExtrudedSurface(const Frame& frame, const ProfileLoop& loop, const math::Vector3& vector,
                                       double taper) {
  if (!isDirection(vector)) return refused("an extrusion needs a non-zero direction");
  // A NaN taper fails every size test and would extrude straight unnoticed;
  // an infinite one would reach the kernel.
  if (!std::isfinite(taper)) return refused("the taper cannot be applied to this profile");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!isFinite(loop)) return refused(kTooSmall);
  return occt::guarded<Body>(kExtrudeWord, [&]() -> core::Result<Body> {
    // isDirection checked only the length, so the angle to the profile plane is judged here,
    // inside the guard.
    auto along = directionOutOfPlane(core::valueOf(axes), vector);
    if (core::isError(along)) return core::errorOf(along);
    return surface(core::valueOf(axes), loop, core::valueOf(along), taper);
  });
}

core::Result<ProfileSweep> makeExtrudedSurfaceTraced(const Frame& frame, const ProfileLoop& loop,
                                                     const math::Vector3& vector) {
  if (!isDirection(vector)) return refused("an extrusion needs a non-zero direction");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!isFinite(loop)) return refused(kTooSmall);
  return occt::guarded<ProfileSweep>(kExtrudeWord, [&]() -> core::Result<ProfileSweep> {
    const gp_Ax2& a = core::valueOf(axes);
    auto along = directionOutOfPlane(a, vector);
    if (core::isError(along)) return core::errorOf(along);
    std::vector<PieceEdge> pieceEdges;
    auto wire = surfaceWire(a, loop, &pieceEdges);
    if (core::isError(wire)) return core::errorOf(wire);
    BRepPrimAPI_MakePrism prism(core::valueOf(wire), core::valueOf(along), false, true);
    ProfileSweep result;
    // The sheet is reversed before its faces are traced, so faceOrigins and boundaryEdgeRoles
    // index the faces as they are returned.
    result.body = reversedBody(prism.Shape());
    if (result.body.isEmpty()) return occt::kernelError(kExtrudeWord, "no surface");
    result.faces = faceOrigins(result.body, core::valueOf(wire), pieceEdges, prism, nullptr, false);
    // The predicate accepts every index, so no boundary edge is filtered out.
    result.edges = boundaryEdgeRoles(result.body, core::valueOf(wire), prism, true, [](int) { return true; });
    return result;
  });
}

}  // namespace torv::geom
