#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A section plane object: a section line in drawing space swept along a
// vertical direction. The 2D slots act on the section line's x and y.
class SectionEntity : public Entity {
 public:
  std::int32_t state = 1;
  std::int32_t flags = 0;  // bit value 4 flips the side the section looks at
  std::string name;
  math::Vector3 vertical{0, 0, 1};
  double topHeight = 0;
  double bottomHeight = 0;
  // The section plane's own transparency; the entity's is `transparency`.
  std::int32_t sectionTransparency = 70;
  std::uint32_t indicatorColor = 0xC3000009;  // packed colour: index 9
  std::vector<math::Vector3> vertices;  // the section line
  std::vector<math::Vector3> backLine;
  std::int32_t settingsType = 2;

  SectionEntity() = default;

  // The unit normal of the section plane, from the first segment and the
  // vertical, turned over by flag bit 4; (0, 1, 0) when they give none.
  [[nodiscard]] math::Vector3 viewDirection() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Section; }
  // The section line's vertices; the back line is left out.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // The heights scale with the cube root of the volume scale.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // On the section line; the query point itself without vertices.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The vertices, the back-line points, then with two vertices or more the
  // middle of the first segment and the direction grip in front of it.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // The middle grip moves every point; dragging the direction grip behind
  // the plane turns the section round and mirrors the back line.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Take the points over; the argument is left empty.
  void setVertices(std::vector<math::Vector3>&& points) { vertices = std::move(points); }
  void setBackLine(std::vector<math::Vector3>&& points) { backLine = std::move(points); }
};

}  // namespace torv::engine
