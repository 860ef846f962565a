// The feature control frame: its text with GD&T font codes, the layout of
// its rows and compartments, and the geometry slots over that layout.

#include <algorithm>
#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/text_codes.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// A GD&T run opens with this prefix and ends at the next '}'.
constexpr std::string_view kGdtOpen = "{\\Fgdt;";
// Separates the compartments of a row.
constexpr std::string_view kFieldSeparator = "%%v";

// The GD&T font character of each characteristic code; position's for others.
char characteristicGlyph(std::uint8_t code) {
  static constexpr std::string_view kGlyphs = "jrifbagceudkht";
  // Codes past the table fall back to the glyph of code 0.
  return code < kGlyphs.size() ? kGlyphs[code] : 'j';
}

// Conditions 1 to 3 each become a one-glyph GD&T run; any other value adds nothing.
std::string conditionText(std::uint8_t condition) {
  switch (condition) {
    case 1: return "{\\Fgdt;m}";
    case 2: return "{\\Fgdt;l}";
    case 3: return "{\\Fgdt;s}";
    default: return {};
  }
}

// True for values such as "%%c0.5", and also for a bare "%%c" or "%%C".
bool startsWithDiameterCode(const std::string& value) {
  return value.size() > 2 && value[0] == '%' && value[1] == '%' && (value[2] == 'c' || value[2] == 'C');
}

// Advance and ink of a piece, per the measure when it answers, else 0.6 h
// per code point with the ink filling the advance.
struct PieceSize {
  double advance = 0;
  double inkLeft = 0;
  double inkRight = 0;
  bool ink = false;
};

// GD&T pieces are measured as raw UTF-8 code points in the gdt font, and plain pieces are decoded
// first and measured in the given plain spec.
PieceSize measurePiece(const FramePiece& piece, double h, const TextFontSpec& plain) {
  const std::u32string points = piece.gdt ? utf8CodePoints(piece.text) : decodeTextCodes(piece.text, 0).codePoints;
  const TextMeasure& measure = defaultTextMeasure();
  if (measure) {
    if (const auto extents = measure(piece.gdt ? gdtFontSpec() : plain, points)) {
      return {extents->advance * h, extents->minX * h, extents->maxX * h, extents->hasInk};
    }
  }
  const double advance = 0.6 * h * static_cast<double>(points.size());
  return {advance, 0, advance, !points.empty()};
}

// Pieces are laid end to end, and the cell is the ink span plus h, so that h/2 of margin sits on
// each side; a cell without ink is h wide.
FrameCell layoutCell(std::string_view field, double left, double h, const TextFontSpec& plain) {
  FrameCell cell;
  cell.left = left;
  cell.pieces = splitGdtPieces(field);
  std::vector<double> offsets;
  double along = 0;
  double inkMin = 0;
  double inkMax = 0;
  bool anyInk = false;
  for (const FramePiece& piece : cell.pieces) {
    const PieceSize size = measurePiece(piece, h, plain);
    offsets.push_back(along);
    if (size.ink) {
      inkMin = anyInk ? std::min(inkMin, along + size.inkLeft) : along + size.inkLeft;
      inkMax = anyInk ? std::max(inkMax, along + size.inkRight) : along + size.inkRight;
      anyInk = true;
    }
    along += size.advance;
  }
  cell.right = left + (inkMax - inkMin) + h;
  // Shifts every piece so that the leftmost ink starts h/2 past the cell's left edge; for example
  // fallback pieces "A" and "0.1" at h 1 get x = left + 0.5 and left + 1.1, and right = left +
  // 3.4.
  for (std::size_t k = 0; k < cell.pieces.size(); ++k) cell.pieces[k].x = left + h / 2 - inkMin + offsets[k];
  return cell;
}

Vector2 turnedBy(Vector2 v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// Rows are joined by '\n'; a row holds the characteristic glyph, then the value with its
// condition, then three datum compartments. A row with symbol 0, value 0.1 and no datums gives
// "{\Fgdt;j}%%v0.1%%v%%v%%v%%v", whose empty fields the layout skips.
std::string toleranceText(const std::vector<ToleranceRow>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ToleranceRow& row = rows[i];
    if (i > 0) text += '\n';
    std::string value = row.toleranceValue;
    // The three-character diameter code is replaced by the GD&T diameter glyph run.
    if (startsWithDiameterCode(value)) value.replace(0, 3, "{\\Fgdt;n}");
    text += std::string(kGdtOpen) + characteristicGlyph(row.symbol) + "}";
    text += std::string(kFieldSeparator) + value + conditionText(row.toleranceMC);
    text += kFieldSeparator;
    const std::pair<const std::string*, std::uint8_t> datums[] = {
        {&row.datum1, row.datum1MC}, {&row.datum2, row.datum2MC}, {&row.datum3, row.datum3MC}};
    for (const auto& [datum, condition] : datums) {
      text += std::string(kFieldSeparator) + *datum;
      // An empty datum gets no condition glyph even when its condition is set.
      if (!datum->empty()) text += conditionText(condition);
    }
  }
  return text;
}

// n separators give n + 1 parts, with empty parts kept for leading, trailing or adjacent
// separators.
std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + separator.size()) {
    parts.emplace_back(text.substr(from, at - from));
  }
  parts.emplace_back(text.substr(from));
  return parts;
}

// Text between "{\Fgdt;" and the next '}' becomes a GD&T piece, even when empty, and everything
// else is merged into plain pieces; an opening without a closing '}' stays plain to the end. For
// example "{\Fgdt;n}0.5" gives GD&T "n" and then plain "0.5".
std::vector<FramePiece> splitGdtPieces(std::string_view field) {
  std::vector<FramePiece> pieces;
  std::string plain;
  const auto flushPlain = [&] {
    if (!plain.empty()) pieces.push_back({std::move(plain), false, 0});
    // Resets the moved-from string to a known empty state before it is appended to again.
    plain.clear();
  };
  std::size_t at = 0;
  while (at < field.size()) {
    const std::size_t open = field.find(kGdtOpen, at);
    const std::size_t close = open == std::string_view::npos ? open : field.find('}', open + kGdtOpen.size());
    if (close == std::string_view::npos) {
      plain += field.substr(at);
      break;
    }
    plain += field.substr(at, open - at);
    flushPlain();
    pieces.push_back({std::string(field.substr(open + kGdtOpen.size(), close - open - kGdtOpen.size())), true, 0});
    at = close + 1;
  }
  flushPlain();
  return pieces;
}

TextFontSpec textFontSpec() { return {"txt.shx", "", 1.0, 0}; }

TextFontSpec gdtFontSpec() { return {"gdt.shx", "", 1.0, 0}; }

// Row k spans from top h - 2hk down 2h, with its baseline 1.5h below the top; for example at h 1,
// row 0 runs from 1 to -1 and row 1 from -1 to -3.
std::vector<FrameRow> layoutToleranceFrame(std::string_view text, double h, const TextFontSpec& plain) {
  std::string lines(text);
  // Rewrites each "^J" to a newline before splitting, so both forms start a new row.
  for (std::size_t at = lines.find("^J"); at != std::string::npos; at = lines.find("^J", at + 1)) {
    lines.replace(at, 2, "\n");
  }
  std::vector<FrameRow> rows;
  for (std::string& line : splitText(lines, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FrameRow row;
    const double k = static_cast<double>(rows.size());
    row.top = h - 2 * h * k;
    row.bottom = row.top - 2 * h;
    row.baseline = row.top - 1.5 * h;
    double left = 0;
    for (const std::string& field : splitText(line, kFieldSeparator)) {
      // Empty compartments take no space, so cells sit edge to edge in order.
      if (field.empty()) continue;
      row.cells.push_back(layoutCell(field, left, h, plain));
      left = row.cells.back().right;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Measures with the fixed txt.shx spec, and is never narrower than one text height.
double ToleranceEntity::frameWidth() const {
  double width = textHeight;
  for (const FrameRow& row : layoutToleranceFrame(toleranceText(rows), textHeight, textFontSpec())) {
    if (!row.cells.empty()) width = std::max(width, row.cells.back().right);
  }
  return width;
}

Vector2 ToleranceEntity::toWorld(Vector2 local) const { return insertion + turnedBy(local, rotation); }

std::array<Vector2, 4> ToleranceEntity::frameCorners() const {
  const double w = frameWidth();
  const double h = textHeight;
  // A frame without rows still spans one row; for example two rows at h 1 put the bottom at -3.
  const double bottom = h - 2 * h * static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  return {toWorld({0, h}), toWorld({w, h}), toWorld({w, bottom}), toWorld({0, bottom})};
}

math::Bounds2 ToleranceEntity::bounds() const {
  math::Bounds2 box;
  for (const Vector2 corner : frameCorners()) box.add(corner);
  return box;
}

void ToleranceEntity::transform(const math::Matrix4& m) {
  const Vector2 moved = mapPoint(m, insertion);
  const Vector2 direction = mapPoint(m, insertion + Vector2{std::cos(rotation), std::sin(rotation)}) - moved;
  insertion = moved;
  // A degenerate image of the direction keeps the old rotation.
  if (direction.length() > 1e-12) rotation = std::atan2(direction.y, direction.x);
  textHeight *= inPlaneScale(m);
}

std::unique_ptr<Entity> ToleranceEntity::clone() const {
  auto copy = std::make_unique<ToleranceEntity>(insertion);
  copy->rows = rows;
  copy->textHeight = textHeight;
  copy->dimStyle = dimStyle;
  copy->rotation = rotation;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// Works in the frame's own turned coordinates, where the frame runs from 0 to its width and from
// bottom to h.
Vector2 ToleranceEntity::closestPoint(Vector2 q) const {
  const double w = frameWidth();
  const double h = textHeight;
  const double bottom = h - 2 * h * static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  const Vector2 local = turnedBy(q - insertion, -rotation);
  const Vector2 clamped{clampTo(local.x, 0, w), clampTo(local.y, bottom, h)};
  if (clamped.x != local.x || clamped.y != local.y) return toWorld(clamped);
  // Inside: onto the nearest edge, left, right, top, bottom winning ties in that order.
  const double toEdge[] = {local.x, w - local.x, h - local.y, local.y - bottom};
  const auto nearest = std::min_element(std::begin(toEdge), std::end(toEdge)) - std::begin(toEdge);
  switch (nearest) {
    case 0: return toWorld({0, local.y});
    case 1: return toWorld({w, local.y});
    case 2: return toWorld({local.x, h});
    default: return toWorld({local.x, bottom});
  }
}

// Points inside or on the frame are at distance 0, even though closestPoint moves them onto an
// edge.
double ToleranceEntity::distanceTo(Vector2 q) const {
  const double w = frameWidth();
  const double h = textHeight;
  const double bottom = h - 2 * h * static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  const Vector2 local = turnedBy(q - insertion, -rotation);
  if (local.x >= 0 && local.x <= w && local.y >= bottom && local.y <= h) return 0;
  return math::distance(q, closestPoint(q));
}

// The second grip sits at the frame's width along local y 0, the insertion point's level.
std::vector<Vector2> ToleranceEntity::gripPoints() const { return {insertion, toWorld({frameWidth(), 0})}; }

void ToleranceEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) {
    insertion = target;
    return;
  }
  // Any grip other than 0 moves the whole frame so that the width grip lands on the target.
  insertion = insertion + (target - toWorld({frameWidth(), 0}));
}

}  // namespace torv::engine
