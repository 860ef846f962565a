// Notation: L the screen length of a segment, A the distance walked along it,
// phase how far into the pattern the segment starts, total the pattern's length.
#include "torv/render/dashes.hpp"

#include <algorithm>
#include <cmath>

#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

double patternLength(const std::vector<double>& lengths) {
  double total = 0;
  for (double length : lengths) total += std::max(length, 0.0);
  return total;
}

// The element holding position u of the pattern and where it ends.
std::size_t elementAt(const std::vector<double>& lengths, double u, double& end) {
  double running = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    running += std::max(lengths[i], 0.0);
    if (running > u) {
      end = running;
      return i;
    }
  }
  end = running;
  return lengths.size() - 1;
}

// Appends the dashes of p..q and moves the phase past them.
void dashSegment(math::Vector3 p, math::Vector3 q, const RasterView& view, const std::vector<double>& lengths,
                 double total, double& phase, std::vector<Segment>& out) {
  const math::Vector3 sp = view.project(view.view.transformPoint(p));
  const math::Vector3 sq = view.project(view.view.transformPoint(q));
  const double length = std::hypot(sq.x - sp.x, sq.y - sp.y);
  // A segment off to infinity would be walked for ever: it has no dashes.
  if (!std::isfinite(length) || length < 1e-9) return;
  const math::Vector3 along = q - p;
  double walked = 0;
  do {
    const double u = std::fmod(walked + phase, total);
    double end = 0;
    const std::size_t i = elementAt(lengths, u, end);
    const double next = std::min(walked + std::max(1e-6, end - u), length);
    if (i % 2 == 0) out.push_back({p + along * (walked / length), p + along * (next / length)});
    walked = next;
  } while (walked < length);
  phase = std::fmod(length + phase, total);
}

}  // namespace

std::vector<double> dashPattern(std::uint32_t number) {
  switch (number) {
    case 2: return {6, 4};
    case 3: return {1, 3};
    case 4: return {3, 3};
    case 5: return {6, 3};
    case 6: return {12, 4};
    case 7: return {3, 2, 3, 6};
    case 8: return {6, 2, 6, 6};
    case 9: return {12, 2, 12, 6};
    case 10: return {6, 3, 12, 3};
    case 11: return {1, 8};
    default: return {};
  }
}

std::vector<Segment> dashPolylines(const std::vector<Polyline>& polylines, const RasterView& view,
                                   const std::vector<double>& lengths) {
  std::vector<Segment> out;
  const double total = patternLength(lengths);
  const bool solid = lengths.empty() || !(total > 0);
  for (const Polyline& line : polylines) {
    double phase = 0;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      if (solid) {
        out.push_back({line[k], line[k + 1]});
        continue;
      }
      dashSegment(line[k], line[k + 1], view, lengths, total, phase, out);
    }
  }
  return out;
}

}  // namespace torv::render
