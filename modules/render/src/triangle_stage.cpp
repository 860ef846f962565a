/*
 * Cuts screen-space triangles to a view's depth range, projects what is left and splits it into
 * triangles for drawing. clipInto clips a polygon against one depth plane, and clipToLimits runs
 * it for the upper plane and then the lower one. TriangleSink::add clips, projects and fans, in
 * that order. It fills opaque pieces into the sample buffer at once and queues transparent ones,
 * and setPiece decides which of the two paths later add calls take.
 */
#include "torv/render/triangle_stage.hpp"

#include <cmath>

#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

// Position and depth are mixed in double and colours in float; t = 0 gives p and t = 1 gives q.
ScreenVertex between(const ScreenVertex& p, const ScreenVertex& q, double t) {
  const auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.depth + (q.depth - p.depth) * t,
          mix(p.red, q.red), mix(p.green, q.green), mix(p.blue, q.blue)};
}

// One clipping pass: each edge p to q, wrapping from the last vertex to the first, keeps p when it
// is inside and adds the crossing point when the edge crosses the plane. Empty input gives empty
// output. `in` and `out` must be different vectors, since `out` is cleared first.
void clipInto(const std::vector<ScreenVertex>& in, double limit, bool keepBelow, std::vector<ScreenVertex>& out) {
  out.clear();
  const auto inside = [&](const ScreenVertex& v) { return keepBelow ? v.depth <= limit : v.depth >= limit; };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const ScreenVertex& p = in[i];
    const ScreenVertex& q = in[(i + 1) % in.size()];
    const bool pIn = inside(p), qIn = inside(q);
    if (pIn) out.push_back(p);
    // The divisor is never zero here, because the two ends lie on opposite sides. Example:
    // keepBelow, limit 5, p.depth 2 and q.depth 6 give t = 0.75 and a crossing at depth 5.
    if (pIn != qIn) out.push_back(between(p, q, (limit - p.depth) / (q.depth - p.depth)));
  }
}

// Leaves the result in `polygon`; `spare` is scratch.
void clipToLimits(std::vector<ScreenVertex>& polygon, std::vector<ScreenVertex>& spare, double lower, double upper) {
  // A non-finite limit, such as infinity, leaves that side unclipped.
  if (std::isfinite(upper)) {
    clipInto(polygon, upper, true, spare);
    // After the swap the result is in `polygon`, and `spare` holds the old vertices for the next
    // pass to overwrite.
    polygon.swap(spare);
  }
  if (!polygon.empty() && std::isfinite(lower)) {
    clipInto(polygon, lower, false, spare);
    polygon.swap(spare);
  }
}

ScreenVertex projected(const ScreenVertex& v, const RasterView& view) {
  const math::Vector3 p = view.project({v.x, v.y, v.depth});
  return {p.x, p.y, p.z, v.red, v.green, v.blue};
}

}  // namespace

std::vector<ScreenVertex> clipToDepth(const std::vector<ScreenVertex>& polygon, double limit, bool keepBelow) {
  std::vector<ScreenVertex> out;
  clipInto(polygon, limit, keepBelow, out);
  return out;
}

std::vector<ScreenVertex> clipToDepthLimits(const std::vector<ScreenVertex>& polygon, const RasterView& view) {
  std::vector<ScreenVertex> result = polygon;
  if (!view.clipsDepth()) return result;
  std::vector<ScreenVertex> spare;
  clipToLimits(result, spare, view.lowerDepthLimit(), view.upperDepthLimit());
  return result;
}

// The clip switch and both limits are read from the view once, here, so add uses the values the
// view had at construction.
TriangleSink::TriangleSink(const RasterView& view, SampleBuffer& buffer, double eps,
                           std::vector<TransparentTriangle>& transparent)
    : view_(view),
      buffer_(buffer),
      eps_(eps),
      transparent_(transparent),
      clips_(view.clipsDepth()),
      lower_(view.lowerDepthLimit()),
      upper_(view.upperDepthLimit()) {}

void TriangleSink::setPiece(bool opaque, double opacity) {
  opaque_ = opaque;
  opacity_ = opacity;
}

// polygon_ and clipped_ are member scratch vectors that every call reuses. A polygon left with
// fewer than three vertices draws nothing.
void TriangleSink::add(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  polygon_.assign({a, b, c});
  if (clips_) clipToLimits(polygon_, clipped_, lower_, upper_);
  if (polygon_.size() < 3) return;
  for (ScreenVertex& v : polygon_) v = projected(v, view_);
  // Fans out from vertex 0, so n vertices give n - 2 triangles; a quad cut out of a triangle gives
  // two.
  for (std::size_t i = 1; i + 1 < polygon_.size(); ++i) {
    const ScreenVertex& p0 = polygon_[0];
    const ScreenVertex& p1 = polygon_[i];
    const ScreenVertex& p2 = polygon_[i + 1];
    if (opaque_) {
      buffer_.fillTriangle(p0, p1, p2, eps_, 1, true);
    } else {
      // Each queued triangle keeps the piece's opacity and the mean of its projected depths;
      // depths of 0.2, 0.4 and 0.6 give 0.4.
      transparent_.push_back({{p0, p1, p2}, opacity_, (p0.depth + p1.depth + p2.depth) / 3});
    }
  }
}

}  // namespace torv::render
