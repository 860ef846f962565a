#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/text_metrics.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// One row of a feature control frame. Material conditions are 0 to 3.
struct ToleranceRow {
  std::uint8_t symbol = 0;  // geometric characteristic, 0 to 13
  std::string toleranceValue;
  std::uint8_t toleranceMC = 0;
  std::string datum1;
  std::uint8_t datum1MC = 0;
  std::string datum2;
  std::uint8_t datum2MC = 0;
  std::string datum3;
  std::uint8_t datum3MC = 0;

  [[nodiscard]] bool operator==(const ToleranceRow&) const = default;
};

// A piece of a frame's field: GD&T font characters or plain text.
struct FramePiece {
  std::string text;
  bool gdt = false;
  double x = 0;  // where it is drawn on the row's baseline, frame coordinates
};

// A compartment of a frame's row, from `left` to `right`.
struct FrameCell {
  double left = 0;
  double right = 0;
  std::vector<FramePiece> pieces;
};

struct FrameRow {
  double top = 0;
  double bottom = 0;
  double baseline = 0;
  std::vector<FrameCell> cells;
};

// The frame text of the rows: per row the characteristic's glyph, the
// tolerance with its condition, an empty second tolerance and three datums,
// separated by "%%v"; rows by line feeds.
[[nodiscard]] std::string toleranceText(const std::vector<ToleranceRow>& rows);
// The rows and compartments of a frame text at text height `h`, measured with
// the process-wide text measure when one is installed; empty fields take no
// compartment.
[[nodiscard]] std::vector<FrameRow> layoutToleranceFrame(std::string_view text, double h, const TextFontSpec& plain);
// "{\Fgdt;" ... "}" pieces and the plain text between them, in order.
[[nodiscard]] std::vector<FramePiece> splitGdtPieces(std::string_view field);
// The parts between the separators, empty ones kept; a text without the
// separator is one part. The separator must not be empty.
[[nodiscard]] std::vector<std::string> splitText(std::string_view text, std::string_view separator);
// The fonts frame text is measured in: "txt.shx" and "gdt.shx".
[[nodiscard]] TextFontSpec textFontSpec();
[[nodiscard]] TextFontSpec gdtFontSpec();

// A feature control frame of geometric tolerances. The insertion point is the
// left end of the middle line of the first row; each row is 2 x textHeight
// high, and the frame is as wide as its widest row.
class ToleranceEntity : public Entity {
 public:
  math::Vector2 insertion;
  std::vector<ToleranceRow> rows;
  double textHeight = 2.5;
  std::string dimStyle = "Standard";
  double rotation = 0;

  // One row with every number 0 and every text empty.
  explicit ToleranceEntity(math::Vector2 insertion) : insertion(insertion), rows(1) {}

  void setRows(std::vector<ToleranceRow> newRows) { rows = std::move(newRows); }
  void setDimStyle(std::string name) { dimStyle = std::move(name); }

  // The widest row's right edge, at least the text height.
  [[nodiscard]] double frameWidth() const;
  // Top left, top right, bottom right, bottom left.
  [[nodiscard]] std::array<math::Vector2, 4> frameCorners() const;
  // A point of the frame's own coordinates in the drawing.
  [[nodiscard]] math::Vector2 toWorld(math::Vector2 local) const;

  [[nodiscard]] EntityType type() const override { return EntityType::Tolerance; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  // The frame is never mirrored: it turns and scales with the matrix.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the frame.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // On the outline; a point inside goes to its nearest edge.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The insertion point and the right end of the first row's middle line.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Grip 0 moves the insertion point; grip 1 moves the whole frame.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
