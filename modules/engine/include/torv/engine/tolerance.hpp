#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// One row of a feature control frame. Material conditions are 0 to 3.
struct ToleranceRow {
  std::uint8_t symbol = 0;  // geometric characteristic, 0 to 13
  std::string toleranceValue;
  std::uint8_t toleranceMC = 0;
  std::string datum1;
  std::uint8_t datum1MC = 0;
  std::string datum2;
  std::uint8_t datum2MC = 0;
  std::string datum3;
  std::uint8_t datum3MC = 0;

  [[nodiscard]] bool operator==(const ToleranceRow&) const = default;
};

// A feature control frame of geometric tolerances. Until its frame layout
// comes, its geometry slots act on the insertion point alone.
class ToleranceEntity : public Entity {
 public:
  math::Vector2 insertion;
  std::vector<ToleranceRow> rows;
  double textHeight = 2.5;
  std::string dimStyle = "Standard";
  double rotation = 0;

  // One row with every number 0 and every text empty.
  explicit ToleranceEntity(math::Vector2 insertion) : insertion(insertion), rows(1) {}

  void setRows(std::vector<ToleranceRow> newRows) { rows = std::move(newRows); }
  void setDimStyle(std::string name) { dimStyle = std::move(name); }

  [[nodiscard]] EntityType type() const override { return EntityType::Tolerance; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2) const override { return insertion; }
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {insertion}; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
