/*
 * Derives child views from a placed parent: projected, auxiliary, section and detail views, breaks
 * and break-outs, and their placement beside the parent. Each builder checks its input and returns
 * core::refused with a readable message when no view can be made. Sheet points become model points
 * through the parent's position, scale, axes and target. Children are offset by the parent's sheet
 * size plus a gap, and sigma flips the side between first- and third-angle projection.
 */
#include "torv/drawing/derived_views.hpp"

#include <cmath>

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using math::Vector3;

// Third-angle projection gives +1, any other gives −1.
double sigmaOf(Projection projection) { return projection == Projection::thirdAngle ? 1.0 : -1.0; }

// rfind starting at position 0 can match only at the start, so this is a prefix test.
bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Width and height; an empty box counts as nothing.
Vector2 sizeOf(const math::Bounds2& box) {
  // An empty box gives zero size, so a placement offset reduces to the gap.
  if (box.isEmpty()) return {};
  return box.max - box.min;
}

// The line of sight, up and right of a definition as stored, each made unit.
struct StoredAxes {
  Vector3 eye;
  Vector3 up;
  Vector3 right;
};

// right = up × toEye. For example, toEye z and up y give x.
StoredAxes storedAxesOf(const ViewDefinition& definition) {
  return {definition.toEye.normalized(), definition.up.normalized(),
          math::cross(definition.up, definition.toEye).normalized()};
}

std::vector<Vector3> modelPointsOf(const PlacedView& view, const std::vector<Vector2>& points) {
  const ViewAxes axes = viewAxes(view);
  std::vector<Vector3> model;
  model.reserve(points.size());
  for (const Vector2 p : points) model.push_back(sheetToModel(axes, view, p));
  return model;
}

bool isProjectedDirection(const std::string& d) {
  for (const char* known :
       {"left", "right", "above", "below", "above_left", "above_right", "below_left", "below_right"}) {
    if (d == known) return true;
  }
  return false;
}

// Two or more pieces, each parallel to the first and running its way when
// its index is even, square to it when odd; an odd number of them.
bool isOffsetLine(const std::vector<Vector3>& pieces) {
  // For example, pieces x, y, x pass; x, y, −x fail because the third runs against the first, and
  // an even count fails at once.
  if (pieces.size() % 2 == 0) return false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const double along = math::dot(pieces[0], pieces[i]);
    if (i % 2 == 0 && (math::cross(pieces[0], pieces[i]).length() >= 1e-6 || along <= 0)) return false;
    if (i % 2 == 1 && std::abs(along) >= 1e-6) return false;
  }
  return true;
}

// Two square pieces make a half section, refused when the look direction has a positive part along
// the second piece. Non-parallel pieces with dot(first, second) of at least 0.01 make an aligned
// section; a second piece at 45° gives about 0.707. Every other pair is refused.
core::Result<SectionKind> twoPieceKind(Vector3 first, Vector3 second, Vector3 look) {
  if (std::abs(math::dot(first, second)) < 1e-6) {
    if (math::dot(look, second) > 0) {
      return core::refused("a half section's second piece goes toward the eye, against the way it looks");
    }
    return SectionKind::half;
  }
  if (math::cross(first, second).length() >= 1e-6 && math::dot(second, -first) <= -0.01) return SectionKind::aligned;
  if (math::cross(first, second).length() >= 1e-6) {
    return core::refused("an aligned section's two pieces meet at more than a right angle");
  }
  return core::refused(
      "the cutting line is no section's: one piece (full), two at a right angle (half), pieces along and across "
      "the first ending along it (offset), or two at more than a right angle (aligned)");
}

}  // namespace

// The right and up directions come from viewAxesOf; the line of sight is the stored toEye made
// unit.
ViewAxes viewAxes(const PlacedView& view) {
  const auto [right, upward] = viewAxesOf(view.definition);
  return {right, upward, view.definition.toEye.normalized()};
}

// For example, a position of (100,50), scale 2 and sheet point (110,50) give u=(5,0), so the model
// point is target + right·5.
Vector3 sheetToModel(const ViewAxes& axes, const PlacedView& view, Vector2 sheetPoint) {
  const Vector2 u = (sheetPoint - view.position) / view.definition.scale;
  return view.target + axes.right * u.x + axes.up * u.y;
}

// The child starts as a copy of the parent's definition at the parent's position. w and h are the
// parent's sheet size plus the gap. For example, a 40 by 20 model box at scale 2 with gap 10 gives
// w=90 and h=50, so a "right" view sits 90 to the right.
core::Result<Projected> projectedFrom(const ViewDefinition& parent, const std::string& parentName,
                                      Vector2 parentPosition, const math::Bounds2& parentBounds,
                                      const std::string& direction, Projection projection, double gap) {
  if (!isProjectedDirection(direction)) {
    return core::refused("\"" + direction +
                         "\" is not where a projected view goes (left, right, above, below, above_left, ...)");
  }
  Projected child{parent, parentPosition};
  child.definition.kind = "projected";
  child.definition.parent = parentName;
  const auto [e, u, r] = storedAxesOf(parent);
  const double sigma = sigmaOf(projection);
  const Vector2 size = sizeOf(parentBounds);
  const double w = size.x * parent.scale + gap;
  const double h = size.y * parent.scale + gap;
  if (direction == "right" || direction == "left") {
    const double c = direction == "right" ? 1.0 : -1.0;
    // Third angle looks from the side the view sits on; first angle (sigma −1) looks from the
    // opposite side.
    child.definition.toEye = r * (c * sigma);
    child.definition.up = u;
    child.position = parentPosition + Vector2{c * w, 0};
  } else if (direction == "above" || direction == "below") {
    const double m = direction == "above" ? 1.0 : -1.0;
    child.definition.toEye = u * (m * sigma);
    // For views above or below, the child's up lies along the parent's line of sight, with the
    // sign set by direction and projection.
    child.definition.up = e * (-m * sigma);
    child.position = parentPosition + Vector2{0, m * h};
  } else {
    // A corner view looks the same way in either projection.
    const double o = holds(direction, "right") ? 1.0 : -1.0;
    const double q = beginsWith(direction, "above") ? 1.0 : -1.0;
    const Vector3 toEye = (e + r * o + u * q).normalized();
    child.definition.toEye = toEye;
    // Removes from the parent's up its part along the new line of sight, so up and toEye stay
    // square.
    child.definition.up = (u - toEye * math::dot(u, toEye)).normalized();
    child.position = parentPosition + Vector2{o * w, q * h};
  }
  return child;
}

// The two sheet points must be at least 1e-9 apart; NaN also fails, since the test is written
// negated. The copy drops section, detail, crop, breaks and break-outs. Its line of sight is the
// edge crossed with the parent's line of sight, reversed when flip is set.
core::Result<ViewDefinition> auxiliaryFrom(const PlacedView& parent, Vector2 first, Vector2 second, bool flip) {
  if (!(math::distance(first, second) >= 1e-9)) return core::refused("an auxiliary view's edge has a length");
  const ViewAxes axes = viewAxes(parent);
  const Vector3 a = sheetToModel(axes, parent, first);
  const Vector3 b = sheetToModel(axes, parent, second);
  const Vector3 k = (b - a).normalized();
  ViewDefinition child = parent.definition;
  child.kind = "auxiliary";
  child.parent = parent.name;
  child.section.reset();
  child.detail.reset();
  child.crop.reset();
  child.breaks.clear();
  child.breakOuts.clear();
  const Vector3 n = math::cross(k, axes.toEye) * (flip ? -1.0 : 1.0);
  child.toEye = n;
  // d is the new line of sight's direction on the parent's sheet.
  const Vector2 d = Vector2{math::dot(n, axes.right), math::dot(n, axes.up)}.normalized();
  // Unfolded about the edge: the parent's line of sight points back toward
  // the parent and the edge keeps its direction on the sheet.
  for (const double s : {1.0, -1.0}) {
    // Of the two candidate ups, the first whose right equals up × n is kept. When n has no length,
    // neither can match.
    const Vector3 up = k * (s * d.x) - axes.toEye * d.y;
    const Vector3 right = axes.toEye * -d.x - k * (s * d.y);
    if ((math::cross(up, n) - right).length() < 1e-6) {
      child.up = up.normalized();
      return child;
    }
  }
  return core::refused("an auxiliary view's edge lies along the line of sight");
}

// Projects the line onto the plane through its first point square to the depth direction, then
// splits it into unit pieces. Every check is written negated, so NaN lengths are refused as well.
core::Result<SectionKind> sectionKindOf(const SectionCut& cut) {
  if (cut.line.size() < 2) return core::refused("a cutting line has two points or more");
  if (!(cut.depth.length() >= 1e-12) || !(cut.look.length() >= 1e-12)) {
    return core::refused("a section needs the way it is cut and the way it looks");
  }
  const Vector3 d = cut.depth.normalized();
  const Vector3 look = cut.look.normalized();
  const Vector3 p0 = cut.line.front();
  std::vector<Vector3> flat;
  for (const Vector3& p : cut.line) flat.push_back(p - d * math::dot(p - p0, d));
  std::vector<Vector3> pieces;
  for (std::size_t i = 0; i + 1 < flat.size(); ++i) {
    const Vector3 step = flat[i + 1] - flat[i];
    if (!(step.length() >= 1e-9)) return core::refused("two points of the cutting line are in one place");
    pieces.push_back(step.normalized());
  }
  // The look direction must be square to the first piece, within 1e-6.
  if (!(std::abs(math::dot(look, pieces[0])) <= 1e-6)) {
    return core::refused("a section looks square to the first piece of its cutting line");
  }
  if (pieces.size() == 1) return SectionKind::full;
  if (pieces.size() == 2) return twoPieceKind(pieces[0], pieces[1], look);
  if (isOffsetLine(pieces)) return SectionKind::offset;
  return core::refused(
      "the cutting line is no section's: one piece (full), two at a right angle (half), pieces along and across "
      "the first ending along it (offset), or two at more than a right angle (aligned)");
}

// The label defaults to "A". The cut depth is the parent's line of sight, and the look is the
// first piece crossed with it, reversed by flip. Errors from sectionKindOf are passed through
// unchanged.
core::Result<Projected> sectionFrom(const PlacedView& parent, const std::vector<Vector2>& line, bool flip,
                                    const std::string& label, Projection projection, double gap) {
  const auto [e, u, r] = storedAxesOf(parent.definition);
  SectionCut cut;
  cut.label = label.empty() ? "A" : label;
  cut.line = modelPointsOf(parent, line);
  cut.depth = e;
  if (cut.line.size() < 2) return core::refused("a cutting line has two points or more");
  if (!(math::distance(cut.line[0], cut.line[1]) >= 1e-9)) {
    return core::refused("two points of the cutting line are in one place");
  }
  const Vector3 t = (cut.line[1] - cut.line[0]).normalized();
  cut.look = math::cross(t, e) * (flip ? -1.0 : 1.0);
  if (cut.line.size() == 3) {
    // A half section looks against its second piece, whatever flip says.
    const Vector3 s = cut.line[2] - cut.line[1];
    if (s.length() > 1e-9 && std::abs(math::dot(t, s.normalized())) < 1e-6) cut.look = -s.normalized();
  }
  const auto kind = sectionKindOf(cut);
  if (core::isError(kind)) return core::errorOf(kind);

  Projected child{parent.definition, parent.position};
  ViewDefinition& definition = child.definition;
  definition.kind = "section";
  definition.parent = parent.name;
  definition.style = ViewStyle::visible;
  definition.toEye = -cut.look;
  definition.section = cut;
  const Vector3 toEye = definition.toEye;
  const Vector3 v = u - toEye * math::dot(u, toEye);
  // The new up keeps the parent's up with its part along toEye removed, if more than 0.5 of it
  // remains. Otherwise it falls back to ±e.
  if (v.length() > 0.5) definition.up = v.normalized();
  else definition.up = math::dot(u, toEye) > 0 ? -e : e;  // looking along the parent's up

  const double alpha = math::dot(toEye, r), beta = math::dot(toEye, u);
  const Vector2 size = sizeOf(parent.bounds);
  const double reach = (std::abs(beta) * size.y + std::abs(alpha) * size.x) * parent.definition.scale + gap;
  // alpha and beta are toEye on the parent's right and up, and the child moves that way by reach.
  // For example, with toEye along right, a 40-wide parent at scale 2 and gap 10, reach is 90, so
  // third angle places it 90 to the right.
  child.position = parent.position + Vector2{alpha, beta} * (sigmaOf(projection) * reach);
  return child;
}

core::Result<ViewDefinition> detailFrom(const PlacedView& parent, const Boundary& boundary, double scale,
                                        const std::string& label) {
  // A circle needs a positive radius; a rectangle needs both half sizes positive.
  const bool sized = boundary.circle ? boundary.radius > 0 : boundary.halfWidth > 0 && boundary.halfHeight > 0;
  if (!sized) return core::refused("a detail's boundary has a size");
  if (!(scale > 0)) return core::refused("a view's scale is more than nothing");
  // A detail keeps the parent's section and break-outs, but drops its crop and breaks.
  ViewDefinition child = parent.definition;
  child.kind = "detail";
  child.parent = parent.name;
  child.scale = scale;
  child.crop.reset();
  child.breaks.clear();
  child.detail = Detail{label.empty() ? "A" : label, boundary};
  return child;
}

core::Result<Break> breakOn(const PlacedView& parent, Vector2 first, Vector2 second, double gap) {
  if (!(math::distance(first, second) >= 1e-9)) return core::refused("a break takes out some length");
  if (!(gap >= 0)) return core::refused("a break's gap is not less than nothing");
  const ViewAxes axes = viewAxes(parent);
  const Vector3 a = sheetToModel(axes, parent, first);
  const Vector3 b = sheetToModel(axes, parent, second);
  Break cut;
  cut.along = (b - a).normalized();
  // along points from a to b, so to − from equals the model distance between the points and is
  // always positive.
  cut.from = math::dot(cut.along, a);
  cut.to = math::dot(cut.along, b);
  cut.gap = gap;
  // The removed length, on the sheet, must exceed the gap. For example, 30 model units at scale 2
  // is 60, which passes with a gap of 10.
  if (!((cut.to - cut.from) * parent.definition.scale > gap)) {
    return core::refused("a break takes out more than its gap: make it longer or the gap shorter");
  }
  return cut;
}

// The outline needs three or more points and the depth must be positive. The points are kept in
// model space.
core::Result<BreakOut> breakOutOn(const PlacedView& parent, const std::vector<Vector2>& outline, double depth) {
  if (outline.size() < 3) return core::refused("a break-out's outline has three points or more");
  if (!(depth > 0)) return core::refused("a break-out goes some way into the part: its depth is more than nothing");
  return BreakOut{modelPointsOf(parent, outline), depth};
}

Vector2 placeInLine(const PlacedView& parent, const std::string& direction, const math::Bounds2& childBounds,
                    double gap) {
  const double ps = parent.definition.scale;
  const Vector2 hp = sizeOf(parent.bounds) * (0.5 * ps);
  // The child's box is scaled by the parent's scale here, not by a scale of its own.
  const Vector2 hc = sizeOf(childBounds) * (0.5 * ps);
  // The sides come from words in the direction. For example, "above_right" gives (1,1); a
  // direction with none of these words gives (0,0), which returns the parent's position.
  const double sx = holds(direction, "right") ? 1.0 : (holds(direction, "left") ? -1.0 : 0.0);
  const double sy = beginsWith(direction, "above") ? 1.0 : (beginsWith(direction, "below") ? -1.0 : 0.0);
  return parent.position + Vector2{sx * (hp.x + gap + hc.x), sy * (hp.y + gap + hc.y)};
}

Vector2 placeBeside(const PlacedView& parent, const ViewDefinition& child, const math::Bounds2& childBounds,
                    Projection projection, double gap) {
  const ViewAxes axes = viewAxes(parent);
  // d is the child's line of sight projected onto the parent's sheet; the child is moved along it.
  Vector2 d{math::dot(child.toEye, axes.right), math::dot(child.toEye, axes.up)};
  if (!(d.length() >= 1e-9)) return parent.position;  // looks along the parent's line of sight
  d = d.normalized();
  const auto halfExtentAlong = [&](const math::Bounds2& box, double s) {
    const Vector2 size = sizeOf(box);
    return (std::abs(d.x) * size.x + std::abs(d.y) * size.y) / 2 * s;
  };
  // reach is each box's half extent along d plus the gap, with each box at its own view's scale.
  // For example, d=(1,0), a 40-wide parent and a 20-wide child at scale 1 with gap 10 give
  // 20+10+10=40.
  const double reach = halfExtentAlong(parent.bounds, parent.definition.scale) + gap +
                       halfExtentAlong(childBounds, child.scale);
  return parent.position + d * (sigmaOf(projection) * reach);
}

}  // namespace torv::kest::drawing
