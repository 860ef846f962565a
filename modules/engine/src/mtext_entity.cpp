// Multi-line text: its plain lines, the size estimates of its content and
// the geometry slots over its content rectangle.

#include <algorithm>
#include <cmath>
#include <string_view>

#include "plane_math.hpp"
#include "torv/engine/mtext_runs.hpp"
#include "torv/engine/text_codes.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// The content rectangle in the text's own frame.
struct ContentRect {
  double x0 = 0;
  double x1 = 0;
  double y0 = 0;
  double y1 = 0;
};

ContentRect contentRectOf(const MTextEntity& text) {
  const double w = text.contentWidth();
  const double h = text.contentHeight();
  // Attachment values 1 to 9 map to a 3 × 3 grid. Attachment 5 gives column 1 and row 1, so the
  // rectangle is centred on the position. Row 0 hangs the rectangle below the position, and row 2
  // stands it above.
  const int a = static_cast<int>(text.attachment) - 1;
  const int column = a % 3;
  const int row = a / 3;
  const double x0 = column == 1 ? -w / 2 : (column == 2 ? -w : 0);
  const double top = row == 1 ? h / 2 : (row == 2 ? h : 0);
  return {x0, x0 + w, top - h, top};
}

// The own frame's y runs down the page when the normal points away.
double ySense(const MTextEntity& text) { return text.normal.z < 0 ? -1.0 : 1.0; }

Vector2 mtextTurned(Vector2 v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vector2 placedOf(const MTextEntity& text, Vector2 local) {
  // The y flip is applied before the rotation, so it acts in the text's own frame.
  return text.position + mtextTurned({local.x, ySense(text) * local.y}, text.rotation);
}

// These codes are dropped together with everything up to the next ';', or up to the end when no
// ';' follows.
bool dropsUpToSemicolon(char c) { return std::string_view("ACFHQSTWcfp").find(c) != std::string_view::npos; }

// These codes are dropped by themselves, without their following text.
bool dropsAlone(char c) { return std::string_view("KLObikol").find(c) != std::string_view::npos; }

}  // namespace

std::vector<std::string> MTextEntity::plainLines() const {
  // Starts with one empty line, so empty content gives a single empty string and text without
  // breaks gives one line.
  std::vector<std::string> lines(1);
  const std::string_view in = content;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '{' || c == '}') continue;
    // A backslash that is the final character is kept as an ordinary character.
    if (c != '\\' || i + 1 >= in.size()) {
      lines.back().push_back(c);
      continue;
    }
    const char code = in[++i];
    if (code == 'N' || code == 'P') {
      lines.emplace_back();
    } else if (code == '\\' || code == '{' || code == '}') {
      lines.back().push_back(code);
    } else if (code == '~') {
      lines.back().push_back(' ');
    } else if (dropsUpToSemicolon(code)) {
      const std::size_t end = in.find(';', i + 1);
      i = end == std::string_view::npos ? in.size() : end;
    } else if (!dropsAlone(code)) {
      lines.back().push_back('\\');
      lines.back().push_back(code);
    }
  }
  return lines;
}

double MTextEntity::contentHeight() const {
  struct Line {
    double text = 0;
    double height = 0;
  };
  const double h = height;
  std::vector<Line> lines(1);
  for (const MTextRun& run : parseMTextRuns(content)) {
    if (run.isBreak) {
      lines.emplace_back();
      continue;
    }
    const double r = h * run.heightFactor;
    double textHeight = r;
    double lineHeight = 4 * r / 3;
    if (run.stackKind == 3) {
      textHeight = lineHeight = 2 * r;
    } else if (run.stackKind != 0) {
      // A stack counts r for each non-empty half plus a gap of r/3. With r 3 and both halves
      // present, that is 3 + 1 + 3 = 7.
      textHeight = lineHeight = (run.stackTop.empty() ? 0 : r) + r / 3 + (run.stackBottom.empty() ? 0 : r);
    } else if (run.text.empty()) {
      // Empty plain runs do not raise the line.
      continue;
    }
    lines.back().text = std::max(lines.back().text, textHeight);
    lines.back().height = std::max(lines.back().height, lineHeight);
  }
  double total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A line with no measured text takes the default 4h/3.
    const double lineHeight = lines[i].text > 0 ? lines[i].height : 4 * h / 3;
    // Every line but the last adds a gap of h/3 and is scaled by the spacing factor. For h 3,
    // factor 1 and two plain lines, the total is (1 + 4) + 4 = 9.
    total += i + 1 < lines.size() ? (h / 3 + lineHeight) * lineSpacingFactor : lineHeight;
  }
  return total;
}

double MTextEntity::contentWidth() const {
  // An explicit width wins, then a cached factor. Failing both, the width is estimated at 0.6 ×
  // height per code point of the longest plain line.
  if (width > 0) return width;
  if (const auto factor = cachedWidthFactor()) return height * *factor;
  std::size_t longest = 0;
  for (const std::string& line : plainLines()) longest = std::max(longest, decodeTextCodes(line, 0).codePoints.size());
  return height * 0.6 * static_cast<double>(longest);
}

math::Bounds2 MTextEntity::bounds() const {
  const ContentRect r = contentRectOf(*this);
  math::Bounds2 box;
  for (const Vector2 corner : {Vector2{r.x0, r.y0}, Vector2{r.x1, r.y0}, Vector2{r.x1, r.y1}, Vector2{r.x0, r.y1}}) {
    box.add(placedOf(*this, corner));
  }
  return box;
}

Vector2 MTextEntity::closestPoint(Vector2 p) const {
  const ContentRect r = contentRectOf(*this);
  // The point is brought into the text's frame, clamped into the content rectangle, and placed
  // back, so a point inside the text maps to itself.
  const Vector2 local = mtextTurned(p - position, -rotation);
  return placedOf(*this, {clampTo(local.x, r.x0, r.x1), clampTo(ySense(*this) * local.y, r.y0, r.y1)});
}

void MTextEntity::transform(const math::Matrix4& m) {
  const Vector2 moved = mapPoint(m, position);
  // These are the images of unit steps along and across the text. Their lengths give the
  // horizontal and vertical scale factors.
  const Vector2 x = mapPoint(m, position + Vector2{std::cos(rotation), std::sin(rotation)}) - moved;
  const Vector2 u = mapPoint(m, position + Vector2{-std::sin(rotation), std::cos(rotation)}) - moved;
  position = moved;
  rotation = std::atan2(x.y, x.x);
  const double sx = x.length();
  const double sy = u.length();
  width *= sx;
  columns.width *= sx;
  columns.gutter *= sx;
  height *= sy;
  for (double& each : columns.heights) each *= sy;
  definedHeight *= sy;
  // A negative cross product means the map mirrors. Flipping the normal flips `ySense`, so the
  // text's down direction follows the mirror.
  if (x.x * u.y - x.y * u.x < 0) normal = {-normal.x, -normal.y, -normal.z};
}

std::unique_ptr<Entity> MTextEntity::clone() const {
  auto copy = std::make_unique<MTextEntity>(position, width, height, content);
  copy->rotation = rotation;
  copy->attachment = attachment;
  copy->lineSpacingFactor = lineSpacingFactor;
  copy->textStyle = textStyle;
  copy->bgFlags = bgFlags;
  copy->bgColor = bgColor;
  copy->bgScale = bgScale;
  copy->bgTransparency = bgTransparency;
  copy->columns = columns;
  copy->definedHeight = definedHeight;
  // The cached width and its key are copied only when a cached factor exists.
  if (cachedWidthFactor()) {
    copy->cacheWidthFactor(cachedWidth, cachedFont);
    copy->measuredKey = measuredKey;
  }
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double MTextEntity::distanceTo(Vector2 p) const { return Entity::distanceTo(p); }

void MTextEntity::moveGrip(std::size_t index, Vector2 target) {
  // Grip 0 is the insertion position. Any other index is ignored.
  if (index == 0) position = target;
}

}  // namespace torv::engine
