#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/mtext_runs.hpp"

namespace torv::engine {

// All lengths in drawing units.
struct MTextLayoutParams {
  double height = 1.0;  // base text height h
  double width = 0;  // 0 or less: no wrapping
  int attachment = 1;  // 1 top left ... 9 bottom right
  double lineSpacing = 1.0;
  double columnWidth = 0;  // above 0 turns columns on
  double columnGutter = 0;
  double columnHeight = 0;
  std::vector<double> columnHeights;  // of dynamic columns; may be empty
  int columnCount = 0;  // of static columns
  bool dynamicColumns = false;
  double indentScale = 1.0;
};

struct MTextPieceMeasure {
  double advance = 0;
  double inkRight = 0;  // right edge of the ink from the piece's start
  bool hasInk = false;
  double descent = 0;  // ink depth below the baseline, not negative
};

// Measures a text of a run at a height; must not be empty.
using MTextMeasure = std::function<MTextPieceMeasure(const MTextRun&, const std::string&, double)>;

struct MTextPiece {
  std::uint8_t kind = 0;  // 0 text, 1 a bar or slash from (x, y) to (x2, y2)
  int column = 0;
  std::size_t run = 0;
  std::string text;  // empty for a bar
  double x = 0;
  double y = 0;
  double x2 = 0;
  double y2 = 0;
  double height = 0;  // run height; 0 for a bar
  double width = 0;  // advance; 0 for a bar
  int tabCount = 0;  // space widths spanned by the tabs before the piece
  double tabStartX = 0;
  double hangingIndent = 0;  // on continuation lines of a left-aligned paragraph
};

// In the text's own frame: x right, y up, the attachment point at 0.
struct MTextLayout {
  std::vector<MTextRun> runs;
  std::vector<MTextPiece> pieces;  // in the order they were made
  double height = 0;
  int lineCount = 0;
  double minX = 0;
  double maxX = 0;
  double top = 0;
  std::vector<std::pair<std::size_t, std::size_t>> lineStarts;  // (run index, byte offset)
  std::vector<int> lineColumns;
  int columnCount = 1;
};

// Lines, wrapped words, tabs, stacks and columns of a content; never fails.
[[nodiscard]] MTextLayout layoutMText(std::string_view content, const MTextLayoutParams& params,
                                      const MTextMeasure& measure);

}  // namespace torv::engine
