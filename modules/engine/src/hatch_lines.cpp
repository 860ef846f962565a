// Notation: P a line's point, D its direction, N = D turned by +90 degrees;
// a crossing's parameter t puts it at P + t D. A loop's edge i runs from
// vertex i to vertex i + 1, the last back to vertex 0.
#include "torv/engine/hatch_lines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torv::engine {
namespace {

using math::Vector2;

// Arc crossing angles are folded by whole turns into the arc's sweep so that they can be measured
// from its start angle.
constexpr double kHatchTwoPi = 2 * std::numbers::pi;
// Parameters this close to a segment's ends belong to the ends.
constexpr double kHatchEndTolerance = 1e-12;
// A parameter at or above this counts as the segment's end. An arc's end point is left to the next
// edge, which starts there, so a shared vertex is not counted twice. A clip crossing this near 1
// is dropped because 1 is always added.
constexpr double kHatchBelowOne = 0.999999999999;
// Pieces are clipped at most this many edge tests per hatch; a spline edge
// costs its samples. Past it the hatch is left unpainted.
constexpr std::uint64_t kHatchEdgeTestBudget = 50'000'000;
// The most pieces a pattern layout may make before it is dropped as an overflow, which leaves the
// hatch without pattern lines.
constexpr std::uint64_t kHatchPieceLimit = 4'000'000;
// Each bisection or golden-section step narrows the bracket. After 60 halvings a bracket is 2^-60
// of its width. After 60 golden steps it is about 0.618^60, roughly 3e-13, of its width.
constexpr int kHatchRefineSteps = 60;
// This is the golden-section fraction: each step keeps 0.618 of the bracket, and the two probes
// sit at 0.382 and 0.618 of it.
constexpr double kHatchGoldenRatio = 0.618033988749895;
// An oblique ray is used for the parity test, so it can never run along a horizontal or vertical
// edge.
const Vector2 kHatchContainsRay{0.8191520442889918, 0.573576436351046};  // 35 degrees

Vector2 hatchLeftNormal(Vector2 d) { return {-d.y, d.x}; }

// A boundary edge as the crossing test takes it.
struct HatchEdgeView {
  // The kind picks the crossing test in edgeCrossings. A straight edge uses only from and to.
  enum Kind { straight, arc, spline } kind = straight;
  Vector2 from;
  Vector2 to;
  // Arcs: centre + cos(phi) a + sin(phi) b for phi from a0 to a1.
  Vector2 centre, a, b;
  // The sweep is a1 - a0, and its sign gives the direction of travel. For ellipses these are the
  // parameter angles of centre + cos a + sin b, not polar angles.
  double a0 = 0, a1 = 0;
  // This points into the loop's splines vector, so the views must not outlive the loop they were
  // built from.
  const HatchSpline* curve = nullptr;
};

// A loop's edges resolved once, so each crossing pass looks nothing up.
std::vector<HatchEdgeView> edgesOf(const HatchLoop& loop) {
  // An empty loop gives no edges. A one-vertex loop gives one zero-length edge, which stays
  // straight because its chord is zero.
  const std::size_t n = loop.vertices.size();
  std::vector<HatchEdgeView> edges(n);
  for (std::size_t i = 0; i < n; ++i) {
    edges[i].from = loop.vertices[i];
    edges[i].to = loop.vertices[(i + 1) % n];
    // Missing bulges count as 0, so a bulge vector shorter than the vertices leaves the trailing
    // edges straight.
    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    const Vector2 chord = edges[i].to - edges[i].from;
    if (std::fabs(bulge) > 1e-12 && chord.length() > 1e-12) {
      const double half = chord.length() / 2;
      // This is the signed distance from the chord midpoint to the centre along the chord's left
      // normal. Example: a chord from (0,0) to (2,0) with bulge 0.5 gives half = 1 and offset =
      // 0.75, so the centre is (1,0.75) and the radius is 1.25. The sweep of 4 atan(0.5), about
      // 106 degrees, runs counter-clockwise through (1,-0.5), below the chord. A bulge of 1 gives
      // offset 0 and a half circle.
      const double offset = half * (1 - bulge * bulge) / (2 * bulge);
      const Vector2 centre = (edges[i].from + edges[i].to) * 0.5 + hatchLeftNormal(chord / chord.length()) * offset;
      const double radius = math::distance(centre, edges[i].from);
      const Vector2 start = edges[i].from - centre;
      edges[i].kind = HatchEdgeView::arc;
      edges[i].centre = centre;
      // A circle is stored in the same ellipse form as elliptic edges, with a and b as radius-long
      // axes, so both share arcCrossings.
      edges[i].a = {radius, 0};
      edges[i].b = {0, radius};
      edges[i].a0 = std::atan2(start.y, start.x);
      edges[i].a1 = edges[i].a0 + 4 * std::atan(bulge);
    }
  }
  // A spline without matching knots or weights stays the straight edge.
  for (const HatchSpline& s : loop.splines) {
    // A spline with an out-of-range segment is ignored. A valid one replaces any bulge arc on its
    // segment.
    if (s.segment < n && s.isValid()) {
      edges[s.segment].kind = HatchEdgeView::spline;
      edges[s.segment].curve = &s;
    }
  }
  // Ellipses are applied last, so an ellipse on the same segment overrides a spline or a bulge. A
  // leftover curve pointer goes unused once the kind is arc.
  for (const HatchEllipseEdge& e : loop.ellipses) {
    if (e.segment >= n) continue;
    HatchEdgeView& edge = edges[e.segment];
    edge.kind = HatchEdgeView::arc;
    edge.centre = e.center;
    edge.a = e.u;
    edge.b = e.v;
    edge.a0 = e.t0;
    edge.a1 = e.t1;
  }
  return edges;
}

// This returns t with x = P + t D for a point on the line. It divides by |D|^2, and edgeCrossings
// returns before reaching here when D is zero.
double hatchParameterOf(Vector2 x, Vector2 p, Vector2 d) { return math::dot(x - p, d) / math::dot(d, d); }

// It solves n·(centre + a cos phi + b sin phi - p) = 0. That is x cos phi + y sin phi = -c, or r
// cos(phi - base) = -c, so phi = base ± alpha. Each root lying within the sweep adds one line
// parameter.
void arcCrossings(const HatchEdgeView& e, Vector2 p, Vector2 d, Vector2 n, std::vector<double>& out) {
  const double x = math::dot(n, e.a), y = math::dot(n, e.b);
  const double r = std::hypot(x, y);
  const double c = math::dot(n, e.centre - p);
  const double sweep = e.a1 - e.a0;
  // There is no crossing when the line passes farther than r from the centre along N, when a and b
  // project to nothing on N, or when the arc has no sweep.
  if (r <= 1e-300 || r < std::fabs(c) || sweep == 0) return;
  const double base = std::atan2(y, x);
  // The clamp keeps rounding just past ±1 from giving NaN.
  const double alpha = std::acos(std::clamp(-c / r, -1.0, 1.0));
  const double candidates[2] = {base + alpha, base - alpha};
  // When alpha is 0 the line touches the arc, and the single root is taken once rather than twice.
  for (int k = 0; k < (alpha == 0 ? 1 : 2); ++k) {
    // The angle is measured from a0 in the sweep's direction. Example: a0 = 3 and a candidate of
    // -3 give fmod(-6, 2 pi) = -6, and adding 2 pi gives about 0.283 for a positive sweep.
    double relative = std::fmod(candidates[k] - e.a0, kHatchTwoPi);
    if (sweep > 0 && relative < -1e-12) relative += kHatchTwoPi;
    if (sweep < 0 && relative > 1e-12) relative -= kHatchTwoPi;
    const double fraction = relative / sweep;
    // A fraction in [0, kHatchBelowOne) is kept. Tiny negatives are moved to the start angle on
    // the next line.
    if (fraction < -1e-12 || fraction >= kHatchBelowOne) continue;
    const double phi = e.a0 + std::max(fraction, 0.0) * sweep;
    out.push_back(hatchParameterOf(e.centre + e.a * std::cos(phi) + e.b * std::sin(phi), p, d));
  }
}

struct SplineLine {
  const HatchSpline& curve;
  Vector2 p, n;
  // This is the signed distance of the curve point from the line, positive on the N side.
  [[nodiscard]] double distance(double t) const { return math::dot(n, curve.pointAt(t) - p); }
  // The midpoint after halving [lo, hi] around the sign change.
  [[nodiscard]] double refined(double lo, double hi) const {
    const bool loPositive = distance(lo) > 0;
    for (int k = 0; k < kHatchRefineSteps; ++k) {
      const double mid = (lo + hi) / 2;
      ((distance(mid) > 0) == loPositive ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
  }
  // The parameter of least |distance| in [lo, hi].
  [[nodiscard]] double closest(double lo, double hi) const {
    double x1 = hi - kHatchGoldenRatio * (hi - lo), x2 = lo + kHatchGoldenRatio * (hi - lo);
    for (int k = 0; k < kHatchRefineSteps; ++k) {
      if (std::fabs(distance(x1)) < std::fabs(distance(x2))) {
        hi = x2;
      } else {
        lo = x1;
      }
      x1 = hi - kHatchGoldenRatio * (hi - lo);
      x2 = lo + kHatchGoldenRatio * (hi - lo);
    }
    return (lo + hi) / 2;
  }
};

// The count is 16 samples per control point, with at least 64. Three control points give 64 and
// ten give 160. edgeCrossings charges this count plus one to the budget.
std::size_t splineSamples(const HatchSpline& s) { return std::max<std::size_t>(16 * s.controlPoints.size(), 64); }

void splineCrossings(const HatchSpline& s, Vector2 p, Vector2 d, Vector2 n, std::vector<double>& out) {
  const SplineLine line{s, p, n};
  const std::size_t m = splineSamples(s);
  // isValid, checked in edgesOf before an edge becomes a spline, makes the knot vector control
  // points + degree + 1 long, so both of these indices exist.
  const double first = s.knots[static_cast<std::size_t>(s.degree)];
  const double last = s.knots[s.controlPoints.size()];
  std::vector<double> ts(m + 1), fs(m + 1);
  for (std::size_t k = 0; k <= m; ++k) {
    ts[k] = first + (last - first) * static_cast<double>(k) / static_cast<double>(m);
    fs[k] = line.distance(ts[k]);
  }
  const auto crossingAt = [&](double t) { out.push_back(hatchParameterOf(s.pointAt(t), p, d)); };
  for (std::size_t k = 0; k < m; ++k) {
    // Each sign change between neighbouring samples gives one crossing, refined inside that sample
    // interval.
    if ((fs[k] > 0) != (fs[k + 1] > 0)) crossingAt(line.refined(ts[k], ts[k + 1]));
  }
  // The curve may touch the line between samples of one sign.
  for (std::size_t k = 1; k < m; ++k) {
    const bool sign = fs[k] > 0;
    // Only a sample whose neighbours share its sign and whose |distance| is smaller than both is a
    // candidate dip across the line.
    if ((fs[k - 1] > 0) != sign || (fs[k + 1] > 0) != sign) continue;
    if (!(std::fabs(fs[k]) < std::fabs(fs[k - 1]) && std::fabs(fs[k]) < std::fabs(fs[k + 1]))) continue;
    const double t = line.closest(ts[k - 1], ts[k + 1]);
    // If the closest point stays on the same side, the curve only approaches the line and adds
    // nothing. Otherwise it crosses twice, once on each side of that point.
    if ((line.distance(t) > 0) == sign) continue;
    crossingAt(line.refined(ts[k - 1], t));
    crossingAt(line.refined(t, ts[k + 1]));
  }
}

// Appends the crossings of one loop; returns the edge tests spent.
std::uint64_t edgeCrossings(const std::vector<HatchEdgeView>& edges, Vector2 p, Vector2 d, std::vector<double>& out) {
  // A zero direction has no line, so it gives no crossings and costs nothing.
  if (d.x == 0 && d.y == 0) return 0;
  const Vector2 n = hatchLeftNormal(d);
  std::uint64_t cost = 0;
  for (const HatchEdgeView& e : edges) {
    switch (e.kind) {
      case HatchEdgeView::arc: arcCrossings(e, p, d, n, out); ++cost; break;
      case HatchEdgeView::spline:
        splineCrossings(*e.curve, p, d, n, out);
        // The spline charge matches its sample count plus one. The refinement evaluations are not
        // counted.
        cost += splineSamples(*e.curve) + 1;
        break;
      case HatchEdgeView::straight: {
        // o and q are the signed distances of the ends from the line, and the crossing lies o / (o
        // - q) along the edge; o = 2 and q = -1 put it 2/3 of the way. A vertex exactly on the
        // line counts as non-positive. Between two positive neighbours it then gives two
        // crossings, and between opposite neighbours it gives one, so the parity stays right.
        const double o = math::dot(n, e.from - p), q = math::dot(n, e.to - p);
        if ((o > 0) != (q > 0)) out.push_back(hatchParameterOf(e.from + (e.to - e.from) * (o / (o - q)), p, d));
        ++cost;
        break;
      }
    }
  }
  return cost;
}

// The effective loops of one hatch, resolved once, with the edge tests spent.
// The edges point into `source`, so the boundary keeps the loops it was made from.
struct HatchBoundary {
  // The owned loops must live as long as the edge views, because spline views point into them.
  std::vector<HatchLoop> source;
  std::vector<std::vector<HatchEdgeView>> loops;
  // This accumulates over every crossings call, including those made by contains, so
  // hatchPatternSegments can test it against the budget.
  std::uint64_t spent = 0;

  explicit HatchBoundary(std::vector<HatchLoop>&& effective) : source(std::move(effective)) {
    for (const HatchLoop& loop : source) loops.push_back(edgesOf(loop));
  }
  // Deleting the copy also suppresses the implicit move, so a boundary stays where it was built
  // and its edge pointers stay valid.
  HatchBoundary(const HatchBoundary&) = delete;
  HatchBoundary& operator=(const HatchBoundary&) = delete;
  void crossings(Vector2 p, Vector2 d, std::vector<double>& out) {
    for (const auto& edges : loops) spent += edgeCrossings(edges, p, d, out);
  }
  // This casts a ray from the point and counts crossings with t > 0 over all loops together. An
  // odd count means inside, so a loop within a loop makes a hole.
  bool contains(Vector2 point) {
    std::vector<double> ts;
    crossings(point, kHatchContainsRay, ts);
    return std::count_if(ts.begin(), ts.end(), [](double t) { return t > 0; }) % 2 == 1;
  }
  void clip(Vector2 a, Vector2 b, std::vector<HatchPiece>& out);
};

// The segment a-b is cut at every boundary crossing, and each sub-piece whose midpoint is inside
// is appended to out.
void HatchBoundary::clip(Vector2 a, Vector2 b, std::vector<HatchPiece>& out) {
  const Vector2 d = b - a;
  std::vector<double> ts;
  crossings(a, d, ts);
  // Only crossings strictly inside the segment are kept, and then the ends 0 and 1 are added, so
  // every sub-interval between consecutive parameters is tested.
  std::erase_if(ts, [](double t) { return !(t > kHatchEndTolerance && t < kHatchBelowOne); });
  ts.push_back(0);
  ts.push_back(1);
  std::sort(ts.begin(), ts.end());
  const std::size_t before = out.size();
  for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
    const double t0 = ts[k], t1 = ts[k + 1];
    // Each midpoint test is another ray cast and is charged to spent as well.
    if (t1 - t0 < kHatchEndTolerance || !contains(a + d * ((t0 + t1) / 2))) continue;
    const Vector2 start = a + d * t0, end = a + d * t1;
    // Neighbouring inside pieces appended by this call are joined. This happens when a crossing
    // only touches the boundary without changing sides.
    if (out.size() > before && math::distance(out.back().end, start) <= kHatchEndTolerance) {
      out.back().end = end;
    } else {
      out.push_back({start, end, false, {}});
    }
  }
}

// The line index range of one family, as doubles: a NaN or huge box must
// not overflow an integer before the count is checked.
struct FamilyLines {
  double first = 0;
  double count = 0;
};

// The box corners are projected onto N relative to w. Line j lies at offset j h, so dividing by
// |h| gives the index span, widened by one line on each side. Example: h = 2, tmin = -3 and tmax =
// 5 give e = -2 and f = 3, so the lines run from -3 to 4, a count of 8. A negative h mirrors the
// indices.
FamilyLines familyLines(double h, Vector2 w, Vector2 n, const math::Bounds2& box) {
  const Vector2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  double tmin = math::Bounds2::kInf, tmax = -math::Bounds2::kInf;
  for (const Vector2& c : corners) {
    const double t = math::dot(c - w, n);
    // A box with a NaN corner has no count: the caller's limit test fails.
    if (std::isnan(t)) return {0, t};
    tmin = std::min(tmin, t);
    tmax = std::max(tmax, t);
  }
  const double e = std::floor(tmin / std::fabs(h)), f = std::ceil(tmax / std::fabs(h));
  const double first = h > 0 ? e - 1 : -f - 1;
  const double lastIndex = h > 0 ? f + 1 : 1 - e;
  return {first, lastIndex - first + 1};
}

// Pieces of one line, from v along u over [amin, amax]; false when the
// pieces (and walks, which an all-gap pattern spends without pieces) pass the limit.
bool dashedLine(const HatchPatternLine& family, double k, double period, Vector2 v, Vector2 u, double amin,
                double amax, std::uint64_t pieceLimit, std::uint64_t& walks, std::vector<HatchPiece>& out) {
  // The walk starts at the start of the pattern period that contains amin. Each dash advances by
  // |dash| times k: a positive dash is drawn, a negative one is a gap and zero is a dot.
  double b = std::floor(amin / period) * period;
  while (b < amax) {
    for (double dash : family.dashes) {
      const double end = b + k * std::fabs(dash);
      if (dash > 0 && end > amin) {
        // Dashes are clipped to [amin, amax], and any part before amin is dropped.
        out.push_back({v + u * std::max(amin, b), v + u * std::min(amax, end), false, {}});
      } else if (dash == 0 && amin <= b) {
        // A dot is kept only at or after amin. It carries the line direction u so that
        // hatchPatternSegments can test both sides of it.
        out.push_back({v + u * b, v + u * b, true, u});
      }
      b = end;
      // Once b reaches amax the while loop also ends.
      if (end >= amax) break;
    }
    // The limit is checked once per period. walks counts periods, so a pattern of only gaps still
    // stops.
    if (out.size() > pieceLimit || ++walks > pieceLimit) return false;
  }
  return true;
}

}  // namespace

// The pattern has one continuous family at 0 degrees with lines `spacing` apart, and a second at
// 90 degrees when crossed.
HatchPattern userHatchPattern(double spacing, bool crossed) {
  HatchPattern pattern{"_USER", "", {}};
  pattern.lines.push_back({0, {0, 0}, {0, spacing}, {}});
  if (crossed) pattern.lines.push_back({90, {0, 0}, {0, spacing}, {}});
  return pattern;
}

// Names ANSI31 to ANSI38, DOTS and MUDST get their own spacing, and every other name gets 3.175.
double fallbackHatchSpacing(std::string_view name) {
  if (name.size() == 6 && name.substr(0, 5) == "ANSI3" && name[5] >= '1' && name[5] <= '8') return 3.175;
  if (name == "DOTS") return 2;
  if (name == "MUDST") return 4;
  return 3.175;
}

// The order is: the user type 2 with spacing 1, the hatch's own pattern if it has lines, the table
// entry by name (whose lookup ignores case) if it has lines, and last a user pattern with the
// fallback spacing.
HatchPattern HatchEntity::effectivePattern(const HatchPatternTable& table) const {
  if (patternType == 2) return userHatchPattern(1, patternDouble);
  if (ownPattern && !ownPattern->lines.empty()) return *ownPattern;
  if (const HatchPattern* named = table.find(patternName); named != nullptr && !named->lines.empty()) return *named;
  return userHatchPattern(fallbackHatchSpacing(patternName), patternDouble);
}

// Each call resolves the whole boundary again for a single ray test.
bool HatchEntity::contains(Vector2 point) const { return HatchBoundary(effectiveLoops()).contains(point); }

// The edges are resolved again on every call, and the edge-test cost is discarded.
void lineCrossings(const HatchLoop& loop, Vector2 p, Vector2 d, std::vector<double>& out) {
  (void)edgeCrossings(edgesOf(loop), p, d, out);
}

std::vector<HatchPiece> clipToHatch(const HatchEntity& hatch, Vector2 a, Vector2 b) {
  std::vector<HatchPiece> pieces;
  HatchBoundary(hatch.effectiveLoops()).clip(a, b, pieces);
  return pieces;
}

// An empty box, or a scale that is not positive (NaN included), gives an empty layout without
// overflow.
HatchLayout patternLineSegments(const HatchPattern& pattern, double scale, double angle, Vector2 origin,
                                const math::Bounds2& box, std::uint64_t lineLimit, std::uint64_t pieceLimit) {
  HatchLayout layout;
  if (box.isEmpty() || !(scale > 0)) return layout;
  struct Family {
    const HatchPatternLine* line;
    double h, s;
    Vector2 u, n, w;
    FamilyLines lines;
  };
  std::vector<Family> families;
  double total = 0;
  for (const HatchPatternLine& line : pattern.lines) {
    const double h = scale * line.delta.y;
    // A family whose lines are (nearly) zero or NaN apart is skipped, because it would need
    // unbounded lines.
    if (!(std::fabs(h) >= 1e-12)) continue;
    // The family's degrees are added to the pattern angle, which is in radians.
    const double g = line.angle * std::numbers::pi / 180 + angle;
    const Vector2 u{std::cos(g), std::sin(g)}, n{-std::sin(g), std::cos(g)};
    const Vector2 base = line.origin * scale;
    // The family origin is scaled, then rotated by the pattern angle, then moved to the pattern
    // origin.
    const Vector2 w = origin + Vector2{base.x * std::cos(angle) - base.y * std::sin(angle),
                                       base.x * std::sin(angle) + base.y * std::cos(angle)};
    families.push_back({&line, h, scale * line.delta.x, u, n, w, familyLines(h, w, n, box)});
    total += families.back().lines.count;
  }
  // Counted in doubles: NaN fails this test too.
  if (!(total <= static_cast<double>(lineLimit))) {
    layout.overflow = true;
    return layout;
  }
  std::uint64_t walks = 0;
  const Vector2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
  for (const Family& f : families) {
    double period = 0;
    // With no dashes the period is 0, and the line is drawn across the whole box as one piece.
    for (double dash : f.line->dashes) period += std::fabs(dash);
    period *= scale;
    const auto count = static_cast<std::uint64_t>(f.lines.count);
    for (std::uint64_t i = 0; i < count; ++i) {
      const double j = f.lines.first + static_cast<double>(i);
      // Line j starts j steps of h along N and s along U from w. The U step shifts each line's
      // dashes.
      const Vector2 v = f.w + (f.n * f.h + f.u * f.s) * j;
      // The corners are projected onto U to give the stretch of the line that can reach the box.
      double amin = math::Bounds2::kInf, amax = -math::Bounds2::kInf;
      for (const Vector2& c : corners) {
        const double a = math::dot(c - v, f.u);
        amin = std::min(amin, a);
        amax = std::max(amax, a);
      }
      if (!(period > 1e-12)) {
        layout.pieces.push_back({v + f.u * amin, v + f.u * amax, false, {}});
      } else if (!dashedLine(*f.line, scale, period, v, f.u, amin, amax, pieceLimit, walks, layout.pieces)) {
        // The result is all or nothing: on overflow the pieces already laid out are discarded.
        layout.pieces.clear();
        layout.overflow = true;
        return layout;
      }
    }
  }
  return layout;
}

// The pattern is laid out over the hatch's world bounds, and then each piece is clipped to the
// boundary. An overflowing layout or exhausted edge budget returns no pieces.
std::vector<HatchPiece> hatchPatternSegments(const HatchEntity& hatch, const HatchPattern& pattern, double scale,
                                             std::uint64_t lineLimit) {
  const math::Bounds2 box = hatch.worldBounds();
  HatchLayout layout = patternLineSegments(pattern, scale, hatch.patternAngle, hatch.patternOrigin, box, lineLimit,
                                           kHatchPieceLimit);
  if (layout.overflow) return {};
  HatchBoundary boundary(hatch.effectiveLoops());
  // The nudge scales with the box: a box 1000 wide gives about 1e-4.
  const double nudge = (std::max(box.max.x - box.min.x, box.max.y - box.min.y) + 1) * 1e-7;
  std::vector<HatchPiece> inside;
  for (const HatchPiece& piece : layout.pieces) {
    if (!piece.dot) {
      boundary.clip(piece.start, piece.end, inside);
    } else if (const double length = piece.direction.length(); length > 1e-300) {
      // A dot on the boundary is kept only when the area lies on both sides of its line.
      const Vector2 u = piece.direction / length, n = hatchLeftNormal(u);
      const Vector2 q = piece.start + u * nudge;
      if (boundary.contains(q) && boundary.contains(q + n * nudge) && boundary.contains(q - n * nudge)) {
        inside.push_back(piece);
      }
    } else if (boundary.contains(piece.start)) {
      inside.push_back(piece);
    }
    // The budget is checked after each piece, so one costly hatch stops early and returns nothing.
    if (boundary.spent > kHatchEdgeTestBudget) return {};
  }
  return inside;
}

}  // namespace torv::engine
