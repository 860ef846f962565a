// The multileader and the feature control frame: their records, setters
// and the plain geometry over their defining points.

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::engine {

using math::Vector2;

math::Bounds2 ToleranceEntity::bounds() const { return boxOfPoints({insertion}); }

void ToleranceEntity::transform(const math::Matrix4& m) { insertion = mapPoint(m, insertion); }

std::unique_ptr<Entity> ToleranceEntity::clone() const {
  auto copy = std::make_unique<ToleranceEntity>(insertion);
  copy->rows = rows;
  copy->textHeight = textHeight;
  copy->dimStyle = dimStyle;
  copy->rotation = rotation;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double ToleranceEntity::distanceTo(Vector2 p) const { return math::distance(p, insertion); }

void ToleranceEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) insertion = target;
}

MLeaderEntity::MLeaderEntity(std::vector<Vector2> vertices, std::string text) : textContent(std::move(text)) {
  leaderLines.push_back(std::move(vertices));
  if (!textContent.empty()) contentType = kMTextContent;
}

void MLeaderEntity::setMTextContent(std::string text) {
  textContent = std::move(text);
  if (!textContent.empty() && contentType == kNoContent) contentType = kMTextContent;
}

void MLeaderEntity::setContentBlock(std::string name) {
  blockName = std::move(name);
  if (!blockName.empty()) contentType = kBlockContent;
}

std::optional<std::pair<double, double>> MLeaderEntity::cachedTextSize() const {
  if (!measured || measuredText != textContent || measuredStyle != styleName) return std::nullopt;
  return std::pair{measuredWidthRatio, measuredHeightRatio};
}

void MLeaderEntity::setMeasuredTextSize(std::pair<double, double> ratios, std::string fontKey) {
  measuredWidthRatio = ratios.first;
  measuredHeightRatio = ratios.second;
  measured = true;
  measuredText = textContent;
  measuredStyle = styleName;
  measuredFontKey = std::move(fontKey);
}

math::Bounds2 MLeaderEntity::bounds() const { return boxOfPoints(gripPoints()); }

void MLeaderEntity::transform(const math::Matrix4& m) {
  for (auto& line : leaderLines) mapPoints(m, line);
  const Vector2 content = mapPoint(m, contentPosition());
  contentPosX = content.x;
  contentPosY = content.y;
}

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
  copy->measuredWidthRatio = measuredWidthRatio;
  copy->measuredHeightRatio = measuredHeightRatio;
  copy->measuredText = measuredText;
  copy->measuredStyle = measuredStyle;
  copy->measured = measured;
  copy->measuredFontKey = measuredFontKey;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 MLeaderEntity::closestPoint(Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<Vector2> MLeaderEntity::gripPoints() const {
  std::vector<Vector2> points;
  for (const auto& line : leaderLines) points.insert(points.end(), line.begin(), line.end());
  points.push_back(contentPosition());
  return points;
}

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
