/*
 * Computes area, volume, centroid and inertia of a body with the kernel's global properties. If
 * any face lies on a surface that integrates poorly, the whole shape is first copied and converted
 * to NURBS. Area comes from surface properties for both kinds of body. A surface body takes its
 * centroid from its area; a solid body sums volume properties over its solids and derives the
 * tensor at the origin and the principal axes from that total.
 */
#include "torv/geom/mass_properties.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;
using occt::toVector;

// Relative precision of the kernel's integration.
constexpr double kPrecision = 1e-10;

// Any number of rectangular trims are stripped, so a trimmed offset surface is still recognized.
Handle(Geom_Surface) basisOf(Handle(Geom_Surface) s) {
  while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = trimmed->BasisSurface();
  return s;
}

Handle(Geom_Curve) basisOf(Handle(Geom_Curve) c) {
  while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(c)) c = trimmed->BasisCurve();
  return c;
}

// Surfaces on which the kernel's integration is unreliable until they are
// converted to NURBS: offsets, and extrusions of free-form curves.
bool needsNurbs(const Handle(Geom_Surface)& surface) {
  const Handle(Geom_Surface) s = basisOf(surface);
  if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return true;
  const auto extrusion = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s);
  if (extrusion.IsNull()) return false;
  const Handle(Geom_Curve) c = basisOf(extrusion->BasisCurve());
  return c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve));
}

// The search stops at the first face that needs conversion, and then the whole shape is converted.
// The copy gives the conversion its own geometry; when either step fails, that step's input is
// kept, so the result may be unconverted.
TopoDS_Shape integrable(const TopoDS_Shape& shape) {
  bool convert = false;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More() && !convert; it.Next()) {
    const Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(it.Current()));
    convert = !s.IsNull() && needsNurbs(s);
  }
  if (!convert) return shape;
  TopoDS_Shape result = shape;
  BRepBuilderAPI_Copy copy(result, true, false);
  if (copy.IsDone()) result = copy.Shape();
  BRepBuilderAPI_NurbsConvert nurbs(result, true);
  if (nurbs.IsDone()) result = nurbs.Shape();
  return result;
}

// gp_Mat is 1-based; the result is flattened row by row.
std::array<double, 9> rowsOf(const gp_Mat& m) {
  std::array<double, 9> rows{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[3 * r + c] = m(r + 1, c + 1);
  }
  return rows;
}

// The tensor moved from the centroid to the world origin (parallel axes).
std::array<double, 9> atOrigin(const std::array<double, 9>& inertia, double m, const math::Vector3& centroid) {
  const double c[3] = {centroid.x, centroid.y, centroid.z};
  const double c2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  std::array<double, 9> moved{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      moved[3 * i + j] = inertia[3 * i + j] + (i == j ? m * (c2 - c[i] * c[i]) : -m * c[i] * c[j]);
    }
  }
  return moved;
}

// Each solid is integrated on its own and summed with density 1, so the volume doubles as the
// mass.
void addSolids(const TopoDS_Shape& shape, MassProperties& out) {
  GProp_GProps total;
  bool any = false;
  for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
    GProp_GProps one;
    BRepGProp::VolumeProperties(it.Current(), one, kPrecision, false, false);
    total.Add(one, 1.0);
    any = true;
  }
  // A mixed body without solids (sheets and wires) has nothing to add here.
  if (!any) return;
  out.volume = total.Mass();
  out.centroid = toVector(total.CentreOfMass());
  out.inertia = rowsOf(total.MatrixOfInertia());
  out.inertiaAtOrigin = atOrigin(out.inertia, out.volume, out.centroid);
  const GProp_PrincipalProps principal = total.PrincipalProperties();
  principal.Moments(out.principalMoments[0], out.principalMoments[1], out.principalMoments[2]);
  out.principalAxes = {toVector(principal.FirstAxisOfInertia()), toVector(principal.SecondAxisOfInertia()),
                       toVector(principal.ThirdAxisOfInertia())};
}

}  // namespace

// Bounds and area are filled for every accepted kind; a surface body stops there with its area
// centroid, leaving the volume and inertia fields as constructed.
core::Result<MassProperties> massProperties(const Body& body) {
  const Body::Kind kind = body.kind();
  if (kind == Body::Kind::empty || kind == Body::Kind::wire) {
    return refused("mass properties need a solid or a surface");
  }
  return occt::guarded<MassProperties>("Mass properties", [&]() -> core::Result<MassProperties> {
    const TopoDS_Shape shape = integrable(body.shape());
    MassProperties out;
    out.bounds = body.bounds();
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape, surface, kPrecision, false);
    out.area = surface.Mass();
    if (kind == Body::Kind::surface) {
      out.centroid = toVector(surface.CentreOfMass());
      return out;
    }
    addSolids(shape, out);
    return out;
  });
}

}  // namespace torv::geom
