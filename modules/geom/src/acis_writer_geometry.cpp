/*
 * Turns kernel curves and surfaces into ACIS geometry record text. Writer::surface strips
 * rectangular trims, tries analyticRec, and only when that gives nothing converts to a B-spline
 * through asBSpline, keeping a non-periodic copy for pcurve projection. Writer::curve does the
 * same for edge curves: lines, circles and ellipses are written directly, and anything else
 * becomes a B-spline over the edge's own parameter range. Each SurfaceRec's direct flag tells the
 * face writer whether the written normal agrees with the kernel's Du x Dv.
 */
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Convert_ParameterisationType.hxx>
#include <GeomConvert.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "acis_writer.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"

// The analytic kinds are written as ACIS's own records; cylinders, elliptic
// and oblique cylinders and cones all share the cone record (a ratio of minor
// to major radius and the half-angle's sine and cosine), and any other kind
// the kernel can convert goes out as exact B-spline data.
namespace torv::geom::acis::detail {

namespace {

// Peels any number of nested trimmed-curve layers, so the type tests below see the underlying
// line, conic or other basis.
Handle(Geom_Curve) withoutTrims(Handle(Geom_Curve) curve) {
  while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
  return curve;
}

// Does the same for rectangular trims; the analytic records written here carry no trim bounds.
Handle(Geom_Surface) withoutTrims(Handle(Geom_Surface) surface) {
  while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
  return surface;
}

// The part of v square to the unit direction a.
gp_XYZ radialPart(const gp_XYZ& v, const gp_XYZ& a) { return v - a * v.Dot(a); }

std::string planeBody(const gp_Ax3& ax) {
  // X cross Y is the Du x Dv of a plane, so the written normal matches the kernel's even for a
  // left-handed frame, and direct stays true.
  const gp_XYZ n = ax.XDirection().XYZ().Crossed(ax.YDirection().XYZ());
  return satVector(ax.Location().XYZ()) + " " + satVector(n) + " " + satVector(ax.XDirection().XYZ()) +
         " forward_v I I I I";
}

std::string torusText(const gp_XYZ& centre, const gp_XYZ& axis, double major, double minor, const gp_XYZ& x) {
  return "torus-surface $-1 -1 $-1 " + satVector(centre) + " " + satVector(axis) + " " + satNumber(major) + " " +
         satNumber(minor) + " " + satVector(x) + " forward_v I I I I #";
}

// Elliptic and oblique circular cylinders; none for another extrusion.
std::optional<Writer::SurfaceRec> extrudedConic(const Geom_SurfaceOfLinearExtrusion& s) {
  const Handle(Geom_Curve) basis = withoutTrims(s.BasisCurve());
  // Null for a non-conic basis, but it is only read after the ellipse or circle branch has
  // succeeded.
  const auto conic = Handle(Geom_Conic)::DownCast(basis);
  double a = 0;
  double b = 0;
  if (auto e = Handle(Geom_Ellipse)::DownCast(basis)) {
    a = e->MajorRadius();
    b = e->MinorRadius();
  } else if (auto c = Handle(Geom_Circle)::DownCast(basis)) {
    a = b = c->Radius();
  } else {
    return std::nullopt;
  }
  const gp_Ax2& position = conic->Position();
  const gp_XYZ n = position.Direction().XYZ();
  const gp_XYZ d = s.Direction().XYZ();
  const double angle = position.Direction().Angle(s.Direction());
  Writer::SurfaceRec rec;
  // The written sweep axis is d, so the normal agrees when d lies on the same side as the conic's
  // own normal.
  rec.direct = n.Dot(d) > 0;
  // A sweep along the conic's normal, either way, is a right cylinder. Example: an ellipse with
  // a=4 and b=2 gives a major axis of length 4 and a ratio of 0.5, with sine 0 and cosine 1.
  if (angle <= 1e-12 || angle >= std::numbers::pi - 1e-12) {
    rec.text = coneSurfaceText(position.Location().XYZ(), d, position.XDirection().XYZ() * a, b / a, 0, 1);
    return rec;
  }
  // An oblique circle keeps radius a along n x d, while its section square to d shrinks by |n.d|.
  // A 60 degree tilt gives n.d=0.5 and so a ratio of 0.5. A sweep lying in the circle's plane is
  // excluded here, and oblique ellipses fall through to B-spline conversion.
  if (a == b && std::fabs(n.Dot(d)) > 1e-9) {
    const gp_XYZ major = n.Crossed(d).Normalized() * a;
    rec.text = coneSurfaceText(position.Location().XYZ(), d, major, std::fabs(n.Dot(d)), 0, 1);
    return rec;
  }
  return std::nullopt;
}

// A circle swept about an axis in its own plane; none otherwise.
std::optional<Writer::SurfaceRec> revolvedCircle(const Geom_SurfaceOfRevolution& s) {
  const auto circle = Handle(Geom_Circle)::DownCast(withoutTrims(s.BasisCurve()));
  if (circle.IsNull()) return std::nullopt;
  const gp_XYZ l = s.Axis().Location().XYZ();
  const gp_XYZ a = s.Axis().Direction().XYZ();
  // The torus form needs the circle's plane to contain the axis, that is, the circle's normal must
  // be square to it.
  if (std::fabs(circle->Position().Direction().XYZ().Dot(a)) >= 1e-9) return std::nullopt;
  const gp_XYZ c = circle->Position().Location().XYZ();
  // w is the circle centre's offset from the axis, and centre is that centre projected onto the
  // axis.
  const gp_XYZ w = radialPart(c - l, a);
  const gp_XYZ centre = l + a * (c - l).Dot(a);
  double u0 = 0;
  double u1 = 0;
  double v0 = 0;
  double v1 = 0;
  s.Bounds(u0, u1, v0, v1);
  // The middle of the v range, or 0 when v is unbounded.
  const double vm = Precision::IsInfinite(v0) || Precision::IsInfinite(v1) ? 0 : (v0 + v1) / 2;
  // The reference direction x comes from the surface point at u=0, so the torus starts where the
  // revolution does. If that point lies on the axis, w is used instead; if w is zero too, there is
  // no torus form.
  gp_XYZ q = radialPart(s.Value(0, vm).XYZ() - l, a);
  if (q.Modulus() < 1e-12) q = w;
  if (q.Modulus() <= 1e-12) return std::nullopt;
  const gp_XYZ x = q.Normalized();
  // Signed: it comes out negative when the sampled point lies across the axis from the circle's
  // centre.
  const double major = w.Dot(x);
  Writer::SurfaceRec rec;
  rec.text = torusText(centre, a, major, circle->Radius(), x);
  gp_Pnt point;
  gp_Vec du;
  gp_Vec dv;
  s.D1((u0 + u1) / 2, vm, point, du, dv);
  const gp_XYZ radial = radialPart(point.XYZ() - l, a);
  // The normal is compared with the vector from the tube's centre circle to a sample point, so the
  // surface is direct when Du x Dv points out of the tube.
  const gp_XYZ tube = radial.Modulus() <= 1e-12 ? centre : centre + radial.Normalized() * major;
  rec.direct = du.Crossed(dv).XYZ().Dot(point.XYZ() - tube) >= 0;
  return rec;
}

// Swept surfaces are unbounded along their sweep, so a face's own extent
// (with a margin) bounds one before conversion.
Handle(Geom_BSplineSurface) asBSpline(const Handle(Geom_Surface)& s, const TopoDS_Face* face) {
  // A B-spline surface is returned as it is, with no copy.
  if (auto b = Handle(Geom_BSplineSurface)::DownCast(s)) return b;
  Handle(Geom_BSplineSurface) converted;
  if (face != nullptr && s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) {
    double u0 = 0;
    double u1 = 0;
    double v0 = 0;
    double v1 = 0;
    BRepTools::UVBounds(*face, u0, u1, v0, v1);
    // The extrusion is trimmed in v to the face's range plus a 1% margin of at least 0.01.
    // Example: v from 0 to 50 gives m=0.5, so the trim runs from -0.5 to 50.5.
    const double m = 0.01 * std::max(std::fabs(v1 - v0), 1.0);
    converted = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(s, v0 - m, v1 + m, Standard_False, Standard_True));
  }
  // Reached without a face, or when the trimmed conversion gave nothing. Any other kind stays
  // null.
  if (converted.IsNull() &&
      (s->IsKind(STANDARD_TYPE(Geom_BezierSurface)) || s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) ||
       s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))))
    converted = GeomConvert::SurfaceToBSplineSurface(s);
  // Null here makes Writer::surface report the surface as unsupported.
  return converted;
}

Writer::SurfaceRec coneRec(const Geom_ConicalSurface& cone) {
  const gp_Ax3& ax = cone.Position();
  const double angle = cone.SemiAngle();
  gp_XYZ origin = ax.Location().XYZ();
  // The reference radius is measured at the frame's location, which is zero when the location is
  // the apex.
  double radius = cone.RefRadius();
  // ACIS puts no cone's base circle on its apex; one unit along the axis,
  // away from the apex, the radius is tan(angle).
  if (radius < 1e-9) {
    // Steps one unit toward the side where the radius grows. A 30 degree half-angle moves the
    // origin +1 along the axis, giving a radius of about 0.577; a negative angle steps -1 and
    // still gives a positive radius.
    const double s = std::tan(angle) >= 0 ? 1 : -1;
    origin += ax.Direction().XYZ() * s;
    radius += s * std::tan(angle);
  }
  Writer::SurfaceRec rec;
  // Ratio 1 makes the section circular; the sine and cosine keep the half-angle's sign.
  rec.text = coneSurfaceText(origin, ax.Direction().XYZ(), ax.XDirection().XYZ() * radius, 1, std::sin(angle),
                             std::cos(angle));
  rec.direct = ax.Direct();
  // Set for every cone, whether or not its faces reach the apex.
  rec.apex = true;
  return rec;
}

std::optional<Writer::SurfaceRec> analyticRec(const Handle(Geom_Surface)& s) {
  Writer::SurfaceRec rec;
  if (auto plane = Handle(Geom_Plane)::DownCast(s)) {
    const std::string body = planeBody(plane->Position());
    rec.text = "plane-surface $-1 -1 $-1 " + body + " #";
    // Pcurves embed the same plane body under a shorter type name.
    rec.pcurveSurface = "plane " + body;
    return rec;
  }
  if (auto cylinder = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    const gp_Ax3& ax = cylinder->Position();
    // A cylinder is a cone record with ratio 1, sine 0 and cosine 1.
    rec.text = coneSurfaceText(ax.Location().XYZ(), ax.Direction().XYZ(),
                               ax.XDirection().XYZ() * cylinder->Radius(), 1, 0, 1);
    rec.direct = ax.Direct();
    return rec;
  }
  if (auto cone = Handle(Geom_ConicalSurface)::DownCast(s)) return coneRec(*cone);
  // An extrusion that is no conic cylinder fails the remaining tests and is left to B-spline
  // conversion.
  if (auto extrusion = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s))
    if (auto conic = extrudedConic(*extrusion)) return conic;
  if (auto sphere = Handle(Geom_SphericalSurface)::DownCast(s)) {
    const gp_Ax3& ax = sphere->Position();
    rec.text = "sphere-surface $-1 -1 $-1 " + satVector(ax.Location().XYZ()) + " " + satNumber(sphere->Radius()) +
               " " + satVector(ax.XDirection().XYZ()) + " " + satVector(ax.Direction().XYZ()) +
               " forward_v I I I I #";
    rec.direct = ax.Direct();
    return rec;
  }
  if (auto torus = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    const gp_Ax3& ax = torus->Position();
    rec.text = torusText(ax.Location().XYZ(), ax.Direction().XYZ(), torus->MajorRadius(), torus->MinorRadius(),
                         ax.XDirection().XYZ());
    rec.direct = ax.Direct();
    return rec;
  }
  // A revolution that is not a circular torus returns none and is converted to a B-spline.
  if (auto revolution = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) return revolvedCircle(*revolution);
  return std::nullopt;
}

}  // namespace

// Zero of either sign prints as "0"; every other value gets 17 significant digits.
std::string satNumber(double value) { return value == 0 ? "0" : core::generalText(value, 17); }

std::string satVector(const gp_XYZ& value) {
  return satNumber(value.X()) + " " + satNumber(value.Y()) + " " + satNumber(value.Z());
}

std::string ellipseCurveText(const gp_Ax2& position, double majorRadius, double ratio) {
  return "ellipse-curve $-1 -1 $-1 " + satVector(position.Location().XYZ()) + " " +
         satVector(position.Direction().XYZ()) + " " + satVector(position.XDirection().XYZ() * majorRadius) + " " +
         satNumber(ratio) + " I I #";
}

std::string coneSurfaceText(const gp_XYZ& origin, const gp_XYZ& axis, const gp_XYZ& majorAxis, double ratio,
                            double sine, double cosine) {
  // The trailing number is the length of the major axis, which is the radius at the origin for the
  // circular kinds.
  return "cone-surface $-1 -1 $-1 " + satVector(origin) + " " + satVector(axis) + " " + satVector(majorAxis) + " " +
         satNumber(ratio) + " I I " + satNumber(sine) + " " + satNumber(cosine) + " " +
         satNumber(majorAxis.Modulus()) + " forward I I I I #";
}

core::Error Writer::unsupported(const std::string& what) {
  return core::Error(core::code::acisUnsupported, "writing " + what + " as ACIS is not supported yet");
}

core::Result<std::string> Writer::curve(const TopoDS_Edge& edge) {
  double first = 0;
  double last = 0;
  // first and last are the edge's parameter range on the curve; the null test catches edges that
  // have no 3D curve.
  const Handle(Geom_Curve) located = BRep_Tool::Curve(edge, first, last);
  if (located.IsNull()) return core::Error(core::code::kernel, "an edge without a curve");
  const Handle(Geom_Curve) basis = withoutTrims(located);
  if (auto line = Handle(Geom_Line)::DownCast(basis))
    return "straight-curve $-1 -1 $-1 " + satVector(line->Position().Location().XYZ()) + " " +
           satVector(line->Position().Direction().XYZ()) + " I I #";
  if (auto circle = Handle(Geom_Circle)::DownCast(basis))
    return ellipseCurveText(circle->Position(), circle->Radius(), 1);
  if (auto ellipse = Handle(Geom_Ellipse)::DownCast(basis))
    return ellipseCurveText(ellipse->Position(), ellipse->MajorRadius(),
                            ellipse->MinorRadius() / ellipse->MajorRadius());
  // Any other curve is trimmed to the edge's range before conversion, so the spline spans only the
  // used part; a null result is reported as unsupported.
  const Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(
      new Geom_TrimmedCurve(located, first, last, Standard_True, Standard_True), Convert_TgtThetaOver2);
  if (spline.IsNull()) return unsupported(std::string("a ") + basis->DynamicType()->Name() + " edge");
  return "intcurve-curve $-1 -1 $-1 forward " + intCurveText(spline) + " I I #";
}

core::Result<Writer::SurfaceRec> Writer::surface(const Handle(Geom_Surface)& given, const TopoDS_Face* face) {
  // Trims are dropped before both paths, so a trimmed surface is written whole, and a swept one is
  // bounded by the face instead.
  const Handle(Geom_Surface) s = withoutTrims(given);
  if (auto rec = analyticRec(s)) return *rec;
  const Handle(Geom_BSplineSurface) spline = asBSpline(s, face);
  if (spline.IsNull()) return unsupported(std::string("a ") + s->DynamicType()->Name() + " surface");
  SurfaceRec rec;
  rec.text = "spline-surface $-1 -1 $-1 forward " + splineSurfaceText(spline) + " I I I I #";
  rec.spline = true;
  // The record text keeps any periodic form, while pcurves are projected onto this non-periodic
  // copy.
  rec.bspline = nonPeriodicCopy(spline);
  // Only a kernel surface that is already a non-periodic B-spline shares the written spline's
  // parameters, so only then can the face's own 2D curves be reused.
  rec.exactPcurves = s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && !spline->IsUPeriodic() && !spline->IsVPeriodic();
  return rec;
}

}  // namespace torv::geom::acis::detail
