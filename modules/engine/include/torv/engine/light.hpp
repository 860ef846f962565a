#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/raw_group.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

enum class LightType : std::int32_t { Distant = 1, Point = 2, Spot = 3 };

// An extension record carried with a light: its key and its groups as read.
struct ExtensionEntry {
  std::string key;
  std::vector<RawGroup> groups;

  [[nodiscard]] bool operator==(const ExtensionEntry&) const = default;
};

// A light of a rendered view. A distant light has no place in the drawing:
// no box, no grips; a point light has its position; a spot light its
// position and target.
class LightEntity : public Entity {
 public:
  std::string name;
  std::int32_t lightType = static_cast<std::int32_t>(LightType::Point);
  bool on = true;
  std::uint32_t lightColor = 0xC2FFFFFF;  // packed colour: white
  std::int32_t lightAci = -1;  // -1: no colour index
  bool plotGlyph = false;
  double intensity = 1.0;
  math::Vector3 position;
  math::Vector3 target{0, 0, -1};
  std::int32_t attenuation = 0;
  bool useLimits = false;
  double limitStart = 1.0;  // of the attenuation
  double limitEnd = 10.0;
  double hotspot = 0.7853981633974483;  // 45 degrees
  double falloff = 0.8726646259971648;  // 50 degrees
  bool castShadows = true;
  std::int32_t shadowType = 0;
  std::int32_t shadowMapSize = 256;
  std::int32_t shadowSoftness = 1;
  std::int32_t version = 1;
  std::vector<ExtensionEntry> extension;

  LightEntity() = default;

  [[nodiscard]] bool isDistant() const noexcept { return lightType == static_cast<std::int32_t>(LightType::Distant); }

  [[nodiscard]] EntityType type() const override { return EntityType::Light; }
  // The position; empty for a distant light.
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // To the position; 1e300 for a distant light.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2) const override { return {position.x, position.y}; }
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Grip 0 moves the position, any other index the target; z is kept.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Takes the records over; `entries` is left empty.
  void setExtension(std::vector<ExtensionEntry>&& entries) { extension = std::move(entries); }
};

}  // namespace torv::engine
