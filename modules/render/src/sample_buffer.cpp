// Filling and line drawing into the sample buffer.
//
// Notation: (x, y) sample positions, z or depth the projected depth, w0..w2
// barycentric weights, eps the scene's depth bias. Sample (column, row) has
// its centre at (column + 0.5, row + 0.5).
#include "torv/render/sample_buffer.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

// Larger depth counts as nearer here. A fill keeps a sample only when its z is above the stored
// value, so this starting value lets any finite depth in.
constexpr float kNothingDrawn = -std::numeric_limits<float>::infinity();
// Past this |area| a triangle has a face; below it its corners are collinear.
constexpr double kLeastArea = 1e-12;
// A sample centre exactly on a shared edge belongs to both triangles.
constexpr double kEdgeSlack = 1e-9;
// At this opacity a line covers what lies under it.
constexpr double kOpaqueLine = 0.999;

// All three coordinates must be finite. Otherwise the fill methods return before touching any
// sample.
bool isFiniteVertex(const ScreenVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.depth);
}

// Depths are stored as floats; comparing after the same rounding keeps
// "at least as near" true for a line lying on a surface.
float storedDepth(double depth) { return static_cast<float>(std::clamp(depth, -double(FLT_MAX), double(FLT_MAX))); }

// First and last index of the samples from `low` to `high` within 0..count-1,
// worked out in double so that no far coordinate reaches an int cast.
struct IndexRange {
  std::int32_t first = 0;
  std::int32_t last = -1;
};

IndexRange clampedRange(double low, double high, std::int32_t count) {
  low = std::max(low, 0.0);
  high = std::min(high, double(count) - 1);
  if (!(low <= high)) return {};
  return {static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)};
}

// Straight linear mix toward the new colour. Opacity 0.25 over a channel of 0.8 with a new value
// of 0 gives 0.6.
void blendInto(float* rgb, float red, float green, float blue, double opacity) {
  const float keep = float(1 - opacity), take = float(opacity);
  rgb[0] = rgb[0] * keep + red * take;
  rgb[1] = rgb[1] * keep + green * take;
  rgb[2] = rgb[2] * keep + blue * take;
}

// Visible draws where the line is at least as near as what is stored. Hidden draws only where the
// line lies behind it. Always ignores depth. A value outside the enumeration draws nothing.
bool passes(DepthMode mode, float lineDepth, float stored) {
  switch (mode) {
    case DepthMode::visible: return lineDepth >= stored;
    case DepthMode::hidden: return lineDepth < stored;
    case DepthMode::always: return true;
  }
  return false;
}

// Linear interpolation to depth z. For a.z 0, b.z 4 and z 1, t is 0.25. drawLine calls this only
// when the endpoints lie on opposite sides of z, so b.z - a.z is not zero.
math::Vector3 crossingAt(math::Vector3 a, math::Vector3 b, double z) {
  const double t = (z - a.z) / (b.z - a.z);
  return a + (b - a) * t;
}

// Cuts the parameter range [t0, t1] of x0 + t dx to low..high; false when
// nothing is left.
bool clipAxis(double x0, double dx, double low, double high, double& t0, double& t1) {
  // A near-zero dx cannot move along this axis, so the range is kept only if x0 is already inside.
  // For x0 -10, dx 20 and the range 0..5, t is narrowed to [0.5, 0.75].
  if (std::fabs(dx) < 1e-12) return x0 >= low && x0 <= high;
  double ta = (low - x0) / dx, tb = (high - x0) / dx;
  if (ta > tb) std::swap(ta, tb);
  t0 = std::max(t0, ta);
  t1 = std::min(t1, tb);
  return t0 <= t1;
}

}  // namespace

// Reads 0xRRGGBB, ignoring the top byte, and scales each byte by 1/255. For example, 0x33 gives
// 0.2.
Rgb rgbOf(std::uint32_t color) noexcept {
  return {float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
          float(color & 0xFF) / 255.0f};
}

// Fits depth = a x + b y + c through three vertices. The three are v[0], the vertex farthest from
// it, and the vertex that spreads widest off that line. Choosing them this way keeps den away from
// zero. For (0,0,1), (2,0,3) and (0,2,5), q is 1 and r is 2. den is 4, which gives a 1, b 2 and c
// 1.
std::optional<DepthPlane> depthPlane(const std::vector<ScreenVertex>& v) {
  if (v.size() < 3) return std::nullopt;
  const ScreenVertex& o = v[0];
  std::size_t q = 0;
  double farthest = -1;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const double d2 = (v[k].x - o.x) * (v[k].x - o.x) + (v[k].y - o.y) * (v[k].y - o.y);
    if (d2 > farthest) farthest = d2, q = k;
  }
  const double qx = v[q].x - o.x, qy = v[q].y - o.y, qz = v[q].depth - o.depth;
  std::size_t r = 0;
  double widest = -1;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const double spread = std::fabs(qx * (v[k].y - o.y) - (v[k].x - o.x) * qy);
    if (spread > widest) widest = spread, r = k;
  }
  // This also rejects NaN. Fewer than three vertices, or vertices that are all collinear, give no
  // plane.
  if (!(widest >= 1e-9)) return std::nullopt;
  const double rx = v[r].x - o.x, ry = v[r].y - o.y, rz = v[r].depth - o.depth;
  const double den = qx * ry - rx * qy;
  DepthPlane p;
  p.a = (qz * ry - rz * qy) / den;
  p.b = (rz * qx - qz * rx) / den;
  p.c = o.depth - p.a * o.x - p.b * o.y;
  return p;
}

// Negative sizes become 0. colour holds three floats per sample, interleaved, while depth and
// coverage hold one entry per sample.
SampleBuffer::SampleBuffer(std::int32_t w, std::int32_t h, std::uint32_t background)
    : width(std::max(w, 0)), height(std::max(h, 0)) {
  const std::size_t count = std::size_t(width) * std::size_t(height);
  const Rgb bg = rgbOf(background);
  // One pass over the largest array when the background is a grey (white,
  // black), as it mostly is.
  colour.assign(count * 3, bg.red);
  if (bg.green != bg.red || bg.blue != bg.red)
    for (std::size_t i = 0; i < count; ++i) {
      colour[3 * i + 1] = bg.green;
      colour[3 * i + 2] = bg.blue;
    }
  depth.assign(count, kNothingDrawn);
  coverage.assign(count, 0);
}

// Tests each sample centre in the bounding box with barycentric weights and interpolates depth and
// colour. With writeDepth set, colour and depth are overwritten. Otherwise the colour is blended
// at the given opacity and depth stays as it was, so the surface hides nothing drawn later.
void SampleBuffer::fillTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                                double eps, double opacity, bool writeDepth) {
  if (!isFiniteVertex(v0) || !isFiniteVertex(v1) || !isFiniteVertex(v2)) return;
  const double x0 = v0.x, y0 = v0.y, x1 = v1.x, y1 = v1.y, x2 = v2.x, y2 = v2.y;
  // Twice the signed area. Dividing by it makes the weights positive inside for either winding.
  const double area = (y2 - y0) * (x1 - x0) - (x2 - x0) * (y1 - y0);
  // This also rejects NaN.
  if (!(std::fabs(area) >= kLeastArea)) return;
  const IndexRange cols = clampedRange(std::floor(std::min({x0, x1, x2})), std::ceil(std::max({x0, x1, x2})), width);
  const IndexRange rows = clampedRange(std::floor(std::min({y0, y1, y2})), std::ceil(std::max({y0, y1, y2})), height);
  const double z0 = v0.depth, z1 = v1.depth, z2 = v2.depth;
  // The plane's depth change per sample along x and along y.
  const double slopeX = std::fabs(((z1 - z0) * (y2 - y0) - (z2 - z0) * (y1 - y0)) / area);
  const double slopeY = std::fabs(((z2 - z0) * (x1 - x0) - (z1 - z0) * (x2 - x0)) / area);
  // Pushing the fill back by 1.5 samples' worth of slope plus eps lets a line lying on the surface
  // pass the visible test. Slopes of 0.2 and 0.1 with eps 0.01 give a bias of 0.31.
  const double bias = 1.5 * std::max(slopeX, slopeY) + eps;
  for (std::int32_t row = rows.first; row <= rows.last; ++row) {
    const double py = row + 0.5;
    const std::size_t rowStart = std::size_t(row) * std::size_t(width);
    for (std::int32_t col = cols.first; col <= cols.last; ++col) {
      const double px = col + 0.5;
      const double w0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) / area;
      if (w0 < -kEdgeSlack) continue;
      const double w1 = ((y0 - py) * (x2 - px) - (x0 - px) * (y2 - py)) / area;
      if (w1 < -kEdgeSlack) continue;
      // The weights sum to 1, which saves a third cross product.
      const double w2 = 1 - w0 - w1;
      if (w2 < -kEdgeSlack) continue;
      const std::size_t i = rowStart + std::size_t(col);
      const float z = storedDepth(w0 * z0 + w1 * z1 + w2 * z2 - bias);
      // Only strictly nearer samples win, so at equal depth the first one drawn stays. A NaN depth
      // is skipped.
      if (!(z > depth[i])) continue;
      coverage[i] = 1;
      const float red = float(w0 * v0.red + w1 * v1.red + w2 * v2.red);
      const float green = float(w0 * v0.green + w1 * v1.green + w2 * v2.green);
      const float blue = float(w0 * v0.blue + w1 * v1.blue + w2 * v2.blue);
      float* rgb = &colour[3 * i];
      if (writeDepth) {
        depth[i] = z;
        rgb[0] = red, rgb[1] = green, rgb[2] = blue;
      } else {
        blendInto(rgb, red, green, blue, opacity);
      }
    }
  }
}

// Fills every loop together by scanlines with the even-odd rule, so inner loops cut holes. Depth
// comes from one plane through all vertices, and colour is one flat value. Any non-finite vertex
// drops the whole polygon.
void SampleBuffer::fillPolygon(const std::vector<std::vector<ScreenVertex>>& loops, Rgb c, double eps,
                               double opacity, bool opaque) {
  std::vector<ScreenVertex> all;
  for (const auto& loop : loops)
    for (const ScreenVertex& v : loop) {
      if (!isFiniteVertex(v)) return;
      all.push_back(v);
    }
  const std::optional<DepthPlane> plane = depthPlane(all);
  if (!plane) return;
  const double bias = 1.5 * std::max(std::fabs(plane->a), std::fabs(plane->b)) + eps;
  // all has at least three entries here, because depthPlane succeeded.
  double lowY = all[0].y, highY = all[0].y;
  for (const ScreenVertex& v : all) lowY = std::min(lowY, v.y), highY = std::max(highY, v.y);
  const IndexRange rows = clampedRange(std::floor(lowY), std::ceil(highY), height);
  std::vector<double> crossings;
  for (std::int32_t row = rows.first; row <= rows.last; ++row) {
    const double yc = row + 0.5;
    crossings.clear();
    for (const auto& loop : loops)
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const ScreenVertex& p = loop[k];
        const ScreenVertex& q = loop[(k + 1) % loop.size()];
        // The half-open test counts a vertex lying exactly on yc for one of its two edges only,
        // which keeps the crossings paired. Horizontal edges never count, so the division is never
        // by zero.
        if ((yc >= p.y) != (yc >= q.y)) crossings.push_back((yc - p.y) * (q.x - p.x) / (q.y - p.y) + p.x);
      }
    std::sort(crossings.begin(), crossings.end());
    const std::size_t rowStart = std::size_t(row) * std::size_t(width);
    // After sorting, each pair bounds a span that lies inside. An odd last crossing is ignored.
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Takes the samples whose centre lies in [xa, xb]. Crossings 2.3 and 5.5 give columns 2..5.
      const IndexRange cols = clampedRange(std::ceil(crossings[k] - 0.5), std::floor(crossings[k + 1] - 0.5), width);
      for (std::int32_t col = cols.first; col <= cols.last; ++col) {
        const std::size_t i = rowStart + std::size_t(col);
        const float z = storedDepth(plane->a * (col + 0.5) + plane->b * yc + plane->c - bias);
        if (!(depth[i] < z)) continue;
        coverage[i] = 1;
        float* rgb = &colour[3 * i];
        if (opaque) {
          depth[i] = z;
          rgb[0] = c.red, rgb[1] = c.green, rgb[2] = c.blue;
        } else {
          blendInto(rgb, c.red, c.green, c.blue, opacity);
        }
      }
    }
  }
}

// a and b are in view space. The line is clipped to the view's depth limits and projected. It is
// then clipped to a rectangle that reaches past the buffer, and stepped about once per sample
// along its longer axis, stamping a lineWidth-square at each step. Depth is tested by mode but
// never written.
void SampleBuffer::drawLine(math::Vector3 a, math::Vector3 b, const RasterView& view, Rgb c, double opacity,
                            std::int32_t lineWidth, DepthMode mode) {
  if (!math::isFinite(a) || !math::isFinite(b)) return;
  if (view.clipsDepth()) {
    const double lo = view.lowerDepthLimit(), hi = view.upperDepthLimit();
    // A segment lying wholly beyond one limit is dropped. Otherwise each end beyond a limit is
    // moved onto it.
    if ((a.z > hi && b.z > hi) || (a.z < lo && b.z < lo)) return;
    if (a.z > hi) a = crossingAt(a, b, hi);
    if (b.z > hi) b = crossingAt(a, b, hi);
    if (a.z < lo) a = crossingAt(a, b, lo);
    if (b.z < lo) b = crossingAt(a, b, lo);
  }
  const math::Vector3 p0 = view.project(a), p1 = view.project(b);
  if (!math::isFinite(p0) || !math::isFinite(p1)) return;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const std::int32_t w = std::max<std::int32_t>(lineWidth, 1);
  double t0 = 0, t1 = 1;
  // The margin of 2 + w lets stamps centred just outside the buffer still paint its edge samples.
  if (!clipAxis(p0.x, dx, -2.0 - w, width + 2.0 + w, t0, t1)) return;
  if (!clipAxis(p0.y, dy, -2.0 - w, height + 2.0 + w, t0, t1)) return;
  // The clipped range spans at most the rectangle, so the count fits.
  const auto steps = std::max<std::int64_t>(1, std::int64_t(std::ceil((t1 - t0) * std::max(std::fabs(dx), std::fabs(dy)))));
  // The stamp's offsets: width 1 gives 0..0, width 2 gives 0..1, width 3 gives -1..1 and width 4
  // gives -1..2.
  const std::int32_t low = -((w - 1) / 2), high = w / 2;
  const bool blend = opacity < kOpaqueLine;
  // Inclusive, so both clipped ends are stamped. dx 10 and dy 3 give 10 steps and 11 stamps, one
  // per column.
  for (std::int64_t i = 0; i <= steps; ++i) {
    const double t = (t1 - t0) * double(i) / double(steps) + t0;
    const auto cx = std::int64_t(std::floor(p0.x + t * dx));
    const auto cy = std::int64_t(std::floor(p0.y + t * dy));
    const float z = storedDepth(p0.z + (p1.z - p0.z) * t);
    const std::int64_t rowFirst = std::max<std::int64_t>(cy + low, 0);
    const std::int64_t rowLast = std::min<std::int64_t>(cy + high, height - 1);
    const std::int64_t colFirst = std::max<std::int64_t>(cx + low, 0);
    const std::int64_t colLast = std::min<std::int64_t>(cx + high, width - 1);
    for (std::int64_t row = rowFirst; row <= rowLast; ++row)
      for (std::int64_t col = colFirst; col <= colLast; ++col) {
        const std::size_t k = std::size_t(row) * std::size_t(width) + std::size_t(col);
        // Lines never write depth, so they hide no later surface or line.
        if (!passes(mode, z, depth[k])) continue;
        coverage[k] = 1;
        float* rgb = &colour[3 * k];
        if (blend) {
          blendInto(rgb, c.red, c.green, c.blue, opacity);
        } else {
          rgb[0] = c.red, rgb[1] = c.green, rgb[2] = c.blue;
        }
      }
  }
}

// Joins consecutive points after moving them into view space, always with the visible test. Fewer
// than two points draw nothing.
void SampleBuffer::drawPolyline(const Polyline& points, const RasterView& view, Rgb c, double opacity,
                                std::int32_t lineWidth) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k)
    drawLine(view.view.transformPoint(points[k]), view.view.transformPoint(points[k + 1]), view, c, opacity,
             lineWidth, DepthMode::visible);
}

}  // namespace torv::render
