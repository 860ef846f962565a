/*
 * Turns a dimension entity into drawable lines, arcs, triangles and texts. buildDimensionGeometry
 * resolves the effective style and text parts and scales every size into a DimensionBuilder. It
 * then hands the builder to the layout for the entity's subtype, which appends geometry through
 * the builder's helpers. Finally, if the entity's extended data hold a jog position, a
 * dimension-line piece is replaced by a jog. The builder's arrowsDrawn counter is shared across
 * calls: the first arrowhead takes block 1 and later ones block 2, so the order in which layouts
 * draw ends matters.
 */
#include "torv/engine/dimension_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "dimension_builder.hpp"
#include "plane_math.hpp"
#include "torv/engine/arrowheads.hpp"

namespace torv::engine::detail {
namespace {

using math::Vector2;

// The widest of the paragraphs cut at "\P".
double widestParagraph(const std::string& text, double height, const DimTextMeasure& measure) {
  double widest = 0;
  std::size_t from = 0;
  while (true) {
    // Pieces are cut at the two characters backslash and P. "AB" followed by that mark and "CDEF"
    // measures "AB" and "CDEF"; empty pieces are skipped and empty text returns 0.
    const std::size_t at = text.find("\\P", from);
    const std::string_view piece = std::string_view(text).substr(from, at == std::string::npos ? at : at - from);
    if (!piece.empty()) widest = std::max(widest, measure(piece, height, false));
    if (at == std::string::npos) break;
    from = at + 2;
  }
  return widest;
}

// The last 1070 389 followed by a point in the jog record.
std::optional<Vector2> jogRecordPosition(const DimensionEntity& e) {
  const auto* items = e.xdata("ACAD_DSTYLE_DIMJAG_POSITION");
  if (items == nullptr || items->size() < 2) return std::nullopt;
  std::optional<Vector2> found;
  // A match is an item with code 1070 holding 389, followed directly by a point item; a later
  // match overwrites an earlier one.
  for (std::size_t i = 0; i + 1 < items->size(); ++i) {
    const auto* code = std::get_if<std::int32_t>(&(*items)[i].value);
    const auto* point = std::get_if<Vector2>(&(*items)[i + 1].value);
    if ((*items)[i].code == 1070 && code != nullptr && *code == 389 && point != nullptr) found = *point;
  }
  return found;
}

// Replaces the first dimension-line piece that J lies on, well inside its
// ends, by the five lines of a jog.
void applyJog(DimensionGeometry& g, Vector2 j, double textHeight) {
  // The jog's half-length h is 0.75 of the scaled text height; only kind-1 pieces (those line()
  // adds) longer than 2h qualify.
  const double h = 0.75 * textHeight;
  for (std::size_t i = 0; i < g.lines.size(); ++i) {
    const DimensionGeometry::Segment piece = g.lines[i];
    if (piece.kind != 1) continue;
    const double length = (piece.end - piece.start).length();
    if (!(length > 2 * h)) continue;
    const Vector2 t = (piece.end - piece.start) / length;
    const double s = math::dot(j - piece.start, t);
    const double p = std::fabs(math::cross(j - piece.start, t));
    // J must lie within 1e-6 of the piece's line and at least h from either end.
    if (!(p <= 1e-6 && h <= s && s <= length - h)) continue;
    Vector2 u = t, n{-t.y, t.x};
    // u is t turned to point towards +x, or +y when vertical, so the zigzag has one shape
    // whichever way the piece runs. When t was flipped the points are taken in reverse, so the
    // five lines still run from start to end.
    if (t.x < -1e-12 || (std::fabs(t.x) <= 1e-12 && t.y < 0)) {
      u = -u;
      n = -n;
    }
    const Vector2 c = piece.start + t * s;
    // For text height 4, h is 3; piece (0,0)–(10,0) with J (5,0) gives p0 (2,0), p1 (4,3), p2
    // (6,−3) and p3 (8,0), so the lines run 0→2, up to (4,3), down to (6,−3), back to (8,0) and on
    // to 10.
    const Vector2 p0 = c - u * h, p1 = c - u * (h / 3) + n * h, p2 = c + u * (h / 3) - n * h, p3 = c + u * h;
    const bool same = math::dot(t, u) > 0;
    const Vector2 points[6] = {piece.start, same ? p0 : p3, same ? p1 : p2, same ? p2 : p1, same ? p3 : p0, piece.end};
    std::vector<DimensionGeometry::Segment> jog;
    for (int k = 0; k < 5; ++k) jog.push_back({points[k], points[k + 1], 1, 0});
    // Erasing then inserting at i keeps every other line in place; only the first qualifying piece
    // is jogged.
    g.lines.erase(g.lines.begin() + static_cast<std::ptrdiff_t>(i));
    g.lines.insert(g.lines.begin() + static_cast<std::ptrdiff_t>(i), jog.begin(), jog.end());
    return;
  }
}

}  // namespace

void DimensionBuilder::arrowheadAt(Vector2 tip, Vector2 direction) {
  std::string name;
  if (style != nullptr) {
    if (style->separateArrowBlocks) {
      // The block is chosen by draw order, not by which end is drawn; without a style the name
      // stays empty.
      name = arrowsDrawn == 0 ? style->arrowBlock1 : style->arrowBlock2;
    } else {
      name = style->arrowBlock;
    }
  }
  ++arrowsDrawn;
  const ArrowheadSink sink{[this](Vector2 a, Vector2 b) { line(a, b); },
                           [this](Vector2 a, Vector2 b, Vector2 c) {
                             g.triangles.push_back({a, b, c});
                             // A flag is pushed with each triangle so trianglesOnArc stays the
                             // same length as triangles.
                             g.trianglesOnArc.push_back(onArc);
                           }};
  drawArrowhead(name, tip, direction, A, blocks, sink);
}

void DimensionBuilder::markAt(Vector2 tip, Vector2 d) {
  if (!(T > 0)) {
    arrowheadAt(tip, d);
    return;
  }
  // Ticks count as drawn arrows too, so a later arrowheadAt still picks block 2.
  ++arrowsDrawn;
  // v is d turned 45° and scaled by T: d (1,0) with T 1 gives v (1,1), a slash of length 2√2
  // through the tip.
  const Vector2 v = Vector2{d.x - d.y, d.y + d.x} * T;
  line(tip - v, tip + v);
}

std::string DimensionBuilder::blockName(int end) const {
  if (style == nullptr) return {};
  // End 1 maps to block 1; any other value maps to block 2.
  if (style->separateArrowBlocks) return end == 1 ? style->arrowBlock1 : style->arrowBlock2;
  return style->arrowBlock;
}

bool DimensionBuilder::isTickArrow(int end) const {
  if (T > 0) return true;
  const std::string key = arrowBlockKey(blockName(end));
  // A positive tick size makes every end a tick; otherwise the key of the end's block name
  // decides.
  return key == "ARCHTICK" || key == "OBLIQUE" || key == "INTEGRAL" || key == "NONE";
}

double DimensionBuilder::arrowLength(int end) const {
  if (isTickArrow(end)) return 0;
  const std::string key = arrowBlockKey(blockName(end));
  // Layouts pull the dimension line back by this much from an inside arrowhead: zero for ticks and
  // the small dot blocks, else the scaled arrow size A.
  return key == "DOTSMALL" || key == "SMALL" ? 0 : A;
}

bool DimensionBuilder::anyText() const {
  return !parts.text.empty() || !parts.upper.empty() || !parts.lower.empty() || !parts.suffix.empty();
}

void DimensionBuilder::emitText(Vector2 position, double rotation, bool centred, bool middle) {
  if (!anyText()) return;
  DimensionGeometry::Text text;
  text.position = position;
  text.height = H;
  text.rotation = rotation;
  text.text = parts.text;
  text.centred = centred ? 1 : 0;
  text.middle = middle ? 1 : 0;
  text.upper = parts.upper;
  text.lower = parts.lower;
  text.suffix = parts.suffix;
  text.toleranceScale = F;
  text.stack = parts.stack;
  g.texts.push_back(std::move(text));
}

double DimensionBuilder::textWidth() const {
  const bool stacked = !parts.upper.empty() || !parts.lower.empty();
  // Stacked text measures the main part with the third flag set; unstacked text takes its widest
  // paragraph.
  const double w = stacked ? measure(parts.text, H, true) : widestParagraph(parts.text, H, measure);
  const double r = measure(parts.suffix, H, false) + w;
  if (!stacked) return r;
  // Example: H 2.5 and F 1 with stack '/' give h = 1.75. With upper 3, lower 2 and r 10, the width
  // is 10 + 3 = 13; stack '#' would give 10 + 3 + 2 + 0.875.
  double h = F * H;
  if (parts.stack != '^') h *= 0.7;
  const double u = measure(parts.upper, h, false), l = measure(parts.lower, h, false);
  return parts.stack == '#' ? r + u + l + 0.5 * h : r + std::max(u, l);
}

void DimensionBuilder::centreMark(Vector2 centre, double radius, Vector2 leaderEnd) {
  if (style == nullptr) return;
  const double mark = scaleFactor * style->centerMark;
  // No mark for a zero size, and none unless the leader end lies outside the circle by more than
  // 1e-9.
  if (mark == 0 || !((leaderEnd - centre).length() > radius + 1e-9)) return;
  const double c = std::fabs(mark);
  line(centre - Vector2{c, 0}, centre + Vector2{c, 0});
  line(centre - Vector2{0, c}, centre + Vector2{0, c});
  // A negative size also draws centre lines from 2c out to c + radius on each axis, provided c <
  // radius. Size −0.5 at radius 4 gives a cross of ±0.5 and lines from 1 to 4.5.
  if (mark < 0 && 2 * c < c + radius) {
    for (const Vector2 d : {Vector2{1, 0}, Vector2{-1, 0}, Vector2{0, 1}, Vector2{0, -1}}) {
      line(centre + d * (2 * c), centre + d * (c + radius));
    }
  }
}

double DimensionBuilder::textAngle() const {
  return e.textRotation ? *e.textRotation : angleOf(e.lineDirection());
}

DimensionGeometry buildDimensionGeometry(const DimensionEntity& entity, const DimStyleTable* styles, double scale,
                                         const DimTextMeasure& measure, const BlockTable* blocks) {
  DimStyle storage;
  // storage lives to the end of the function, and b.style may point into it while the layout runs.
  DimensionBuilder b{entity, nullptr, {}, measure, blocks};
  if (styles != nullptr) {
    b.style = entity.effectiveStyle(*styles, storage);
    b.parts = entity.textContent(*styles);
  } else {
    // Without a style table only the plain display text is built. The gap falls back to 0.625 ×
    // scale, tick size and dimension-line gap are zero, and tolerance text keeps full size.
    b.parts.text = entity.displayText(nullptr);
  }
  b.scaleFactor = scale;
  // Entity and style lengths are multiplied by scale; the tolerance scale F is a ratio and is not.
  b.A = scale * entity.arrowSize;
  b.H = scale * entity.textHeight;
  b.E0 = scale * entity.extGap;
  b.E1 = scale * entity.extExtension;
  b.G = scale * (b.style != nullptr ? b.style->textGap : 0.625);
  b.T = b.style != nullptr ? scale * b.style->tickSize : 0;
  b.D = b.style != nullptr ? scale * b.style->dimLineGap : 0;
  b.F = b.style != nullptr ? b.style->toleranceTextScale : 1;
  switch (entity.subType) {
    case 0:
    case 1: layoutLinear(b); break;
    case 2:
    case 4: layoutRadial(b); break;
    case 3: layoutAngular(b); break;
    case 5: layoutOrdinate(b); break;
    case 6: layoutArcLength(b); break;
    default: break;
  }
  // The jog works on whatever dimension-line pieces the layout produced; an unknown subtype leaves
  // none.
  if (const auto j = jogRecordPosition(entity)) applyJog(b.g, *j, b.H);
  return std::move(b.g);
}

}  // namespace torv::engine::detail
