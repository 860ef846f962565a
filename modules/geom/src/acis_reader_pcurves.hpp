#pragma once
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <optional>
#include <utility>

// Parameter curves of edges on their faces, computed from the 3D curves.
namespace torv::geom::acis::reading {

// Projects every edge of the face onto the surface; what cannot be fitted
// is left to the kernel's edge fixer.
void addParameterCurves(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double surfaceTolerance);
// A 2D B-spline through projected samples of the curve, unwrapped across
// periodic directions; null when nothing could be fitted.
[[nodiscard]] Handle(Geom2d_Curve) sampledPcurve(const Handle(Geom_Curve)& curve, double first, double last,
                                                 const Handle(Geom_Surface)& surface, double target,
                                                 double& deviation);
// Both parameter curves of an edge used twice by a closed face.
[[nodiscard]] bool seamPcurves(const TopoDS_Edge& edge, const TopoDS_Face& face, const Handle(Geom_Surface)& surface,
                               double tolerance);
// A copy with up to three more knots in every span when it has fewer than `k`.
[[nodiscard]] Handle(Geom2d_Curve) withRefinedKnots(const Handle(Geom2d_Curve)& curve, int k);

// Moves `point` onto the intersection of both surfaces, updating the running
// parameter pairs; false when the surfaces are nearly tangent or it does not
// settle.
[[nodiscard]] bool refineOntoIntersection(gp_Pnt& point, const Handle(ShapeAnalysis_Surface)& s1, gp_Pnt2d& uv1,
                                          const Handle(ShapeAnalysis_Surface)& s2, gp_Pnt2d& uv2);
// An approximate curve of two exact surfaces' intersection rebuilt on both,
// with its tolerance; none when it cannot be.
[[nodiscard]] std::optional<std::pair<Handle(Geom_Curve), double>> refitOnto(const Handle(Geom_Curve)& curve,
                                                                             double t0, double t1,
                                                                             const Handle(Geom_Surface)& a,
                                                                             const Handle(Geom_Surface)& b);

}  // namespace torv::geom::acis::reading
