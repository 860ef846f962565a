#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A multileader: leader lines from arrowheads to one content, a multi-line
// text or a block. Its grips are the leader vertices, then the content
// position; its bounds add the text box and the arrowheads.
class MLeaderEntity : public Entity {
 public:
  enum Content : std::uint8_t { kNoContent = 0, kBlockContent = 1, kMTextContent = 2 };

  std::vector<std::vector<math::Vector2>> leaderLines;  // first point at the arrow
  std::uint8_t contentType = kNoContent;
  std::string textContent;
  std::string blockName;
  double contentPosX = 0;
  double contentPosY = 0;
  double landingGap = 2.0;
  double landingDistance = 8.0;
  double arrowSize = 2.0;
  double textHeight = 2.5;
  bool hasLanding = true;
  bool hasDogleg = true;
  std::string styleName = "Standard";
  std::optional<std::int32_t> propertyOverrideFlags;
  std::optional<std::int32_t> textColor;
  // The text layout's measurement of the content, in units of the text
  // height, and what it measured.
  double measuredWidthRatio = 0;
  double measuredHeightRatio = 0;
  std::string measuredText;
  std::string measuredStyle;
  bool measured = false;
  std::string measuredFontKey;

  MLeaderEntity() = default;
  // A leader when there are vertices; a text makes multi-line text content.
  MLeaderEntity(std::vector<math::Vector2> vertices, std::string text);

  void setLeaderLines(std::vector<std::vector<math::Vector2>> lines) { leaderLines = std::move(lines); }
  void addLeaderLine(std::vector<math::Vector2>&& line) { leaderLines.push_back(std::move(line)); }
  // A text that is not empty turns content of no kind into multi-line text.
  void setMTextContent(std::string text);
  // The same for a text that is written again, such as a callout's.
  void setText(std::string text) { setMTextContent(std::move(text)); }
  // A name that is not empty makes the content a block.
  void setContentBlock(std::string name);
  // The stored measurement while it still belongs to the content and style.
  [[nodiscard]] std::optional<std::pair<double, double>> cachedTextSize() const;
  void setMeasuredTextSize(std::pair<double, double> ratios, std::string fontKey);

  [[nodiscard]] math::Vector2 contentPosition() const noexcept { return {contentPosX, contentPosY}; }

  [[nodiscard]] EntityType type() const override { return EntityType::MLeader; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // As setContentBlock: a name that is not empty makes the content a block.
  void setBlockName(std::string name) { setContentBlock(std::move(name)); }
  void setStyleName(std::string name) { styleName = std::move(name); }
};

}  // namespace torv::engine
