// Exact smooth loft. Notation: a section curve is a row of rational control
// points P with weights w; Q = w P is the homogeneous point. Columns j run
// across the K curves at loft parameters p_0 < ... < p_(K-1); each span of a
// column is the cubic Bezier of the Hermite data (Q, Q', w, w') at its ends.

#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>

#include "loft_internal.hpp"
#include "occt_bridge.hpp"
#include "profile_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;
using math::Vector3;

constexpr const char* kSmoothLoftWord = "LOFT";
// A half arc whose bulge is below kStraight in size is laid down as straight; kSamePlace marks a
// closed loop's repeated end and a zero loft direction.
constexpr double kStraight = 1e-15;
constexpr double kSamePlace = 1e-12;
constexpr double kSmoothNearer = 1e-12;

Vector3 placed(const gp_Ax2& a, const math::Vector2& p) { return occt::toVector(modelPoint(a, p)); }
Vector3 normalOf(const gp_Ax2& a) { return occt::toVector(a.Direction()); }

// Adds the half arc A -> B of bulge g (the rational quadratic of the arc;
// its middle pole carries weight cos of half the arc's angle).
void addHalf(const gp_Ax2& a, const math::Vector2& A, const math::Vector2& B, double g, SectionPoles& out) {
  // The first half arc also lays the start point A, so each call after it adds only its middle
  // pole and B. A section of s segments ends with 4s + 1 poles, and vertex k sits at pole 4k.
  if (out.poles.empty()) {
    out.poles.push_back(placed(a, A));
    out.weights.push_back(1);
  }
  // A straight half still gets a weight-1 middle pole on the chord's midpoint, so every section
  // has the same pole count whatever its bulges.
  if (std::fabs(g) < kStraight) {
    out.poles.push_back(placed(a, (A + B) * 0.5));
    out.weights.push_back(1);
  } else {
    const double phi = 2 * std::atan(g);
    const math::Vector2 d = B - A;
    const double c = d.length();
    // A vanishing chord gets no offset, which avoids dividing by zero.
    const math::Vector2 n = c < 1e-10 ? math::Vector2{} : math::Vector2{-d.y, d.x} / c;
    out.poles.push_back(placed(a, (A + B) * 0.5 - n * (c / 2 * std::tan(phi))));
    out.weights.push_back(std::cos(phi));
  }
  out.poles.push_back(placed(a, B));
  out.weights.push_back(1);
}

// Slope at t of the quadratic through a, b, c at parameters ta, tb, tc, which must differ.
// Example: values 0, 1, 4 at 0, 1, 2 (t squared) give slope 2 at t = 1.
template <class T>
T quadraticSlope(const T& a, const T& b, const T& c, double ta, double tb, double tc, double t) {
  return a * (((t - tb) + (t - tc)) / ((ta - tb) * (ta - tc))) + b * (((t - ta) + (t - tc)) / ((tb - ta) * (tb - tc))) +
         c * (((t - ta) + (t - tb)) / ((tc - ta) * (tc - tb)));
}

// A later vertex replaces the best only when it is nearer by more than kSmoothNearer, so near ties
// keep the lower index. With no vertices the result is 0.
int nearestVertex(const SectionPoles& curve, int vertices, const Vector3& to) {
  int best = 0;
  double bestDistance = 1e300;
  for (int k = 0; k < vertices; ++k) {
    const double d = distance(curve.poles[4 * k], to);
    if (d < bestDistance - kSmoothNearer) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

// Centres, plane normals all facing one way along the loft, mean radii and
// the height between the end sections.
struct Shape {
  std::vector<Vector3> centres, normals;
  std::vector<double> radii;
  double height = 0;
};

Shape shapeOf(const std::vector<SectionPoles>& curves, const std::vector<gp_Ax2>& placements) {
  const size_t given = placements.size();
  size_t n = curves[0].poles.size();
  // Only the even poles, which lie on the curve, enter the means. The repeated end of a closed
  // loop is dropped so it is not counted twice. The first curve's count serves every section,
  // which matchedCurves makes equal.
  if (distance(curves[0].poles.front(), curves[0].poles.back()) <= kSamePlace) --n;
  Shape s;
  for (size_t i = 0; i < given; ++i) {
    Vector3 sum;
    int count = 0;
    for (size_t j = 0; j < n; j += 2, ++count) sum = sum + curves[i].poles[j];
    s.centres.push_back(sum / count);
  }
  // The end-to-end direction decides which way each placement normal is flipped. When the end
  // centres coincide, the first normal stands in.
  Vector3 f = s.centres.back() - s.centres.front();
  if (f.length() < kSamePlace) f = normalOf(placements[0]);
  for (size_t i = 0; i < given; ++i) {
    Vector3 m = normalOf(placements[i]);
    if (dot(m, f) < 0) m = -m;
    s.normals.push_back(m);
    double sum = 0;
    int count = 0;
    for (size_t j = 0; j < n; j += 2, ++count) {
      const Vector3 d = curves[i].poles[j] - s.centres[i];
      sum += (d - dot(d, m) * m).length();
    }
    s.radii.push_back(sum / count);
  }
  // Twice the end centres' distance along the first normal; impose uses it as the tangent length
  // of a two-section loft.
  s.height = 2 * std::fabs(dot(s.centres.back() - s.centres.front(), s.normals[0]));
  return s;
}

// For one pole column, per section: the homogeneous point q = wP, its derivative along the loft,
// the weight and the weight's derivative.
struct Hermite {
  std::vector<Vector3> q, dq;
  std::vector<double> w, dw;
};

// Mode 5 imposes at every section, 2 at the first, 3 at the last, and 4 and 6 at both ends; any
// other mode imposes nowhere.
bool imposedAt(int mode, int l, int last) {
  if (mode == 5) return true;
  if (l == 0 && (mode == 2 || mode == 4 || mode == 6)) return true;
  return l == last && (mode == 3 || mode == 4 || mode == 6);
}

// Replaces the estimated derivatives at imposed sections by the asked
// direction; with two curves and one end imposed the free end follows the
// cubic that meets it.
void impose(Hermite& h, int column, const std::vector<SectionPoles>& curves, const std::vector<double>& p,
            const Shape& s, const LoftNormals& normals) {
  const int K = static_cast<int>(curves.size());
  int imposedCount = 0, imposedAtEnd = -1;
  for (int l = 0; l < K; ++l) {
    if (!imposedAt(normals.mode, l, K - 1)) continue;
    // The parameter length of the adjacent span: the first span for section 0, otherwise the span
    // ending at l.
    const double span = l == 0 ? p[1] - p[0] : p[l] - p[l - 1];
    Vector3 direction = s.normals[l];
    double factor = K == 2 ? s.height / span : 1;
    // The direction leans from the normal toward rho, the unit in-plane direction from the centre
    // to this column's pole. The cos term's sign makes it lean outward at the start and inward at
    // the end. A positive weight sets its length per unit of parameter.
    if (normals.mode == 6) {
      const double angle = l == 0 ? normals.startAngle : normals.endAngle;
      const double weight = l == 0 ? normals.startWeight : normals.endWeight;
      const Vector3 d = curves[l].poles[column] - s.centres[l];
      const Vector3 across = d - dot(d, s.normals[l]) * s.normals[l];
      const Vector3 rho = s.radii[l] > 1e-12 ? across / s.radii[l] : Vector3{};
      direction = std::sin(angle) * s.normals[l] + (l == 0 ? 1.0 : -1.0) * std::cos(angle) * rho;
      factor = weight > 0 ? weight / span : 1;
    }
    // Scaling by w gives the homogeneous derivative of a point moving along direction while its
    // weight stays fixed, hence dw = 0.
    h.dq[l] = factor * h.w[l] * direction;
    h.dw[l] = 0;
    ++imposedCount;
    if (l == 0 || l == K - 1) imposedAtEnd = l;
  }
  // The free end's derivative gives the cubic a zero second derivative there. Example: q0 = 0, q1
  // = 3, span 1 and an imposed start slope of 0 give 4.5 at the free end.
  if (K != 2 || imposedCount != 1 || imposedAtEnd < 0) return;
  const int free = 1 - imposedAtEnd;
  const double span = p[1] - p[0];
  h.dq[free] = (3 * (h.q[1] - h.q[0]) / span - h.dq[imposedAtEnd]) / 2;
  h.dw[free] = (3 * (h.w[1] - h.w[0]) / span - 0) / 2;
}

// Weights travel through the Vector3 tangent routines in the x component only.
std::vector<double> asDoubles(const std::vector<Vector3>& v) {
  std::vector<double> out;
  for (const Vector3& x : v) out.push_back(x.x);
  return out;
}

std::vector<Vector3> asVectors(const std::vector<double>& v) {
  std::vector<Vector3> out;
  for (const double x : v) out.push_back({x, 0, 0});
  return out;
}

Hermite hermiteOf(int column, const std::vector<SectionPoles>& curves, const std::vector<double>& p, const Shape& s,
                  const LoftNormals& normals) {
  Hermite h;
  for (const SectionPoles& c : curves) {
    h.w.push_back(c.weights[column]);
    h.q.push_back(c.weights[column] * c.poles[column]);
  }
  // Closed lofts estimate across the repeated first section. Imposed directions apply only to open
  // lofts with mode 2 or above.
  const auto tangents = normals.closed ? closedTangents : openTangents;
  h.dq = tangents(h.q, p);
  h.dw = asDoubles(tangents(asVectors(h.w), p));
  if (normals.mode >= 2 && !normals.closed) impose(h, column, curves, p, s, normals);
  return h;
}

// Rows index the pole columns across a section; columns are the 3K - 2 poles along the loft: the
// first section's pole, then three more per span.
struct Net {
  TColgp_Array2OfPnt poles;
  TColStd_Array2OfReal weights;
  Net(int rows, int columns) : poles(1, rows, 1, columns), weights(1, rows, 1, columns) {}
};

// Writes one column's Bezier spans; false when a weight would not be
// positive (the kernel refuses such a surface).
bool writeColumn(Net& net, int column, const Hermite& h, const std::vector<double>& p) {
  int row = 1;
  const auto put = [&](const Vector3& q, double w) {
    if (!(w > gp::Resolution()) || !std::isfinite(w)) return false;
    net.poles.SetValue(column + 1, row, occt::toPnt(q / w));
    net.weights.SetValue(column + 1, row++, w);
    return true;
  };
  bool ok = put(h.q[0], h.w[0]);
  for (size_t k = 0; ok && k + 1 < h.q.size(); ++k) {
    // The inner Bezier poles sit a third of the span along each end's derivative, so the cubic
    // meets Q and Q' at both sections. This is done on Q and w together, then divided back by w.
    const double o = (p[k + 1] - p[k]) / 3;
    ok = put(h.q[k] + o * h.dq[k], h.w[k] + o * h.dw[k]) &&
         put(h.q[k + 1] - o * h.dq[k + 1], h.w[k + 1] - o * h.dw[k + 1]) && put(h.q[k + 1], h.w[k + 1]);
  }
  return ok;
}

// The first and last knots take multiplicity end, the others inner.
void knots(TColStd_Array1OfReal& k, TColStd_Array1OfInteger& m, const std::vector<double>& values, int end, int inner) {
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    k.SetValue(i + 1, values[i]);
    m.SetValue(i + 1, i == 0 || i + 1 == static_cast<int>(values.size()) ? end : inner);
  }
}

Handle(Geom_BSplineSurface) surfaceOf(const Net& net, const std::vector<double>& p) {
  const int along = net.poles.ColLength();
  std::vector<double> u;
  // One u knot per half arc. With degree 2, end multiplicity 3 and inner 2, m knots carry 2m - 1
  // poles, which matches a section's 4s + 1. Along v, degree 3 with 4 at the ends and 3 inside
  // carries the net's 3K - 2 poles.
  for (int i = 0; i <= (along - 1) / 2; ++i) u.push_back(i);
  TColStd_Array1OfReal uk(1, static_cast<int>(u.size())), vk(1, static_cast<int>(p.size()));
  TColStd_Array1OfInteger um(1, static_cast<int>(u.size())), vm(1, static_cast<int>(p.size()));
  knots(uk, um, u, 3, 2);
  knots(vk, vm, p, 4, 3);
  return new Geom_BSplineSurface(net.poles, net.weights, uk, vk, um, vm, 2, 3, false, false);
}

// Each step is the mean distance between matching on-curve poles of consecutive sections, and the
// steps are summed. Two equal sections 5 apart give p = {0, 5}.
std::vector<double> loftParameters(const std::vector<SectionPoles>& curves) {
  std::vector<double> p{0};
  for (size_t i = 1; i < curves.size(); ++i) {
    double sum = 0;
    int count = 0;
    for (size_t j = 0; j < curves[i].poles.size(); j += 2, ++count) sum += distance(curves[i].poles[j], curves[i - 1].poles[j]);
    p.push_back(p.back() + sum / count);
  }
  return p;
}

core::Result<TopoDS_Shape> closedSolid(const TopoDS_Face& face, const std::vector<LoftSection>& sections,
                                       const std::vector<gp_Ax2>& placements, bool closed) {
  std::vector<TopoDS_Shape> faces{face};
  // An open loft is capped with the profile faces of its first and last sections; a closed loft
  // closes on itself.
  if (!closed) {
    for (const size_t i : {size_t{0}, sections.size() - 1}) {
      auto cap = profileFace(placements[i], {sections[i].loop}, nullptr);
      if (core::isError(cap)) return core::errorOf(cap);
      faces.push_back(core::valueOf(cap));
    }
  }
  // Side and caps are sewn and a shell taken from the result. Failing that, the faces are gathered
  // into one shell.
  const std::optional<TopoDS_Shell> shell = shellOf(sewn(faces));
  if (!shell) return occt::kernelError(kSmoothLoftWord, "the sides and ends do not close");
  BRepBuilderAPI_MakeSolid solid(*shell);
  if (!solid.IsDone()) return occt::kernelError(kSmoothLoftWord, "no solid");
  return TopoDS_Shape(solid.Solid());
}

// The section curves in loft order, the first repeated at the end of a
// closed loft; none when the exact loft does not apply.
std::optional<std::vector<SectionPoles>> matchedCurves(const std::vector<LoftSection>& sections,
                                                       const std::vector<gp_Ax2>& placements, bool closed) {
  const std::vector<SectionMatch> matches = matchSections(sections, placements);
  std::vector<SectionPoles> curves;
  for (size_t i = 0; i < sections.size(); ++i) {
    curves.push_back(sectionPoles(placements[i], sections[i].loop, matches[i].start, matches[i].reversed));
    // Sections with differing pole counts cannot share one pole net.
    if (curves[i].poles.size() != curves[0].poles.size()) return std::nullopt;
  }
  if (!closed) return curves;
  const SectionPoles first = sectionPoles(placements[0], sections[0].loop, matches[0].start, matches[0].reversed);
  const ProfileLoop& loop = sections[0].loop;
  // The repeated first section must start at the vertex nearest the last section's start, or the
  // surface would twist where it closes.
  if (!loop.open && !loop.points.empty() &&
      nearestVertex(first, static_cast<int>(loop.points.size()), curves.back().start) != 0) {
    return std::nullopt;
  }
  curves.push_back(first);
  return curves;
}

}  // namespace

// Only loops of lines and arcs qualify: all open or all closed, with the same point count of at
// least two, so their poles pair up.
bool smoothLoftable(const std::vector<LoftSection>& sections) {
  if (sections.empty()) return false;
  const ProfileLoop& first = sections[0].loop;
  for (const LoftSection& s : sections) {
    if (s.loop.ellipse || s.loop.spline || s.loop.open != first.open) return false;
    if (s.loop.points.size() != first.points.size() || s.loop.points.size() < 2) return false;
  }
  return true;
}

Vector3 sectionCentroid(const std::vector<LoftSection>& sections, const std::vector<gp_Ax2>& placements, int index) {
  Vector3 sum;
  const auto& points = sections[index].loop.points;
  for (const math::Vector2& p : points) sum = sum + placed(placements[index], p);
  // An empty loop gives the zero vector.
  return points.empty() ? sum : sum / static_cast<double>(points.size());
}

ProfileLoop reorderedLoop(const ProfileLoop& loop, int start, bool reversed) {
  ProfileLoop out = loop;
  const int n = static_cast<int>(loop.points.size());
  out.bulges.resize(n, 0.0);
  // Reversing keeps point 0 and runs the rest backwards. Each bulge moves to the edge now covering
  // its arc and changes sign, since that arc is traversed the other way. With four points the
  // order becomes 0, 3, 2, 1, and bulge 0 is minus the old bulge 3.
  if (reversed) {
    std::vector<double> given = out.bulges;
    for (int i = 1; i < n; ++i) out.points[i] = loop.points[n - i];
    for (int i = 0; i < n; ++i) out.bulges[i] = -given[n - 1 - i];
  }
  // Rotation puts vertex start first; open loops keep their order.
  if (!loop.open && start > 0 && n > 0) {
    std::rotate(out.points.begin(), out.points.begin() + start % n, out.points.end());
    std::rotate(out.bulges.begin(), out.bulges.begin() + start % n, out.bulges.end());
  }
  return out;
}

SectionPoles sectionPoles(const gp_Ax2& placement, const ProfileLoop& given, int start, bool reversed) {
  const ProfileLoop loop = reorderedLoop(given, start, reversed);
  const int n = static_cast<int>(loop.points.size());
  const int segments = loop.open ? n - 1 : n;
  SectionPoles out;
  for (int i = 0; i < segments; ++i) {
    const math::Vector2 d = loop.points[i], e = loop.points[(i + 1) % n];
    const double b = loop.bulges[i];
    const math::Vector2 chord = e - d;
    // m is the arc's midpoint: the chord's midpoint moved off it by the sagitta, which is the
    // bulge times half the chord.
    const math::Vector2 m = b == 0 ? (d + e) * 0.5 : (d + e) * 0.5 - math::Vector2{-chord.y, chord.x} * (b / 2);
    // g is the bulge of each half arc. Example: a half circle on a chord of 2 has bulge 1, so m
    // lies 1 off the chord, g = tan(pi/8), and each half's middle pole weighs cos(pi/4), about
    // 0.707.
    const double g = std::tan(std::atan(b) / 2);
    addHalf(placement, d, m, g, out);
    addHalf(placement, m, e, g, out);
  }
  if (!out.poles.empty()) out.start = out.poles.front();
  return out;
}

std::vector<SectionMatch> matchSections(const std::vector<LoftSection>& sections,
                                        const std::vector<gp_Ax2>& placements) {
  const int count = static_cast<int>(sections.size());
  Vector3 overall = sectionCentroid(sections, placements, count - 1) - sectionCentroid(sections, placements, 0);
  if (overall.length() < 1e-12) overall = normalOf(placements[0]);
  std::vector<SectionMatch> matches;
  Vector3 previousStart;
  for (int c = 0; c < count; ++c) {
    const ProfileLoop& loop = sections[c].loop;
    Vector3 local = sectionCentroid(sections, placements, std::min(c + 1, count - 1)) -
                    sectionCentroid(sections, placements, std::max(c - 1, 0));
    if (local.length() < 1e-12) local = overall;
    SectionMatch m;
    // A closed loop is reversed when its winding disagrees with the side its normal faces along
    // the local loft direction. This makes every section run the same way round the loft.
    m.reversed = !loop.open && ((loop.twiceSignedArea() > 0) != (dot(local, normalOf(placements[c])) > 0));
    if (c > 0 && !loop.open) {
      const SectionPoles trial = sectionPoles(placements[c], loop, 0, m.reversed);
      // Each later closed section starts at the vertex nearest the previous start, keeping
      // matching poles aligned so the surface does not twist.
      m.start = nearestVertex(trial, static_cast<int>(loop.points.size()), previousStart);
    }
    previousStart = sectionPoles(placements[c], loop, m.start, m.reversed).start;
    matches.push_back(m);
  }
  return matches;
}

std::vector<Vector3> openTangents(const std::vector<Vector3>& q, const std::vector<double>& p) {
  const size_t K = q.size();
  // With two sections, both ends take the chord's slope. Otherwise each section takes the slope of
  // the quadratic through it and its neighbours, shifted inward at the first and last sections.
  if (K == 2) {
    const Vector3 d = (q[1] - q[0]) / (p[1] - p[0]);
    return {d, d};
  }
  std::vector<Vector3> out;
  for (size_t i = 0; i < K; ++i) {
    const size_t a = i == 0 ? 0 : (i + 1 == K ? K - 3 : i - 1);
    out.push_back(quadraticSlope(q[a], q[a + 1], q[a + 2], p[a], p[a + 1], p[a + 2], p[i]));
  }
  return out;
}

std::vector<Vector3> closedTangents(const std::vector<Vector3>& q, const std::vector<double>& p) {
  const size_t K = q.size();
  std::vector<Vector3> out;
  for (size_t i = 0; i + 1 < K; ++i) {
    // The last entry repeats the first section, so the first's predecessor is the one before it,
    // placed a whole period earlier in parameter. The last slope copies the first.
    const Vector3& before = i == 0 ? q[K - 2] : q[i - 1];
    const double tBefore = i == 0 ? p[K - 2] - (p[K - 1] - p[0]) : p[i - 1];
    out.push_back(quadraticSlope(before, q[i], q[i + 1], tBefore, p[i], p[i + 1], p[i]));
  }
  out.push_back(out.front());
  return out;
}

std::optional<TopoDS_Shell> shellOf(const TopoDS_Shape& shape) {
  TopExp_Explorer shells(shape, TopAbs_SHELL);
  // The first shell found is taken as it is. Otherwise all faces go into a new shell, marked
  // closed only if the kernel finds it so; with no faces there is no shell.
  if (shells.More()) return TopoDS::Shell(shells.Current());
  TopoDS_Shell shell;
  BRep_Builder builder;
  builder.MakeShell(shell);
  bool any = false;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next(), any = true) builder.Add(shell, it.Current());
  if (!any) return std::nullopt;
  shell.Closed(BRep_Tool::IsClosed(shell));
  return shell;
}

TopoDS_Shape sewn(const std::vector<TopoDS_Shape>& faces) {
  // Sews at tolerance 1e-6 with non-manifold sewing turned off.
  BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, false);
  for (const TopoDS_Shape& f : faces) sewing.Add(f);
  sewing.Perform();
  return sewing.SewedShape();
}

std::optional<core::Result<TopoDS_Shape>> smoothLoft(const std::vector<LoftSection>& sections, bool solid,
                                                     const LoftNormals& normals) {
  // nullopt means the exact loft does not apply here; a Result carries either its shape or its
  // failure.
  if (!smoothLoftable(sections)) return std::nullopt;
  std::vector<gp_Ax2> placements;
  for (const LoftSection& s : sections) {
    auto a = occt::toAx2(s.frame);
    if (core::isError(a)) return core::Result<TopoDS_Shape>(core::errorOf(a));
    placements.push_back(core::valueOf(a));
  }
  const std::optional<std::vector<SectionPoles>> curves = matchedCurves(sections, placements, normals.closed);
  if (!curves) return std::nullopt;
  const std::vector<double> p = loftParameters(*curves);
  // A total of zero means every section sits at one place, and the tangents would divide by zero
  // spans.
  if (!(p.back() > 1e-12)) return core::Result<TopoDS_Shape>(refused("the cross sections are at one place"));
  const Shape shape = shapeOf(*curves, placements);
  const int columns = static_cast<int>((*curves)[0].poles.size());
  // One net row per pole of a section, and 3K - 2 columns along the loft.
  Net net(columns, 3 * static_cast<int>(curves->size()) - 2);
  for (int j = 0; j < columns; ++j) {
    if (!writeColumn(net, j, hermiteOf(j, *curves, p, shape, normals), p)) {
      // The kernel would raise on a weight that is not positive.
      return core::Result<TopoDS_Shape>(occt::kernelError(kSmoothLoftWord, "the loft failed"));
    }
  }
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(surfaceOf(net, p), 1e-7).Face();
  if (!solid) return core::Result<TopoDS_Shape>(TopoDS_Shape(face));
  return closedSolid(face, sections, placements, normals.closed);
}

}  // namespace torv::geom
