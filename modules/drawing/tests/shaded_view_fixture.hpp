#pragma once

#include <string>

#include <gtest/gtest.h>

#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::drawing::shading_fixture {

// The view as a front end places it: its bounds and target from the curves
// computed for the definition.
inline PlacedView placedForShading(const model::Design& design, std::string name, ViewDefinition definition,
                                   math::Vector2 position = {}) {
  PlacedView view;
  view.name = std::move(name);
  view.position = position;
  auto curves = computeView(design, definition);
  EXPECT_FALSE(core::isError(curves)) << core::errorOf(curves).message;
  if (!core::isError(curves)) {
    view.bounds = core::valueOf(curves).bounds;
    view.target = core::valueOf(curves).target;
  }
  view.definition = std::move(definition);
  return view;
}

}  // namespace torv::kest::drawing::shading_fixture
