/*
 * Paints annotation entities onto the sheet painter: multileaders, tables and feature control
 * frames. Each one is mapped through a PaintState and drawn with a pen whose dashes are removed.
 * GD&T symbols are built from unit-square stroke and circle tables, scaled to a given side and
 * placed at a corner. FramePainter keeps the current row's vertical extent and lays out each
 * tolerance row left to right as boxes, symbols and text, advancing an x position in the frame's
 * own units.
 */
#include <cmath>
#include <numbers>

#include "sheet_paint_context.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Frame pens are capped at this width, millimetres.
constexpr double kFramePenCap = 0.25;

Pen solidPen(const SheetPaintContext& context, const engine::Entity& entity, const PaintState& state) {
  Pen pen = penFor(context, entity, state);
  // Clearing the dashes makes annotations stroke solid whatever linetype the entity carries.
  pen.dashes.clear();
  return pen;
}

Vector2 mapped(Vector2 p, const PaintState& state) { return transformPoints({p}, state).front(); }

// 25 points, every 15 degrees, around the box's centre; r a fraction of the side.
void strokeGdtCircle(SheetPaintContext& context, Vector2 corner, double side, double r, const Pen& pen) {
  std::vector<Vector2> points;
  for (int i = 0; i <= 24; ++i) {
    const double a = i * 15.0 * std::numbers::pi / 180;
    // Worked example: with r = 0.4 and side 10, the circle has radius 4 around corner + (5, 5).
    // Point 24 repeats point 0, which closes the loop.
    points.push_back(corner + Vector2{0.5 + r * std::cos(a), 0.5 + r * std::sin(a)} * side);
  }
  context.painter.stroke(points, pen);
}

// The arc of the profile symbols: 13 points around (0.5, 0.25), radius 0.4.
std::vector<Vector2> profileArc() {
  std::vector<Vector2> points;
  // The angles run from 0 to 180 degrees, so this is the upper half only. Letter 'd' closes it by
  // appending the first point again.
  for (int i = 0; i <= 12; ++i) {
    const double a = i * 15.0 * std::numbers::pi / 180;
    points.push_back({0.5 + 0.4 * std::cos(a), 0.25 + 0.4 * std::sin(a)});
  }
  return points;
}

using GdtStroke = std::vector<Vector2>;

// Each stroke is an open polyline in a unit square whose origin is the symbol's corner. Letters
// not listed here draw no strokes.
std::vector<GdtStroke> gdtStrokes(char letter) {
  switch (letter) {
    case 'a': return {{{0.8, 0.9}, {0.1, 0.1}, {0.9, 0.1}}};
    case 'b': return {{{0.5, 0.9}, {0.5, 0.1}}, {{0.1, 0.1}, {0.9, 0.1}}};
    case 'c': return {{{0.25, 0.25}, {0.95, 0.25}, {0.75, 0.75}, {0.05, 0.75}, {0.25, 0.25}}};
    case 'd': {
      auto arc = profileArc();
      arc.push_back(arc.front());
      return {arc};
    }
    case 'f': return {{{0.15, 0.1}, {0.55, 0.9}}, {{0.45, 0.1}, {0.85, 0.9}}};
    case 'g': return {{{0.05, 0.1}, {0.45, 0.9}}, {{0.55, 0.1}, {0.95, 0.9}}};
    case 'h': return {{{0.3, 0.1}, {0.7, 0.9}}, {{0.55, 0.85}, {0.7, 0.9}, {0.72, 0.72}}};
    case 'i': return {{{0.25, 0.2}, {0.75, 0.2}}, {{0.05, 0.5}, {0.95, 0.5}}, {{0.25, 0.8}, {0.75, 0.8}}};
    case 'j': return {{{0.5, 0.05}, {0.5, 0.95}}, {{0.05, 0.5}, {0.95, 0.5}}};
    case 'k': return {profileArc()};
    case 'n': return {{{0.15, 0.05}, {0.85, 0.95}}};
    case 't': return {{{0.2, 0.1}, {0.6, 0.9}}, {{0.45, 0.1}, {0.85, 0.9}}, {{0.1, 0.1}, {0.5, 0.1}}};
    case 'u': return {{{0.05, 0.5}, {0.95, 0.5}}};
    default: return {};
  }
}

// Circle radii of each letter, as fractions of the side.
std::vector<double> gdtCircles(char letter) {
  switch (letter) {
    case 'e': return {0.4};
    case 'g': case 'j': return {0.3};
    case 'l': case 'm': case 'p': case 's': return {0.45};
    case 'n': return {0.35};
    // Letter 'r' is two concentric circles.
    case 'r': return {0.4, 0.2};
    default: return {};
  }
}

char characteristicLetter(std::uint8_t code) {
  static constexpr char kLetters[] = "?rifbagceudkht";
  // Codes 1 to 13 index into the string, so code 1 gives 'r'. Code 0 and anything above 13 fall
  // back to 'j'.
  return code >= 1 && code <= 13 ? kLetters[code] : 'j';
}

// One feature control frame being painted: rows are laid out in the frame's
// own coordinates and mapped through the state.
struct FramePainter {
  SheetPaintContext& context;
  const PaintState& state;
  Pen pen;
  double b = 0;  // text height
  double yb = 0, yt = 0;  // the current row's bottom and top

  // Strokes a closed rectangle from x0 to x1, covering the current row between yb and yt.
  void strokeFrameBox(double x0, double x1) {
    context.painter.stroke(transformPoints({{x0, yb}, {x1, yb}, {x1, yt}, {x0, yt}, {x0, yb}}, state), pen);
  }
  double paintFrameText(const std::string& text, double x, double y) {
    TextRun run;
    run.text = decodedText(text, 0);
    run.position = mapped({x, y}, state);
    run.height = state.scale() * b;
    run.angle = state.rotation();
    run.vertical = 2;
    run.colour = pen.colour;
    context.painter.text(run);
    // The width is measured at the unscaled height b, so the caller can advance x in frame
    // coordinates.
    return measureTextWidth(run.text, b);
  }
  void symbol(char letter, Vector2 corner) { paintGdtSymbol(context, letter, mapped(corner, state), state.scale() * b, pen); }
  void row(const engine::ToleranceRow& row, double x0, double ym);
};

bool startsWithDiameterCode(const std::string& text) {
  return text.size() >= 3 && text[0] == '%' && text[1] == '%' && (text[2] == 'c' || text[2] == 'C');
}

void FramePainter::row(const engine::ToleranceRow& r, double x0, double ym) {
  // The first box is 2b wide and holds the characteristic symbol, a b-sized square inset b/2 and
  // centred on the row middle ym. For example, with b = 3.5 the box is 7 wide and the symbol
  // starts at x0 + 1.75.
  strokeFrameBox(x0, x0 + 2 * b);
  symbol(characteristicLetter(r.symbol), {x0 + b / 2, ym - b / 2});
  double x = x0 + 2.5 * b;
  std::string tolerance = r.toleranceValue;
  // A leading diameter code is stripped from the text and drawn as the 'n' symbol, with the text
  // shifted 1.1b to the right.
  if (startsWithDiameterCode(tolerance)) {
    tolerance.erase(0, 3);
    symbol('n', {x, ym - b / 2});
    x += 1.1 * b;
  }
  x += paintFrameText(tolerance, x, ym);
  // Material condition values 1 to 3 select 'm', 'l' or 's'. Any other value draws no symbol.
  if (r.toleranceMC >= 1 && r.toleranceMC <= 3) {
    x += 0.2 * b;
    symbol("?mls"[r.toleranceMC], {x, ym - b / 2});
    x += b;
  }
  // The tolerance box spans from the end of the symbol box to half a text height past the last
  // item drawn.
  strokeFrameBox(x0 + 2 * b, x + b / 2);
  double left = x + b / 2;
  for (const std::string* datum : {&r.datum1, &r.datum2, &r.datum3}) {
    if (datum->empty()) continue;
    const double w = measureTextWidth(*datum, b);
    // Each datum box is at least 2b wide, with its text centred. For example, with w = 1 and b =
    // 3.5 the width is 7 and the text starts 3 units in. Empty datums get no box.
    const double width = std::max(w + b, 2 * b);
    strokeFrameBox(left, left + width);
    TextRun run;
    run.text = decodedText(*datum, 0);
    run.position = mapped({(width - w) / 2 + left, ym}, state);
    run.height = state.scale() * b;
    run.angle = state.rotation();
    run.vertical = 2;
    run.colour = pen.colour;
    context.painter.text(run);
    left += width;
  }
}

// The left edge of column j, or the top edge of row i, with `count` sizes before it.
double sumOf(const std::vector<double>& sizes, std::size_t count) {
  double sum = 0;
  // The count is clamped to the number of sizes, so a span past the end sums only the sizes that
  // exist.
  for (std::size_t k = 0; k < count && k < sizes.size(); ++k) sum += sizes[k];
  return sum;
}

}  // namespace

void paintGdtSymbol(SheetPaintContext& context, char letter, Vector2 corner, double side, const Pen& pen) {
  for (const GdtStroke& stroke : gdtStrokes(letter)) {
    std::vector<Vector2> points;
    points.reserve(stroke.size());
    // Each unit-square point is scaled by side and offset by the corner, after which the circles
    // are drawn over the strokes.
    for (const Vector2& p : stroke) points.push_back(corner + p * side);
    context.painter.stroke(points, pen);
  }
  for (double r : gdtCircles(letter)) strokeGdtCircle(context, corner, side, r, pen);
  if (letter == 'l' || letter == 'm' || letter == 'p' || letter == 's') {
    TextRun run;
    // Letters l, m, p and s also show their uppercase letter, centred in the square at 0.55 of its
    // side.
    run.text = std::string(1, static_cast<char>(letter - 'a' + 'A'));
    run.position = corner + Vector2{0.5, 0.5} * side;
    run.height = 0.55 * side;
    run.horizontal = 1;
    run.vertical = 2;
    run.colour = pen.colour;
    context.painter.text(run);
  }
}

void paintMLeader(SheetPaintContext& context, const engine::MLeaderEntity& leader, const PaintState& state) {
  const Pen pen = solidPen(context, leader, state);
  for (const auto& line : leader.leaderLines) {
    if (line.size() < 2) continue;
    const auto points = transformPoints(line, state);
    context.painter.stroke(points, pen);
    // The arrowhead sits on the first point and points away from the second. Its length is the
    // scaled arrow size and its half-width is one sixth of that.
    const Vector2 t = points[0], u = points[1];
    const double length = math::distance(t, u);
    // A segment of zero length has no direction, so it gets no arrowhead and the division below is
    // avoided.
    if (length < 1e-9) continue;
    const Vector2 d = (t - u) / length;
    const double size = state.scale() * leader.arrowSize;
    const Vector2 base = t - d * size, across = Vector2{-d.y, d.x} * (size / 6);
    context.painter.fill({{t, base + across, base - across}}, pen.colour);
  }
  if (leader.textContent.empty()) return;
  const double h = leader.textHeight;
  // The offset is added after mapping, so it is in sheet units and is neither scaled nor rotated
  // with the leader.
  const Vector2 anchor = mapped({leader.contentPosX, leader.contentPosY}, state) + Vector2{1, h / 2};
  paintMText(context, leader.textContent, anchor, state.scale() * h, state.rotation(), pen.colour);
}

void paintTable(SheetPaintContext& context, const engine::TableEntity& table, const PaintState& state) {
  const Pen pen = solidPen(context, table, state);
  const std::size_t rows = table.rowHeights.size(), columns = table.colWidths.size();
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      const engine::TableCell& cell = table.cell(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
      // Cells covered by a merge are skipped, because the anchor cell draws the whole merged area.
      if (cell.isMerged) continue;
      // A merge count of 0 or less counts as 1, and the span is clamped to the table. For example,
      // j = 2 with mergeRight 3 in a 4-column table gives right = 4.
      const std::size_t right = std::min(columns, j + static_cast<std::size_t>(std::max(cell.mergeRight, 1)));
      const std::size_t below = std::min(rows, i + static_cast<std::size_t>(std::max(cell.mergeDown, 1)));
      const double x0 = table.insertion.x + sumOf(table.colWidths, j);
      const double x1 = table.insertion.x + sumOf(table.colWidths, right);
      // Rows stack downward from the insertion point, so y decreases as the row index grows.
      const double y0 = table.insertion.y - sumOf(table.rowHeights, i);
      const double y1 = table.insertion.y - sumOf(table.rowHeights, below);
      context.painter.stroke(transformPoints({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, state), pen);
      if (cell.content.empty()) continue;
      TextRun run;
      run.text = decodedText(cell.content, 1);
      run.position = mapped({(x0 + x1) / 2, (y0 + y1) / 2}, state);
      run.height = state.scale() * table.rowTextHeight(static_cast<std::int32_t>(i));
      run.angle = state.rotation();
      run.horizontal = 1;
      run.vertical = 2;
      run.colour = pen.colour;
      context.painter.text(run);
    }
  }
}

void paintTolerance(SheetPaintContext& context, const engine::ToleranceEntity& frame, const PaintState& state) {
  // The aggregate initialiser sets b to the text height, and yb and yt are set for each row in the
  // loop below.
  FramePainter painter{context, state, solidPen(context, frame, state), frame.textHeight};
  painter.pen.width = std::min(painter.pen.width, kFramePenCap);
  const double b = frame.textHeight;
  for (std::size_t k = 0; k < frame.rows.size(); ++k) {
    // Each row is 2b tall, and the insertion point sits at the middle of the first row. With b =
    // 2, row 0 spans y-2 to y+2 and row 1 spans y-6 to y-2, and each row's middle ym is yb + b.
    painter.yb = frame.insertion.y - b - 2 * b * static_cast<double>(k);
    painter.yt = painter.yb + 2 * b;
    painter.row(frame.rows[k], frame.insertion.x, painter.yb + b);
  }
}

}  // namespace torv::kest::drawing
