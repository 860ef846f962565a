// A glyph as closed loops of straight and quadratic pieces, and its advance.
//
// TrueType contours alternate on-curve points with off-curve control points;
// two off-curve points in a row imply an on-curve point halfway between them.
#include <algorithm>
#include <cmath>

#include "text/font_bytes.hpp"
#include "text/font_data.hpp"
#include "torv/core/error.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using detail::RawContour;
using math::Vector2;

// Font units are whole numbers, halves at implied points, a little finer
// through a composite's scale: anything shorter is no length at all.
constexpr double kNoPieceLength = 1e-9;

Vector2 pointOf(const detail::RawPoint& p) { return {p.x, p.y}; }

Vector2 halfway(Vector2 a, Vector2 b) { return (a + b) * 0.5; }

// The walk's pieces before any is dropped.
std::vector<OutlinePiece> walkContour(const RawContour& points) {
  const std::size_t m = points.size();
  auto firstOn = std::find_if(points.begin(), points.end(), [](const auto& p) { return p.onCurve; });
  std::size_t startIndex = firstOn == points.end() ? 0 : std::size_t(firstOn - points.begin());
  const Vector2 start =
      firstOn == points.end() ? halfway(pointOf(points[0]), pointOf(points[1])) : pointOf(*firstOn);
  std::vector<OutlinePiece> pieces;
  Vector2 current = start;
  std::size_t consumed = 0;
  while (consumed < m) {
    const auto& p = points[(startIndex + consumed + 1) % m];
    if (p.onCurve) {
      pieces.push_back({current, current, pointOf(p), false});
      consumed += 1;
    } else {
      const auto& q = points[(startIndex + consumed + 2) % m];
      Vector2 end = q.onCurve ? pointOf(q) : halfway(pointOf(p), pointOf(q));
      pieces.push_back({current, pointOf(p), end, true});
      consumed += q.onCurve ? 2 : 1;
    }
    current = pieces.back().end;
  }
  if (math::distance(current, start) > kNoPieceLength) pieces.push_back({current, current, start, false});
  return pieces;
}

// Drops pieces of no length and straightens curves whose control lies on the
// line of their ends. A curve out to its control and back to where it began
// is dropped too: straightened it would be a line of no length, which a
// sketch refuses, and the whole text would fail with it.
std::optional<OutlinePiece> keptPiece(OutlinePiece piece) {
  double v = math::distance(piece.start, piece.end);
  if (v < kNoPieceLength) return std::nullopt;
  if (!piece.curved) {
    piece.control = piece.start;
    return piece;
  }
  double w = math::distance(piece.start, piece.control);
  double bend = std::fabs(math::cross(piece.control - piece.start, piece.end - piece.start));
  if (bend < std::max(v * w, 1.0) * 1e-9) {
    piece.curved = false;
    piece.control = piece.start;
  }
  return piece;
}

// Half an em when the font gives no width for the glyph.
double advanceOf(const Font::Data& font, std::uint32_t glyph) {
  if (font.metricCount == 0) return font.unitsPerEm / 2;
  detail::FontBytes in(font.bytes);
  std::uint64_t index = std::min<std::uint64_t>(font.metricCount - 1, glyph);
  std::uint16_t advance = in.u16(font.hmtx.offset + 4 * index);
  return in.sound() ? advance : font.unitsPerEm / 2;
}

}  // namespace

namespace detail {

std::vector<OutlinePiece> piecesOfContour(const RawContour& contour) {
  std::vector<OutlinePiece> kept;
  if (contour.size() < 2) return kept;
  for (const auto& piece : walkContour(contour)) {
    if (auto k = keptPiece(piece)) kept.push_back(*k);
  }
  return kept;
}

}  // namespace detail

core::Result<Font::Glyph> Font::glyph(std::uint32_t codePoint) const {
  if (!data_) return refused("there is no font");
  std::uint32_t index = detail::glyphIndexOf(*data_, codePoint);
  auto contours = detail::glyphContours(*data_, index);
  if (!contours) return refused("the font's outline of a character cannot be read");
  Glyph glyph;
  glyph.advance = advanceOf(*data_, index);
  for (const auto& contour : *contours) {
    auto loop = detail::piecesOfContour(contour);
    if (loop.size() >= 2) glyph.loops.push_back(std::move(loop));
  }
  return glyph;
}

}  // namespace torv::kest::sketch
