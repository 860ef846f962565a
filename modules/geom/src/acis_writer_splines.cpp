/*
 * Writes B-spline geometry as ACIS text records. knotsText and discontinuitiesText format a knot
 * vector, and intCurveText, splineSurfaceText and pcurveText build on them for 3D curves, surfaces
 * and parameter curves. A surface first passes through nonPeriodicCopy so its knots come out
 * clamped. A parameter curve on a reversed coedge goes through reversedCurve before it is written.
 * pcurveOf supplies the 2D curve that pcurveText writes, either taken from the edge or projected
 * onto the surface record's B-spline.
 */
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomProjLib.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include "acis_writer.hpp"

// B-spline data as ACIS lists them: knots with multiplicities where the end
// knots count one less than the kernel's (ACIS leaves out the extra end
// knot), poles row by row in u, and the knots where the spline loses
// continuity.
namespace torv::geom::acis::detail {

namespace {

// Leaves the curve's parameter range negated and swapped: ACIS runs a
// reversed coedge's parameter curve over [-last, -first].
Handle(Geom2d_BSplineCurve) reversedCurve(const Handle(Geom2d_BSplineCurve)& c) {
  // Knots are read back to front and negated, so the range flips: knots 0, 1, 3 become -3, -1, 0,
  // and each multiplicity stays with its knot.
  const int k = c->NbKnots();
  const int n = c->NbPoles();
  TColStd_Array1OfReal knots(1, k);
  TColStd_Array1OfInteger mults(1, k);
  for (int i = 1; i <= k; ++i) {
    knots(i) = -c->Knot(k + 1 - i);
    mults(i) = c->Multiplicity(k + 1 - i);
  }
  TColgp_Array1OfPnt2d poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  // Poles and weights also run back to front, so each pole keeps its place against the flipped
  // knots.
  for (int i = 1; i <= n; ++i) {
    poles(i) = c->Pole(n + 1 - i);
    weights(i) = c->Weight(n + 1 - i);
  }
  if (c->IsRational()) return new Geom2d_BSplineCurve(poles, weights, knots, mults, c->Degree(), Standard_False);
  return new Geom2d_BSplineCurve(poles, knots, mults, c->Degree(), Standard_False);
}

}  // namespace

std::string knotsText(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& multiplicities) {
  std::string text;
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
    // Only the first and last knot lose one from their count. A clamped cubic with knots 0 (4), 1
    // (1), 2 (4) is written as "0 3 1 1 2 3".
    const int m = multiplicities(i) - (i == knots.Lower() || i == knots.Upper() ? 1 : 0);
    if (i > knots.Lower()) text += ' ';
    text += satNumber(knots(i)) + " " + std::to_string(m);
  }
  return text;
}

std::string discontinuitiesText(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& multiplicities,
                                int degree) {
  // Interior knots are sorted into three lists by degree minus multiplicity. For degree 3, a knot
  // of multiplicity 3 goes in the first list, 2 in the second and 1 in the third. End knots are
  // skipped, and so are knots whose result is negative or above 2.
  std::vector<double> lists[3];
  for (int i = knots.Lower() + 1; i < knots.Upper(); ++i) {
    const int order = degree - multiplicities(i);
    if (order >= 0 && order <= 2) lists[order].push_back(knots(i));
  }
  std::string text;
  // Each list is written as its size followed by its knots, and every list ends in a space. A
  // cubic with one double knot gives 0, then 1 and that knot, then 0.
  for (const std::vector<double>& list : lists) {
    std::string part = std::to_string(list.size());
    for (double v : list) part += " " + satNumber(v);
    text += part + " ";
  }
  return text;
}

std::string intCurveText(const Handle(Geom_BSplineCurve)& curve) {
  const bool rational = curve->IsRational();
  // The header gives the curve kind (nurbs when weighted, nubs otherwise), the degree, whether the
  // curve is closed and how many distinct knots follow.
  std::string text = "{ exact_int_cur full ";
  text += rational ? "nurbs " : "nubs ";
  text += std::to_string(curve->Degree()) + (curve->IsClosed() ? " closed " : " open ") +
          std::to_string(curve->NbKnots()) + " ";
  text += knotsText(curve->Knots(), curve->Multiplicities()) + " ";
  // Each pole is written as a point, followed by its weight only when the curve is rational.
  for (int i = 1; i <= curve->NbPoles(); ++i) {
    text += satVector(curve->Pole(i).XYZ()) + " ";
    if (rational) text += satNumber(curve->Weight(i)) + " ";
  }
  text += "0 null_surface null_surface nullbs nullbs I I ";
  text += discontinuitiesText(curve->Knots(), curve->Multiplicities(), curve->Degree());
  return text + "0 F 1 F 0 }";
}

Handle(Geom_BSplineSurface) nonPeriodicCopy(const Handle(Geom_BSplineSurface)& surface) {
  // The work is done on a copy, so the caller's surface keeps its periodic knots and only the copy
  // is edited below.
  Handle(Geom_BSplineSurface) copy = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
  if (copy->IsUPeriodic()) copy->SetUNotPeriodic();
  if (copy->IsVPeriodic()) copy->SetVNotPeriodic();
  // Unperiodizing can leave the end knots below full multiplicity, and ACIS
  // lists end knots clamped (one less than the kernel's count, so an end
  // knot of multiplicity 1 would be written as 0); cutting the surface to its
  // own bounds clamps it without changing its shape.
  const bool clamped = copy->UMultiplicity(1) == copy->UDegree() + 1 &&
                       copy->UMultiplicity(copy->NbUKnots()) == copy->UDegree() + 1 &&
                       copy->VMultiplicity(1) == copy->VDegree() + 1 &&
                       copy->VMultiplicity(copy->NbVKnots()) == copy->VDegree() + 1;
  if (!clamped) {
    double u0 = 0;
    double u1 = 0;
    double v0 = 0;
    double v1 = 0;
    copy->Bounds(u0, u1, v0, v1);
    copy->Segment(u0, u1, v0, v1);
  }
  return copy;
}

std::string splineSurfaceText(const Handle(Geom_BSplineSurface)& surface) {
  const Handle(Geom_BSplineSurface) c = nonPeriodicCopy(surface);
  const bool rational = c->IsURational() || c->IsVRational();
  // Periodicity is read from the original surface because the copy has just been made
  // non-periodic; closedness is read from the copy.
  const auto closure = [](bool periodic, bool closed) { return periodic ? "periodic" : closed ? "closed" : "open"; };
  std::string text = "{ exact_spl_sur 23100 full ";
  text += rational ? "nurbs " : "nubs ";
  text += std::to_string(c->UDegree()) + " " + std::to_string(c->VDegree()) + " ";
  // The extra "both" token is written only for rational surfaces.
  if (rational) text += "both ";
  text += std::string(closure(surface->IsUPeriodic(), c->IsUClosed())) + " " +
          closure(surface->IsVPeriodic(), c->IsVClosed()) + " none none " + std::to_string(c->NbUKnots()) + " " +
          std::to_string(c->NbVKnots()) + " ";
  text += knotsText(c->UKnots(), c->UMultiplicities()) + " " + knotsText(c->VKnots(), c->VMultiplicities()) + " ";
  // Poles are written with u changing fastest inside each v, and each point is followed by its
  // weight when the surface is rational.
  for (int v = 1; v <= c->NbVPoles(); ++v)
    for (int u = 1; u <= c->NbUPoles(); ++u) {
      text += satVector(c->Pole(u, v).XYZ()) + " ";
      if (rational) text += satNumber(c->Weight(u, v)) + " ";
    }
  text += "0 ";
  // The u lists come before the v lists. Each call ends in a space, so the two groups run on.
  text += discontinuitiesText(c->UKnots(), c->UMultiplicities(), c->UDegree());
  text += discontinuitiesText(c->VKnots(), c->VMultiplicities(), c->VDegree());
  return text + "F 1 F 0 F 1 F 0 UNEXTENDED }";
}

std::string pcurveText(Handle(Geom2d_BSplineCurve) curve, bool reverse, std::int32_t surfaceRecord,
                       const std::string& subrecord) {
  // Reversing first means the knots, poles and closedness written below all describe the reversed
  // curve.
  if (reverse) curve = reversedCurve(curve);
  const bool rational = curve->IsRational();
  std::string text = "pcurve $-1 -1 $-1 0 forward { exp_par_cur ";
  text += rational ? "nurbs " : "nubs ";
  text += std::to_string(curve->Degree()) + (curve->IsClosed() ? " closed " : " open ") +
          std::to_string(curve->NbKnots()) + " " + knotsText(curve->Knots(), curve->Multiplicities()) + " ";
  for (int i = 1; i <= curve->NbPoles(); ++i) {
    // Parameter-curve poles are 2D, written as their two coordinates.
    text += satNumber(curve->Pole(i).X()) + " " + satNumber(curve->Pole(i).Y()) + " ";
    if (rational) text += satNumber(curve->Weight(i)) + " ";
  }
  // A non-empty subrecord replaces the reference to the surface record. Otherwise the curve points
  // at record number surfaceRecord.
  if (!subrecord.empty()) return text + "0 " + subrecord + " } 0 0 #";
  return text + "0 spline forward { ref @S" + std::to_string(surfaceRecord) + "@ } I I I I } 0 0 #";
}

Handle(Geom2d_BSplineCurve) pcurveOf(const TopoDS_Edge& edge, const TopoDS_Face& face, const Writer::SurfaceRec& rec) {
  double first = 0;
  double last = 0;
  // The result is trimmed to the edge's own range, not to the bounds returned with either curve.
  BRep_Tool::Range(edge, first, last);
  Handle(Geom2d_Curve) c;
  double f = 0;
  double l = 0;
  // With exact pcurves, the curve stored on the edge for this face is used. Otherwise the edge's
  // 3D curve is projected onto the record's B-spline at 1e-9, which needs both to exist.
  if (rec.exactPcurves) {
    c = BRep_Tool::CurveOnSurface(edge, face, f, l);
  } else if (const Handle(Geom_Curve) c3d = BRep_Tool::Curve(edge, f, l); !c3d.IsNull() && !rec.bspline.IsNull()) {
    double tolerance = 1e-9;
    c = GeomProjLib::Curve2d(c3d, first, last, rec.bspline, tolerance);
  }
  // When there is neither a stored nor a projected curve, an empty handle is returned for the
  // caller to test.
  if (c.IsNull()) return {};
  // Trimming before conversion makes the B-spline span just [first, last] of the edge.
  return Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c, first, last, Standard_True, Standard_True));
}

}  // namespace torv::geom::acis::detail
