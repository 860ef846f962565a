#pragma once

#include <memory>

#include "torv/engine/entity.hpp"
#include "torv/sketch/entity.hpp"

namespace torv::kest::interop {

// The drawing entity a sketch curve is written as, with every coordinate and
// length multiplied by `scale` and default common properties: a point, line,
// circle, arc (a circle when it turns fully), ellipse or spline entity.
[[nodiscard]] std::unique_ptr<engine::Entity> drawingEntityOf(const sketch::Entity& geometry, double scale);

}  // namespace torv::kest::interop
