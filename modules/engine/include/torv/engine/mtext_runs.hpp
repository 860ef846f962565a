#pragma once

#include <string>
#include <string_view>
#include <vector>

// Multi-line text content cut into uniformly formatted runs, and the small
// pieces of geometry that its layout and its estimates share.
namespace torv::engine {

struct MTextRun {
  std::string text;  // UTF-8
  int color = -1;  // -1: the entity's
  std::string fontName;  // empty: the style's
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool overline = false;
  bool strikeThrough = false;
  double heightFactor = 1.0;  // of the entity's text height
  double widthFactor = 1.0;
  double oblique = 0;  // degrees
  double tracking = 1.0;
  // 0 none, 1 fraction with a bar, 2 stacked without a bar, 3 diagonal.
  int stackKind = 0;
  std::string stackTop;
  std::string stackBottom;
  int stackSeparator = 0;  // the separator character, or 0
  int verticalAlign = 0;  // 0 bottom, 1 middle, 2 top
  bool isBreak = false;  // a paragraph break and nothing else
  char paragraphAlign = 0;  // 0, 'l', 'c' or 'r'
  double firstIndent = 0;
  double leftIndent = 0;
  double rightIndent = 0;
};

// The runs of a content in content order; never fails.
[[nodiscard]] std::vector<MTextRun> parseMTextRuns(std::string_view content);

// The top of each line from the first line's 0 downwards, given the line
// heights, the text height and the spacing factor; `total`, when given,
// receives the last top plus the last height (0 without lines).
[[nodiscard]] std::vector<double> mtextLineOffsets(const std::vector<double>& lineHeights, double textHeight,
                                                   double spacing, double* total = nullptr);

// Where the parts of a stacked run go, relative to the stack's start on
// the baseline. A bar's ends share one y; a diagonal slash's do not.
struct StackPlacement {
  double topX = 0;
  double topY = 0;
  double bottomX = 0;
  double bottomY = 0;
  bool hasBar = false;
  double barX1 = 0;
  double barY1 = 0;
  double barX2 = 0;
  double barY2 = 0;
  double width = 0;
  double height = 0;
};

// `topAdvance`/`bottomAdvance` and `topInk`/`bottomInk` are the advances
// and right ink edges of the two parts measured at height `r`.
[[nodiscard]] StackPlacement stackLayout(const MTextRun& run, double r, double topAdvance, double bottomAdvance,
                                         double topInk, double bottomInk);

}  // namespace torv::engine
