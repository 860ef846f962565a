/*
 * Builds the tool solid for an extrusion or a revolution whose two sides each end by a distance or
 * angle, through all, at a chosen face or at the next body. The public entry points split a
 * symmetric extent into equal sides, refuse bad input before any kernel call, and then run the
 * build inside `occt::guarded`. Extrusions go through `ExtrudeRun`, which first measures how far
 * the targets and stop faces reach along the sweep line. It then sweeps past that reach and leaves
 * the trimming to the cut helpers. Revolutions sweep the angle itself, or nearly a full turn when
 * they must stop at something, then cut.
 */
#include "torv/geom/extent.hpp"

#include <cmath>
#include <limits>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>

#include "extent_cuts.hpp"
#include "occt_bridge.hpp"
#include "profile_internal.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/revolve.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Lengths and angles at or below this count as zero; the negated comparisons below also refuse
// NaN.
constexpr double kMinValue = 1e-9;
constexpr double kExtentNoTaper = 1e-12;
constexpr double kRightAngle = 1.5707963267948966;
constexpr double kWholeTurn = 2 * M_PI;
// Lets an angle of exactly a full turn pass despite rounding in the caller's value.
constexpr double kMostOfATurn = 2 * M_PI + 1e-9;
// A near-full turn keeps a start and an end cap for the stop to be found.
constexpr double kNearFullTurn = 2 * M_PI - 0.02;

struct Sides {
  Extent side1;
  std::optional<Extent> side2;
};

// Symmetric halves only a distance, so 10 becomes 5 on each side; any other kind is copied to side
// two unchanged.
Sides sidesOf(const Extent& side1, const std::optional<Extent>& side2, bool symmetric) {
  Sides s{side1, side2};
  if (!symmetric) return s;
  if (s.side1.kind == ExtentKind::Distance) s.side1.value /= 2;
  s.side2 = s.side1;
  return s;
}

std::optional<core::Error> checkExtent(const Extent& side, const std::vector<Body>& targets, const std::string& name) {
  switch (side.kind) {
    case ExtentKind::Distance:
      // Written as !(value > min) so that NaN is refused as well.
      if (!(side.value > kMinValue) || !std::isfinite(side.value)) {
        return refused("The " + name + " must be more than zero.");
      }
      break;
    case ExtentKind::ThroughAll:
      if (targets.empty()) return refused("Through all needs a body to go through.");
      break;
    case ExtentKind::ToFace:
      if (side.face.isEmpty() || side.faceIndex < 0 || side.faceIndex >= side.face.faceCount()) {
        return refused("The face to stop at does not exist.");
      }
      break;
    case ExtentKind::ToNext:
      if (targets.empty()) return refused("To next needs a body ahead.");
      break;
  }
  // The taper must be finite and strictly under a right angle for every extent kind.
  if (!std::isfinite(side.taper) || !(std::fabs(side.taper) < kRightAngle)) {
    return refused("The taper must be under 90 degrees.");
  }
  return std::nullopt;
}

std::optional<core::Error> checkSides(const Sides& s, const std::vector<Body>& targets, const std::string& name) {
  if (auto e = checkExtent(s.side1, targets, name)) return e;
  if (s.side2) return checkExtent(*s.side2, targets, name);
  return std::nullopt;
}

// The tools and the cuts to their extents would hand these to the kernel.
std::optional<core::Error> checkNumbers(const std::vector<ProfileLoop>& loops, const BooleanOptions& boolean) {
  if (!allFinite(loops)) return refused("a profile loop is open or too small");
  if (boolean.fuzzyValue > 0 && !std::isfinite(boolean.fuzzyValue)) return refused("The fuzzy value must be finite.");
  return std::nullopt;
}

bool hasStartFace(const ExtrudeSpec& spec) { return spec.startFaceIndex >= 0; }

// A start face allows one untapered side only, since the sweep is cut back to that face.
std::optional<core::Error> checkStart(const ExtrudeSpec& spec, const Sides& s) {
  if (hasStartFace(spec)) {
    if (spec.startFace.isEmpty() || spec.startFaceIndex >= spec.startFace.faceCount()) {
      return refused("The face to start from does not exist.");
    }
    if (s.side2) return refused("A sweep that starts from a face has one side.");
    if (std::fabs(s.side1.taper) > kExtentNoTaper) return refused("A sweep that starts from a face cannot be tapered.");
  }
  if (!std::isfinite(spec.startOffset)) return refused("The start offset is not a number.");
  return std::nullopt;
}

math::Vector3 toVector3(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }

// One extrusion run: the sweep line O + t D and how far the bodies reach along it.
class ExtrudeRun {
 public:
  // A flipped spec reverses the sweep direction, and `sign_` records it for the tapered
  // extrusion's signed length.
  ExtrudeRun(const ExtrudeSpec& spec, const gp_Ax2& axes) : spec_(spec) {
    origin_ = occt::toVector(axes.Location());
    direction_ = toVector3(spec.flipped ? axes.Direction().Reversed() : axes.Direction());
    sign_ = spec.flipped ? -1 : 1;
  }

  // Must run before `side`: it sets `lo_`, `hi_` and the margin that the far end of every stopping
  // sweep depends on.
  void reachSpan(const Sides& s) {
    widen(spec_.targets);
    if (s.side1.kind == ExtentKind::ToFace) widen({s.side1.face});
    if (s.side2 && s.side2->kind == ExtentKind::ToFace) widen({s.side2->face});
    if (hasStartFace(spec_)) widen({spec_.startFace});
    // With no bodies the span stays empty (lo above hi) and the margin is 1; a span from -10 to 30
    // gives 1 + 0.05 * 40 = 3.
    margin_ = lo_ > hi_ ? 1.0 : 1 + 0.05 * (hi_ - lo_);
  }

  // Moves the profile to parameter `a` on the sweep line and sweeps a length `b`, which may be
  // negative to go backwards.
  core::Result<ProfileSweep> prismBetween(double a, double b, double taper) const {
    Frame frame = spec_.frame;
    frame.origin = origin_ + a * direction_;
    if (std::fabs(taper) > kExtentNoTaper) return makeTaperedExtrusionTraced(frame, spec_.loops, b * sign_, taper);
    return makeExtrudedProfileAlongTraced(frame, spec_.loops, b * direction_);
  }

  // `sigma` is +1 or -1 and picks which way along the line this side goes.
  core::Result<ProfileSweep> side(double sigma, const Extent& e) const {
    const double start = spec_.startOffset;
    if (e.kind == ExtentKind::Distance && !hasStartFace(spec_)) return prismBetween(start, sigma * e.value, e.taper);
    if (lo_ > hi_) return refused("There is nothing for the sweep to stop at.");
    const double f = e.kind == ExtentKind::Distance ? e.value : 0;
    // Reaches past every body by the margin: with hi 30, start 0, no distance and margin 3, the
    // far end is 33.
    const double far = sigma > 0 ? std::max(hi_, start) + f + margin_ : std::min(lo_, start) - (f + margin_);
    SweepAxis axis{false, origin_ + start * direction_, sigma * direction_};
    core::Result<ProfileSweep> sweep;
    if (hasStartFace(spec_)) {
      // Starts the sweep behind all bodies, so the start-face cut always has solid on both sides
      // of the face.
      const double behind = sigma > 0 ? std::min(lo_, start) - margin_ : std::max(hi_, start) + margin_;
      axis.origin = origin_ + behind * direction_;
      sweep = fromStartFace(behind, far, axis);
      if (core::isError(sweep) || e.kind != ExtentKind::Distance) return stopped(std::move(sweep), e, axis);
      // A distance from a start face is measured by cutting the sweep to length along the axis.
      return cutToLength(core::valueOf(sweep), sigma * e.value * direction_, axis, spec_.boolean);
    }
    // Through all needs no cut, so `stopped` returns this prism, which already reaches past every
    // target.
    return stopped(prismBetween(start, far - start, e.taper), e, axis);
  }

 private:
  // Projects the eight corners of each body's bounding box onto the sweep line to widen the span.
  void widen(const std::vector<Body>& bodies) {
    for (const Body& body : bodies) {
      if (body.isEmpty()) continue;
      Bnd_Box box;
      BRepBndLib::Add(body.shape(), box, false);
      if (box.IsVoid()) continue;
      double c[6];
      box.Get(c[0], c[1], c[2], c[3], c[4], c[5]);
      for (int i = 0; i < 8; ++i) {
        // Bit 0, 1 and 2 of i choose max or min for x, y and z.
        const math::Vector3 corner{c[(i & 1) ? 3 : 0], c[(i & 2) ? 4 : 1], c[(i & 4) ? 5 : 2]};
        const double t = math::dot(corner - origin_, direction_);
        lo_ = std::min(lo_, t);
        hi_ = std::max(hi_, t);
      }
    }
  }

  core::Result<ProfileSweep> fromStartFace(double behind, double far, const SweepAxis& axis) const {
    auto sweep = prismBetween(behind, far - behind, 0);
    if (core::isError(sweep)) return sweep;
    return cutAtStartFace(core::valueOf(sweep), axis, spec_.startFace, spec_.startFaceIndex, spec_.boolean);
  }

  // Passes errors and distance or through-all sweeps on unchanged; only face and next stops are
  // cut.
  core::Result<ProfileSweep> stopped(core::Result<ProfileSweep> sweep, const Extent& e, const SweepAxis& axis) const {
    if (core::isError(sweep)) return sweep;
    switch (e.kind) {
      case ExtentKind::ToFace: return cutAtFace(core::valueOf(sweep), axis, e.face, e.faceIndex, spec_.boolean);
      case ExtentKind::ToNext:
        return cutAtNext(core::valueOf(sweep), axis, spec_.targets, spec_.operation == ToolOperation::Cut,
                         spec_.boolean);
      default: return sweep;
    }
  }

  // A reference: the spec must outlive the run.
  const ExtrudeSpec& spec_;
  math::Vector3 origin_, direction_;
  double sign_ = 1;
  double lo_ = std::numeric_limits<double>::infinity();
  double hi_ = -std::numeric_limits<double>::infinity();
  double margin_ = 1;
};

// Measures the span first, then builds each side and joins them.
core::Result<ProfileSweep> extrudeTool(const ExtrudeSpec& spec, const Sides& s, const gp_Ax2& axes) {
  ExtrudeRun run(spec, axes);
  run.reachSpan(s);
  // Only with a second side present does this count as straight, so one-sided sweeps go through
  // `side`.
  const bool straight = std::fabs(s.side1.taper) < kExtentNoTaper && s.side2 && std::fabs(s.side2->taper) < kExtentNoTaper;
  if (!hasStartFace(spec) && straight && s.side1.kind == ExtentKind::Distance &&
      s.side2->kind == ExtentKind::Distance) {
    // Two straight distances make one prism: start 0, side1 5 and side2 3 give a prism from -3
    // that is 8 long.
    return run.prismBetween(spec.startOffset - s.side2->value, s.side1.value + s.side2->value, 0);
  }
  auto first = run.side(+1, s.side1);
  if (core::isError(first) || !s.side2) return first;
  auto second = run.side(-1, *s.side2);
  if (core::isError(second)) return second;
  return joinSides(core::valueOf(first), core::valueOf(second), spec.boolean);
}

// ---- revolutions ---------------------------------------------------------

core::Result<SweepAxis> angularAxis(const ProfileSweep& sweep, const math::Vector3& point, const math::Vector3& w) {
  // The map is 1-based while `sweep.faces` is 0-based, hence faces(i + 1).
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(sweep.body.shape());
  math::Vector3 farthest;
  double best = 0;
  for (int i = 0; i < faces.Extent() && i < static_cast<int>(sweep.faces.size()); ++i) {
    if (sweep.faces[i].kind != 1) continue;
    for (TopExp_Explorer it(faces(i + 1), TopAbs_VERTEX); it.More(); it.Next()) {
      const math::Vector3 p = occt::toVector(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
      // Only the part of the offset square to the axis counts, so the point's position along the
      // axis is ignored.
      const math::Vector3 d = p - point;
      const math::Vector3 off = d - math::dot(d, w) * w;
      if (off.length() > best) {
        best = off.length();
        farthest = off;
      }
    }
  }
  if (!(best > kMinValue)) return occt::kernelError("REVOLVE", "the start of the sweep was not found");
  // The farthest vertex fixes the angular zero direction u; the axis frame is completed by w cross
  // u.
  const math::Vector3 u = farthest / best;
  return SweepAxis{true, point, w, u, math::cross(w, u)};
}

core::Result<ProfileSweep> revolveSide(const RevolveSpec& spec, const math::Vector3& a, double sigma, const Extent& e) {
  const bool byAngle = e.kind == ExtentKind::Distance;
  auto sweep = makeRevolvedTraced(spec.frame, spec.loops, spec.axisPoint, a, spec.startAngle,
                                  sigma * (byAngle ? e.value : kNearFullTurn), true);
  if (core::isError(sweep) || byAngle) return sweep;
  // The axis direction carries `sigma`, so the cut measures angles the way this side turns.
  auto axis = angularAxis(core::valueOf(sweep), spec.axisPoint, sigma * a);
  if (core::isError(axis)) return core::errorOf(axis);
  if (e.kind == ExtentKind::ToFace) {
    return cutAtFace(core::valueOf(sweep), core::valueOf(axis), e.face, e.faceIndex, spec.boolean);
  }
  return cutAtNext(core::valueOf(sweep), core::valueOf(axis), spec.targets, spec.operation == ToolOperation::Cut,
                   spec.boolean);
}

bool isKind(const Sides& s, ExtentKind kind) { return s.side1.kind == kind || (s.side2 && s.side2->kind == kind); }

bool stopsAtSomething(const Sides& s) { return isKind(s, ExtentKind::ToFace) || isKind(s, ExtentKind::ToNext); }

// Checks angles first, then picks whole-turn, stopping or plain two-angle sweeps in that order.
core::Result<ProfileSweep> revolveTool(const RevolveSpec& spec, const Sides& s) {
  const bool tooFar = (s.side1.kind == ExtentKind::Distance && s.side1.value > kMostOfATurn) ||
                      (s.side2 && s.side2->kind == ExtentKind::Distance && s.side2->value > kMostOfATurn);
  if (tooFar) return refused("An angle cannot be more than a full turn.");
  // The axis direction is normalised here; `makeRevolveTool` has already refused a zero or
  // non-finite one.
  const math::Vector3 a = spec.axisDirection / spec.axisDirection.length();
  if (isKind(s, ExtentKind::ThroughAll)) {
    // Through all on either side makes a whole turn and ignores the other side.
    return makeRevolvedTraced(spec.frame, spec.loops, spec.axisPoint, a, spec.startAngle, kWholeTurn, true);
  }
  if (stopsAtSomething(s)) {
    auto first = revolveSide(spec, a, +1, s.side1);
    if (core::isError(first) || !s.side2) return first;
    auto second = revolveSide(spec, a, -1, *s.side2);
    if (core::isError(second)) return second;
    return joinSides(core::valueOf(first), core::valueOf(second), spec.boolean);
  }
  const double a2 = s.side2 ? s.side2->value : 0;
  const double total = s.side1.value + a2;
  if (total > kMostOfATurn) return refused("The two angles together are more than a full turn.");
  // Starts back by the second angle: 90 and 30 degrees sweep 120 degrees from startAngle minus 30,
  // capped at a full turn.
  return makeRevolvedTraced(spec.frame, spec.loops, spec.axisPoint, a, spec.startAngle - a2, std::min(kWholeTurn, total),
                            true);
}

}  // namespace

// Checks run before any kernel call: sides, start face, frame, then the loops' numbers.
core::Result<ProfileSweep> makeExtrudeTool(const ExtrudeSpec& spec) {
  const Sides s = sidesOf(spec.side1, spec.side2, spec.symmetric);
  if (auto e = checkSides(s, spec.targets, "distance")) return *e;
  if (auto e = checkStart(spec, s)) return *e;
  auto axes = occt::toAx2(spec.frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (auto e = checkNumbers(spec.loops, spec.boolean)) return *e;
  // Kernel failures thrown inside the lambda are caught by the guard and reported under EXTRUDE.
  return occt::guarded<ProfileSweep>("EXTRUDE", [&] { return extrudeTool(spec, s, core::valueOf(axes)); });
}

core::Result<ProfileSweep> makeRevolveTool(const RevolveSpec& spec) {
  const Sides s = sidesOf(spec.side1, spec.side2, spec.symmetric);
  if (auto e = checkSides(s, spec.targets, "angle")) return *e;
  // The axis must have a length above 1e-12 and finite parts, and the start angle must be finite.
  if (!(spec.axisDirection.length() > kExtentNoTaper) || !math::isFinite(spec.axisDirection) ||
      !math::isFinite(spec.axisPoint) || !std::isfinite(spec.startAngle)) {
    return refused("A revolution needs an axis.");
  }
  auto axes = occt::toAx2(spec.frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (auto e = checkNumbers(spec.loops, spec.boolean)) return *e;
  return occt::guarded<ProfileSweep>("REVOLVE", [&] { return revolveTool(spec, s); });
}

}  // namespace torv::geom
