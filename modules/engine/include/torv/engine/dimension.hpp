#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

struct DimStyle;
class DimStyleTable;
struct DimensionText;
struct FractionParts;

// A dimension record. `subType`: 0 linear (rotated), 1 aligned, 2 radius,
// 3 angular (two lines with `angularLines`, else three points),
// 4 diameter, 5 ordinate, 6 arc length.
class DimensionEntity : public Entity {
 public:
  std::uint8_t subType = 0;
  math::Vector2 def1;
  math::Vector2 def2;
  math::Vector2 dimLine;  // a point on the dimension line or arc
  math::Vector2 def3;
  math::Vector2 def4;
  double textHeight = 2.5;
  std::string textOverride;  // empty: the measurement
  std::optional<double> linearRotation;
  bool partialArc = false;
  std::optional<std::array<math::Vector2, 4>> angularLines;
  std::optional<double> textRotation;
  double obliqueAngle = 0;
  double arrowSize = 2.0;
  double extGap = 0.625;
  double extExtension = 1.25;
  // Overrides of the dimension style by DIM variable name.
  std::map<std::string, double> styleOverrides;
  std::map<std::string, std::string> nameOverrides;
  bool jogged = false;
  math::Vector2 jogCenter;
  std::optional<math::Vector2> jogPoint;
  std::int32_t inspectShape = 0;  // 0: no inspection frame
  std::string inspectLabel;
  std::string inspectRate;
  std::string dimStyleName = "Standard";
  std::optional<math::Vector2> userText;  // text position chosen by the user

  DimensionEntity(std::uint8_t subType, math::Vector2 def1, math::Vector2 def2, math::Vector2 dimLine)
      : subType(subType), def1(def1), def2(def2), dimLine(dimLine) {}

  // The style with this dimension's overrides. Null when the table lacks the
  // style; the table's own record when there are no overrides; otherwise a
  // copy made in `storage`.
  [[nodiscard]] const DimStyle* effectiveStyle(const DimStyleTable& styles, DimStyle& storage) const;
  // Where the dimension text goes.
  [[nodiscard]] math::Vector2 textPosition() const;
  // The unit direction along which the dimension measures.
  [[nodiscard]] math::Vector2 lineDirection() const;
  // The two ends of the dimension line.
  [[nodiscard]] std::pair<math::Vector2, math::Vector2> lineEnds() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Dimension; }
  // The defining points, the ends of the dimension line and an estimated
  // box of `defaultText` at the text position.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Maps the points and rotations and scales the sizes; texts and the
  // style overrides stay, so a scaled dimension shows a scaled value.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // The nearest of the dimension line and the two extension lines.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // def1, def2, dimLine; def3 and def4 for an angular dimension, def3 for an
  // arc length; then the user's text position when set.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // The measured size: millimetres, radians for an angular dimension;
  // ordinates keep their sign.
  [[nodiscard]] double measurement() const;
  // The measurement times DIMLFAC, rounded to a multiple of DIMRND when that
  // is positive.
  [[nodiscard]] double scaledMeasurement(const DimStyle& style) const;
  // "R" for a radius, the diameter sign for a diameter, else empty.
  [[nodiscard]] std::string textPrefix() const;
  // The text as drawn: the number in the entity's style with its overrides,
  // the user's text around it, then tolerance or limits and alternate units.
  // Without a table, or a style of that name, `defaultText`.
  [[nodiscard]] std::string displayText(const DimStyleTable* styles) const;
  // Two decimals, nothing suppressed, the prefix and the user's text.
  [[nodiscard]] std::string defaultText() const;
  // The prefixed number in the style; `parts`, when given, receives a
  // fraction to stack (its `before` prefixed too).
  [[nodiscard]] std::string numberText(const DimStyle& style, FractionParts* parts) const;
  // `textOverride` with each "<>" standing for the number; the number alone
  // when there is no override.
  [[nodiscard]] std::string withUserText(const std::string& number) const;
  // The prefixed value with its tolerance, or the two limits.
  [[nodiscard]] std::string toleranceText(const DimStyle& style) const;
  // The value (with tolerance or limits) in alternate units, no prefix.
  [[nodiscard]] std::string alternateText(const DimStyle& style) const;
  [[nodiscard]] std::string plainNumberText(int decimals, bool noLeadingZero, bool noTrailingZeros, double factor,
                                            double step) const;
  // The text cut into main, stacked and trailing parts.
  [[nodiscard]] DimensionText textContent(const DimStyleTable& styles) const;
  // The stored jog point, else midway between the jog centre and def2.
  [[nodiscard]] math::Vector2 jogPosition() const;

  // Marks the text position as chosen by the user.
  void setUserTextPosition(math::Vector2 position) { userText = position; }
};

}  // namespace torv::engine
