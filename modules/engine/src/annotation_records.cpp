// The multileader: its records, setters and the plain geometry over its
// defining points.

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"
#include "torv/engine/mleader.hpp"

namespace torv::engine {

using math::Vector2;

// A non-empty vertex list becomes the first leader line, and an empty one leaves no leader lines.
// Non-empty text sets the content type to MText.
MLeaderEntity::MLeaderEntity(std::vector<Vector2> vertices, std::string text) : textContent(std::move(text)) {
  if (!vertices.empty()) leaderLines.push_back(std::move(vertices));
  if (!textContent.empty()) contentType = kMTextContent;
}

// Only a leader with no content is promoted to MText. A block content keeps its type when text is
// set.
void MLeaderEntity::setMTextContent(std::string text) {
  textContent = std::move(text);
  if (!textContent.empty() && contentType == kNoContent) contentType = kMTextContent;
}

// An empty name stores the name but leaves the content type as it was.
void MLeaderEntity::setContentBlock(std::string name) {
  blockName = std::move(name);
  if (!blockName.empty()) contentType = kBlockContent;
}

// The cached ratios count only while the text and style still equal those recorded at measuring
// time. Any edit to either makes this return nothing, so bounds falls back to its estimate. The
// font key is not compared.
std::optional<std::pair<double, double>> MLeaderEntity::cachedTextSize() const {
  if (!measured || measuredText != textContent || measuredStyle != styleName) return std::nullopt;
  return std::pair{measuredWidthRatio, measuredHeightRatio};
}

// Records the current text and style as the keys that cachedTextSize checks, so set the text and
// style before calling this.
void MLeaderEntity::setMeasuredTextSize(std::pair<double, double> ratios, std::string fontKey) {
  measuredWidthRatio = ratios.first;
  measuredHeightRatio = ratios.second;
  measured = true;
  measuredText = textContent;
  measuredStyle = styleName;
  measuredFontKey = std::move(fontKey);
}

// The box is the union of every leader vertex, the content point, a text box when the content is
// non-empty MText, and an arrow square around each leader's first point.
math::Bounds2 MLeaderEntity::bounds() const {
  math::Bounds2 box;
  for (const auto& line : leaderLines)
    for (const Vector2& p : line) box.add(p);
  const Vector2 c = contentPosition();
  box.add(c);
  const double h = textHeight;
  if (contentType == kMTextContent && !textContent.empty()) {
    if (const auto size = cachedTextSize()) {
      // With height 2 and ratios (3, 1.5), this adds c+(6, 2) and, on the next line, c+(0, -1).
      box.add(c + Vector2{h * size->first, h});
      box.add(c + Vector2{0, h - h * size->second});
    } else {
      // Unmeasured: 0.6 of the height per byte, half a height below.
      box.add(c + Vector2{static_cast<double>(textContent.size()) * h * 0.6, h});
      // For example, 10 bytes at height 2 reach 12 along x, 2 above c and 1 below it.
      box.add(c - Vector2{0, h * 0.5});
    }
  }
  for (const auto& line : leaderLines) {
    if (line.empty()) continue;
    // A square with half side arrowSize around the first point of each line.
    box.add(line.front() + Vector2{arrowSize, arrowSize});
    box.add(line.front() - Vector2{arrowSize, arrowSize});
  }
  return box;
}

// Points are mapped by m, and the content point is written back through contentPosX/Y. Every
// length is multiplied by the one factor from inPlaneScale(m).
void MLeaderEntity::transform(const math::Matrix4& m) {
  for (auto& line : leaderLines) mapPoints(m, line);
  const Vector2 content = mapPoint(m, contentPosition());
  contentPosX = content.x;
  contentPosY = content.y;
  const double g = inPlaneScale(m);
  arrowSize *= g;
  textHeight *= g;
  landingGap *= g;
  landingDistance *= g;
}

// The text and style are copied before setMeasuredTextSize runs, because that call keys the cache
// to the copy's current text and style. Called earlier, the cache would not match and would be
// ignored.
std::unique_ptr<Entity> MLeaderEntity::clone() const {
  auto copy = std::make_unique<MLeaderEntity>();
  copy->leaderLines = leaderLines;
  copy->contentType = contentType;
  copy->textContent = textContent;
  copy->blockName = blockName;
  copy->contentPosX = contentPosX;
  copy->contentPosY = contentPosY;
  copy->landingGap = landingGap;
  copy->landingDistance = landingDistance;
  copy->arrowSize = arrowSize;
  copy->textHeight = textHeight;
  copy->hasLanding = hasLanding;
  copy->hasDogleg = hasDogleg;
  copy->styleName = styleName;
  copy->propertyOverrideFlags = propertyOverrideFlags;
  copy->textColor = textColor;
  if (measured) {
    copy->setMeasuredTextSize({measuredWidthRatio, measuredHeightRatio}, measuredFontKey);
  }
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// Starts from the content point, then tries every leader segment. A line with a single vertex adds
// no candidate, and ties keep the earlier point.
Vector2 MLeaderEntity::closestPoint(Vector2 p) const {
  Vector2 best = contentPosition();
  double bestDistance = math::distance(p, best);
  for (const auto& line : leaderLines) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Vector2 candidate = nearestOnSegment(line[i - 1], line[i], p, 1e-20);
      const double d = math::distance(p, candidate);
      if (d < bestDistance) {
        best = candidate;
        bestDistance = d;
      }
    }
  }
  return best;
}

// Grip numbering is every leader vertex in line order, then the content point last. moveGrip walks
// the same numbering.
std::vector<Vector2> MLeaderEntity::gripPoints() const {
  std::vector<Vector2> points;
  for (const auto& line : leaderLines) points.insert(points.end(), line.begin(), line.end());
  points.push_back(contentPosition());
  return points;
}

// The index is reduced by each line's size in turn. With lines of 3 and 2 vertices, index 4 is
// vertex 1 of the second line and index 5 is the content point. Any larger index moves nothing.
void MLeaderEntity::moveGrip(std::size_t index, Vector2 target) {
  for (auto& line : leaderLines) {
    if (index < line.size()) {
      line[index] = target;
      return;
    }
    index -= line.size();
  }
  if (index == 0) {
    contentPosX = target.x;
    contentPosY = target.y;
  }
}

}  // namespace torv::engine
