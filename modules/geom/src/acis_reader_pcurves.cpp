/*
 * Computes 2D parameter curves of edges on their face surfaces, and rebuilds approximate
 * intersection curves so that they lie on two surfaces. addParameterCurves walks a face's distinct
 * edges. An edge used twice goes to seamPcurves. Any other edge first tries an exact projection;
 * when that misses 1e-9, sampledPcurve samples the 3D curve, follows it in uv, unwraps periodic
 * directions and fits a B-spline. What still fails is handed to ShapeFix_Edge. refitOnto pulls
 * samples onto both surfaces with refineOntoIntersection and then fits a 3D B-spline. It uses the
 * same pattern of fitting, then interpolating, then doubling the sample count.
 */
#include "acis_reader_pcurves.hpp"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <Geom2dAPI_PointsToBSpline.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace torv::geom::acis::reading {

namespace {

// Moves the samples' coordinate `axis` across whole periods so that they run
// on without jumps, with their middle nearest the middle of the period window.
void unwrap(std::vector<gp_Pnt2d>& uv, int axis, double lower, double period) {
  // A non-positive, NaN or huge period leaves the samples as they are.
  if (!(period > 0 && period < 1e100)) return;
  // The shift accumulates, so each sample is moved by whole periods until it lies within half a
  // period of its already moved predecessor. For example, with period 2π, previous 6.2 and x 0.1,
  // the difference -6.1 is below -π, so the shift becomes +2π and the sample becomes 6.383.
  double shift = 0;
  for (std::size_t j = 1; j < uv.size(); ++j) {
    const double previous = uv[j - 1].Coord(axis + 1);
    const double x = uv[j].Coord(axis + 1);
    while (x + shift - previous > period / 2) shift -= period;
    while (x + shift - previous < -period / 2) shift += period;
    uv[j].SetCoord(axis + 1, x + shift);
  }
  double low = uv.front().Coord(axis + 1), high = low;
  for (const gp_Pnt2d& p : uv) {
    low = std::min(low, p.Coord(axis + 1));
    high = std::max(high, p.Coord(axis + 1));
  }
  // k is the whole number of periods that brings the span's middle nearest to lower + period/2.
  // For example, with lower 0, period 10 and samples spanning 12..14, (5 - 13)/10 = -0.8 rounds to
  // -1, and the samples move to 2..4.
  const double k = std::round((period / 2 + lower - (high + low) / 2) / period);
  for (gp_Pnt2d& p : uv) p.SetCoord(axis + 1, p.Coord(axis + 1) + k * period);
}

// The largest 3D distance, at the midpoints, between the surface at the
// fitted pair and the surface at the projection of the 3D curve.
double deviationOf(const Handle(Geom2d_Curve)& fitted, const Handle(Geom_Curve)& curve, double first, double last,
                   int n, const Handle(ShapeAnalysis_Surface)& analysis, const Handle(Geom_Surface)& surface) {
  double worst = 0;
  for (int j = 0; j < n; ++j) {
    // The midpoints between sample parameters are used, so the fit is checked away from the points
    // it was fitted through.
    const double t = first + (last - first) * (j + 0.5) / n;
    const gp_Pnt2d guess = fitted->Value(t);
    // The fitted point is the starting guess, so the projection stays on the same period branch as
    // the fit.
    const gp_Pnt2d uv = analysis->NextValueOfUV(guess, curve->Value(t), 1e-12);
    // The two uv points are compared in 3D through the surface, so the figure is a length that
    // does not depend on uv scaling.
    worst = std::max(worst, surface->Value(guess.X(), guess.Y()).Distance(surface->Value(uv.X(), uv.Y())));
  }
  return worst;
}

}  // namespace

Handle(Geom2d_Curve) sampledPcurve(const Handle(Geom_Curve)& curve, double first, double last,
                                   const Handle(Geom_Surface)& surface, double target, double& deviation) {
  // At least 64 samples are taken. For a B-spline the count is (degree+1)·knots clamped to 400;
  // for example, degree 3 with 30 knots gives 120.
  int n = 64;
  if (auto spline = Handle(Geom_BSplineCurve)::DownCast(curve); !spline.IsNull())
    n = std::clamp((spline->Degree() + 1) * spline->NbKnots(), 64, 400);
  Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(surface);
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
  // The bounds give the period window used by unwrap.
  surface->Bounds(u1, u2, v1, v2);
  Handle(Geom2d_Curve) best;
  double bestDeviation = 1e300;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<gp_Pnt2d> uv;
    TColStd_Array1OfReal parameters(1, n + 1);
    for (int j = 0; j <= n; ++j) {
      const double t = first + (last - first) * j / n;
      parameters.SetValue(j + 1, t);
      const gp_Pnt p = curve->Value(t);
      // Only the first sample is projected from scratch. Each later one starts from the previous
      // uv, so the samples follow one continuous branch instead of jumping across a seam.
      uv.push_back(j == 0 ? analysis->ValueOfUV(p, 1e-12) : analysis->NextValueOfUV(uv.back(), p, 1e-12));
    }
    if (surface->IsUPeriodic()) unwrap(uv, 0, u1, u2 - u1);
    if (surface->IsVPeriodic()) unwrap(uv, 1, v1, v2 - v1);
    TColgp_Array1OfPnt2d points(1, n + 1);
    for (int j = 0; j <= n; ++j) points.SetValue(j + 1, uv[std::size_t(j)]);
    Handle(Geom2d_Curve) fitted;
    double error = 1e300;
    try {
      // The fit uses degree 3 to 8 with C2 continuity, and a uv tolerance of a tenth of the
      // target, floored at 1e-10.
      Geom2dAPI_PointsToBSpline fit(points, parameters, 3, 8, GeomAbs_C2, std::max(0.1 * target, 1e-10));
      if (fit.IsDone()) {
        fitted = fit.Curve();
        error = deviationOf(fitted, curve, first, last, n, analysis, surface);
      }
    } catch (const Standard_Failure&) {
      // What was fitted before the failure stands.
    }
    // When the approximation misses the target, or failed and left error at 1e300, an exact
    // interpolation through all samples is tried. It is kept only if it deviates less.
    if (target < error) {
      Handle(TColgp_HArray1OfPnt2d) hp = new TColgp_HArray1OfPnt2d(points);
      Handle(TColStd_HArray1OfReal) ht = new TColStd_HArray1OfReal(parameters);
      Geom2dAPI_Interpolate interpolate(hp, ht, false, 1e-14);
      interpolate.Perform();
      if (interpolate.IsDone()) {
        Handle(Geom2d_Curve) through(interpolate.Curve());
        const double e = deviationOf(through, curve, first, last, n, analysis, surface);
        if (e < error) {
          fitted = through;
          error = e;
        }
      }
    }
    // When nothing fitted on this attempt, the previous attempt's curve is returned; on the first
    // attempt that is null.
    if (fitted.IsNull()) return best;
    best = fitted;
    bestDeviation = error;
    // Once under the target the loop stops; otherwise the sample count doubles, for example 64,
    // 128, 256 over the three attempts.
    if (target > error) break;
    n *= 2;
  }
  // The floor of 1e-10 keeps a tolerance taken from this value above zero.
  deviation = std::max(1e-10, bestDeviation);
  return best;
}

// Gives a seam edge two parameter curves: the projection and a copy shifted by one whole period of
// the surface.
bool seamPcurves(const TopoDS_Edge& edge, const TopoDS_Face& face, const Handle(Geom_Surface)& surface,
                 double tolerance) {
  double first = 0, last = 0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
  if (curve.IsNull()) return false;
  double achieved = 1e-9;
  // achieved goes in as the requested tolerance, and GeomProjLib overwrites it with the tolerance
  // it reached.
  Handle(Geom2d_Curve) projected = GeomProjLib::Curve2d(curve, first, last, surface, achieved);
  if (projected.IsNull()) return false;
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
  surface->Bounds(u1, u2, v1, v2);
  gp_Pnt2d p;
  gp_Vec2d d;
  // The tangent at the middle parameter decides which parameter direction the seam runs along.
  projected->D1((first + last) / 2, p, d);
  const double length = d.Magnitude();
  if (length < 1e-12) return false;
  gp_Vec2d shift;
  // A seam running mostly in v lies at a u boundary, so the copy is shifted in u toward the far
  // side. For example, with u in [0, 2π] and p.X = 0.01, u2 - p exceeds p - u1, so the shift is
  // +2π.
  if (std::abs(d.Y()) > std::abs(d.X()))
    shift = gp_Vec2d(u2 - p.X() > p.X() - u1 ? u2 - u1 : u1 - u2, 0);
  else
    shift = gp_Vec2d(0, v2 - p.Y() > p.Y() - v1 ? v2 - v1 : v1 - v2);
  Handle(Geom2d_Curve) copy = Handle(Geom2d_Curve)::DownCast(projected->Translated(shift));
  // The step is 0.1% of the summed bound spans, so the probe point stays close to the curve.
  const double step = std::max(1e-9, (u2 - u1) + (v2 - v1)) * 0.001;
  // This point lies a small step to the left of the forward tangent, which is the tangent turned a
  // quarter turn counterclockwise.
  const gp_Pnt2d left(p.X() - step * d.Y() / length, p.Y() + step * d.X() / length);
  // Whether that left point is inside the window decides the order of the pair. UpdateEdge takes
  // its first curve for the edge's forward orientation.
  const bool inside = u1 < left.X() && left.X() < u2 && v1 < left.Y() && left.Y() < v2;
  BRep_Builder builder;
  const double t = std::max(achieved, tolerance);
  // The edge is reoriented to forward, so the pair's order is read against the edge's own
  // direction whatever its orientation in this face.
  TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
  if (inside)
    builder.UpdateEdge(forward, projected, copy, face, t);
  else
    builder.UpdateEdge(forward, copy, projected, face, t);
  return true;
}

Handle(Geom2d_Curve) withRefinedKnots(const Handle(Geom2d_Curve)& curve, int k) {
  auto spline = Handle(Geom2d_BSplineCurve)::DownCast(curve);
  if (spline.IsNull()) return curve;
  const int m = spline->NbKnots();
  // c is the number of pieces each span is split into, capped at 4. For example, 5 knots (4 spans)
  // and k = 10 give (10+3)/4 = 3, which adds 2 knots per span. k = 4 gives 1, and the curve is
  // returned unchanged.
  const int c = std::min(4, (k + m - 2) / (m - 1));
  if (c <= 1) return curve;
  Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(spline->Copy());
  // All new knot values are computed from the original spline before any insertion.
  std::vector<double> added;
  for (int i = 1; i < m; ++i) {
    const double a = spline->Knot(i);
    const double b = spline->Knot(i + 1);
    for (int j = 1; j < c; ++j) added.push_back(a + (b - a) * j / c);
  }
  // Inserting knots with multiplicity 1 keeps the curve's shape and adds control points.
  for (double knot : added) copy->InsertKnot(knot, 1);
  return copy;
}

void addParameterCurves(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double surfaceTolerance) {
  // Counts the uses of each underlying TShape, so both orientations of one edge count together. An
  // edge met twice in the face is treated as a seam.
  std::map<TopoDS_TShape*, int> uses;
  std::vector<TopoDS_Edge> distinct;
  for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    if (uses[e.TShape().get()]++ == 0) distinct.push_back(e);
  }
  BRep_Builder builder;
  ShapeFix_Edge fixer;
  for (const TopoDS_Edge& e : distinct) {
    // Degenerated edges get no parameter curve here.
    if (BRep_Tool::Degenerated(e)) continue;
    const double tol = std::max(BRep_Tool::Tolerance(e), surfaceTolerance);
    if (uses[e.TShape().get()] >= 2) {
      // A seam that seamPcurves cannot build is passed to the fixer with the seam flag set.
      if (!seamPcurves(e, face, surface, tol)) fixer.FixAddPCurve(e, face, true, 1e-9);
      continue;
    }
    double first = 0, last = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
    double achieved = 1e-9;
    Handle(Geom2d_Curve) p;
    if (!c.IsNull()) p = GeomProjLib::Curve2d(c, first, last, surface, achieved);
    // Sampling is tried only when the projection failed or reached worse than 1e-9. Its curve
    // replaces the projection only when it is closer.
    if (!c.IsNull() && (p.IsNull() || achieved > 1e-9)) {
      double sampled = 0;
      // The target is 5% of the tolerance when that exceeds 2e-6, else 1e-9. For example, tol 1e-4
      // gives 5e-6.
      const double target = tol > 2e-6 ? 0.05 * tol : 1e-9;
      Handle(Geom2d_Curve) s = sampledPcurve(c, first, last, surface, target, sampled);
      if (!s.IsNull() && (p.IsNull() || sampled < achieved)) {
        p = s;
        achieved = sampled;
      }
    }
    // A curve is stored only within max(1e-6, tol). Its edge tolerance is never lowered below tol.
    if (!p.IsNull() && achieved <= std::max(1e-6, tol)) {
      builder.UpdateEdge(e, p, face, std::max(achieved, tol));
      continue;
    }
    // Everything else is left to ShapeFix_Edge as a non-seam.
    fixer.FixAddPCurve(e, face, false, 1e-9);
  }
}

// Works by repeated steps. Each step projects the point onto both surfaces from the running uv
// guesses, then moves it to the nearest point of the line where the two tangent planes meet.
bool refineOntoIntersection(gp_Pnt& point, const Handle(ShapeAnalysis_Surface)& s1, gp_Pnt2d& uv1,
                            const Handle(ShapeAnalysis_Surface)& s2, gp_Pnt2d& uv2) {
  for (int i = 0; i < 40; ++i) {
    uv1 = s1->NextValueOfUV(uv1, point, 1e-13);
    uv2 = s2->NextValueOfUV(uv2, point, 1e-13);
    gp_Pnt q1, q2;
    gp_Vec du1, dv1, du2, dv2;
    s1->Surface()->D1(uv1.X(), uv1.Y(), q1, du1, dv1);
    s2->Surface()->D1(uv2.X(), uv2.Y(), q2, du2, dv2);
    gp_Vec n1 = du1.Crossed(dv1);
    gp_Vec n2 = du2.Crossed(dv2);
    // A vanishing normal, as at a singular point, ends the refinement with false.
    if (n1.Magnitude() < 1e-12 || n2.Magnitude() < 1e-12) return false;
    n1.Normalize();
    n2.Normalize();
    const double c = n1.Dot(n2);
    const double sine2 = 1 - c * c;
    // A sine below about 1e-3 means nearly parallel normals, whose tangent planes have no
    // well-placed common line.
    if (sine2 < 1e-6) return false;
    const double h1 = n1.Dot(gp_Vec(point, q1));
    const double h2 = n2.Dot(gp_Vec(point, q2));
    // a and b solve a + b·c = h1 and a·c + b = h2, so the move, taken along both normals, reaches
    // both tangent planes.
    const double a = (h1 - h2 * c) / sine2;
    const double b = (h2 - h1 * c) / sine2;
    const gp_Vec move = n1 * a + n2 * b;
    point.Translate(move);
    // The point has settled when the move falls below 1e-14 of its distance from the origin, with
    // 1 as the least scale. After 40 steps without settling the result is false.
    if (move.Magnitude() < std::max(point.XYZ().Modulus(), 1.0) * 1e-14) return true;
  }
  return false;
}

namespace {

// The largest distance from the refined curve points at the midpoints to
// the fitted curve; none when a point does not refine.
std::optional<double> maxDeviation(int n, const Handle(Geom_Curve)& curve, double t0, double t1,
                                   const Handle(ShapeAnalysis_Surface)& s1, gp_Pnt2d& uv1,
                                   const Handle(ShapeAnalysis_Surface)& s2, gp_Pnt2d& uv2,
                                   const Handle(Geom_Curve)& fitted) {
  // uv1 and uv2 are references, so the running guesses carry on from sample to sample.
  ShapeAnalysis_Curve analysis;
  double worst = 0;
  for (int j = 0; j < n; ++j) {
    gp_Pnt p = curve->Value(t0 + (t1 - t0) * (j + 0.5) / n);
    if (!refineOntoIntersection(p, s1, uv1, s2, uv2)) return std::nullopt;
    gp_Pnt projected;
    double parameter = 0;
    // Project returns the distance from p to its projection on the fitted curve.
    worst = std::max(worst, analysis.Project(fitted, p, 1e-12, projected, parameter));
  }
  return worst;
}

}  // namespace

std::optional<std::pair<Handle(Geom_Curve), double>> refitOnto(const Handle(Geom_Curve)& curve, double t0, double t1,
                                                               const Handle(Geom_Surface)& a,
                                                               const Handle(Geom_Surface)& b) {
  // The sample count is twice (degree+1)·knots for a B-spline, clamped to 64..2000.
  int n = 64;
  if (auto spline = Handle(Geom_BSplineCurve)::DownCast(curve); !spline.IsNull())
    n = std::clamp(2 * (spline->Degree() + 1) * spline->NbKnots(), 64, 2000);
  Handle(ShapeAnalysis_Surface) s1 = new ShapeAnalysis_Surface(a);
  Handle(ShapeAnalysis_Surface) s2 = new ShapeAnalysis_Surface(b);
  // The uv guesses are seeded once at t0 and then carried through every sample and attempt by
  // refineOntoIntersection.
  gp_Pnt2d uv1 = s1->ValueOfUV(curve->Value(t0), 1e-12);
  gp_Pnt2d uv2 = s2->ValueOfUV(curve->Value(t0), 1e-12);
  for (int attempt = 0; attempt < 3; ++attempt) {
    TColgp_Array1OfPnt points(1, n + 1);
    for (int j = 0; j <= n; ++j) {
      gp_Pnt p = curve->Value(t0 + (t1 - t0) * j / n);
      // One sample that does not settle abandons the whole refit.
      if (!refineOntoIntersection(p, s1, uv1, s2, uv2)) return std::nullopt;
      points.SetValue(j + 1, p);
    }
    Handle(Geom_Curve) fitted;
    double error = 1e300;
    // Chord-length parameters are used, so the fitted curve is not parametrised like the input
    // curve.
    GeomAPI_PointsToBSpline fit(points, Approx_ChordLength, 3, 8, GeomAbs_C2, 1e-10);
    if (fit.IsDone()) {
      fitted = fit.Curve();
      const auto e = maxDeviation(n, curve, t0, t1, s1, uv1, s2, uv2, fitted);
      if (!e) return std::nullopt;
      error = *e;
    }
    // The interpolation is tried only when the approximation misses 1e-9 or failed.
    if (error > 1e-9) {
      Handle(TColgp_HArray1OfPnt) hp = new TColgp_HArray1OfPnt(points);
      GeomAPI_Interpolate interpolate(hp, false, 1e-14);
      interpolate.Perform();
      if (interpolate.IsDone()) {
        Handle(Geom_Curve) through(interpolate.Curve());
        const auto e = maxDeviation(n, curve, t0, t1, s1, uv1, s2, uv2, through);
        if (!e) return std::nullopt;
        if (*e < error) {
          fitted = through;
          error = *e;
        }
      }
    }
    if (fitted.IsNull()) return std::nullopt;
    // A fit is accepted below 1e-9. Otherwise the third attempt's best is accepted, with its
    // tolerance floored at 1e-6.
    if (error < 1e-9 || attempt == 2) return std::make_pair(fitted, std::max(1e-6, error));
    n *= 2;
  }
  return std::nullopt;
}

}  // namespace torv::geom::acis::reading
