#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/text_metrics.hpp"
#include "torv/math/vector.hpp"

// Records of single-line and multi-line texts. A single-line text measures
// itself by its stored extents; a multi-line one acts on its anchor point.
namespace torv::engine {

class TextEntity : public Entity {
 public:
  math::Vector2 position;  // insertion point
  double height = 0;
  double rotation = 0;
  std::string content;  // with its control codes
  std::uint8_t hAlign = 0;
  std::uint8_t vAlign = 0;
  std::uint8_t fit = 0;  // fit or aligned mode
  math::Vector2 fitEnd;  // second alignment point, used when `fit` is set
  std::string textStyle = "Standard";
  // Override the style's when present.
  std::optional<double> widthFactor;
  std::optional<double> oblique;
  bool backward = false;  // mirrored in x
  bool upsideDown = false;  // mirrored in y
  // What the text-measure hook last gave for this text, and for what.
  TextExtents measuredExtents;
  bool measured = false;
  std::string measuredText;
  std::string measuredStyle;
  std::string measuredKey;  // the font key it was measured with

  TextEntity(math::Vector2 position, double height, double rotation, std::string content)
      : position(position), height(height), rotation(rotation), content(std::move(content)) {}

  void setTextStyle(std::string name) { textStyle = std::move(name); }
  // The stored measurement while it still belongs to the text and style.
  [[nodiscard]] std::optional<TextExtents> cachedExtents() const;
  void setMeasuredExtents(TextExtents extents, std::string fontKey);

  // The width of the written line: the measured ink's right edge, else the
  // measured advance, else 0.6 of the height per decoded character.
  [[nodiscard]] double writtenWidth() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Text; }
  // The corners of the text's box (measured, else estimated), turned and placed.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // A mirror turns the text half round and toggles `backward`.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the text's box.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The position alone; moving it takes the second alignment point along.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Text generation flags: backward from 2, upside down from 4; other bits
  // are ignored.
  void setGenerationFlags(std::int32_t flags);
  // 2 when backward, plus 4 when upside down.
  [[nodiscard]] std::int32_t generationFlags() const noexcept { return (backward ? 2 : 0) | (upsideDown ? 4 : 0); }
};

struct MTextColumns {
  std::int32_t type = 0;  // 0: no columns
  std::int32_t count = 0;
  double width = 0;
  double gutter = 0;
  bool autoHeight = false;
  bool flowReversed = false;
  std::vector<double> heights;
};

class MTextEntity : public Entity {
 public:
  math::Vector2 position;  // insertion point
  double width = 0;  // wrapping width of the reference rectangle
  double height = 0;  // text height
  double rotation = 0;
  std::string content;  // with its formatting codes
  std::uint8_t attachment = 1;  // 1 top left ... 9 bottom right
  double lineSpacingFactor = 1.0;
  std::string textStyle = "Standard";
  std::int32_t bgFlags = 0;  // 0: no background
  Color bgColor = Color::fromIndex(1);
  double bgScale = 1.5;  // border offset factor
  std::int32_t bgTransparency = 0;
  MTextColumns columns;
  double definedHeight = 0;  // 0: none
  // The natural width of the content in units of the text height, and
  // what it was measured for.
  bool widthCached = false;
  double cachedWidth = 0;
  std::string cachedContent;
  std::string cachedStyle;
  std::string cachedFont;
  std::string measuredKey;  // the font key it was measured with

  MTextEntity(math::Vector2 position, double width, double height, std::string content)
      : position(position), width(width), height(height), content(std::move(content)) {}

  void setTextStyle(std::string name) { textStyle = std::move(name); }
  // The cached natural-width factor while it belongs to the content and style.
  [[nodiscard]] std::optional<double> cachedWidthFactor() const;
  void cacheWidthFactor(double factor, std::string fontName);
  void setMeasuredWidth(double factor, std::string fontName, std::string fontKey);

  // The content without its formatting codes, one text per line; the last
  // line is always there. \U+ escapes stay for the text-code decoding.
  [[nodiscard]] std::vector<std::string> plainLines() const;
  // Estimates from the runs: each line as high as its tallest run, lines
  // apart by a third of the text height times the spacing factor.
  [[nodiscard]] double contentHeight() const;
  // The reference width when set, else the cached natural width, else 0.6
  // of the text height per code point of the longest plain line.
  [[nodiscard]] double contentWidth() const;

  [[nodiscard]] EntityType type() const override { return EntityType::MText; }
  // The box of the content rectangle, placed by the attachment point.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // A mirroring matrix turns the normal over.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // Within the content rectangle.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {position}; }
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // The column heights are taken over and left empty.
  void setColumns(std::int32_t type, std::int32_t count, bool autoHeight, bool flowReversed, double width,
                  double gutter, std::vector<double>&& heights);
  // The background of a file's record: nothing when `flags` is 0; the true
  // colour when it is 0 or more, else the index (256 by layer, 0 by block,
  // 1 to 255; others keep the colour); a scale not above 0 keeps 1.5.
  void setBackground(std::int32_t flags, std::int32_t colourIndex, std::int32_t trueColour, double scale,
                     std::int32_t transparency);
};

}  // namespace torv::engine
