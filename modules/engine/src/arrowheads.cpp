/*
 * Draws an arrowhead through the sink's line and triangle callbacks, and skips any callback that
 * is empty. drawArrowhead builds an ArrowFrame from the tip, direction and size, keys the name
 * with arrowBlockKey, and tries the built-in shapes first. Failing those, it looks the name up in
 * the block table, with and without a leading underscore, and draws that block's lines, circles,
 * arcs and polylines. With no such block, the default filled arrow is drawn. Shape coordinates are
 * in units of size along the frame's two axes.
 */
#include "torv/engine/arrowheads.hpp"

#include "plane_math.hpp"

#include <array>
#include <cmath>
#include <string>

#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Places arrow coordinates (u toward the tail, v a quarter turn from u).
struct ArrowFrame {
  // The arrow point, where u and v are both 0.
  Vector2 tip;
  // The u axis, used as given: its length scales the shape along u together with size.
  Vector2 d;
  Vector2 n;
  // The multiplier applied to every shape coordinate.
  double size;
  // Held by reference, so the frame must not outlive the sink.
  const ArrowheadSink& sink;

  // With tip (0,0), d (1,0), n (0,1) and size 2, at(1, 1/6) is (2, 1/3).
  [[nodiscard]] Vector2 at(double u, double v) const { return tip + (d * u + n * v) * size; }
  void line(double u0, double v0, double u1, double v1) const {
    if (sink.line) sink.line(at(u0, v0), at(u1, v1));
  }
  void filled(Vector2 a, Vector2 b, Vector2 c) const {
    if (sink.triangle) sink.triangle(at(a.x, a.y), at(b.x, b.y), at(c.x, c.y));
  }
  // Sixteen sides; filled as a fan from the centre, else as an outline.
  void circle(double centre, double radius, bool fill) const {
    // The circle is centred on the u axis at u = centre.
    for (int k = 0; k < 16; ++k) {
      const double a0 = 2 * kPi * k / 16, a1 = 2 * kPi * (k + 1) / 16;
      const Vector2 p0{centre + radius * std::cos(a0), radius * std::sin(a0)};
      const Vector2 p1{centre + radius * std::cos(a1), radius * std::sin(a1)};
      if (fill) {
        filled({centre, 0}, p0, p1);
      } else {
        line(p0.x, p0.y, p1.x, p1.y);
      }
    }
  }
};

// Eight straight pieces of an arc of radius 0.454 about (cx, cy). Each point is the centre minus
// the unit vector at t, so the arc lies on the opposite side of the angles given.
void drawIntegralArc(const ArrowFrame& f, double cx, double cy, double from, double to) {
  auto point = [&](int k) {
    const double t = from + (to - from) * k / 8;
    return Vector2{cx - 0.454 * std::cos(t), cy - 0.454 * std::sin(t)};
  };
  for (int k = 0; k < 8; ++k) {
    const Vector2 a = point(k), b = point(k + 1);
    f.line(a.x, a.y, b.x, b.y);
  }
}

// False when the key names no built-in shape.
bool drawBuiltIn(const std::string& key, const ArrowFrame& f) {
  // The half width of the default arrow: one size long and a third of a size wide.
  const double s = 1.0 / 6.0;
  // The empty key is the default filled arrow, which CLOSEDFILLED also maps to.
  if (key.empty()) {
    f.filled({0, 0}, {1, s}, {1, -s});
  } else if (key == "NONE") {
  } else if (key == "CLOSED" || key == "CLOSEDBLANK") {
    f.line(1, -s, 0, 0);
    f.line(0, 0, 1, s);
    f.line(1, -s, 1, s);
    if (key == "CLOSED") f.line(0, 0, 1, 0);
  } else if (key == "OPEN") {
    f.line(1, -s, 0, 0);
    f.line(1, s, 0, 0);
    f.line(0, 0, 1, 0);
  } else if (key == "OPEN30") {
    const double t = std::tan(0.2617993877991494);
    f.line(1, -t, 0, 0);
    f.line(0, 0, 1, t);
    f.line(0, 0, 1, 0);
  } else if (key == "OPEN90") {
    f.line(0.5, -0.5, 0, 0);
    f.line(0, 0, 0.5, 0.5);
    f.line(0, 0, 1, 0);
  } else if (key == "OBLIQUE") {
    f.line(-0.5, -0.5, 0.5, 0.5);
  } else if (key == "ARCHTICK") {
    // Each ± h offset spans 0.075 across the diagonal, so the two triangles form a band 0.15 thick
    // from (-0.5, -0.5) to (0.5, 0.5).
    const double h = 0.075 / std::sqrt(2.0);
    f.filled({-0.5 - h, -0.5 + h}, {0.5 - h, 0.5 + h}, {0.5 + h, 0.5 - h});
    f.filled({-0.5 - h, -0.5 + h}, {0.5 + h, 0.5 - h}, {-0.5 + h, -0.5 - h});
  } else if (key == "DOT" || key == "DOTBLANK") {
    // DOT is filled and DOTBLANK is outlined. Both get a tail from the rim to u=1.
    f.circle(0, 0.5, key == "DOT");
    f.line(0.5, 0, 1, 0);
  } else if (key == "DOTSMALL") {
    f.circle(0, 0.3125, true);
  } else if (key == "SMALL") {
    f.circle(0, 0.25, false);
  } else if (key == "ORIGIN") {
    f.circle(0, 0.5, false);
    f.line(0, 0, 1, 0);
  } else if (key == "ORIGIN2") {
    f.circle(0, 0.5, false);
    f.circle(0, 0.25, false);
    f.line(0.5, 0, 1, 0);
  } else if (key == "BOXFILLED") {
    f.filled({-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5});
    f.filled({-0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5});
    f.line(0.5, 0, 1, 0);
  } else if (key == "BOXBLANK") {
    f.line(-0.5, -0.5, 0.5, -0.5);
    f.line(0.5, -0.5, 0.5, 0.5);
    f.line(0.5, 0.5, -0.5, 0.5);
    f.line(-0.5, 0.5, -0.5, -0.5);
    f.line(0.5, 0, 1, 0);
  } else if (key == "DATUMFILLED") {
    f.filled({0, 0.577}, {0, -0.577}, {1, 0});
  } else if (key == "DATUMBLANK") {
    f.line(0, -0.577, 1, 0);
    f.line(1, 0, 0, 0.577);
    f.line(0, 0.577, 0, -0.577);
  } else if (key == "INTEGRAL") {
    drawIntegralArc(f, -0.445, 0.091, 1.78, 2.932);
    drawIntegralArc(f, 0.445, -0.091, 4.922, 6.074);
  } else {
    // NONE returns true above, so it suppresses the block lookup as well as the drawing.
    return false;
  }
  return true;
}

// Places block geometry on the arrow. The base point goes to the tip and both axes are negated, so
// a block drawn toward -x from its base point extends along the tail.
struct BlockFrame {
  const ArrowFrame& f;
  Vector2 base;
  [[nodiscard]] Vector2 map(Vector2 p) const {
    const Vector2 q = p - base;
    return f.tip + (f.d * -q.x + f.n * -q.y) * f.size;
  }
  void line(Vector2 a, Vector2 b) const {
    if (f.sink.line) f.sink.line(map(a), map(b));
  }
  void arc(Vector2 centre, double radius, double start, double sweep) const {
    if (!std::isfinite(sweep) || !std::isfinite(start)) return;
    // Past one turn the arc only runs over itself; this keeps the count of
    // pieces bounded for any sweep a file holds.
    if (std::fabs(sweep) > 2 * kPi) sweep = std::copysign(2 * kPi, sweep);
    // One piece per sixteenth of a turn, with at least 4. A quarter-turn sweep gives q=4 and so 4
    // pieces, and a full circle gives 16.
    const double q = std::ceil(std::fabs(sweep) / (kPi / 8));
    const int m = q < 5 ? 4 : static_cast<int>(q);
    auto point = [&](int k) {
      const double a = start + sweep * k / m;
      return centre + Vector2{std::cos(a), std::sin(a)} * radius;
    };
    for (int k = 0; k < m; ++k) line(point(k), point(k + 1));
  }
};

// The sweep of an arc, above 0: equal angles mean a whole circle. One
// remainder step, so a huge angle from a file cannot loop.
double arcSweep(double start, double end) {
  // Sweeps that are already positive pass through unchanged. In degrees, start 350 and end 10 give
  // -340, which becomes 20.
  double s = end - start;
  if (s <= 0) {
    s = std::fmod(s, 2 * kPi);
    if (s <= 0) s += 2 * kPi;
  }
  return s;
}

// Only lines, circles, arcs and polylines are drawn. Polylines are drawn as straight pieces
// between their vertices, and any other entity type is skipped.
void drawBlock(const Block& block, const ArrowFrame& f) {
  const BlockFrame frame{f, block.basePoint};
  for (const auto& entity : block.entities) {
    switch (entity->type()) {
      case EntityType::Line: {
        const auto& line = static_cast<const LineEntity&>(*entity);
        frame.line(line.start, line.end);
        break;
      }
      case EntityType::Circle: {
        const auto& circle = static_cast<const CircleEntity&>(*entity);
        frame.arc(circle.center, circle.radius, 0, 2 * kPi);
        break;
      }
      case EntityType::Arc: {
        const auto& arc = static_cast<const ArcEntity&>(*entity);
        frame.arc(arc.center, arc.radius, arc.startAngle, arcSweep(arc.startAngle, arc.endAngle));
        break;
      }
      case EntityType::Polyline: {
        const auto& polyline = static_cast<const PolylineEntity&>(*entity);
        const auto& v = polyline.vertices;
        if (v.size() < 2) break;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) frame.line(v[i], v[i + 1]);
        if (polyline.closed) frame.line(v.back(), v.front());
        break;
      }
      default: break;
    }
  }
}

}  // namespace

void drawArrowhead(std::string_view name, Vector2 tip, Vector2 direction, double size, const BlockTable* blocks,
                   const ArrowheadSink& sink) {
  // n is the direction turned a quarter turn counterclockwise.
  const ArrowFrame frame{tip, direction, {-direction.y, direction.x}, size, sink};
  const std::string key = arrowBlockKey(name);
  if (drawBuiltIn(key, frame)) return;
  const Block* block = nullptr;
  if (blocks != nullptr) {
    // The block lookup uses the raw name, not the key, and then the name with an underscore added
    // in front.
    block = blocks->findByName(name);
    if (block == nullptr) block = blocks->findByName("_" + std::string(name));
  }
  if (block == nullptr) {
    // An unknown name with no matching block draws the default filled arrow.
    drawBuiltIn(std::string(), frame);
    return;
  }
  drawBlock(*block, frame);
}

}  // namespace torv::engine
