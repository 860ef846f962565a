// Text as sketch geometry: lines and three-point control splines, all held
// where they are as reference geometry, so the pieces of a letter meet by
// their geometry alone and need no constraints.
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/text.hpp"

namespace torv::kest::sketch {
namespace {

Entity entityOfPiece(const OutlinePiece& piece) {
  if (!piece.curved) return Line{piece.start, piece.end};
  return Spline{{piece.start, piece.control, piece.end}, false, {}};
}

}  // namespace

core::Result<std::vector<std::uint64_t>> addText(Sketch& sketch, const Font& font,
                                                 std::string_view text, const TextOptions& options) {
  auto outlines = textOutlines(font, text, options);
  if (core::isError(outlines)) return core::errorOf(outlines);
  Sketch working = sketch;
  std::vector<std::uint64_t> ids;
  for (const auto& loop : core::valueOf(outlines)) {
    for (const auto& piece : loop) {
      auto id = working.addEntity(entityOfPiece(piece), false);
      if (core::isError(id)) return core::errorOf(id);
      working.setReference(core::valueOf(id), true);
      ids.push_back(core::valueOf(id));
    }
  }
  sketch = std::move(working);
  return ids;
}

}  // namespace torv::kest::sketch
