/*
 * Adds construction aids to a scene: the origin planes, axes and points of each visible component,
 * its plane, axis and point features, and helices marking cosmetic threads. Each work item is
 * built in its occurrence's local frame around the centre of the current scene bounds. It is sized
 * from the bounds diagonal, then moved by the occurrence's placement. itemGeometry turns each item
 * into meshes and curves for one scene piece. addWorkGeometry measures the scene before adding
 * anything, so it only surrounds pieces already present.
 */
#include "torv/view/work_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torv::kest::view {
namespace {

using math::Matrix4;
using math::Vector3;
using render::SceneGeometry;
using render::ScenePiece;

constexpr std::uint32_t kOriginColour = 0x5C9DED;
constexpr std::uint32_t kWorkColour = 0xE0A030;
constexpr std::uint32_t kThreadColour = 0x5B6470;
// A helix of this many points is already finer than any picture shows.
constexpr double kMostHelixSteps = 100000;

Vector3 directionOr(Vector3 v, Vector3 fallback) {
  const double length = v.length();
  // A length up to 1e-12 gives the fallback, which every caller here passes as the zero vector.
  return length > 1e-12 ? v / length : fallback;
}

WorkItem pointItem(Vector3 point, const Matrix4& placement) {
  WorkItem item;
  // Kind 2 marks a point; planeItem uses 0 and axisItem 1, and addWorkGeometry draws kind 0
  // translucent.
  item.kind = 2;
  item.points.push_back(placement.transformPoint(point));
  return item;
}

void tagItem(WorkItem& item, std::uint64_t id, bool origin, const model::PlacedOccurrence& placed) {
  item.id = id;
  item.origin = origin;
  item.path = placed.path;
}

void addOriginItems(const model::Component& component, const model::PlacedOccurrence& placed, Vector3 centre,
                    double v, std::vector<WorkItem>& items) {
  // Adds one item per visible origin element. Origin planes get a half-size of 0.3 v and axes 0.45
  // v, so with v = 20 a plane square is 12 wide and an axis 18 long.
  for (std::int32_t e = 0; e < model::kOriginCount; ++e) {
    if (!component.originVisible[std::size_t(e)]) continue;
    const model::FacePlane frame = model::originFrame(e);
    WorkItem item;
    switch (model::originKind(e)) {
      case model::ObjectKind::originPlane: item = planeItem(frame, v * 0.3, centre, placed.transform); break;
      case model::ObjectKind::originAxis:
        item = axisItem({frame.origin, frame.normal}, v * 0.45, centre, placed.transform);
        break;
      default: item = pointItem(frame.origin, placed.transform); break;
    }
    // The item takes the id the component stores for that origin element.
    tagItem(item, component.origin[std::size_t(e)], true, placed);
    items.push_back(std::move(item));
  }
}

std::optional<WorkItem> workFeatureItem(const model::Design& design, const model::Feature& f, Vector3 centre,
                                        double v, const Matrix4& placement) {
  // Feature planes (0.4 v) and axes (0.6 v) are drawn larger than the origin ones. A feature whose
  // plane, axis or point cannot be found, or one of another kind, gives no item.
  switch (design.kindOf(f.id.value)) {
    case model::ObjectKind::planeFeature: {
      const core::Result<model::FacePlane> plane = design.planeOf(f.id.value);
      if (core::isError(plane)) return std::nullopt;
      return planeItem(core::valueOf(plane), v * 0.4, centre, placement);
    }
    case model::ObjectKind::axisFeature: {
      const core::Result<model::AxisLine> axis = design.axisOf(f.id.value);
      if (core::isError(axis)) return std::nullopt;
      return axisItem(core::valueOf(axis), v * 0.6, centre, placement);
    }
    case model::ObjectKind::pointFeature: {
      const core::Result<Vector3> point = design.pointOf(f.id.value);
      if (core::isError(point)) return std::nullopt;
      return pointItem(core::valueOf(point), placement);
    }
    default: return std::nullopt;
  }
}

std::shared_ptr<SceneGeometry> itemGeometry(const WorkItem& item, double diagonal) {
  auto g = std::make_shared<SceneGeometry>();
  if (!item.triangles.empty()) {
    render::SceneMesh mesh;
    // Every triangle corner becomes its own vertex with the item's normal, or +z when the item has
    // none.
    const Vector3 normal = item.normal.value_or(Vector3{0, 0, 1});
    for (const auto& triangle : item.triangles)
      for (const Vector3& corner : triangle) {
        mesh.indices.push_back(std::uint32_t(mesh.positions.size()));
        mesh.positions.push_back(corner);
        mesh.normals.push_back(normal);
      }
    g->meshes.push_back(std::move(mesh));
  }
  g->curves = item.outlines;
  // Points are drawn as three crossing segments whose arms are 2% of the larger of 20 and the
  // scene diagonal: 0.4 for an empty scene, 10 for a diagonal of 500.
  const double arm = std::max(20.0, diagonal) * 0.02;
  for (const Vector3& p : item.points)
    for (const Vector3 a : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}})
      g->curves.push_back({p - arm * a, p + arm * a});
  return g;
}

bool drawable(const model::Cosmetic& c) {
  const auto positive = [](double x) { return std::isfinite(x) && x > 0; };
  return positive(c.pitch) && positive(c.length) && positive(c.radius);
}

render::Polyline helix(const model::Cosmetic& c, const Matrix4& placement) {
  const Vector3 w = c.axis;
  // A helper vector away from the axis gives the perpendicular u; z is used unless the axis is
  // nearly along z.
  const Vector3 h = std::fabs(w.z) < 0.9 ? Vector3{0, 0, 1} : Vector3{1, 0, 0};
  const Vector3 u = directionOr(math::cross(w, h), {0, 0, 0});
  // A left-handed thread reverses v, which turns the helix the other way round the axis.
  const Vector3 v = math::cross(w, u) * (c.leftHand ? -1.0 : 1.0);
  const double turns = c.length / c.pitch;
  // Up to 250 turns get 24 points per turn, and more turns get fewer, down to 8. For example, 500
  // turns give 12, and 1000 turns give floor(6) = 6, which is raised to 8.
  const double perTurn = std::clamp(std::floor(6000 / std::max(1.0, turns)), 8.0, 24.0);
  // A thread 10 long with pitch 1.5 has 6.67 turns and so 160 segments; the total is capped at
  // kMostHelixSteps.
  double steps = std::min(std::ceil(perTurn * turns), kMostHelixSteps);
  // A count below three becomes two, so even the shortest helix has two segments and three points.
  if (steps < 3) steps = 2;
  const auto n = std::int64_t(steps);
  // The helix sits off the surface by 0.4% of the radius, but at least 0.01: inward for internal
  // threads, outward otherwise. A radius of 5 gives 4.98 or 5.02.
  const double lift = std::max(c.radius * 0.004, 0.01);
  const double r = c.internal ? c.radius - lift : c.radius + lift;
  render::Polyline line;
  line.reserve(std::size_t(n) + 1);
  for (std::int64_t i = 0; i <= n; ++i) {
    const double t = double(i) * c.length / double(n);
    // The angle advances one full turn per pitch of travel along the axis.
    const double angle = 2 * std::numbers::pi * t / c.pitch;
    line.push_back(placement.transformPoint(c.origin + w * t + u * (r * std::cos(angle)) + v * (r * std::sin(angle))));
  }
  return line;
}

}  // namespace

math::Bounds3 sceneBounds(const render::Scene3D& scene) {
  math::Bounds3 b;
  // Only mesh positions, edges and curves count; polygon faces and pieces without geometry are
  // left out.
  for (const ScenePiece& piece : scene.pieces) {
    if (!piece.geometry) continue;
    for (const render::SceneMesh& m : piece.geometry->meshes)
      for (Vector3 p : m.positions) b.add(p);
    for (const render::Polyline& line : piece.geometry->edges)
      for (Vector3 p : line) b.add(p);
    for (const render::Polyline& line : piece.geometry->curves)
      for (Vector3 p : line) b.add(p);
  }
  return b;
}

WorkItem planeItem(const model::FacePlane& plane, double half, Vector3 centre, const Matrix4& placement) {
  const Vector3 n = directionOr(plane.normal, {0, 0, 0});
  const Vector3 x = directionOr(plane.x, {0, 0, 0});
  const Vector3 y = math::cross(n, x);
  // u is the centre dropped perpendicularly onto the plane, so the square is drawn near the model
  // rather than around the plane's own origin.
  const Vector3 u = centre - math::dot(centre - plane.origin, n) * n;
  // Corners run (−,−), (+,−), (+,+), (−,+) in x and y, giving two triangles and a closed outline
  // that repeats c0.
  const Vector3 c0 = placement.transformPoint(u - half * x - half * y);
  const Vector3 c1 = placement.transformPoint(u + half * x - half * y);
  const Vector3 c2 = placement.transformPoint(u + half * x + half * y);
  const Vector3 c3 = placement.transformPoint(u - half * x + half * y);
  WorkItem item;
  item.kind = 0;
  item.triangles = {{c0, c1, c2}, {c0, c2, c3}};
  item.outlines = {{c0, c1, c2, c3, c0}};
  // The normal is turned by the placement's direction part and renormalised, so a scaling
  // placement still gives unit length.
  item.normal = directionOr(placement.transformDirection(n), {0, 0, 0});
  return item;
}

WorkItem axisItem(const model::AxisLine& axis, double half, Vector3 centre, const Matrix4& placement) {
  const Vector3 t = directionOr(axis.direction, {0, 0, 0});
  // The segment is centred on the point of the axis nearest the centre and reaches half its length
  // each way.
  const Vector3 e = axis.origin + math::dot(centre - axis.origin, t) * t;
  WorkItem item;
  item.kind = 1;
  item.outlines = {{placement.transformPoint(e - half * t), placement.transformPoint(e + half * t)}};
  return item;
}

std::vector<WorkItem> workGeometryItems(const model::Design& design, const math::Bounds3& bounds) {
  const bool empty = bounds.isEmpty();
  // An empty scene puts the centre at the origin and v at its floor of 20. Otherwise v is the
  // bounds diagonal, but at least 20.
  const Vector3 centre = empty ? Vector3{} : (bounds.min + bounds.max) * 0.5;
  const double v = std::max(20.0, empty ? 0.0 : bounds.size().length());
  std::vector<WorkItem> items;
  for (const model::PlacedOccurrence& placed : design.placedOccurrences()) {
    const model::Component* component = design.findComponent(placed.component);
    if (!placed.visible || !component) continue;
    // The centre is carried into each occurrence's own frame, where origin and feature geometry
    // are defined; the placement then brings the items back.
    const Vector3 local = math::inverse(placed.transform).transformPoint(centre);
    addOriginItems(*component, placed, local, v, items);
    for (const model::Feature& f : design.features) {
      // Rolled-back features and features without a frame draw no work item.
      if (f.component != placed.component || !f.visible || f.suppressed ||
          f.health == model::FeatureHealth::rolledBack || !f.frame)
        continue;
      if (std::optional<WorkItem> item = workFeatureItem(design, f, local, v, placed.transform)) {
        tagItem(*item, f.id.value, false, placed);
        items.push_back(std::move(*item));
      }
    }
  }
  return items;
}

void addWorkGeometry(const model::Design& design, render::Scene3D& scene) {
  const math::Bounds3 bounds = sceneBounds(scene);
  const double diagonal = bounds.isEmpty() ? 0 : bounds.size().length();
  for (const WorkItem& item : workGeometryItems(design, bounds)) {
    const std::uint32_t colour = item.origin ? kOriginColour : kWorkColour;
    // Planes are drawn at opacity 0.25 so the model shows through; axes and points are opaque.
    const double opacity = item.kind == 0 ? 0.25 : 1.0;
    scene.pieces.push_back(ScenePiece{item.id, colour, colour, opacity, 1, itemGeometry(item, diagonal)});
  }
}

void addThreadMarks(const model::Design& design, render::Scene3D& scene, std::uint64_t explodedView) {
  // Threads follow the same exploded placements as the bodies.
  for (const model::PlacedOccurrence& placed : design.explodedPlacements(explodedView)) {
    if (!placed.visible) continue;
    for (const model::Feature& f : design.features) {
      if (f.component != placed.component) continue;
      // Each feature at each visible placement gets at most one piece. It holds the helices of all
      // the feature's drawable threads on visible bodies.
      auto g = std::make_shared<SceneGeometry>();
      for (const model::Cosmetic& c : design.cosmeticsOf(f.id)) {
        const model::DesignBody* body = design.findBody(c.body);
        // A thread without a finite positive size has no helix to draw.
        if (!body || !body->visible || !drawable(c)) continue;
        g->curves.push_back(helix(c, placed.transform));
      }
      if (!g->curves.empty())
        scene.pieces.push_back(ScenePiece{f.id.value, kThreadColour, kThreadColour, 1, 1, std::move(g)});
    }
  }
}

}  // namespace torv::kest::view
