/*
 * Turns a design and a view definition into the 2D curves of a drawing view. computeView runs
 * compute on the design handed over by withPosition and turns any thrown exception into a refusal.
 * compute gathers pieces (visible bodies placed in the shown component's frame, then sectioned and
 * trimmed by detail, crop, breaks and break-outs), projects them with hidden-line removal in a
 * frame centred on the detail centre or the bodies' box, and converts each projected polyline into
 * a line, polyline, circle, arc or ellipse tagged by a CurveNamer. Hidden curves are kept only in
 * the visible-and-hidden style and only where they do not lie on visible ones, tested by point
 * samples against a box grid. Cut faces are hatched last.
 */
#include <algorithm>
#include <cmath>
#include <exception>

#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/geom/hidden_lines.hpp"
#include "torv/model/design.hpp"
#include "view/positioned_design.hpp"
#include "view/section_cuts.hpp"
#include "view/view_pieces.hpp"

namespace torv::kest::drawing {
namespace {

using Polyline = std::vector<math::Vector2>;

using detail::Piece;
using detail::ProjectionFrame;
using detail::Shown;
using detail::ViewPieces;

// Declared ahead because addHidden and nearSome use them before their definitions further down.
detail::BoxGrid boxesOf(const std::vector<Polyline>& polylines, double tolerance);
bool coveredWithin(const Polyline& polyline, const std::vector<Polyline>& polylines, const detail::BoxGrid& boxes,
                   double tolerance);

// An empty prefix matches every path, so with no component chosen all placements qualify.
bool startsWith(const std::vector<model::OccurrenceId>& path, const std::vector<model::OccurrenceId>& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

core::Result<std::vector<model::PlacedOccurrence>> placementsFor(const model::Design& design,
                                                                 const ViewDefinition& definition) {
  // No exploded view named means the placements of exploded view id 0.
  if (definition.exploded.empty()) return design.explodedPlacements(0);
  const model::ExplodedView* found = nullptr;
  for (const auto& view : design.explodedViews) {
    // The loop does not stop at a match, so if several exploded views share the name the last one
    // is used.
    if (view.name == definition.exploded) found = &view;
  }
  if (found == nullptr) return core::refused("the design has no exploded view " + core::quoted(definition.exploded));
  return design.explodedPlacements(found->id);
}

core::Result<Shown> shownOf(const model::Design& design, const ViewDefinition& definition) {
  auto placed = placementsFor(design, definition);
  if (core::isError(placed)) return core::errorOf(placed);
  const auto& placements = core::valueOf(placed);
  math::Matrix4 base;
  std::vector<model::OccurrenceId> prefix;
  const model::ComponentId component{definition.component};
  // Component 0 or the root shows the whole design as placed; otherwise the first placement of
  // that component supplies the occurrence prefix for its subtree and base, the inverse of its
  // transform, so the component is drawn in its own coordinates.
  if (definition.component != 0 && component != design.root) {
    const auto it = std::find_if(placements.begin(), placements.end(),
                                 [&](const model::PlacedOccurrence& p) { return p.component == component; });
    if (it == placements.end()) return core::refused("the component to show is not in the design");
    prefix = it->path;
    it->transform.inverted(base);
  }
  Shown shown;
  for (const model::PlacedOccurrence& placement : placements) {
    // Placements that are hidden or outside the chosen subtree contribute no bodies.
    if (!placement.visible || !startsWith(placement.path, prefix)) continue;
    for (const model::BodyId id : design.bodiesAt(placement)) {
      const model::DesignBody* body = design.findBody(id);
      if (body == nullptr || body->shape.isEmpty() || !body->visible) continue;
      auto moved = body->shape.transformed(base * placement.transform);
      if (core::isError(moved)) continue;  // left out quietly
      shown.bodies.push_back(std::move(core::valueOf(moved)));
      // bodies, bodyIds and paths are filled together so one index refers to the same body in all
      // three.
      shown.bodyIds.push_back(id.value);
      std::vector<std::uint64_t> path;
      for (const auto occurrence : placement.path) path.push_back(occurrence.value);
      shown.paths.push_back(std::move(path));
    }
  }
  // Fails when no visible, non-empty body survives, e.g. a chosen component whose bodies are all
  // hidden.
  if (shown.bodies.empty()) return core::refused("there is nothing to show: no bodies");
  return shown;
}

}  // namespace

namespace detail {

core::Result<ViewPieces> piecesFor(const model::Design& design, const ViewDefinition& definition) {
  auto shown = shownOf(design, definition);
  if (core::isError(shown)) return core::errorOf(shown);
  ViewPieces pieces;
  pieces.shown = std::move(core::valueOf(shown));
  for (const geom::Body& body : pieces.shown.bodies) {
    const math::Bounds3 box = body.bounds();
    if (!box.isEmpty()) pieces.box.add(box);
  }
  // The box diagonal gives the section code a size for the model; it is 0 when no body has bounds.
  const double size = pieces.box.isEmpty() ? 0.0 : (pieces.box.max - pieces.box.min).length();
  if (definition.section) {
    auto cut = detail::sectionPieces(design, pieces.shown, *definition.section, size);
    if (core::isError(cut)) return core::errorOf(cut);
    pieces.pieces = std::move(core::valueOf(cut));
    // A section that removes every body is reported as an error rather than an empty view.
    if (pieces.pieces.empty()) {
      return core::refused("the section leaves nothing to show: the cutting line takes everything away");
    }
  } else {
    for (std::size_t index = 0; index < pieces.shown.bodies.size(); ++index) {
      // Without a section each shown body becomes one piece that remembers its index in
      // shown.bodies.
      pieces.pieces.push_back(Piece{pieces.shown.bodies[index], index, {}, {}});
    }
  }
  // The trimming pass runs only when the definition asks for a detail, crop, break or break-out.
  if (definition.detail || definition.crop || !definition.breaks.empty() || !definition.breakOuts.empty()) {
    auto trimmed = detail::modified(design, pieces.shown, definition, std::move(pieces.pieces), pieces.box);
    if (core::isError(trimmed)) return core::errorOf(trimmed);
    pieces.pieces = std::move(core::valueOf(trimmed));
  }
  return pieces;
}

}  // namespace detail

namespace {

ProjectionFrame frameOf(const ViewDefinition& definition, const math::Bounds3& box) {
  ProjectionFrame frame;
  // The projection centre is the detail boundary's centre for a detail view, otherwise the middle
  // of the bodies' box, or the origin when that box is empty.
  frame.target = definition.detail ? definition.detail->boundary.center
                 : box.isEmpty()   ? math::Vector3{}
                                   : (box.min + box.max) * 0.5;
  frame.dir = definition.toEye.normalized();
  const auto [right, upward] = viewAxesOf(definition);
  frame.x = right;
  frame.y = upward;
  return frame;
}

// Projected curves of the view plane come in the frame's x and y already.
void addHidden(ViewCurves& curves, const geom::HiddenLineCurves& piece, const std::vector<Polyline>& visible,
               const detail::BoxGrid& boxes, double tolerance, detail::CurveNamer& namer) {
  // Hidden polylines shorter than two points, or lying within tolerance of visible lines, are
  // dropped; the exact arc is used only when the piece has an entry at the same index.
  for (std::size_t k = 0; k < piece.hidden.size(); ++k) {
    const Polyline& polyline = piece.hidden[k];
    if (polyline.size() < 2 || coveredWithin(polyline, visible, boxes, tolerance)) continue;
    const auto exact = k < piece.hiddenArcs.size() ? piece.hiddenArcs[k] : std::nullopt;
    curves.hidden.push_back(curveFor(polyline, exact));
    curves.hiddenTags.push_back(namer.tagFor(piece.key, polyline));
  }
}

core::Result<ViewCurves> compute(const model::Design& design, const ViewDefinition& definition) {
  auto made = detail::piecesFor(design, definition);
  if (core::isError(made)) return core::errorOf(made);
  const ViewPieces& pieces = core::valueOf(made);
  const double diag = pieces.box.isEmpty() ? 0.0 : (pieces.box.max - pieces.box.min).length();
  // pieces lives in made until the function returns, which keeps the body pointers handed to the
  // projection valid.
  const ProjectionFrame frame = frameOf(definition, pieces.box);

  std::vector<geom::HiddenLinePiece> items;
  for (std::size_t index = 0; index < pieces.pieces.size(); ++index) {
    // The key is the index into pieces.pieces; the namer gets it back through piece.key to tag
    // each curve.
    items.push_back(geom::HiddenLinePiece{index, &pieces.pieces[index].body, {}, {}});
  }
  geom::HiddenLineView view;
  view.frame = geom::Frame{frame.target, frame.dir, frame.x};
  // Same lines; a drilled plate's face split into tiles keeps the kernel's
  // work from growing with the square of its holes.
  view.tileHoledFaces = true;
  auto projected = geom::projectHiddenLines(items, view, 0.005, definition.tangent == TangentEdges::full);
  if (core::isError(projected)) {
    return core::refused("the view cannot be computed: " + core::errorOf(projected).message);
  }
  const auto& results = core::valueOf(projected);

  // Visible polylines from all pieces are pooled, so a hidden line of one piece is also dropped
  // when another piece's visible line covers it.
  std::vector<Polyline> visible;
  for (const auto& piece : results) {
    for (const auto& polyline : piece.visible) visible.push_back(polyline);
  }
  // The covering tolerance is a millionth of the diagonal, with a floor of 1e-6; e.g. a 200
  // diagonal gives 0.0002.
  const double hiddenTolerance = std::max(diag, 1.0) * 0.000001;
  const auto visibleBoxes = boxesOf(visible, hiddenTolerance);
  // The namer's tolerance is 1e-4 of the diagonal but never below 0.01; a 50 diagonal gives 0.005,
  // raised to 0.01.
  detail::CurveNamer namer(design, pieces, frame, std::max(diag * 0.0001, 0.01));
  ViewCurves curves;
  curves.target = frame.target;
  for (const auto& piece : results) {
    for (std::size_t k = 0; k < piece.visible.size(); ++k) {
      const Polyline& polyline = piece.visible[k];
      if (polyline.size() < 2) continue;
      // Only visible curves widen the view bounds; hidden ones never do.
      for (const auto& point : polyline) curves.bounds.add(point);
      const auto exact = k < piece.visibleArcs.size() ? piece.visibleArcs[k] : std::nullopt;
      curves.curves.push_back(curveFor(polyline, exact));
      // Tags are pushed beside each curve so curves and tags stay index-aligned.
      curves.tags.push_back(namer.tagFor(piece.key, polyline));
    }
    if (definition.style == ViewStyle::visibleHidden) addHidden(curves, piece, visible, visibleBoxes, hiddenTolerance, namer);
  }
  detail::hatchCutFaces(design, definition, pieces, frame, diag, curves);
  return curves;
}

// The projection parameter is clamped to [0,1] so the nearest point stays on the segment; e.g. q
// (5,3), a (0,0), b (10,0) gives c 0.5 and distance 3. A zero-length segment measures to a.
double distanceToSegment(math::Vector2 q, math::Vector2 a, math::Vector2 b) {
  const math::Vector2 ab = b - a;
  const double lengthSquared = math::dot(ab, ab);
  if (lengthSquared == 0) return math::distance(q, a);
  const double c = std::clamp(math::dot(q - a, ab) / lengthSquared, 0.0, 1.0);
  return math::distance(q, a + ab * c);
}

// Only a polyline whose box holds q can pass within the tolerance of it.
bool nearSome(math::Vector2 q, const std::vector<Polyline>& polylines, const detail::BoxGrid& boxes,
              double tolerance) {
  // The grid offers the polylines whose grown box holds q; each candidate's segments are tested
  // against the tolerance.
  return boxes.anyHolding(q, [&](std::size_t p) {
    const auto& polyline = polylines[p];
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
      if (distanceToSegment(q, polyline[i], polyline[i + 1]) < tolerance) return true;
    }
    return false;
  });
}

detail::BoxGrid boxesOf(const std::vector<Polyline>& polylines, double tolerance) {
  std::vector<math::Bounds2> boxes;
  boxes.reserve(polylines.size());
  for (const auto& other : polylines) {
    math::Bounds2 box;
    // A polyline under two points keeps an empty box, but one box is still pushed so box indices
    // match polyline indices.
    if (other.size() >= 2) {
      for (const auto& point : other) box.add(point);
    }
    boxes.push_back(box.grown(tolerance));
  }
  return detail::BoxGrid(std::move(boxes));
}

bool coveredWithin(const Polyline& polyline, const std::vector<Polyline>& polylines, const detail::BoxGrid& boxes,
                   double tolerance) {
  // Covered only if every vertex and the quarter, half and three-quarter points of every segment
  // lie near some polyline; a two-point line needs all five samples to pass.
  for (std::size_t j = 0; j < polyline.size(); ++j) {
    if (!nearSome(polyline[j], polylines, boxes, tolerance)) return false;
    if (j + 1 == polyline.size()) continue;
    for (const double s : {0.25, 0.5, 0.75}) {
      if (!nearSome(math::lerp(polyline[j], polyline[j + 1], s), polylines, boxes, tolerance)) return false;
    }
  }
  return true;
}

}  // namespace

// With an exact arc, a ratio away from 1 by at least 1e-9 makes an ellipse, trimmed to its
// parameters unless full; otherwise a full arc is a circle, and a partial one is an arc whose
// angles are shifted by the major axis angle, e.g. major axis (0,2) and start 0 give radius 2 and
// a start angle of π/2. Without one, two points make a line and more an open straight polyline.
std::unique_ptr<engine::Entity> curveFor(const Polyline& polyline, const std::optional<geom::ProjectedArc>& exact) {
  if (exact) {
    const double angle = std::atan2(exact->majorAxis.y, exact->majorAxis.x);
    const double radius = exact->majorAxis.length();
    if (std::abs(exact->ratio - 1) >= 1e-9) {
      auto ellipse = std::make_unique<engine::EllipseEntity>(exact->center, exact->majorAxis, exact->ratio);
      if (!exact->full) {
        ellipse->startParam = exact->start;
        ellipse->endParam = exact->end;
      }
      return ellipse;
    }
    if (exact->full) return std::make_unique<engine::CircleEntity>(exact->center, radius);
    return std::make_unique<engine::ArcEntity>(exact->center, radius, exact->start + angle, exact->end + angle);
  }
  if (polyline.size() == 2) return std::make_unique<engine::LineEntity>(polyline[0], polyline[1]);
  return std::make_unique<engine::PolylineEntity>(polyline, std::vector<double>(polyline.size(), 0.0), false);
}

bool coveredBy(const Polyline& polyline, const std::vector<Polyline>& polylines, double tolerance) {
  // Builds the box grid on every call, so repeated tests against the same polylines are better
  // served by boxesOf once and coveredWithin.
  return coveredWithin(polyline, polylines, boxesOf(polylines, tolerance), tolerance);
}

core::Result<ViewCurves> computeView(const model::Design& design, const ViewDefinition& definition) {
  try {
    return detail::withPosition<ViewCurves>(
        design, definition, [&](const model::Design& positioned) { return compute(positioned, definition); });
  } catch (const std::exception& error) {
    return core::refused(std::string("the view cannot be computed: ") + error.what());
  }
}

}  // namespace torv::kest::drawing
