/*
 * Lays out radius, diameter, angular, ordinate and arc-length dimensions by computing leader, arc,
 * arrow and text positions and emitting them through a DimensionBuilder. Each public entry point
 * measures the text width once and passes it to one layout helper, which reads the entity's
 * defining points and the optional style from the builder. Angular and arc-length layouts draw
 * extension lines first, then the dimension arc, the arrows and the text. Both share the arc
 * helpers, which aim arrowheads along the chord they cover and split the arc around the text box
 * when the arc runs through it.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "dimension_builder.hpp"
#include "plane_math.hpp"

// The layouts of radius, diameter, angular, ordinate and arc-length dimensions.
namespace torv::engine::detail {
namespace {

using math::Vector2;

// Returns v scaled to unit length, or fallback when its length does not exceed threshold, so
// callers never divide by a zero-length vector.
Vector2 unitOr(Vector2 v, double threshold, Vector2 fallback) {
  const double length = v.length();
  return length > threshold ? v / length : fallback;
}

// An angle in [0, 2π), with one remainder step whatever its size.
double intoTurn(double angle) {
  // Non-finite angles map to 0 rather than carrying NaN into the layout.
  if (!std::isfinite(angle)) return 0;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0) r += kTwoPi;
  // Adding a turn to a tiny negative remainder can round up to exactly 2π; that result maps to 0
  // so the range stays half-open.
  return r >= kTwoPi ? 0 : r;
}

// A divisor within 1e-12 of zero yields 1e300, so a std::min over several quotients picks the
// others.
double quotientOrHuge(double numerator, double divisor) {
  return std::fabs(divisor) > 1e-12 ? numerator / std::fabs(divisor) : 1e300;
}

// Default text point when the user placed none: 2A beyond pc on the ray from c. Rotated or
// non-horizontal text continues along the ray by half its width plus G. Horizontal text instead
// shifts sideways toward the side the ray points (left when w.x is negative), by an extra A when
// textVertical is 0 or there is no style.
Vector2 radialTextPosition(const DimensionBuilder& b, Vector2 c, Vector2 pc, double width) {
  const Vector2 w = unitOr(pc - c, 1e-9, {1, 0});
  const Vector2 base = pc + w * (2 * b.A);
  if ((b.style != nullptr && !b.style->textOutsideHorizontal) || b.e.textRotation) {
    return base + w * (width / 2 + b.G);
  }
  const double k = b.G + (b.style == nullptr || b.style->textVertical == 0 ? b.A : 0);
  const double sigma = w.x >= -1e-9 ? 1 : -1;
  return base + Vector2{(k + width / 2) * sigma, 0};
}

// inside is true when pc lies farther from c than the text does. Every branch sets leaderEnd,
// where the leader meets the text, and the common tail then draws the arrow at pc and the leader
// back toward it.
void radialLayout(DimensionBuilder& b, Vector2 c, Vector2 pc, Vector2 tp, double width) {
  const double A = b.A, G = b.G, H = b.H;
  const double r = (pc - c).length(), g = (tp - c).length();
  const bool inside = r > g;
  const bool horizontal =
      b.style == nullptr || (inside ? b.style->textInsideHorizontal : b.style->textOutsideHorizontal);
  const int tad = b.style != nullptr ? b.style->textVertical : 0;
  const bool explicitRotation = b.e.textRotation.has_value();
  Vector2 leaderEnd;
  // Text gets its own axis unless it is horizontal, outside, unrotated and textVertical is
  // non-zero; that last case, further down, runs a horizontal landing under or over the text.
  if (!horizontal || explicitRotation || tad == 0 || inside) {
    if (!horizontal || explicitRotation) {
      const Vector2 w = unitOr(tp - pc, 1e-9, {1, 0});
      leaderEnd = tp - w * (G + width / 2);
      double phi = explicitRotation ? *b.e.textRotation : angleOf(w);
      // A leftward angle turns half a turn so the text is never upside down; e.g. a leader at 170°
      // gives text at 350°.
      if (std::cos(phi) < -1e-9) phi += kPi;
      if (inside || tad == 0 || explicitRotation) {
        b.emitText(tp, phi, true, true);
      } else {
        // textVertical 4 puts the text below the leader and any other non-zero value puts it
        // above; the leader then runs on past the text by its width plus 2G.
        const double lift = tad == 4 ? -(H / 2 + G) : H / 2 + G;
        b.emitText(tp + upOf(phi) * lift, phi, true, true);
        leaderEnd = leaderEnd + w * (width + 2 * G);
      }
    } else {
      // sigma picks the side of pc the text lies on. The leader stops A short of a point G before
      // the text's near edge, and a horizontal landing of length A fills that gap.
      const double sigma = tp.x >= pc.x ? 1 : -1;
      leaderEnd = tp - Vector2{(G + width / 2 + A) * sigma, 0};
      b.line(leaderEnd, leaderEnd + Vector2{sigma * A, 0});
      b.emitText(tp, 0, true, true);
    }
  } else {
    // The landing runs from G before the text's near edge to its far edge, and the text is moved
    // H/2 + G off it.
    const double sigma = tp.x >= pc.x ? 1 : -1;
    leaderEnd = tp - Vector2{(width / 2 + G) * sigma, 0};
    b.line(leaderEnd, leaderEnd + Vector2{(width + G) * sigma, 0});
    b.emitText(tp + Vector2{0, tad == 4 ? -(H / 2 + G) : H / 2 + G}, 0, true, true);
  }
  const Vector2 e = leaderEnd - pc;
  // The arrow at pc faces leaderEnd. The leader line ends one arrow length out from pc, or at
  // leaderEnd itself when the leader is shorter than that.
  if (e.length() > 1e-9) {
    const Vector2 w = e / e.length();
    b.markAt(pc, w);
    b.line(leaderEnd, pc + w * std::min(e.length(), b.arrowLength(1)));
  }
  b.centreMark(c, r, leaderEnd);
}

// extent is measured from the text centre along the leg; rotation is the angle handed to emitText.
struct LegText {
  double extent = 0;
  double rotation = 0;
};

// The text's half extent along the leg of a large radial dimension, and its
// rotation, with the text at `o` along the leg.
LegText leaderTextExtent(const DimensionBuilder& b, Vector2 pc, Vector2 dr, double o, double width) {
  const double G = b.G, H = b.H;
  // With an explicit rotation the extent is half the width plus G, whatever the leg direction.
  if (b.e.textRotation) return {width / 2 + G, *b.e.textRotation};
  const double r = (b.e.def2 - b.e.def1).length();
  const bool inside = (pc + dr * o - b.e.def1).length() < r;
  const bool horizontal =
      b.style == nullptr || (inside ? b.style->textInsideHorizontal : b.style->textOutsideHorizontal);
  if (horizontal) {
    // Horizontal text: the leg leaves the box of half-width width/2 + G and half-height H/2 + G
    // through whichever wall it meets first. For a leg along +x the y quotient is 1e300, so the
    // extent is width/2 + G.
    return {std::min(quotientOrHuge(G + H / 2, dr.y), quotientOrHuge(width / 2 + G, dr.x)), 0};
  }
  double phi = angleOf(dr);
  if (std::cos(phi) < -1e-9) phi += kPi;
  return {width / 2 + G, phi};
}

// Path: jogCenter → q1 → q2, then a leg along the radial axis from q2 to pc that carries the text.
// u runs from the centre to pc and n is its left normal. With no sideways offset of jogCenter, q1
// is jogCenter and q2 is its foot on the axis.
void largeRadialLayout(DimensionBuilder& b, double width) {
  const Vector2 c = b.e.def1, pc = b.e.def2;
  const Vector2 u = unitOr(pc - c, 1e-12, {1, 0}), n{-u.y, u.x};
  const Vector2 jc = b.e.jogCenter, j = b.e.jogPosition();
  Vector2 q1 = jc, q2 = c + u * math::dot(u, jc - c);
  const double omega = math::dot(n, jc - c);
  // The jog segment passes through jogPosition at angle beta (π/4 without a style) to the axis,
  // leaning toward jogCenter's side of pc along u and toward the axis across it. q1 is where it
  // meets the parallel through jogCenter and q2 where it meets the axis, each found by solving
  // n·(j + jd·t − p) = 0.
  if (std::fabs(omega) > 1e-9) {
    const double beta = b.style != nullptr ? b.style->jogAngle : kPi / 4;
    const double s1 = math::dot(u, jc - pc) < 0 ? -1 : 1, s2 = omega > 0 ? -1 : 1;
    const Vector2 jd = u * (s1 * std::cos(beta)) + n * (s2 * std::sin(beta));
    const double nj = math::dot(n, jd);
    // An angle that makes the segment parallel to the axis leaves nj near zero, and the default
    // points stay.
    if (std::fabs(nj) > 1e-12) {
      q1 = j + jd * (math::dot(n, jc - j) / nj);
      q2 = j + jd * (math::dot(n, c - j) / nj);
    }
  }
  const double m = math::dot(u, q2 - pc);
  const Vector2 dr = m < 0 ? -u : u;
  const double length = std::fabs(m);
  // o is the text centre's distance from pc along dr. It is the user point's projection, or by
  // default the leg's midpoint moved out by A/2.
  double o = b.e.userText ? math::dot(dr, *b.e.userText - pc) : 0.5 * (length + b.A);
  LegText leg = leaderTextExtent(b, pc, dr, o, width);
  // Text lying wholly before pc or past q2 is pulled back onto the leg, one extent plus G plus A
  // in from the nearer end. The extent is then recomputed, because inside or outside can change
  // with o.
  if (o < -leg.extent) {
    o = leg.extent + b.G + b.A;
  } else if (o > length) {
    o = length - (leg.extent + b.G + b.A);
  }
  leg = leaderTextExtent(b, pc, dr, o, width);
  double near = o - leg.extent;
  // When the text overlaps pc, near becomes the text centre and the extent doubles, which moves
  // the start of the far piece one more extent outward.
  if (near < 0) {
    leg.extent *= 2;
    near = o;
  }
  b.line(jc, q1);
  b.line(q1, q2);
  // The far piece starts no farther than length − A from pc, so it is at least A long. The near
  // piece runs from one arrow length out to the text's near edge and is skipped when those points
  // coincide.
  const double far = std::min(o + leg.extent, length - b.A);
  if (far < length - 1e-9) b.line(pc + dr * far, q2);
  const double nearClamped = std::max(near, 0.0), arrow = b.arrowLength(1);
  if (std::fabs(arrow - nearClamped) > 1e-9) b.line(pc + dr * arrow, pc + dr * nearClamped);
  b.markAt(pc, dr);
  b.emitText(pc + dr * o, leg.rotation, true, true);
}

// The tip sits at angle a on the circle and faces counterclockwise for s = 1, clockwise for s =
// −1. When A fits as a chord (A < 2r), the head is aimed along that chord into the arc rather than
// along the tangent. The chord subtends 2·asin(A/2r); e.g. A = r gives π/3. onArc is set only for
// the duration of the call.
void arcArrow(DimensionBuilder& b, Vector2 centre, double r, double a, double s) {
  const Vector2 tip = centre + Vector2::fromAngle(a) * r;
  Vector2 d = Vector2{-std::sin(a), std::cos(a)} * s;
  if (r > 1e-12 && b.A < 2 * r) {
    const Vector2 onArc = centre + Vector2::fromAngle(a + s * 2 * std::asin(b.A / (2 * r))) * r;
    if ((onArc - tip).length() > 1e-12) d = (onArc - tip) / (onArc - tip).length();
  }
  b.onArc = true;
  b.arrowheadAt(tip, d);
  b.onArc = false;
}

void arcArrows(DimensionBuilder& b, Vector2 centre, double r, double start, double sweep) {
  arcArrow(b, centre, r, start, 1);
  arcArrow(b, centre, r, start + sweep, -1);
}

// Runs out from the vertex def1 along u to radius r, with gap E0 at the geometry end and overshoot
// E1 past the arc.
void angularExtensionLine(DimensionBuilder& b, Vector2 leg, Vector2 u, int index, double r) {
  const Vector2 v = b.e.def1;
  if (b.e.angularLines) {
    const auto& lines = *b.e.angularLines;
    // Index 1 uses line points 0 and 1 and index 2 uses points 2 and 3. A line is drawn only when
    // r lies beyond both or before both, starting from the nearer one; between them, no line.
    const Vector2 q = lines[index == 1 ? 0 : 2], q2 = lines[index == 1 ? 1 : 3];
    const double f = math::dot(u, q2 - v), g = math::dot(u, q - v);
    if (r > std::max(f, g) + 1e-9) {
      b.extensionLine(v + u * (std::max(f, g) + b.E0), v + u * (r + b.E1), index);
    } else if (r < std::min(f, g) - 1e-9) {
      b.extensionLine(v + u * (std::min(f, g) - b.E0), v + u * (r - b.E1), index);
    }
    return;
  }
  if (r > (leg - v).length()) {
    b.extensionLine(leg + u * b.E0, v + u * (r + b.E1), index);
  } else {
    b.extensionLine(leg - u * b.E0, v + u * (r - b.E1), index);
  }
}

// 1e300 marks a side on which no crossing was found.
struct Gaps {
  double before = 1e300;
  double after = 1e300;
};

// Where the dimension arc crosses the edges of the text box, as angles on
// either side of the text's own angle.
Gaps arcTextGap(Vector2 v, double r, Vector2 pt, double hw, double hh, double beta) {
  Gaps gaps;
  auto take = [&](Vector2 p) {
    if (std::fabs(p.x - pt.x) > hw + 1e-9 || std::fabs(p.y - pt.y) > hh + 1e-9) return;
    // The angle is taken relative to beta in [−π, π]: negative lies before the text, positive
    // after, and the nearest crossing on each side wins.
    const double a = std::remainder(angleOf(p - v) - beta, kTwoPi);
    if (a < 0) {
      gaps.before = std::min(gaps.before, -a);
    } else {
      gaps.after = std::min(gaps.after, a);
    }
  };
  // Each edge line y = pt.y ± hh and x = pt.x ± hw is intersected with the circle; a crossing
  // counts only if it also lies within the box's span along that edge.
  for (const double offset : {-1.0, 1.0}) {
    const double y = pt.y + offset * hh, dy = y - v.y;
    if (std::fabs(dy) <= r) {
      const double dx = std::sqrt(r * r - dy * dy);
      take({v.x - dx, y});
      take({v.x + dx, y});
    }
    const double x = pt.x + offset * hw, dx = x - v.x;
    if (std::fabs(dx) <= r) {
      const double dy2 = std::sqrt(r * r - dx * dx);
      take({x, v.y - dy2});
      take({x, v.y + dy2});
    }
  }
  return gaps;
}

void angularLayout(DimensionBuilder& b, double width) {
  const Vector2 v = b.e.def1;
  const double r = (b.e.dimLine - v).length();
  const double alpha1 = angleOf(b.e.def2 - v), alpha2 = angleOf(b.e.def4 - v);
  angularExtensionLine(b, b.e.def2, Vector2::fromAngle(alpha1), 1, r);
  angularExtensionLine(b, b.e.def4, Vector2::fromAngle(alpha2), 2, r);
  double sweep = intoTurn(alpha2 - alpha1), alpha = alpha1;
  // The arc covers the smaller angle. E.g. rays at 0 and 3π/2 give a counterclockwise sweep of
  // 3π/2, so the arc starts at 3π/2 instead and sweeps π/2.
  if (sweep > kPi) {
    alpha = alpha2;
    sweep = kTwoPi - sweep;
  }
  std::optional<Vector2> pt = b.e.userText;
  // Without a user point, the default text position is used only when textVertical is 0 or there
  // is no style.
  if (!pt && (b.style == nullptr || b.style->textVertical == 0)) pt = b.e.textPosition();
  const double a1 = r > 1e-9 ? b.arrowLength(1) / r : 0, a2 = r > 1e-9 ? b.arrowLength(2) / r : 0;
  bool split = false;
  if (pt) {
    const double hw = width / 2 + b.G, hh = b.G + b.H / 2;
    const double p = intoTurn(angleOf(*pt - v) - alpha);
    const double beta = alpha + p;
    double before = 0, after = 0;
    if (r > 1e-9) {
      // First an estimate: half the box extent along the tangent (−sin β, cos β), divided by r to
      // make an angle. The exact edge crossings replace it only when both sides were found.
      before = after = std::min(quotientOrHuge(hw, std::sin(beta)), quotientOrHuge(hh, std::cos(beta))) / r;
      const Gaps exact = arcTextGap(v, r, *pt, hw, hh, beta);
      if (exact.before < 1e299 && exact.after < 1e299) {
        before = exact.before;
        after = exact.after;
      }
    }
    // The arc splits only when the text's angle lies within the sweep, its centre is within hh of
    // the arc radially, and arc remains on both sides of the gap.
    if (sweep >= p && std::fabs((*pt - v).length() - r) <= hh && p - before > 0 && sweep > p + after) {
      b.arc(v, r, alpha + a1, p - before - a1);
      b.arc(v, r, beta + after, sweep - p - after - a2);
      split = true;
    }
  }
  if (!split && sweep - a1 - a2 > 1e-9) b.arc(v, r, alpha + a1, sweep - a1 - a2);
  arcArrows(b, v, r, alpha, sweep);
  if (pt) {
    b.emitText(*pt, 0, true, true);
  } else {
    b.emitText(b.e.textPosition(), 0, true, false);
  }
}

// Runs along the axis on which the offset from def1 to def2 is larger, choosing y on a tie.
void ordinateLayout(DimensionBuilder& b, double width) {
  const Vector2 f = b.e.def1, e = b.e.def2, m = e - f;
  const Vector2 a = std::fabs(m.y) < std::fabs(m.x) ? Vector2{1, 0} : Vector2{0, 1};
  const double v = math::dot(a, m), sigma = v < 0 ? -1 : 1;
  const Vector2 d = a * sigma;
  const Vector2 s0 = f + d * b.E0;
  // With a sideways offset and more than 4A along the axis, the leader jogs; e.g. def1 (0,0), def2
  // (10,3) and A = 1 give (E0,0) → (6,0) → (8,3) → (10,3).
  if (std::fabs(math::cross(a, m)) > 1e-9 && std::fabs(v) > 4 * b.A) {
    const Vector2 k1 = f + a * (v - 4 * b.A * sigma), k2 = e - d * (2 * b.A);
    b.line(s0, k1);
    b.line(k1, k2);
    b.line(k2, e);
  } else {
    b.line(s0, e);
  }
  // Text turns a quarter turn for a vertical leader and by default sits beyond def2 by half its
  // width plus G.
  const double rotation = std::fabs(m.y) >= std::fabs(m.x) ? kPi / 2 : 0;
  b.emitText(b.e.userText ? *b.e.userText : e + d * (width / 2 + b.G), rotation, true, true);
}

double arcSpan(double from, double to) {
  double v = intoTurn(to - from);
  return v;
}

// inside uses strict bounds, so a point on an edge counts as outside.
struct ArcBox {
  Vector2 tp;
  double left = 0, right = 0, hh = 0;
  [[nodiscard]] bool inside(Vector2 p) const {
    const double dx = p.x - tp.x, dy = p.y - tp.y;
    return -left < dx && dx < right && -hh < dy && dy < hh;
  }
};

// The angular distance from tau, going the way `direction` says, at which the
// arc leaves the box; -1 when it stays inside for half a turn.
double arcExitAngle(const ArcBox& box, Vector2 c, double r, double tau, double direction) {
  auto in = [&](double distance) { return box.inside(c + Vector2::fromAngle(tau + direction * distance) * r); };
  // Probing doubles from 0.001 rad. The last probe below π is 2.048, and a point still inside
  // there returns −1. The caller has already checked that tau itself is inside.
  double inner = 0, outer = 0.001;
  while (in(outer)) {
    inner = outer;
    outer *= 2;
    if (outer >= kPi) return -1;
  }
  // Eighty halvings narrow the exit; the angle returned is the closest one found outside the box.
  for (int i = 0; i < 80; ++i) {
    const double mid = (inner + outer) / 2;
    if (in(mid)) {
      inner = mid;
    } else {
      outer = mid;
    }
  }
  return outer;
}

// An extension line parallel to the bisector; the angle where it meets the
// dimension arc.
double arcExtensionLine(DimensionBuilder& b, Vector2 ui, Vector2 bis, double r0, double r, int index) {
  const Vector2 c = b.e.def1, f = ui * r0;
  const double g = math::dot(bis, f);
  // The meeting point satisfies |f + bis·h| = r, that is h² + 2gh + |f|² − r² = 0. A negative
  // discriminant clamps to 0, which gives the point of nearest approach. The smaller-magnitude
  // root, the nearer crossing, is kept, and s points E0 and E1 toward it.
  double disc = g * g - (math::dot(f, f) - r * r);
  if (disc < 0) disc = 0;
  const double root1 = -g - std::sqrt(disc), root2 = std::sqrt(disc) - g;
  const double h = std::fabs(root1) < std::fabs(root2) ? root1 : root2;
  const double s = h < 0 ? -1 : 1;
  const Vector2 fp = c + f, fq = fp + bis * h;
  b.extensionLine(fp + bis * (s * b.E0), fq + bis * (s * b.E1), index);
  return angleOf(fq - c);
}

void arcLengthLayout(DimensionBuilder& b, double width) {
  const Vector2 c = b.e.def1;
  const double r = (b.e.dimLine - c).length(), r0 = (b.e.def2 - c).length();
  double alpha1 = angleOf(b.e.def2 - c);
  const double alpha2 = angleOf(b.e.def3 - c);
  double v = arcSpan(alpha1, alpha2);
  const Vector2 u1 = Vector2::fromAngle(alpha1), u2 = Vector2::fromAngle(alpha2);
  // Below a quarter turn, the extension lines run parallel to the arc's bisector instead of
  // radially, and the dimension arc spans between the points where they meet it.
  if (v < kPi / 2 - 1e-12 && r > 1e-9) {
    const Vector2 bis = Vector2::fromAngle(alpha1 + v / 2);
    const double first = arcExtensionLine(b, u1, bis, r0, r, 1);
    const double second = arcExtensionLine(b, u2, bis, r0, r, 2);
    alpha1 = first;
    v = arcSpan(first, second);
  } else {
    b.extensionLine(c + u1 * (r0 + b.E0), c + u1 * (r + b.E1), 1);
    b.extensionLine(c + u2 * (r0 + b.E0), c + u2 * (r + b.E1), 2);
  }
  const double a1 = r > 1e-9 ? b.arrowLength(1) / r : 0, a2 = r > 1e-9 ? b.arrowLength(2) / r : 0;
  const int sym = b.style != nullptr ? b.style->arcSymbol : 0;
  const bool inArc = (b.style == nullptr || b.style->textVertical == 0) && !b.e.userText;
  const Vector2 tp = b.e.textPosition();
  const double H = b.H, G = b.G;
  bool split = false;
  if (inArc && b.anyText() && r > 1e-9) {
    // With arcSymbol 0 the left half-width grows by 1.8H, which reaches the leftmost point of the
    // symbol arc drawn below (centre at −H − width/2, radius 0.8H).
    const ArcBox box{tp, (sym == 0 ? 1.8 * H : 0) + width / 2 + G, width / 2 + G, G + H / 2};
    const double tau = angleOf(tp - c);
    const double p = intoTurn(tau - alpha1);
    if (box.inside(c + Vector2::fromAngle(tau) * r)) {
      const double ePlus = arcExitAngle(box, c, r, tau, 1), eMinus = arcExitAngle(box, c, r, tau, -1);
      // The arc splits only when both exits were found and the gaps leave room for the arrows at
      // each end.
      if (ePlus > 0 && eMinus > 0 && p - eMinus > a1 && p + ePlus < v - a2) {
        b.arc(c, r, alpha1 + a1, p - eMinus - a1);
        b.arc(c, r, alpha1 + p + ePlus, v - p - ePlus - a2);
        split = true;
      }
    }
  }
  if (!split && v - a1 - a2 > 1e-9) b.arc(c, r, alpha1 + a1, v - a1 - a2);
  arcArrows(b, c, r, alpha1, v);
  b.emitText(tp, 0, true, inArc);
  if (!b.anyText()) return;
  // When the text is off the arc, the symbol's reference point rises by H/2 + G.
  const Vector2 pr = inArc ? tp : tp + Vector2{0, H / 2 + G};
  if (sym == 0) {
    // arcSymbol 0 draws a half circle left of the text and 1 an arc over it, symmetric about the
    // vertical from start to π − start; other values draw no symbol.
    b.arc(pr + Vector2{-H - width / 2, -0.4 * H}, 0.8 * H, 0, kPi);
  } else if (sym == 1) {
    const double start = std::atan2(0.7875, 0.75);
    b.arc(pr + Vector2{0, 0.0125 * H}, 1.0875 * H, start, kPi - 2 * start);
  }
}

}  // namespace

// Jogged subType 2 takes the large radial path; everything else uses the radial layout with the
// user's text point or the default one.
void layoutRadial(DimensionBuilder& b) {
  const double width = b.textWidth();
  if (b.e.subType == 2 && b.e.jogged) {
    largeRadialLayout(b, width);
    return;
  }
  const Vector2 c = b.e.def1, pc = b.e.def2;
  radialLayout(b, c, pc, b.e.userText ? *b.e.userText : radialTextPosition(b, c, pc, width), width);
}

void layoutAngular(DimensionBuilder& b) { angularLayout(b, b.textWidth()); }
void layoutOrdinate(DimensionBuilder& b) { ordinateLayout(b, b.textWidth()); }
void layoutArcLength(DimensionBuilder& b) { arcLengthLayout(b, b.textWidth()); }

}  // namespace torv::engine::detail
