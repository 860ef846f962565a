#pragma once

#include <functional>
#include <string_view>

#include "torv/math/vector.hpp"

namespace torv::engine {

class BlockTable;

// Where an arrowhead's pieces go: circles and arcs arrive as lines (outlines)
// or triangles (filled discs); nothing else is emitted.
struct ArrowheadSink {
  std::function<void(math::Vector2 from, math::Vector2 to)> line;
  std::function<void(math::Vector2 a, math::Vector2 b, math::Vector2 c)> triangle;
};

// Draws the arrowhead `name` (a built-in shape or a block of `blocks`) with
// its tip at `tip`; `direction` is the unit vector from the tip toward the
// tail and is used as given. Unknown names draw the default filled arrow.
void drawArrowhead(std::string_view name, math::Vector2 tip, math::Vector2 direction, double size,
                   const BlockTable* blocks, const ArrowheadSink& sink);

}  // namespace torv::engine
