/*
 * Turns a parsed ACIS model into display polylines. extractWireframe builds the per-body transform
 * and subtype tables, then draws each edge from its curve record. Ellipse arcs and spline curves
 * are sampled; other edges fall back to the chord between their vertices. The edges' model-space
 * samples feed the face isoline pass, and sphere and torus faces with no loops get circle meshes.
 * Each polyline is mapped to world space by its body's transform, and with edgesOut one EdgeCurve
 * is written per drawn edge.
 */
#include <cmath>
#include <map>
#include <numbers>

#include "acis_wireframe_isolines.hpp"
#include "torv/geom/acis_spline.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::geom::acis {
namespace {

using math::Vector3;
using Polyline = std::vector<Vector3>;
constexpr double pi = std::numbers::pi;
constexpr double fullTurn = 2 * pi;

// A word counts as reversed when the token's truth flag is set or it reads "reversed".
bool isReversedWord(const Token& token) { return token.truth || token.text == "reversed"; }

Vector3 unitOrAsIs(const Vector3& v) {
  const double length = v.length();
  return length != 0 ? v / length : v;
}

bool allFinite(const Polyline& points) {
  for (const Vector3& p : points)
    if (!math::isFinite(p)) return false;
  return true;
}

// An edge's vertex pointers, curve and sense, as the drawing needs them.
struct EdgeFields {
  // In field order; appendEdges reads [0] and [1] as the start and end vertices and [3] as the
  // curve.
  std::vector<std::int64_t> pointers;
  bool reversed = false;
};

EdgeFields edgeFields(const detail::View& view, const Record& edge) {
  EdgeFields out;
  for (const Token& token : view.fields(edge)) {
    if (token.kind == TokenKind::Pointer) out.pointers.push_back(token.pointer);
    // The sense is the first word after at least four pointers; earlier words are skipped.
    if (token.kind == TokenKind::Word && out.pointers.size() >= 4) {
      out.reversed = isReversedWord(token);
      break;
    }
  }
  return out;
}

struct EdgeEnds {
  Vector3 start;
  Vector3 end;
  bool reversed = false;
  bool closed = false;
};

// Samples the arc of an ellipse curve between the edge's ends; fills the
// arc's fields of `curve` in world coordinates.
Polyline ellipseSamples(const detail::View& view, const Record& ellipse, const EdgeEnds& ends, const Transform& t,
                        EdgeCurve& curve) {
  const std::vector<double> n = view.numbers(ellipse, 10);
  if (n.size() < 10) return {};
  const Vector3 c{n[0], n[1], n[2]};
  const Vector3 normal = unitOrAsIs(Vector3{n[3], n[4], n[5]});
  const Vector3 major{n[6], n[7], n[8]};
  // The tenth number scales normal × major to give the minor axis.
  const Vector3 minor = n[9] * math::cross(normal, major);
  if (!math::isFinite(c) || !math::isFinite(major) || !math::isFinite(minor)) return {};
  const double a0 = ellipseParameter(c, major, minor, ends.start);
  const double a1 = ellipseParameter(c, major, minor, ends.end);
  if (!std::isfinite(a0) || !std::isfinite(a1)) return {};
  const double start = ends.reversed ? a1 : a0;
  double sweep = fullTurn;
  if (!ends.closed) {
    // Wrapped into (0, 2π]: start 3π/2 and end π/2 give -π, then π, and equal angles give a full
    // turn.
    sweep = (ends.reversed ? a0 : a1) - start;
    while (sweep <= 0) sweep += fullTurn;
  }
  Polyline samples;
  arcPoints(c, major, minor, start, sweep, samples);
  // Samples stay in model coordinates. The arc fields are mapped, with the axes as differences of
  // mapped points, so they carry the transform's scale.
  const Vector3 centre = t.apply(c);
  curve.kind = 1;
  curve.center = centre;
  curve.majorAxis = t.apply(c + major) - centre;
  curve.minorAxis = t.apply(c + minor) - centre;
  curve.startAngle = start;
  curve.sweepAngle = sweep;
  return samples;
}

// One edge gets at most this many samples in all, however many control
// points its curve has.
constexpr double mostEdgeSamples = 4096;

// Appends the samples of [a, b], leaving out the first when it continues
// earlier samples.
void appendRange(const SplineCurve& spline, double a, double b, double perRange, Polyline& out) {
  const double wanted = std::floor((b - a) * perRange);
  const double room = mostEdgeSamples - static_cast<double>(out.size());
  if (!(room >= 2)) return;
  // At least 2 segments and at most one fewer than the room left: with 4090 points already there,
  // room is 6 and n at most 5, so j = 1..5 adds 5 points, 4095 in all.
  const int n = static_cast<int>(std::clamp(std::isfinite(wanted) ? wanted : 2.0, 2.0, room - 1));
  for (int j = out.empty() ? 0 : 1; j <= n; ++j) out.push_back(spline.pointAt(a + (b - a) * j / n));
}

// Samples the part of a spline curve between the edge's ends.
Polyline intcurveSamples(const detail::View& view, const SubtypeTable& subtypes, std::int64_t index,
                         const EdgeEnds& ends) {
  const std::vector<Token>& tokens = view.model->records[static_cast<std::size_t>(index)].tokens;
  bool curveReversed = false;
  std::optional<SplineCurve> spline;
  // Fields from past the header up to the subtype's opening; the last word seen there is the
  // curve's sense.
  for (std::size_t i = static_cast<std::size_t>(std::max(view.headerTokens, 0)); i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Word) curveReversed = isReversedWord(tokens[i]);
    if (tokens[i].kind == TokenKind::SubtypeBegin) {
      spline = findSplineCurve(view.model->records, subtypes, index, i);
      break;
    }
  }
  if (!spline) return {};
  const double u = spline->lower();
  const double v = spline->upper();
  // Eight samples per control point, at least eight, spread over the parameter range: 10 control
  // points over [0, 2] give 40 per unit, so a span of 0.5 gets 20 segments.
  const double perRange = std::max(8.0 * static_cast<double>(spline->count()), 8.0) / std::max(v - u, 1e-300);
  Polyline out;
  if (ends.closed) {
    appendRange(*spline, u, v, perRange, out);
    return out;
  }
  double t0 = spline->parameterOf(ends.start);
  double t1 = spline->parameterOf(ends.end);
  // The range runs the other way only when the edge's and the curve's senses differ.
  if (ends.reversed != curveReversed) std::swap(t0, t1);
  if (t0 <= t1) {
    appendRange(*spline, t0, t1, perRange, out);
  } else if (spline->periodic) {
    appendRange(*spline, t0, v, perRange, out);
    appendRange(*spline, u, t1, perRange, out);
  } else {
    // A non-periodic curve cannot wrap, so the span between the two parameters is drawn instead.
    appendRange(*spline, t1, t0, perRange, out);
  }
  return out;
}

Polyline curveSamples(const detail::View& view, const SubtypeTable& subtypes, std::int64_t index,
                      const EdgeEnds& ends, const Transform& t, EdgeCurve& curve) {
  const Record* curveRecord = recordAt(view, index);
  if (!curveRecord) return {};
  if (curveRecord->type == "ellipse-curve") return ellipseSamples(view, *curveRecord, ends, t, curve);
  if (curveRecord->type == "intcurve-curve") return intcurveSamples(view, subtypes, index, ends);
  return {};
}

// Draws every edge in record order; keeps each polyline in model
// coordinates under its record index for the face isolines.
void appendEdges(const detail::View& view, const BodyTransforms& bodies, const SubtypeTable& subtypes,
                 std::vector<EdgeCurve>* edgesOut,
                 std::map<std::int64_t, Polyline>& edgeMap, Wireframe& out) {
  const auto& records = view.model->records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& edge = records[i];
    if (edge.type != "edge" && edge.type != "tedge-edge") continue;
    const EdgeFields fields = edgeFields(view, edge);
    if (fields.pointers.size() < 4) continue;
    const auto start = vertexPoint(view, fields.pointers[0]);
    const auto end = vertexPoint(view, fields.pointers[1]);
    if (!start || !end) continue;
    const Transform t = bodies.lookup(bodyOfEdge(view, edge));
    EdgeEnds ends{*start, *end, fields.reversed, false};
    // Closed when both ends are one vertex or lie within 1e-12; a closed edge draws its full
    // ellipse or spline range and never a chord.
    ends.closed = fields.pointers[0] == fields.pointers[1] || math::distance(*start, *end) < 1e-12;
    EdgeCurve curve;
    Polyline samples = curveSamples(view, subtypes, fields.pointers[3], ends, t, curve);
    // Numbers that are not finite draw nothing of the curve; the vertices
    // alone may still give its chord.
    if (!allFinite(samples)) {
      samples.clear();
      curve = EdgeCurve{};
    }
    if (samples.size() < 2) {
      const bool drawable = math::isFinite(*start) && math::isFinite(*end) && *start != *end;
      if (ends.closed || !drawable) continue;
      samples = {*start, *end};
      curve = EdgeCurve{};
      curve.kind = 0;
    }
    Polyline mapped;
    mapped.reserve(samples.size());
    for (const Vector3& p : samples) mapped.push_back(t.apply(p));
    // Only drawn edges get an entry, so faceIsolines finds no key for a skipped edge.
    edgeMap[static_cast<std::int64_t>(i)] = std::move(samples);
    if (edgesOut) {
      if (curve.kind == 0) {
        curve.start = mapped.front();
        curve.end = mapped.back();
      } else if (curve.kind == 2) {
        curve.points = mapped;
      }
      edgesOut->push_back(std::move(curve));
    }
    out.push_back(std::move(mapped));
  }
}

void appendMapped(Wireframe& out, Wireframe made, const Transform& t) {
  for (Polyline& polyline : made) {
    for (Vector3& p : polyline) p = t.apply(p);
    out.push_back(std::move(polyline));
  }
}

// Reads centre, radius (its magnitude), a reference direction and the pole. k = density / 2 sets
// both the latitude rings, at polar angles πi/k for i = 1..k-1, and the meridians through the
// pole, at azimuths πi/k. Density 4 gives k = 2: the equator and two meridians 90° apart. Density
// below 2 draws nothing.
Wireframe sphereCircles(const std::vector<double>& n, int density) {
  Wireframe made;
  if (n.size() < 10) return made;
  const Vector3 c{n[0], n[1], n[2]};
  const double r = std::abs(n[3]);
  const Vector3 a = unitOrAsIs(Vector3{n[4], n[5], n[6]});
  const Vector3 pole = unitOrAsIs(Vector3{n[7], n[8], n[9]});
  const Vector3 b = math::cross(pole, a);
  const int k = density / 2;
  // With k = 1 the ring loop is empty, so the equator is drawn here.
  if (k == 1) circlePolyline(made, c, a, b, r);
  for (int i = 1; i < k; ++i) {
    const auto [cosine, sine] = halfTurnCosSin(i, k);
    circlePolyline(made, c + pole * (r * cosine), a, b, r * sine);
  }
  for (int i = 0; i < k; ++i) {
    const auto [cosine, sine] = halfTurnCosSin(i, k);
    circlePolyline(made, c, a * cosine + b * sine, pole, r);
  }
  return made;
}

// Reads centre, axis, major and minor radius and a reference direction. A ring torus (major >
// minor) gets outer and inner equators plus density tube circles. Otherwise it gets the outer
// equator and tube arcs from -θ to θ, where cos θ = -major/minor is where the tube meets the axis.
// Major 0 gives θ = π/2, the outer half of each tube circle.
Wireframe torusCircles(const std::vector<double>& n, int density) {
  Wireframe made;
  if (n.size() < 11 || density <= 0) return made;
  const Vector3 c{n[0], n[1], n[2]};
  const Vector3 axis = unitOrAsIs(Vector3{n[3], n[4], n[5]});
  const double major = n[6];
  const double minor = std::abs(n[7]);
  const Vector3 d = unitOrAsIs(Vector3{n[8], n[9], n[10]});
  const Vector3 s = math::cross(axis, d);
  const bool ring = major > minor;
  const double theta = ring ? pi : std::acos(std::clamp(-major / minor, -1.0, 1.0));
  circlePolyline(made, c, d, s, major + minor);
  if (ring) circlePolyline(made, c, d, s, major - minor);
  for (int i = 0; i < density; ++i) {
    // Tube circles sit every fullTurn / density around the axis: density 8 puts one every 45°.
    const double a = fullTurn * i / density;
    const Vector3 u = d * std::cos(a) + s * std::sin(a);
    if (ring) {
      circlePolyline(made, c + u * major, u, axis, minor);
    } else {
      Polyline arc;
      arcPoints(c + u * major, u * minor, axis * minor, -theta, 2 * theta, arc);
      made.push_back(std::move(arc));
    }
  }
  return made;
}

bool allFinite(const std::vector<double>& numbers) {
  for (double x : numbers)
    if (!std::isfinite(x)) return false;
  return true;
}

// Spheres and tori bounded by nothing still show their shape.
void appendLooplessFaces(const detail::View& view, const BodyTransforms& bodies, int density, Wireframe& out) {
  const auto& records = view.model->records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& face = records[i];
    // A face whose second pointer field is -1 has no loop; its fifth pointer field is taken as the
    // surface.
    if (face.type != "face" || view.pointer(face, 1) != -1) continue;
    const Record* surface = recordAt(view, view.pointer(face, 4));
    if (!surface) continue;
    const Transform t = bodies.lookup(bodyOfFace(view, static_cast<std::int64_t>(i)));
    // Twelve numbers cover both layouts: a sphere uses 10 and a torus 11, and each checks for
    // fewer.
    const std::vector<double> n = view.numbers(*surface, 12);
    if (!allFinite(n)) continue;
    if (surface->type == "sphere-surface") appendMapped(out, sphereCircles(n, density), t);
    if (surface->type == "torus-surface") appendMapped(out, torusCircles(n, density), t);
  }
}

}  // namespace

// Appends without clearing; one segment per π/36 of sweep, at least 4. A full turn gives 72
// segments and 73 points, the last repeating the first.
void arcPoints(const Vector3& centre, const Vector3& x, const Vector3& y, double start, double sweep, Polyline& out) {
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const double step = pi / 36;
  // Checked before the cast: a count an int cannot hold is no arc to draw.
  const double wanted = std::ceil(std::abs(sweep) / step);
  if (!(wanted < 1e6)) return;
  const int segments = std::max(4, static_cast<int>(wanted));
  for (int i = 0; i <= segments; ++i) {
    const double a = start + i * sweep / segments;
    out.push_back(centre + x * std::cos(a) + y * std::sin(a));
  }
}

void circlePolyline(Wireframe& list, const Vector3& centre, const Vector3& a, const Vector3& b, double r) {
  Polyline circle;
  arcPoints(centre, a * r, b * r, 0, fullTurn, circle);
  list.push_back(std::move(circle));
}

// Exact values at 0 and at a quarter and half turn, so the equator ring of sphereCircles gets a
// cosine of exactly 0 and sits on the centre.
std::pair<double, double> halfTurnCosSin(int i, int n) noexcept {
  if (i == 0) return {1, 0};
  if (2 * i == n) return {0, 1};
  if (i == n) return {-1, 0};
  const double a = pi * i / n;
  return {std::cos(a), std::sin(a)};
}

// The angle of p's projection onto the axes, each coordinate divided by that axis's squared
// length; a zero minor axis gives y = 0, so the angle is 0 or π.
double ellipseParameter(const Vector3& center, const Vector3& majorAxis, const Vector3& minorAxis,
                        const Vector3& p) noexcept {
  const Vector3 d = p - center;
  const double minorSquared = math::dot(minorAxis, minorAxis);
  const double y = minorSquared == 0 ? 0 : math::dot(minorAxis, d) / minorSquared;
  return std::atan2(y, math::dot(majorAxis, d) / math::dot(majorAxis, majorAxis));
}

Wireframe extractWireframe(const Model& model, std::vector<EdgeCurve>* edgesOut, int density) {
  const detail::View view(model);
  const BodyTransforms bodies = BodyTransforms::of(view);
  std::map<std::int64_t, Polyline> edgeMap;
  Wireframe out;
  const SubtypeTable subtypes = subtypeTable(model);
  // Edges go first, because faceIsolines reads the samples appendEdges leaves in edgeMap.
  appendEdges(view, bodies, subtypes, edgesOut, edgeMap, out);
  const auto faceTransform = [&](std::int64_t face) { return bodies.lookup(bodyOfFace(view, face)); };
  faceIsolines(model, view, edgeMap, faceTransform, out, density);
  appendLooplessFaces(view, bodies, density, out);
  return out;
}

// SAB is tried first and SAT when SAB is empty or does not read; no edge curves are reported.
Wireframe extractWireframe(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat, int density) {
  if (!sab.empty()) {
    Model model;
    if (parseSab(model, sab)) return extractWireframe(model, nullptr, density);
  }
  if (!sat.empty()) {
    Model model;
    if (parseSat(model, sat)) return extractWireframe(model, nullptr, density);
  }
  return {};
}

}  // namespace torv::geom::acis
