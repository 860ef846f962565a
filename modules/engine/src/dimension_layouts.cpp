/*
 * Lays out rotated and aligned linear dimensions. layoutLinear fills a Linear record with the line
 * ends, direction, text width, angle, clearance and text position, and applies justification. It
 * draws both extension lines, then hands off to userPlacedLayout when the entity has a user text
 * position and a non-zero length, and to automaticLayout otherwise. Both decide whether arrows and
 * text go inside or outside, then append dimension-line pieces, marks, leaders and the text
 * through the builder. The p1 end is always marked before p2, which keeps block 1 on that end.
 */
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "dimension_builder.hpp"
#include "plane_math.hpp"

// The layout of rotated and aligned linear dimensions.
namespace torv::engine::detail {
namespace {

using math::Vector2;

// L is the line length and u its unit direction; W and U are the text width and half-width. S is
// the distance along the line from the text centre to the edge of its gap-grown box, and
// halfExtent is the text's half-extent along the line. tad and tmove hold the vertical text mode
// and the text movement mode; tp is the text position.
struct Linear {
  DimensionBuilder& b;
  Vector2 p1, p2, u;
  double L = 0, W = 0, U = 0, S = 0, halfExtent = 0, phi = 0;
  bool flat = false, forced = false;
  int tad = 1, tmove = 0;
  Vector2 tp;

  [[nodiscard]] Vector2 at(double s) const { return p1 + u * s; }
};

void drawExtensionLine(DimensionBuilder& b, Vector2 origin, Vector2 foot, bool suppressed, int index) {
  // The line starts E0 past origin and runs E1 beyond foot's distance, along the foot direction
  // turned by the oblique angle. Origin (0,0), foot (0,10), E0 0.625 and E1 1.25 give
  // (0,0.625)–(0,11.25). It is skipped when suppressed or when origin is within 1e-6 of foot.
  const double e = (foot - origin).length();
  if (!(e > 1e-6) || suppressed) return;
  Vector2 t = (foot - origin) / e;
  if (b.e.obliqueAngle != 0) {
    const double c = std::cos(b.e.obliqueAngle), s = std::sin(b.e.obliqueAngle);
    t = {c * t.x - s * t.y, s * t.x + c * t.y};
  }
  b.extensionLine(origin + t * b.E0, origin + t * (e + b.E1), index);
}

// A piece of the dimension line, clipped to the half that DIMSD1 or DIMSD2
// leaves.
void dimensionLinePiece(const Linear& k, Vector2 a, Vector2 z) {
  const bool sd1 = k.b.flag(&DimStyle::suppressDimLine1), sd2 = k.b.flag(&DimStyle::suppressDimLine2);
  // Ends are projected onto the line as distances from p1. Suppressing side 1 keeps only the part
  // from L/2 onward, and side 2 only the part up to L/2. With L 10, a piece from −1 to 11 with
  // side 1 suppressed becomes 5 to 11; suppressing both leaves nothing.
  const double pa = math::dot(a - k.p1, k.u), pz = math::dot(z - k.p1, k.u);
  double lo = std::min(pa, pz), hi = std::max(pa, pz);
  if (sd1) lo = std::max(lo, k.L / 2);
  if (sd2) hi = std::min(hi, k.L / 2);
  if (!(hi - lo > 1e-9)) return;
  // Unclipped pieces keep their exact ends; clipped ones are rebuilt on the line and keep a→z
  // order.
  if (!sd1 && !sd2) {
    k.b.line(a, z);
  } else if (pa <= pz) {
    k.b.line(k.at(lo), k.at(hi));
  } else {
    k.b.line(k.at(hi), k.at(lo));
  }
}

void automaticLayout(Linear& k) {
  DimensionBuilder& b = k.b;
  const double A = b.A, G = b.G, H = b.H, T = b.T, L = k.L;
  const bool text = b.anyText();
  // Text above the line (tad ≠ 0) needs L ≥ 2·halfExtent + 2G, and arrows need L ≥ 2G + 2A.
  // Centred text needs room for all of them at once. With A 2.5, G 0.625, halfExtent 3 and L 10,
  // text above fits (10 ≥ 7.25) but centred text does not (10 < 12.25).
  const bool textFits = !text || L + 1e-9 >= 2 * k.halfExtent + 2 * G;
  const bool arrowsFit = T > 0 || L + 1e-9 >= 2 * G + 2 * A;
  bool bothInside = L <= 1e-6;
  if (!bothInside) {
    bothInside = k.tad != 0 ? (textFits && arrowsFit)
                            : (!text || L + 1e-9 >= 2 * G + 2 * k.halfExtent + 2 * A || T > 0);
  }
  bool textInside = bothInside, arrowsInside = bothInside;
  if (!bothInside) {
    // Fit 1 moves arrows out first, fit 2 text first, and fit 3 (also used without a style) keeps
    // the text in when it fits and the arrows in only when the text could not stay. Any other
    // value moves both out; ticks always stay inside.
    switch (b.style != nullptr ? b.style->fit : 3) {
      case 1: arrowsInside = false; textInside = textFits; break;
      case 2: textInside = false; arrowsInside = arrowsFit; break;
      case 3:
        textInside = textFits;
        arrowsInside = !textFits && arrowsFit;
        break;
      default: textInside = arrowsInside = false; break;
    }
    if (T > 0) arrowsInside = true;
  }
  // The line is drawn when arrows are inside, when the style forces it or there is no style, or
  // when outside text is led to by tmove 1.
  const bool forceLine = b.style == nullptr || b.style->forceDimLineInside;
  if (arrowsInside || forceLine || (!textInside && k.tmove == 1)) {
    // A tick end extends the line by D beyond the end, and an inside arrowhead pulls it back by
    // its length.
    const double x1 = b.isTickArrow(1) ? b.D : 0, x2 = b.isTickArrow(2) ? b.D : 0;
    const double a1 = arrowsInside ? b.arrowLength(1) : 0, a2 = arrowsInside ? b.arrowLength(2) : 0;
    const Vector2 ls = k.p1 - k.u * (x1 - a1), le = k.p2 + k.u * (x2 - a2);
    // Centred inside text splits the line into two pieces around c ± S, clamped to the arrow-free
    // span; a piece of no length is not drawn.
    if (textInside && k.tad == 0 && text && L > 1e-6) {
      const double c = math::dot(k.u, k.tp - k.p1);
      const double b1 = clampTo(c - k.S, a1, L), b2 = clampTo(c + k.S, 0.0, L - a2);
      if (b1 > a1 + 1e-9) dimensionLinePiece(k, ls, k.at(b1));
      if (b2 < L - a2 - 1e-9) dimensionLinePiece(k, k.at(b2), le);
    } else {
      dimensionLinePiece(k, ls, le);
    }
  }
  Vector2 s, s2;
  if (!arrowsInside) {
    // Outside arrows point away from the line, with an extra segment from A to 2A beyond p1. s and
    // s2 mark the matching segment beyond p2, which is drawn only by the text branches below.
    if (L > 1e-6) {
      b.markAt(k.p1, -k.u);
      b.markAt(k.p2, k.u);
      b.line(k.p1 - k.u * A, k.p1 - k.u * (2 * A));
    }
    s = k.p2 + k.u * A;
    s2 = k.p2 + k.u * (2 * A);
  } else {
    if (L > 1e-6) {
      // Inside arrows point inward, and a suppressed side has no mark.
      if (!b.flag(&DimStyle::suppressDimLine1)) b.markAt(k.p1, k.u);
      if (!b.flag(&DimStyle::suppressDimLine2)) b.markAt(k.p2, -k.u);
    }
    s = k.p2;
    s2 = k.p2 + k.u * A;
  }
  if (textInside) {
    if (!arrowsInside) b.line(s, s2);
    // Text above the line is lifted H/2 + G along its up direction; centred text stays on tp.
    b.emitText(k.tad != 0 ? k.tp + upOf(k.phi) * (H / 2 + G) : k.tp, k.phi, true, true);
    return;
  }
  const double phiOut = b.textAngle();
  if (k.tmove == 1 || k.tmove == 2) {
    // tmove 1 and 2 put the text beside the midpoint, on the side from def1 towards p1, at G/2 +
    // E1 + H; tmove 2 draws no leader. A zero-length offset falls back to the line's left normal.
    const Vector2 away = k.p1 - b.e.def1;
    const Vector2 v = away.length() > 1e-9 ? away / away.length() : Vector2{-k.u.y, k.u.x};
    const Vector2 m = (k.p1 + k.p2) * 0.5;
    const Vector2 q = m + v * (G / 2 + b.E1 + H);
    if (!arrowsInside) b.line(s, s2);
    if (k.tmove == 2) {
      b.emitText(q, phiOut, true, true);
    } else if (k.tad != 0) {
      b.line(m, q);
      b.line(q, q + k.u * (2 * G + k.W));
      b.emitText(q + k.u * k.S + upOf(phiOut) * (G + H / 2), phiOut, true, true);
    } else {
      const Vector2 q2 = q + k.u * (2 * G);
      b.line(m, q);
      b.line(q, q2);
      b.emitText(q2 + k.u * k.S, phiOut, true, true);
    }
  } else if (b.flag(&DimStyle::textOutsideHorizontal) && !k.flat && !b.e.textRotation) {
    b.line(s, s2);
    b.line(s2, s2 + Vector2{A, 0});
    b.emitText(s2 + Vector2{A + G, 0}, 0, false, true);
  } else if (k.tad != 0) {
    // The line runs past s2 to s2 + 2S, and the text sits above its middle.
    const Vector2 kk = s2 + k.u * k.S;
    b.line(s, kk + k.u * k.S);
    b.emitText(kk + upOf(phiOut) * (H / 2 + G), phiOut, true, true);
  } else {
    b.line(s, s2);
    b.emitText(s2 + k.u * k.S, phiOut, true, true);
  }
}

// Step 5 of the user-placed layout: a straight leader from one end of the
// dimension line to the near end of the text. False when neither end gives one.
bool straightLeader(Linear& k, Vector2 pt) {
  DimensionBuilder& b = k.b;
  // Ends are tried p2 first, each followed outward along x until it meets the text's baseline
  // through pt. kk is that meeting point, and near is the text's edge facing kk. A leader is drawn
  // only if near lies beyond kk in the text direction.
  const Vector2 t = Vector2::fromAngle(k.phi), n = upOf(k.phi);
  const std::pair<Vector2, Vector2> ends[2] = {{k.p2, k.u}, {k.p1, -k.u}};
  for (const auto& [e, x] : ends) {
    if (std::fabs(math::dot(n, x)) < 1e-9) continue;
    const double m = math::dot(n, pt - e) / math::dot(n, x);
    if (m < 0) continue;
    const Vector2 kk = e + x * m;
    const double c = std::fabs(math::dot(t, x)) < 1e-9 ? math::dot(t, pt - kk) : math::dot(t, x);
    const Vector2 w = c >= 0 ? t : -t;
    const Vector2 near = pt - w * k.S;
    if (!(math::dot(w, near - kk) > 1e-9)) continue;
    if (m > 1e-9) b.line(e, kk);
    b.line(kk, near);
    b.emitText(pt, k.phi, true, true);
    return true;
  }
  return false;
}

void userPlacedLayout(Linear& k, Vector2 pt) {
  DimensionBuilder& b = k.b;
  const double A = b.A, G = b.G, H = b.H, L = k.L;
  // tad is read from the style here, and tad 4 puts the text below the line through sigmaT.
  const int tad = b.style != nullptr ? b.style->textVertical : 1;
  const double sigmaT = tad == 4 ? -1 : 1;
  // h0 is the text's half-extent along the line; forced horizontal text blends H/2 and U by the
  // line's slope. A vertical line with u (0,1) gives h0 = H/2.
  const double h0 = k.forced ? std::fabs(k.u.y) * H / 2 + k.U * std::fabs(k.u.x) : k.U;
  const double hG = h0 + G;
  const double s = math::dot(k.u, pt - k.p1);
  const double p = std::fabs(math::cross(k.u, pt - k.p1));
  // Text counts as on the line when its centre is within G + H/2 of it.
  const bool onLine = p <= G + H / 2 + 1e-9;
  const bool text = b.anyText();
  const double x1 = b.isTickArrow(1) ? b.D : 0, x2 = b.isTickArrow(2) ? b.D : 0;
  const bool arrowsInside = b.T > 0 || 2 * G + 2 * A <= L + 1e-9;
  const double a1 = arrowsInside ? b.arrowLength(1) : 0, a2 = arrowsInside ? b.arrowLength(2) : 0;
  const Vector2 ls = k.p1 - k.u * (x1 - a1), le = k.p2 + k.u * (x2 - a2);
  // The line gets a gap for the text only when the text is centred and not moved, sits on the
  // line, and leaves the arrow-free span intact.
  if (tad == 0 && k.tmove == 0 && onLine && text && s - hG > a1 + 1e-9 && s + hG < L - a2 - 1e-9) {
    b.line(ls, k.at(s - hG));
    b.line(k.at(s + hG), le);
  } else {
    b.line(ls, le);
    if (k.tmove == 0 && text) {
      if (onLine) {
        const double reach = tad != 0 ? hG : -hG;
        // On-line text past an end extends the line to its far edge when above, or its near edge
        // when centred. With L 10, s 15 and hG 2, tad 1 draws p2 to at(17) and tad 0 draws p2 to
        // at(13).
        if (s - hG > L) {
          b.line(k.p2, k.at(s + reach));
        } else if (s + hG < 0) {
          b.line(k.at(s - reach), k.p1);
        }
      } else if (std::fabs(k.u.y) > 1e-9 && std::fabs(std::sin(k.phi)) < 1e-9) {
        const double m = (pt.y - k.p1.y) / k.u.y;
        const Vector2 kk = k.at(m);
        if (m > L) {
          b.line(k.p2, kk);
        } else if (m < 0) {
          b.line(k.p1, kk);
        }
        const double sigma = pt.x >= kk.x ? 1 : -1;
        const double x = tad != 0 ? pt.x + sigma * k.U : pt.x - sigma * k.S;
        if (sigma * (x - kk.x) > 1e-9) b.line(kk, {x, pt.y});
      }
    }
  }
  // p1 is marked before p2, pointing inward when the arrows fit and outward otherwise.
  if (arrowsInside) {
    b.markAt(k.p1, k.u);
    b.markAt(k.p2, -k.u);
  } else {
    b.markAt(k.p1, -k.u);
    b.markAt(k.p2, k.u);
  }
  // For off-line moved text, centred text first tries a straight leader from a line end. Otherwise
  // a leader runs from the midpoint to a shoulder of length 2G + W, or 2G for centred text, with
  // the text placed along it.
  if (k.tmove == 1 && !onLine) {
    if (tad == 0 && text && straightLeader(k, pt)) return;
    const Vector2 m = (k.p1 + k.p2) * 0.5, t = Vector2::fromAngle(k.phi);
    const Vector2 w = math::dot(t, pt - m) >= 0 ? t : -t;
    if (tad != 0) {
      const Vector2 kk = pt - w * G;
      b.line(m, kk);
      b.line(kk, kk + w * (2 * G + k.W));
      b.emitText(kk + w * k.S + upOf(k.phi) * (sigmaT * (H / 2 + G)), k.phi, true, true);
    } else {
      const Vector2 kk = pt - w * (3 * G);
      b.line(m, kk);
      b.line(kk, kk + w * (2 * G));
      b.emitText(pt + w * k.U, k.phi, true, true);
    }
    return;
  }
  // Unmoved text above or below the line is lifted H/2 + G, downward for tad 4; otherwise the text
  // sits exactly at pt.
  const Vector2 at = tad == 0 || k.tmove != 0 ? pt : pt + upOf(k.phi) * (sigmaT * (H / 2 + G));
  b.emitText(at, k.phi, true, true);
}

}  // namespace

void layoutLinear(DimensionBuilder& b) {
  Linear k{b};
  std::tie(k.p1, k.p2) = b.e.lineEnds();
  k.L = (k.p2 - k.p1).length();
  // A zero-length line falls back to direction +x so later projections stay finite.
  k.u = k.L > 1e-6 ? (k.p2 - k.p1) / k.L : Vector2{1, 0};
  k.flat = std::fabs(k.u.y) < 1e-9;
  k.W = b.textWidth();
  k.U = k.W / 2;
  k.forced = b.flag(&DimStyle::textInsideHorizontal) && !b.e.textRotation;
  // Forced horizontal text on a sloped line is treated as centred (tad 0).
  k.tad = k.forced && !k.flat ? 0 : (b.style != nullptr ? b.style->textVertical : 1);
  k.tmove = b.style != nullptr ? b.style->textMovement : 0;
  k.phi = k.forced ? 0 : b.textAngle();
  if (!b.e.textRotation && !k.forced) {
    k.S = k.U + b.G;
    k.halfExtent = k.U;
  } else {
    const double lineAngle = angleOf(k.u);
    const double delta = b.e.textRotation ? lineAngle - *b.e.textRotation : lineAngle;
    const double sd = std::fabs(std::sin(delta)), cd = std::fabs(std::cos(delta));
    // Rotated or forced text crosses the line at angle delta, so S is where the line leaves the
    // text box grown by G. For a vertical line with forced text, sin is 1 and cos is about 0, so S
    // = G + H/2 and halfExtent = H/2.
    k.S = std::min(sd > 1e-12 ? (b.G + b.H / 2) / sd : 1e300, cd > 1e-12 ? (k.U + b.G) / cd : 1e300);
    k.halfExtent = (b.H / 2) * sd + k.U * cd;
  }
  k.tp = b.e.textPosition();
  const double a = k.S + b.G + b.A;
  const int just = b.style != nullptr ? b.style->textJustify : 0;
  // Justification moves the text to a = S + G + A from one end only when 2a < L. With S 4, G 0.625
  // and A 2.5, a is 7.125, so L must exceed 14.25.
  if (2 * a < k.L) {
    if (just == 1) k.tp = k.p1 + k.u * a;
    if (just == 2) k.tp = k.p2 - k.u * a;
  }
  drawExtensionLine(b, b.e.def1, k.p1, b.flag(&DimStyle::suppressExtLine1), 1);
  drawExtensionLine(b, b.e.def2, k.p2, b.flag(&DimStyle::suppressExtLine2), 2);
  // A zero-length line with user text still takes the automatic layout.
  if (b.e.userText && k.L > 1e-6) {
    userPlacedLayout(k, *b.e.userText);
  } else {
    automaticLayout(k);
  }
}

}  // namespace torv::engine::detail
