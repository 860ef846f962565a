/*
 * Turns text entities and multi-line text into TextRuns for the painter. Contents are decoded from
 * the drawing's text codes into UTF-8, positions and heights are mapped through the paint state,
 * and alignment codes are kept only within the ranges the run accepts. measureTextWidth estimates
 * width with Helvetica advance widths, scaled so that the given height is the capital height.
 * paintMText splits the contents at "\P" breaks into runs stacked along the text's rotated
 * downward direction.
 */
#include <array>
#include <cmath>

#include "sheet_paint_context.hpp"
#include "torv/engine/text_codes.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

// Helvetica's advance widths in thousandths of the font size, codes 32 to
// 126 as WinAnsiEncoding maps them.
constexpr std::array<short, 95> kHelveticaWidths = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p to ~
// Every byte outside 32 to 126 that starts a character counts as a digit.
constexpr int kOtherWidth = 556;
// Helvetica's capital height in thousandths of the font size.
constexpr double kCapitalHeight = 0.718;
// Multi-line text: the first baseline one height below the anchor, each
// further one this many heights below the one before.
constexpr double kMTextLineStep = 1.6;

// Standard UTF-8 by code-point range: U+00D7 becomes C3 97.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Only 1 and 2 pass; every other value becomes 0.
std::int32_t runHorizontalOf(std::uint8_t justification) { return justification == 1 || justification == 2 ? justification : 0; }

// Only 1 to 3 pass; every other value becomes 0.
std::int32_t runVerticalOf(std::uint8_t justification) { return justification >= 1 && justification <= 3 ? justification : 0; }

}  // namespace

// mode goes straight to decodeTextCodes; this file passes 0 for single-line text and 1 for
// multi-line pieces.
std::string decodedText(std::string_view text, std::int32_t mode) {
  const engine::DecodedText decoded = engine::decodeTextCodes(text, mode);
  std::string out;
  out.reserve(decoded.codePoints.size());
  for (char32_t c : decoded.codePoints) appendUtf8(out, c);
  return out;
}

double measureTextWidth(std::string_view text, double height) {
  long long sum = 0;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // UTF-8 continuation bytes are skipped so each character counts once.
    if ((byte & 0xC0) == 0x80) continue;
    sum += byte >= 32 && byte <= 126 ? kHelveticaWidths[byte - 32] : kOtherWidth;
  }
  // Dividing by the capital height makes height the cap height: "A1" at 7.18 sums 1223, giving
  // 1.223 * 7.18 / 0.718 = 12.23.
  return static_cast<double>(sum) / 1000.0 * height / kCapitalHeight;
}

void paintText(SheetPaintContext& context, const engine::TextEntity& text, const PaintState& state) {
  TextRun run;
  run.text = decodedText(text.content, 0);
  run.position = transformPoints({text.position}, state).front();
  run.height = state.scale() * text.height;
  run.angle = state.rotation() + text.rotation;
  run.horizontal = runHorizontalOf(text.hAlign);
  run.vertical = runVerticalOf(text.vAlign);
  run.colour = resolveColour(context, text, state);
  context.painter.text(run);
}

void paintMText(SheetPaintContext& context, const std::string& contents, math::Vector2 anchor, double height,
                double angle, std::uint32_t colour) {
  // At angle 0 this is (0,-1); at pi/2 it is (1,0).
  const math::Vector2 down{std::sin(angle), -std::cos(angle)};
  std::size_t start = 0;
  for (int line = 0;; ++line) {
    const std::size_t end = contents.find("\\P", start);
    TextRun run;
    run.text = decodedText(std::string_view(contents).substr(start, end - start), 1);
    run.position = anchor + down * ((kMTextLineStep * line + 1) * height);
    run.height = height;
    run.angle = angle;
    run.colour = colour;
    context.painter.text(run);
    // Contents without a break give exactly one run; empty contents give one empty run.
    if (end == std::string::npos) return;
    // Skips the two characters of "\P".
    start = end + 2;
  }
}

}  // namespace torv::kest::drawing
