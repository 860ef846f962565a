// Laying out a line of text: each letter's outline scaled so that a capital
// stands `height` tall, centred on its place along the baseline and turned to
// the baseline's direction there.
#include <cmath>
#include <numbers>
#include <string>

#include "text/text_decode.hpp"
#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/sketch/text.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using math::Vector2;

constexpr double kTextPi = std::numbers::pi;

// The length a path offers; negative when `along` is neither line nor arc.
double baselineLength(const Entity& along) {
  if (const auto* line = std::get_if<Line>(&along)) return math::distance(line->start, line->end);
  if (const auto* arc = std::get_if<Arc>(&along)) {
    double sweep = arc->end - arc->start;
    // Equal angles are a whole turn, not nothing.
    if (sweep <= 0) sweep = std::fmod(sweep, 2 * kTextPi) + 2 * kTextPi;
    return arc->radius * sweep;
  }
  return -1;
}

struct BaselinePlace {
  Vector2 point;
  double direction = 0;
};

BaselinePlace placeOnLine(const Line& line, double x, bool flipped) {
  Vector2 u = (line.end - line.start).normalized();
  if (flipped) return {line.end - u * x, std::atan2(-u.y, -u.x)};
  return {line.start + u * x, std::atan2(u.y, u.x)};
}

// Counter-clockwise from the start with the letters' tops toward the centre;
// flipped, clockwise from the end with their tops away from it.
BaselinePlace placeOnArc(const Arc& arc, double x, bool flipped) {
  double phi = flipped ? arc.end - x / arc.radius : arc.start + x / arc.radius;
  Vector2 point = arc.center + Vector2{std::cos(phi), std::sin(phi)} * arc.radius;
  return {point, flipped ? phi - kTextPi / 2 : phi + kTextPi / 2};
}

// Where the baseline is at distance x from its beginning, and its direction.
BaselinePlace placeAt(const TextOptions& options, double x) {
  if (options.along) {
    if (const auto* line = std::get_if<Line>(&*options.along)) return placeOnLine(*line, x, options.flipped);
    return placeOnArc(std::get<Arc>(*options.along), x, options.flipped);
  }
  return {options.at + Vector2{std::cos(options.angle), std::sin(options.angle)} * x, options.angle};
}

// A glyph's point (font units) in the sketch: scaled, centred on the
// placement and turned with it.
class GlyphFrame {
 public:
  GlyphFrame(BaselinePlace place, double scale, double width)
      : origin_(place.point),
        cos_(std::cos(place.direction)),
        sin_(std::sin(place.direction)),
        scale_(scale),
        halfWidth_(width / 2) {}

  [[nodiscard]] Vector2 map(Vector2 p) const {
    Vector2 local{scale_ * p.x - halfWidth_, scale_ * p.y};
    return origin_ + Vector2{cos_ * local.x - sin_ * local.y, sin_ * local.x + cos_ * local.y};
  }

 private:
  Vector2 origin_;
  double cos_;
  double sin_;
  double scale_;
  double halfWidth_;
};

core::Result<bool> checkTextOptions(std::string_view text, const TextOptions& options) {
  if (!(options.height > 1e-9) || !std::isfinite(options.height)) {
    return refused("the text's height must be more than zero");
  }
  if (text.empty()) return refused("there is no text");
  if (text.find_first_of("\n\r") != std::string_view::npos) return refused("the text must be one line");
  if (!options.along) return true;
  double length = baselineLength(*options.along);
  if (length < 0) return refused("text runs along a line or an arc");
  if (!(length > 1e-9)) return refused("what the text runs along has no length");
  return true;
}

}  // namespace

core::Result<std::vector<std::vector<OutlinePiece>>> textOutlines(const Font& font,
                                                                  std::string_view text,
                                                                  const TextOptions& options) {
  if (auto checked = checkTextOptions(text, options); core::isError(checked)) {
    return core::errorOf(checked);
  }
  const double scale = options.height / font.capHeight();
  std::vector<std::vector<OutlinePiece>> loops;
  double pen = 0;
  for (std::uint32_t code : detail::codePointsOf(text)) {
    auto glyph = font.glyph(code);
    if (core::isError(glyph)) return core::errorOf(glyph);
    double width = core::valueOf(glyph).advance * scale;
    const GlyphFrame frame(placeAt(options, pen + width / 2), scale, width);
    for (const auto& loop : core::valueOf(glyph).loops) {
      auto& placed = loops.emplace_back();
      for (const auto& piece : loop) {
        placed.push_back({frame.map(piece.start), frame.map(piece.control), frame.map(piece.end), piece.curved});
      }
    }
    pen += width + options.spacing;
  }
  double used = pen - options.spacing;
  if (options.along && used > baselineLength(*options.along) + 1e-9) {
    return refused("the text is longer than what it runs along (it is " + core::fixedText(used, 6) +
                   " mm long)");
  }
  if (loops.empty()) {
    return refused("the text has nothing to draw (the font has none of its characters, or they are all spaces)");
  }
  return loops;
}

}  // namespace torv::kest::sketch
