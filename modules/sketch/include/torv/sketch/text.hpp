#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/sketch/font.hpp"
#include "torv/sketch/outline.hpp"

namespace torv::kest::sketch {

class Sketch;

// How a line of text is laid out in a sketch. Lengths in millimetres.
struct TextOptions {
  double height = 5;  // of a capital letter
  math::Vector2 at;  // where a free baseline begins
  double angle = 0;  // of a free baseline, radians counter-clockwise from the X axis
  // A copy of the line or arc the text follows instead of the free baseline.
  std::optional<Entity> along;
  // Along a path: from its other end, the letters standing the other way.
  bool flipped = false;
  double spacing = 0;  // added after every character
};

// The letters' outlines in sketch coordinates: the loops of the first
// character first. The text is UTF-8; malformed bytes draw as "?".
[[nodiscard]] core::Result<std::vector<std::vector<OutlinePiece>>> textOutlines(
    const Font& font, std::string_view text, const TextOptions& options);

// Adds the outlines as reference geometry with no constraints: straight pieces
// as lines, curved ones as three-point control splines. The ids come in the
// order of the pieces; the sketch changes only when the whole text was added.
[[nodiscard]] core::Result<std::vector<std::uint64_t>> addText(Sketch& sketch, const Font& font,
                                                              std::string_view text,
                                                              const TextOptions& options);

}  // namespace torv::kest::sketch
