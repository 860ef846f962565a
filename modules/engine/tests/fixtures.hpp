#pragma once

#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine::fixture {

// A point-like entity of any kind: enough geometry to exercise the base.
class Marker : public Entity {
 public:
  explicit Marker(EntityType kind = EntityType::Point, math::Vector2 at = {}) : kind_(kind), at_(at) {}

  EntityType type() const override { return kind_; }
  math::Bounds2 bounds() const override {
    math::Bounds2 box;
    box.add(at_);
    return box;
  }
  void transform(const math::Matrix4& matrix) override { at_ = matrix.transformPoint(at_); }
  std::unique_ptr<Entity> clone() const override {
    auto copy = std::make_unique<Marker>(kind_, at_);
    copy->copyPropertiesFrom(*this, true);
    return copy;
  }
  double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  math::Vector2 closestPoint(math::Vector2) const override { return at_; }
  std::vector<math::Vector2> gripPoints() const override { return {at_}; }
  void moveGrip(std::size_t index, math::Vector2 target) override {
    if (index == 0) at_ = target;
  }

 private:
  EntityType kind_;
  math::Vector2 at_;
};

inline std::unique_ptr<Marker> marker(std::uint64_t handle = 0) {
  auto m = std::make_unique<Marker>();
  m->handle = handle;
  return m;
}

}  // namespace torv::engine::fixture
