// Pull terms of dragging: residuals that draw the grabbed geometry towards the
// cursor (pulls) and, for circles and arcs, keep the centre where it was while
// the radius follows the cursor (holds). `was` is the entity's geometry when
// the drag began, `d` the cursor's offset since then.

#include "system.hpp"

namespace torv::kest::sketch {

using numeric::Dual;
using numeric::DualPoint;

namespace {

void pullTo(const DualPoint& p, math::Vector2 target, std::vector<Dual>& out) {
  out.push_back(p.x - target.x);
  out.push_back(p.y - target.y);
}

math::Vector2 centreOf(const Entity& g) {
  if (const auto* c = std::get_if<Circle>(&g)) return c->center;
  if (const auto* a = std::get_if<Arc>(&g)) return a->center;
  if (const auto* e = std::get_if<Ellipse>(&g)) return e->center;
  return std::get<EllipticalArc>(g).center;
}

}  // namespace

void System::pullPoint(const PointRef& ref, math::Vector2 target, std::vector<Dual>& pulls,
                       std::vector<Dual>& holds) const {
  pulls.clear();
  holds.clear();
  pullTo(point(ref), target, pulls);
}

void System::pullEntity(std::uint64_t id, const Entity& was, math::Vector2 from, math::Vector2 to,
                        std::vector<Dual>& pulls, std::vector<Dual>& holds) const {
  pulls.clear();
  holds.clear();
  const math::Vector2 d = to - from;
  switch (sketch::kindOf(was)) {
    case EntityKind::line: {
      const auto& line = std::get<Line>(was);
      pullTo(point({id, PointRole::start, 0}), line.start + d, pulls);
      pullTo(point({id, PointRole::end, 0}), line.end + d, pulls);
      return;
    }
    case EntityKind::spline: {
      const auto& points = std::get<Spline>(was).points;
      for (std::size_t j = 0; j < points.size(); ++j) {
        const auto k = static_cast<std::int32_t>(2 * j);
        pullTo({variable(id, k), variable(id, k + 1)}, points[j] + d, pulls);
      }
      return;
    }
    case EntityKind::circle:
    case EntityKind::arc: {
      const DualPoint c = centre(id);
      pulls.push_back(numeric::distance(c, {Dual(to.x), Dual(to.y)}) - radius(id));
      pullTo(c, centreOf(was), holds);
      return;
    }
    case EntityKind::ellipse:
    case EntityKind::ellipticalArc: pullTo(centre(id), centreOf(was) + d, pulls); return;
    case EntityKind::point: pullTo(point({id, PointRole::point, 0}), std::get<Point>(was).at + d, pulls); return;
  }
}

}  // namespace torv::kest::sketch
