#pragma once

#include <functional>
#include <string>

#include "torv/assembly/joint_tools.hpp"
#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::drawing::detail {

// Runs `step` on the design, or on a copy of it moved into the definition's
// stored position when it names one: the design itself is never changed.
template <class T>
core::Result<T> withPosition(const model::Design& design, const ViewDefinition& definition,
                             const std::function<core::Result<T>(const model::Design&)>& step) {
  if (definition.position.empty()) return step(design);
  model::Design copy(*design.registry);
  copy = design;
  const model::Position* found = nullptr;
  for (const auto& position : copy.positions) {
    if (position.name == definition.position) found = &position;
  }
  if (found == nullptr) return core::refused("the design has no position " + core::quoted(definition.position));
  auto applied = assembly::applyPosition(copy, found->id);
  if (core::isError(applied)) return core::errorOf(applied);
  // A feature that fails in the new position does not stop the view.
  if (copy.needsRegen()) (void)model::regenerate(copy);
  return step(copy);
}

}  // namespace torv::kest::drawing::detail
