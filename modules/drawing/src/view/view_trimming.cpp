/*
 * Cuts a view's pieces as solids, in a fixed order set by modified. Each break-out first removes a
 * prism sunk to its depth below the top of the model. Next a detail's boundary, or else a crop,
 * keeps only what lies inside a cylinder or a rectangular prism along the line of sight. Last,
 * each break removes a band across the view and slides the far side back to close it. All tools
 * are sized from one ViewFrame built from the definition and the shown bodies' box, and any failed
 * cut refuses the whole view.
 */
#include <algorithm>
#include <cmath>

#include "torv/geom/primitives.hpp"
#include "view/section_cuts.hpp"

// Break-outs, detail and crop boundaries and breaks: solid cuts of a view's
// pieces before its hidden lines are found.
namespace torv::kest::drawing::detail {
namespace {

using math::Vector3;

struct ViewFrame {
  Vector3 eye;
  Vector3 right;
  Vector3 up;
  double reach = 100;  // long enough for a tool to pass through the whole model
  Vector3 centre;
};

// right is up crossed with the eye direction, and up is then recomputed from eye and right, so the
// three are orthonormal even when the given up leans along the line of sight. reach grows with the
// box, so a 50 mm diagonal gives 300; an empty box keeps 100 and the default centre.
ViewFrame viewFrameOf(const ViewDefinition& definition, const math::Bounds3& box) {
  ViewFrame frame;
  frame.eye = definition.toEye.normalized();
  frame.right = math::cross(definition.up, definition.toEye).normalized();
  frame.up = math::cross(frame.eye, frame.right).normalized();
  if (!box.isEmpty()) {
    frame.reach = 4 * (box.max - box.min).length() + 100;
    frame.centre = (box.min + box.max) * 0.5;
  }
  return frame;
}

// The height along the line of sight of the box corner nearest the eye.
double topOf(const math::Bounds3& box, Vector3 eye) {
  double top = -1e300;
  if (box.isEmpty()) return 0;
  // Bits 0 to 2 of k pick max or min in x, y and z, so the eight values of k cover every corner.
  for (int k = 0; k < 8; ++k) {
    const Vector3 corner{k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z};
    top = std::max(top, math::dot(corner, eye));
  }
  return top;
}

core::Result<std::vector<Piece>> breakOut(const model::Design& design, const Shown& shown,
                                          const ViewDefinition& definition, std::vector<Piece> pieces,
                                          const ViewFrame& frame, double top) {
  // With no section, a default SectionCut is the rule; leftWhole reports to cutPieces which pieces
  // staysWhole holds for under it.
  const SectionCut rule = definition.section ? *definition.section : SectionCut{};
  const auto leftWhole = [&](const Piece& piece) { return staysWhole(design, shown, piece.shownIndex, rule); };
  for (const BreakOut& out : definition.breakOuts) {
    if (out.outline.size() < 3) return core::refused("a break-out's outline has three points or more");
    if (!(out.depth > 0)) {
      return core::refused("a break-out goes some way into the part: its depth is more than nothing");
    }
    // The outline sinks to its floor; the prism rises from there past the eye.
    std::vector<Vector3> floor;
    // Each outline point slides along the eye direction to height top minus depth: with top 50 and
    // depth 20, a point at height 10 moves 20 toward the eye, to 30.
    for (const Vector3& p : out.outline) floor.push_back(p + frame.eye * (top - out.depth - math::dot(p, frame.eye)));
    auto tool = prismBetween(floor, floor.front(), frame.eye, frame.right, 0, frame.reach);
    if (core::isError(tool)) return core::errorOf(tool);
    // Keep::outside keeps what lies outside the prism, so the material inside the outline down to
    // the floor goes; each break-out cuts what the one before left.
    auto cut = cutPieces(std::move(pieces), core::valueOf(tool), Keep::outside, true, leftWhole);
    if (core::isError(cut)) return core::errorOf(cut);
    pieces = std::move(core::valueOf(cut));
  }
  return pieces;
}

core::Result<geom::Body> boundaryTool(const Boundary& boundary, const ViewFrame& frame) {
  if (boundary.circle) {
    if (!(boundary.radius > 0)) return core::refused("a boundary's circle has a radius");
    // The cylinder starts reach behind the centre along the eye and runs 2 * reach, so it spans
    // reach on each side of the boundary's centre.
    const geom::Frame axis{boundary.center - frame.eye * frame.reach, frame.eye, frame.right};
    auto cylinder = geom::makeCylinder(axis, boundary.radius, 2 * frame.reach);
    if (core::isError(cylinder)) return core::refused("the view cannot be cut: " + core::errorOf(cylinder).message);
    return std::move(core::valueOf(cylinder));
  }
  if (!(boundary.halfWidth > 0) || !(boundary.halfHeight > 0)) {
    return core::refused("a boundary's rectangle has a width and a height");
  }
  const Vector3 c = boundary.center;
  const Vector3 w = frame.right * boundary.halfWidth;
  const Vector3 h = frame.up * boundary.halfHeight;
  return prismBetween({c - w - h, c + w - h, c + w + h, c - w + h}, c, frame.eye, frame.right, frame.reach,
                      frame.reach);
}

// Everything at or beyond `at` along dir (side +1), or at or below it (-1).
core::Result<geom::Body> slab(const ViewFrame& frame, Vector3 base, Vector3 dir, double at, double side) {
  // across lies in the view plane, square to dir. The four points span reach each way across and
  // reach along dir toward side, from the plane at `at`.
  const Vector3 across = math::cross(frame.eye, dir).normalized();
  const Vector3 q = base + dir * at;
  const double r = frame.reach;
  return prismBetween({q - across * r, q + across * r, q + across * r + dir * (r * side), q - across * r + dir * (r * side)},
                      q, frame.eye, dir, r, r);
}

core::Result<std::vector<Piece>> broken(std::vector<Piece> pieces, const Break& cut, const ViewFrame& frame,
                                        double scale) {
  // Only the part of along that lies across the line of sight counts; a break along the eye leaves
  // less than 1e-9 of it and is refused.
  Vector3 dir = cut.along - frame.eye * math::dot(frame.eye, cut.along);
  if (!(dir.length() >= 1e-9)) return core::refused("a break runs across the view, not along the line of sight");
  dir = dir.normalized();
  const double lo = std::min(cut.from, cut.to), hi = std::max(cut.from, cut.to);
  // shift is how far the far side moves back so that the removed band shows as the gap: from 10 to
  // 40 with a 5 mm gap at scale 0.5 gives 30 - 10 = 20, leaving 10 model units, drawn as 5 mm.
  const double shift = hi - lo - cut.gap / scale;
  if (!(shift > 0)) return core::refused("a break takes out more than its gap: make it longer or the gap shorter");
  const Vector3 base = frame.centre - dir * math::dot(frame.centre, dir);
  auto lowerSlab = slab(frame, base, dir, lo, -1);
  if (core::isError(lowerSlab)) return core::errorOf(lowerSlab);
  auto upperSlab = slab(frame, base, dir, hi, 1);
  if (core::isError(upperSlab)) return core::errorOf(upperSlab);
  // The lower cut works on a copy of the pieces and the upper on the originals; the band between
  // lo and hi ends up in neither.
  auto lower = cutPieces(pieces, core::valueOf(lowerSlab), Keep::inside, false, {});
  if (core::isError(lower)) return core::errorOf(lower);
  auto upper = cutPieces(std::move(pieces), core::valueOf(upperSlab), Keep::inside, false, {});
  if (core::isError(upper)) return core::errorOf(upper);
  std::vector<Piece> joined = std::move(core::valueOf(lower));
  const math::Matrix4 back = math::Matrix4::translation(dir * -shift);
  // Sheets and wires pass both slabs uncut: the lower list holds them once.
  for (Piece& piece : core::valueOf(upper)) {
    if (piece.body.kind() != geom::Body::Kind::solid) continue;
    auto moved = piece.body.transformed(back);
    if (core::isError(moved)) return core::refused("the view cannot be broken: " + core::errorOf(moved).message);
    piece.body = std::move(core::valueOf(moved));
    joined.push_back(std::move(piece));
  }
  return joined;
}

}  // namespace

core::Result<std::vector<Piece>> modified(const model::Design& design, const Shown& shown,
                                          const ViewDefinition& definition, std::vector<Piece> pieces,
                                          const math::Bounds3& box) {
  const ViewFrame frame = viewFrameOf(definition, box);
  auto out = breakOut(design, shown, definition, std::move(pieces), frame, topOf(box, frame.eye));
  if (core::isError(out)) return core::errorOf(out);
  pieces = std::move(core::valueOf(out));

  // A detail's boundary is used whenever there is a detail, even if the definition also has a
  // crop.
  const Boundary* boundary = definition.detail ? &definition.detail->boundary
                             : definition.crop ? &*definition.crop
                                               : nullptr;
  if (boundary != nullptr) {
    auto tool = boundaryTool(*boundary, frame);
    if (core::isError(tool)) return core::errorOf(tool);
    auto kept = cutPieces(std::move(pieces), core::valueOf(tool), Keep::inside, false, {});
    if (core::isError(kept)) return core::errorOf(kept);
    pieces = std::move(core::valueOf(kept));
  }

  // Farthest first: each break then works on geometry no earlier one moved.
  std::vector<Break> breaks = definition.breaks;
  std::stable_sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.from > b.from; });
  for (const Break& cut : breaks) {
    auto done = broken(std::move(pieces), cut, frame, definition.scale);
    if (core::isError(done)) return core::errorOf(done);
    pieces = std::move(core::valueOf(done));
  }
  if (pieces.empty()) return core::refused("nothing of the model is left to show inside the view's boundary");
  return pieces;
}

}  // namespace torv::kest::drawing::detail
