#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/engine/color.hpp"
#include "torv/math/vector.hpp"

// Painting a sheet: the walk over a layout's entities that turns each into a
// few primitive calls on an abstract painter. Everything handed to a painter
// is in sheet millimetres, origin at the lower-left corner, y upwards,
// angles in radians counter-clockwise from +x.
namespace torv::kest::drawing {

class DrawingFile;

// How a stroke is drawn.
struct Pen {
  std::uint32_t colour = 0;  // 0xRRGGBB
  double width = 0;          // millimetres
  // Drawn, skipped, drawn ... from the start; empty for a continuous line,
  // else of even length.
  std::vector<double> dashes;
};

// One line of already decoded UTF-8 text.
struct TextRun {
  std::string text;
  math::Vector2 position;
  double height = 2.5;  // capital height, millimetres
  double angle = 0;     // of the baseline
  std::int32_t horizontal = 0;  // anchor at 0 the start, 1 the middle, 2 the end
  std::int32_t vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
  std::uint32_t colour = 0;     // 0xRRGGBB
};

// A raster picture stretched over a rectangle of the sheet.
struct ShadedPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // 0xAARRGGBB, row by row from the top row; alpha 255 is opaque.
  std::vector<std::uint32_t> pixels;
  math::Vector2 lower;
  math::Vector2 upper;
};

// The shaded picture of a placed view; nothing when it has none.
using ShadingFunction = std::function<std::optional<ShadedPicture>(const PlacedView&)>;

struct PaintOptions {
  bool black = false;  // every resolved colour black; pictures keep theirs
  ShadingFunction shading;  // may be empty
};

// What a block reference hands down to the entities inside it.
struct PaintState {
  math::Vector2 origin;
  std::array<double, 4> matrix{1, 0, 0, 1};  // m00, m01, m10, m11
  std::string layer = "0";  // what entities on layer "0" take
  engine::Color colour = engine::Color::fromIndex(7);  // what ByBlock entities take
  std::int16_t lineweight = -3;  // what ByBlock lineweights take

  // sqrt |det|: multiplies text heights, arrow sizes and linetype lengths.
  [[nodiscard]] double scale() const noexcept;
  // atan2(m10, m00): added to text angles.
  [[nodiscard]] double rotation() const noexcept;
};

// The primitives a sheet is painted with. They report no failure.
class SheetPainter {
 public:
  virtual ~SheetPainter() = default;
  // An open polyline; fewer than two points draw nothing.
  virtual void stroke(const std::vector<math::Vector2>& points, const Pen& pen) = 0;
  // All loops together under the even-odd rule; each closes back to its first point.
  virtual void fill(const std::vector<std::vector<math::Vector2>>& loops, std::uint32_t colour) = 0;
  virtual void text(const TextRun& run) = 0;
  virtual void image(const ShadedPicture& picture) = 0;
};

// Paints the layout named `sheet` (letter case ignored) and returns the
// sheet's width and height in millimetres; (0, 0) when the sheet list has no
// entry of exactly that name. No such layout: code 1 and no painter call.
[[nodiscard]] core::Result<math::Vector2> paintSheet(const DrawingFile& file, const std::string& sheet,
                                                     SheetPainter& painter, const PaintOptions& options);

[[nodiscard]] std::vector<math::Vector2> transformPoints(const std::vector<math::Vector2>& points,
                                                         const PaintState& state);

// The drawing's text codes resolved to UTF-8; mode as the engine's decoder
// takes it (0 single-line text, 1 multi-line text, 2 dimension text).
// Decorations are dropped.
[[nodiscard]] std::string decodedText(std::string_view text, std::int32_t mode);
// Millimetres, with the advance widths of Helvetica; every non-ASCII
// character counts as a digit's width.
[[nodiscard]] double measureTextWidth(std::string_view text, double height);
// The estimate dimensions are laid out with: 0.6 x height per code point of
// the text decoded as dimension text.
[[nodiscard]] double dimensionTextWidth(std::string_view text, double height);

}  // namespace torv::kest::drawing
