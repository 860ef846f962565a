/*
 * Lays out multiline text into positioned pieces. `build` parses the content into runs and places
 * them in order with a pen at `x_`, wrapping before any word that would pass the wrap width. Each
 * piece is held as a draft tied to its line number, because a line's ascent, ink width and
 * alignment are known only once the line is complete. `finish` then computes line tops, splits
 * lines into columns, derives each line's horizontal offset from its alignment and the attachment
 * point, and shifts every draft to its final place. The builder keeps references to the parameters
 * and the measure, so both must outlive `build`.
 */
#include "torv/engine/mtext_layout.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

// Notation: h the base text height, rh a run's height (its factor x h), x
// the pen along the current line, W the wrap width. Lines are laid out top
// down from y 0 and shifted to the attachment point at the end.
namespace torv::engine {
namespace {

struct MTextLineState {
  double ascent = 0;
  double pitch = 0;  // the height that spaces this line from the next
  double descent = 0;
  double inkRight = 0;
  char align = 0;
  double hanging = 0;
  double startX = 0;
};

// A placed piece before the line it sits on is finished.
struct MTextDraft {
  MTextPiece piece;
  std::size_t line = 0;
  double lineHeight = 0;
  int verticalAlign = 0;
};

class LayoutBuilder {
 public:
  LayoutBuilder(const MTextLayoutParams& params, const MTextMeasure& measure) : p_(params), measure_(measure) {
    // Column width comes first, then box width; with neither, lines never wrap in practice.
    wrapWidth_ = p_.columnWidth > 0 ? p_.columnWidth : p_.width > 0 ? p_.width : 1e300;
    // The double modulo keeps the column in 0..2 even for attachment 0 or below. For example,
    // attachment 0 gives column 2 and row 0.
    attachColumn_ = ((p_.attachment - 1) % 3 + 3) % 3;
    attachRow_ = std::clamp((p_.attachment - 1) / 3, 0, 2);
  }

  MTextLayout build(std::string_view content) {
    out_.runs = parseMTextRuns(content);
    lines_.emplace_back();
    // Each entry records the run and the character offset in its text where a line begins.
    out_.lineStarts.emplace_back(0, 0);
    for (std::size_t j = 0; j < out_.runs.size(); ++j) place(j);
    finish();
    return std::move(out_);
  }

 private:
  bool leftAligned(const MTextRun& run) const {
    return run.paragraphAlign == 'l' || (run.paragraphAlign == 0 && attachColumn_ == 0);
  }
  double rightIndent(const MTextRun& run) const { return leftAligned(run) ? run.rightIndent : 0; }
  MTextLineState& line() { return lines_.back(); }

  void place(std::size_t j) {
    const MTextRun& run = out_.runs[j];
    if (run.isBreak) {
      newLine(true);
      // After a break, the next line begins at the following run.
      out_.lineStarts.emplace_back(j + 1, 0);
      return;
    }
    startPending(run);
    const double rh = run.heightFactor * p_.height;
    if (run.stackKind != 0) placeStack(j, rh);
    else if (!run.text.empty()) placeText(j, rh);
  }

  void newLine(bool paragraph) {
    x_ = 0;
    lineStart_ = 0;
    // Indents come from the first run placed on a line, so they are applied later, in
    // `startPending`.
    pending_ = true;
    firstLine_ = paragraph;
    lines_.emplace_back();
  }

  void startPending(const MTextRun& run) {
    if (!pending_) return;
    pending_ = false;
    double start = 0;
    if (leftAligned(run)) {
      // The first line of a paragraph gets the first indent plus the left indent; later lines get
      // only the left indent. With first −2, left 5 and scale 1, line one starts at 3, and later
      // lines start at 5 with a hanging value of −2.
      start = ((firstLine_ ? run.firstIndent : 0) + run.leftIndent) * p_.indentScale;
      if (!firstLine_) line().hanging = std::min(0.0, run.firstIndent) * p_.indentScale;
    }
    x_ = lineStart_ = line().startX = start;
  }

  // A wrap inside a paragraph, before run j or before the word at `offset`.
  void wrap(std::size_t j, std::size_t offset, bool insideRun) {
    newLine(false);
    out_.lineStarts.emplace_back(j, offset);
    // The tab count is cleared only on a wrap inside a run.
    if (insideRun) tabCount_ = 0;
    startPending(out_.runs[j]);
  }

  bool overflows(double advance, const MTextRun& run) const {
    // Nothing overflows at the start of a line, so a word wider than the line is placed there
    // rather than wrapping again and again.
    return x_ + advance > wrapWidth_ - rightIndent(run) && x_ > lineStart_;
  }

  void placeText(std::size_t j, double rh) {
    const MTextRun& run = out_.runs[j];
    // If even one character would not fit, the whole run moves to a new line before anything is
    // placed.
    if (overflows(measure_(run, "x", rh).advance, run)) wrap(j, 0, false);
    const double lineHeight = run.overline ? 1.2 * rh : rh;
    const std::string& text = run.text;
    std::string piece;
    double pieceStart = x_;
    std::size_t begin = 0;
    for (;;) {
      // Words are split at spaces and tabs. When no separator remains, `end` is the text's length.
      const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
      const std::string word = text.substr(begin, end - begin);
      const MTextPieceMeasure m = measure_(run, word, rh);
      if (overflows(m.advance, run)) {
        // The words collected so far stay on the old line; the current word starts the new one at
        // its offset in the run.
        closePiece(j, piece, pieceStart, rh, lineHeight);
        wrap(j, begin, begin > 0);
      }
      if (piece.empty()) pieceStart = x_;
      piece += word;
      if (m.hasInk) {
        line().inkRight = std::max(line().inkRight, x_ + m.inkRight);
        line().align = run.paragraphAlign;
      }
      line().descent = std::max(line().descent, m.descent);
      x_ += m.advance;
      if (end == text.size()) break;
      const double space = measure_(run, " ", rh).advance;
      // A space stays inside the piece. A tab closes the piece, so no piece contains a tab.
      if (text[end] == ' ') {
        piece.push_back(' ');
        x_ += space;
      } else {
        closePiece(j, piece, pieceStart, rh, lineHeight);
        tab(run, space);
      }
      begin = end + 1;
    }
    closePiece(j, piece, pieceStart, rh, lineHeight);
  }

  void tab(const MTextRun& run, double space) {
    const double indent = leftAligned(run) ? run.leftIndent * p_.indentScale : 0;
    const double step = 4 * p_.height;
    double stop = x_;
    if (leftAligned(run) && indent > x_ + 1e-9) stop = indent;
    else if (step > 0) stop = (std::floor(x_ / step + 1e-9) + 1) * step;
    if (tabCount_ == 0) tabStartX_ = x_;
    // Clamped: a hostile height or indent must not overflow the count.
    const double spans = std::round((stop - x_) / std::max(1e-12, space));
    tabCount_ = static_cast<int>(std::min<double>(INT_MAX, tabCount_ + std::max(1.0, std::isfinite(spans) ? spans : 1.0)));
    x_ = stop;
  }

  void closePiece(std::size_t j, std::string& text, double start, double rh, double lineHeight) {
    if (text.empty()) return;
    line().ascent = std::max(line().ascent, lineHeight);
    // A line's pitch is 4/3 of its tallest run.
    line().pitch = std::max(line().pitch, 4.0 / 3 * rh);
    MTextDraft d;
    d.piece.run = j;
    d.piece.text = std::move(text);
    d.piece.x = start;
    d.piece.width = x_ - start;
    d.piece.height = rh;
    d.piece.tabCount = tabCount_;
    d.piece.tabStartX = tabStartX_;
    // Cleared after being recorded, so each tab count belongs to one piece only.
    tabCount_ = 0;
    d.line = lines_.size() - 1;
    d.lineHeight = lineHeight;
    d.verticalAlign = out_.runs[j].verticalAlign;
    drafts_.push_back(std::move(d));
    text.clear();
  }

  void placeStack(std::size_t j, double rh) {
    const MTextRun& run = out_.runs[j];
    const MTextPieceMeasure top = measure_(run, run.stackTop, rh);
    const MTextPieceMeasure bottom = measure_(run, run.stackBottom, rh);
    // The stack layout's offsets are relative to the pen and to the baseline.
    const StackPlacement s = stackLayout(run, rh, top.advance, bottom.advance, top.inkRight, bottom.inkRight);
    if (overflows(s.width, run)) wrap(j, 0, false);
    line().ascent = std::max(line().ascent, s.height);
    line().pitch = std::max(line().pitch, s.height);
    addStackPart(j, run.stackTop, x_ + s.topX, s.topY, top.advance, rh, s.height);
    if (s.hasBar) {
      MTextDraft d = stackDraft(j, s.height);
      // Kind 1 marks the fraction bar, a segment from (x, y) to (x2, y2).
      d.piece.kind = 1;
      d.piece.x = x_ + s.barX1;
      d.piece.y = s.barY1;
      d.piece.x2 = x_ + s.barX2;
      d.piece.y2 = s.barY2;
      drafts_.push_back(std::move(d));
    }
    addStackPart(j, run.stackBottom, x_ + s.bottomX, s.bottomY, bottom.advance, rh, s.height);
    if (top.hasInk) inkStackPart(run, x_ + s.topX + top.inkRight);
    if (bottom.hasInk) inkStackPart(run, x_ + s.bottomX + bottom.inkRight);
    x_ += s.width;
  }

  MTextDraft stackDraft(std::size_t j, double stackHeight) const {
    MTextDraft d;
    d.piece.run = j;
    d.line = lines_.size() - 1;
    d.lineHeight = stackHeight;
    d.verticalAlign = out_.runs[j].verticalAlign;
    return d;
  }

  void addStackPart(std::size_t j, const std::string& text, double x, double y, double advance, double rh,
                    double stackHeight) {
    MTextDraft d = stackDraft(j, stackHeight);
    d.piece.text = text;
    d.piece.x = x;
    d.piece.y = y;
    d.piece.width = advance;
    d.piece.height = rh;
    drafts_.push_back(std::move(d));
  }

  void inkStackPart(const MTextRun& run, double right) {
    line().inkRight = std::max(line().inkRight, right);
    line().align = run.paragraphAlign;
  }

  void finish();
  std::vector<double> columnTops(const std::vector<double>& tops);

  const MTextLayoutParams& p_;
  const MTextMeasure& measure_;
  double wrapWidth_ = 0;
  int attachColumn_ = 0;
  int attachRow_ = 0;
  double x_ = 0;
  double lineStart_ = 0;
  bool pending_ = true;
  bool firstLine_ = true;
  int tabCount_ = 0;
  double tabStartX_ = 0;
  std::vector<MTextLineState> lines_;
  std::vector<MTextDraft> drafts_;
  MTextLayout out_;
};

// Assigns lines to columns; returns each line's top within its column.
std::vector<double> LayoutBuilder::columnTops(const std::vector<double>& tops) {
  const std::size_t n = lines_.size();
  out_.lineColumns.assign(n, 0);
  // Without a column width, every line stays in column 0 and keeps its top.
  if (p_.columnWidth <= 0) return tops;
  std::vector<double> within(n, 0);
  int column = 0;
  double columnTop = tops[0];
  for (std::size_t k = 1; k < n; ++k) {
    const bool nextAllowed = p_.dynamicColumns || column + 1 < p_.columnCount;
    // Dynamic columns with listed heights use one height per column, reusing the last entry for
    // later columns.
    const double columnHeight = p_.dynamicColumns && !p_.columnHeights.empty()
                                    ? p_.columnHeights[std::min<std::size_t>(column, p_.columnHeights.size() - 1)]
                                    : p_.columnHeight;
    // A line moves on when its bottom, measured from the top of the current column, would pass the
    // column height. The first line never moves. With fixed columns, the last column takes all
    // remaining lines.
    if (nextAllowed && tops[k] - columnTop + lines_[k].ascent > columnHeight + 1e-9) {
      ++column;
      columnTop = tops[k];
    }
    out_.lineColumns[k] = column;
    within[k] = tops[k] - columnTop;
  }
  // At least the fixed number of columns is reported, even if some are empty.
  out_.columnCount = std::max(column + 1, p_.dynamicColumns ? 1 : p_.columnCount);
  // A fixed column height replaces the measured height.
  if (p_.columnHeight > 0) out_.height = p_.columnHeight;
  return within;
}

void LayoutBuilder::finish() {
  const double h = p_.height;
  out_.lineCount = static_cast<int>(lines_.size());
  std::vector<double> pitches;
  pitches.reserve(lines_.size());
  for (MTextLineState& l : lines_) {
    // A line with no pieces gets the default ascent h and pitch 4h/3.
    if (!(l.ascent > 0)) {
      l.ascent = h;
      l.pitch = 4.0 / 3 * h;
    }
    pitches.push_back(l.pitch);
  }
  const std::vector<double> tops = mtextLineOffsets(pitches, h, p_.lineSpacing);
  // Measured as the top of the last line plus that line's ascent and descent.
  out_.height = tops.back() + lines_.back().ascent + lines_.back().descent;
  const std::vector<double> within = columnTops(tops);

  // Row 0 puts the top at y 0, row 1 centres the block, and row 2 puts its bottom at 0. Lines then
  // go downward from the anchor.
  const double anchor = attachRow_ == 0 ? 0 : attachRow_ == 1 ? out_.height / 2 : out_.height;
  out_.top = anchor;
  const bool columns = p_.columnWidth > 0;
  const double u = columns ? p_.columnWidth : std::max(p_.width, 0.0);
  const double pitch = columns ? p_.columnWidth + p_.columnGutter : 0;
  const double c = attachColumn_;
  std::vector<double> baseline(lines_.size());
  std::vector<double> offset(lines_.size());
  double lowest = 1e300;
  double highest = -1e300;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    const MTextLineState& l = lines_[k];
    baseline[k] = anchor - within[k] - l.ascent;
    const double number = l.align == 'l' ? 0 : l.align == 'c' ? 1 : l.align == 'r' ? 2 : c;
    // l, c and r count as 0, 1 and 2; unaligned lines follow the attachment column. With u 10, ink
    // 4 and centre alignment under column 0, the offset is 3. Left alignment under column 1 gives
    // −5.
    offset[k] = (u - l.inkRight) * number / 2 - c * u / 2 + out_.lineColumns[k] * pitch;
    lowest = std::min(lowest, offset[k]);
    highest = std::max(highest, offset[k] + l.inkRight);
  }
  if (columns) {
    out_.minX = -u * c / 2;
    out_.maxX = out_.columnCount * pitch + out_.minX - p_.columnGutter;
  } else if (u > 0) {
    out_.minX = -u * c / 2;
    out_.maxX = out_.minX + u;
  } else {
    // With neither a width nor columns, the horizontal extent comes from the ink alone.
    out_.minX = lowest;
    out_.maxX = highest;
  }

  out_.pieces.reserve(drafts_.size());
  for (MTextDraft& d : drafts_) {
    const MTextLineState& l = lines_[d.line];
    const double spare = l.ascent - d.lineHeight;
    // Vertical alignment 1 centres a shorter piece in the line's ascent, and 2 moves it to the
    // bottom.
    const double shift = d.verticalAlign == 1 ? spare / 2 : d.verticalAlign == 2 ? spare : 0;
    MTextPiece& piece = d.piece;
    piece.x += offset[d.line];
    // The tab start moves with its line so that it stays aligned with the piece.
    piece.tabStartX += offset[d.line];
    piece.y += baseline[d.line] + shift;
    if (piece.kind == 1) {
      piece.x2 += offset[d.line];
      piece.y2 += baseline[d.line] + shift;
    }
    piece.column = out_.lineColumns[d.line];
    piece.hangingIndent = l.hanging;
    out_.pieces.push_back(std::move(piece));
  }
}

}  // namespace

MTextLayout layoutMText(std::string_view content, const MTextLayoutParams& params, const MTextMeasure& measure) {
  return LayoutBuilder(params, measure).build(content);
}

}  // namespace torv::engine
