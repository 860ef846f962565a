#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A flat or warped face of three or four corners in drawing space. The 2D
// operations work on the corners' x and y.
class Face3DEntity : public Entity {
 public:
  std::array<math::Vector3, 4> corners;
  std::int32_t edgeFlags = 0;  // invisible-edge bits, carried for the files

  Face3DEntity(math::Vector3 first, math::Vector3 second, math::Vector3 third, math::Vector3 fourth)
      : corners{first, second, third, fourth} {}

  // The fourth corner repeats the third within 1e-10 in x, y and z: three
  // edges and three grips.
  [[nodiscard]] bool isTriangle() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Face3D; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // To the nearest edge, not to the area inside.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Any of the four corners by index, its z kept.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Corner 0 to 3; other indexes change nothing.
  void setCorner(int index, const math::Vector3& point);
};

}  // namespace torv::engine
