/*
 * Provides two services to the section writers. The first gives an image's pixel size, from its
 * stored size or else from a probe that a front end may install, with the probe's answers cached
 * per file path in the running write. The second puts a hatch ellipse edge given by two conjugate
 * half-axes into principal form and turns its parameters into the degree angles a hatch edge
 * records.
 */
#include "dxf_write_services.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dxf_write_sections.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/image.hpp"

namespace torv::io::dxf {
namespace {

// Copying the bytes as char8_t makes the path read as UTF-8 rather than in the platform's narrow
// encoding.
std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The stored path, then beside the output file: the path under its folder,
// then its file name alone.
ImagePixelCount probedPixelSize(const WriterContext& c, const std::string& stored) {
  // Without an installed probe, the size stays at the default 1 x 1.
  const ImageSizeProbe& probe = imageSizeProbe();
  if (!probe) return {};
  const std::filesystem::path path = pathFromUtf8(stored);
  // The stored path as is, then joined to the output folder (an absolute stored path stays
  // unchanged by the join), then its file name alone in that folder. The first answer with both
  // sides positive wins.
  const std::vector<std::filesystem::path> candidates{path, c.outputFolder / path, c.outputFolder / path.filename()};
  for (const auto& candidate : candidates) {
    const auto found = probe(candidate);
    if (found && found->width > 0 && found->height > 0) return *found;
  }
  return {};
}

double crossOf(math::Vector2 a, math::Vector2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

ImageSizeProbe& imageSizeProbe() {
  static ImageSizeProbe probe;
  return probe;
}

ImagePixelCount imagePixelSize(const engine::ImageEntity& image) {
  // The stored size is used only when both sides lie in 1 to INT32_MAX, so it fits the 32-bit
  // fields.
  if (image.pixelWidth >= 1 && image.pixelHeight >= 1 && image.pixelWidth <= INT32_MAX &&
      image.pixelHeight <= INT32_MAX) {
    return {static_cast<std::int32_t>(image.pixelWidth), static_cast<std::int32_t>(image.pixelHeight)};
  }
  WriterContext* c = currentWriter();
  if (c == nullptr || image.filePath.empty()) return {};
  const auto cached = c->imagePixelSizes.find(image.filePath);
  if (cached != c->imagePixelSizes.end()) return {cached->second.first, cached->second.second};
  const ImagePixelCount size = probedPixelSize(*c, image.filePath);
  // Misses are cached too, as 1 x 1, so each path is probed at most once per write.
  c->imagePixelSizes[image.filePath] = {size.width, size.height};
  return size;
}

PrincipalEllipse principalEllipse(const engine::HatchEllipseEdge& arc) {
  const math::Vector2 a = arc.u;
  const math::Vector2 b = arc.v;
  // phi is the turn at which centre + a cos t + b sin t is farthest from its centre, from tan 2phi
  // = 2 a·b / (|a|² - |b|²); rotating a and b by phi gives perpendicular axes u and v, and shifts
  // the parameters by phi. For a = (1, 0) and b = (0, 2): phi = pi/2, u = (0, 2), v = (-1, 0), the
  // parameters drop by pi/2 and the ratio is 0.5.
  const double phi = std::atan2(2 * (a.x * b.x + a.y * b.y), (a.x * a.x + a.y * a.y) - (b.x * b.x + b.y * b.y)) / 2;
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  math::Vector2 u{a.x * c + b.x * s, a.y * c + b.y * s};
  math::Vector2 v{b.x * c - a.x * s, b.y * c - a.y * s};
  double s0 = arc.t0 - phi;
  double s1 = arc.t1 - phi;
  // When v is the longer axis, a further quarter turn makes it the major axis and negates the old
  // u.
  if (v.length() > u.length()) {
    s0 -= std::numbers::pi / 2;
    s1 -= std::numbers::pi / 2;
    const math::Vector2 oldU = u;
    u = v;
    v = {-oldU.x, -oldU.y};
  }
  const double quotient = u.length() > 0 ? v.length() / u.length() : 1.0;
  // The ratio is capped at 1, and a zero-length major axis gives 1.
  const double ratio = u.length() > 0 && quotient < 1 ? quotient : 1.0;
  // A negative cross product means the parameter runs clockwise, so the parameters are negated to
  // run counter-clockwise.
  if (crossOf(u, v) < 0) {
    s0 = -s0;
    s1 = -s1;
  }
  return {arc.center, u, ratio, s0, s1};
}

EllipseEdge hatchEllipseEdge(const engine::HatchEllipseEdge& arc) {
  const PrincipalEllipse form = principalEllipse(arc);
  EllipseEdge edge{form.centre, form.majorAxis, form.ratio, 0, 360, form.endParameter >= form.startParameter};
  // Fullness is judged on the original parameters; a full edge keeps 0 to 360.
  const bool full = std::abs(std::abs(arc.t1 - arc.t0) - 2 * std::numbers::pi) < 1e-9;
  if (full) return edge;
  // The angle of the point at parameter p, in 0 to 360, e.g. ratio 0.5 and p = pi/4 gives
  // atan2(0.354, 0.707), about 26.57 degrees; clockwise edges negate p first.
  const auto degrees = [&](double p) {
    if (!edge.counterClockwise) p = -p;
    double angle = std::atan2(form.ratio * std::sin(p), std::cos(p)) * 180 / std::numbers::pi;
    if (angle < 0) angle += 360;
    return angle;
  };
  edge.startAngle = degrees(form.startParameter);
  edge.endAngle = degrees(form.endParameter);
  return edge;
}

}  // namespace torv::io::dxf
