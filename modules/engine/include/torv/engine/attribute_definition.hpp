#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// The template of a block attribute, a member of a block's entities. Its
// geometry is the box its tag's text would fill, estimated at 0.6 of the
// text height per byte, so that a definition is found and boxed without a
// font.
class AttributeDefinitionEntity : public Entity {
 public:
  std::string tag;
  std::string prompt;
  std::string defaultValue;
  math::Vector2 position;  // insertion point
  double textHeight = 2.5;
  double rotation = 0;
  std::string textStyle = "Standard";
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  std::uint8_t hAlign = 0;  // 0 left, 1 centre, 2 right
  std::uint8_t vAlign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
  bool backward = false;
  bool upsideDown = false;
  std::optional<double> widthFactor;
  std::optional<double> oblique;

  void setPrompt(std::string text) { prompt = std::move(text); }
  void setDefaultValue(std::string text) { defaultValue = std::move(text); }
  void setTextStyle(std::string name) { textStyle = std::move(name); }

  [[nodiscard]] EntityType type() const override { return EntityType::AttributeDefinition; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Mirroring turns the text by pi and writes it backward, so it stays
  // readable where it lands.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {position}; }
  // Its one grip, whatever the index, moves the position.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Text generation flags: backward from 2, upside down from 4; other bits
  // are ignored.
  void setGenerationFlags(std::int32_t flags);
};

}  // namespace torv::engine
