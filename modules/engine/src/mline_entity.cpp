/*
 * Derives the parallel lines of a multiline from its centre vertices. `vertexFrames` gives each
 * vertex a travel direction, a unit mitre direction and a length factor along that mitre. `lines`
 * then places every element at its `lineOffset` along those mitres. Bounds and nearest-point
 * queries work from those lines. A transform maps the vertices, rescales the width and swaps top
 * and bottom justification under a mirror.
 */
#include "torv/engine/mline.hpp"

#include "nearest_search.hpp"
#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

namespace {

// A vector too short to have a direction points along +x.
Vector2 unitOrX(Vector2 v) noexcept {
  const double length = v.length();
  // Written as a negation so that a NaN length also falls back to +x.
  if (!(length > 1e-12)) return {1, 0};
  return v / length;
}

Vector2 leftNormal(Vector2 d) noexcept { return {-d.y, d.x}; }

}  // namespace

std::vector<MLineVertexFrame> MLineEntity::vertexFrames() const {
  const std::size_t n = vertices.size();
  std::vector<MLineVertexFrame> frames;
  // With fewer than two vertices there are no frames, so `lines` is empty and `bounds` uses the
  // vertices alone.
  if (n < 2) return frames;
  frames.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An open line's first vertex has no incoming segment and its last has no outgoing one. A
    // closed line wraps around by taking indices modulo n.
    const bool hasPrevious = closed || i > 0;
    const bool hasNext = closed || i + 1 < n;
    const Vector2 b = hasPrevious ? unitOrX(vertices[i] - vertices[(i + n - 1) % n]) : Vector2{};
    const Vector2 c = hasNext ? unitOrX(vertices[(i + 1) % n] - vertices[i]) : Vector2{};
    // The outgoing direction, or the incoming one at the open end.
    const Vector2 d = hasNext ? c : b;
    const Vector2 normal = leftNormal(d);
    Vector2 mitre = normal;
    if (hasPrevious && hasNext) {
      // The mitre bisects the two segment normals. When the path doubles back, the normals cancel
      // and the mitre stays on the plain normal.
      const Vector2 sum = leftNormal(b) + leftNormal(c);
      const double length = sum.length();
      if (length > 1e-9) mitre = sum / length;
    }
    // Past about 168.5 degrees of turn the mitre would shoot off; it is held at 10.
    const double h = math::dot(mitre, normal);
    // The scale is 1 over the cosine between the mitre and the normal. At a right turn from +x to
    // +y, h ≈ 0.707 and the scale ≈ 1.414, so offset lines stay at the same distance from both
    // segments.
    frames.push_back({d, mitre, h > 0.1 ? 1.0 / h : 10.0});
  }
  return frames;
}

double MLineEntity::lineOffset(std::int32_t index) const noexcept {
  // A single element lies on the path itself.
  if (elements < 2) return 0;
  // Elements are spread evenly over `scale`, centred on the path. With 3 elements and scale 1 the
  // offsets are −0.5, 0 and 0.5; justification 0 makes them −1, −0.5 and 0, and justification 2
  // makes them 0, 0.5 and 1.
  double offset = index * scale / (elements - 1) - scale / 2;
  if (justification == 0) offset -= scale / 2;
  if (justification == 2) offset += scale / 2;
  return offset;
}

std::vector<std::vector<Vector2>> MLineEntity::lines() const {
  std::vector<std::vector<Vector2>> result;
  const std::vector<MLineVertexFrame> frames = vertexFrames();
  if (frames.empty()) return result;
  for (std::int32_t i = 0; i < elements; ++i) {
    const double offset = lineOffset(i);
    std::vector<Vector2> line;
    line.reserve(vertices.size() + 1);
    for (std::size_t j = 0; j < vertices.size(); ++j)
      line.push_back(vertices[j] + frames[j].mitreDirection * (offset * frames[j].mitreScale));
    // A closed line repeats its first point so that the last segment is drawn.
    if (closed) line.push_back(line.front());
    result.push_back(std::move(line));
  }
  return result;
}

math::Bounds2 MLineEntity::bounds() const {
  math::Bounds2 box;
  for (const auto& line : lines()) box.add(boxOfPoints(line));
  // Falls back to the vertices when no lines are produced.
  if (box.isEmpty()) box = boxOfPoints(vertices);
  return box;
}

void MLineEntity::transform(const math::Matrix4& m) {
  mapPoints(m, vertices);
  scale *= inPlaneScale(m);
  // Seen in a mirror the top line is the bottom one.
  if (mirrorsPlane(m) && justification == 0) {
    justification = 2;
  } else if (mirrorsPlane(m) && justification == 2) {
    justification = 0;
  }
}

std::unique_ptr<Entity> MLineEntity::clone() const {
  auto copy = std::make_unique<MLineEntity>(vertices, scale, elements);
  copy->justification = justification;
  copy->closed = closed;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 MLineEntity::closestPoint(Vector2 p) const {
  if (vertices.empty()) return {};
  NearestSearch search(p, vertices.front());
  // A single vertex is its own nearest point.
  if (vertices.size() == 1) return search.best();
  for (const auto& line : lines())
    for (std::size_t i = 0; i + 1 < line.size(); ++i) search.offerSegment(line[i], line[i + 1], 1e-20);
  return search.best();
}

void MLineEntity::moveGrip(std::size_t index, Vector2 target) { movePointAt(vertices, index, target); }

}  // namespace torv::engine
