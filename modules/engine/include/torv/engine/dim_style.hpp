#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "torv/engine/named_table.hpp"

namespace torv::engine {

// The look of dimensions. Each value is read and written through its
// dimension variable (the DIM name in the comment); the numeric ones follow
// the set rules of dim_variables.
struct DimStyle {
  std::string name;
  double extGap = 0.625;  // DIMEXO
  double extExtension = 1.25;  // DIMEXE
  double dimLineGap = 0;  // DIMDLE
  double baselineSpacing = 3.75;  // DIMDLI
  double arrowSize = 2.5;  // DIMASZ
  double textHeight = 2.5;  // DIMTXT
  double textGap = 0.625;  // DIMGAP
  std::string textStyle = "Standard";  // DIMTXSTY
  std::int32_t decimalPlaces = 2;  // DIMDEC
  double scaleFactor = 1.0;  // DIMSCALE
  bool suppressLeadingZeros = false;  // DIMZIN 4
  bool suppressTrailingZeros = false;  // DIMZIN 8
  double linearScale = 1.0;  // DIMLFAC
  double rounding = 0;  // DIMRND
  bool suppressExtLine1 = false;  // DIMSE1
  bool suppressExtLine2 = false;  // DIMSE2
  // Colour numbers: 0 by block, 256 by layer, else an index.
  std::int32_t dimLineColor = 0;  // DIMCLRD
  std::int32_t extLineColor = 0;  // DIMCLRE
  std::int32_t textColor = 0;  // DIMCLRT
  std::int32_t feetInchSuppression = 0;  // DIMZIN without 4 and 8
  std::int32_t textVertical = 1;  // DIMTAD
  bool textInsideHorizontal = false;  // DIMTIH
  std::int32_t textJustify = 0;  // DIMJUST
  bool showTolerance = false;  // DIMTOL
  bool showLimits = false;  // DIMLIM
  double tolerancePlus = 0;  // DIMTP
  double toleranceMinus = 0;  // DIMTM
  std::int32_t toleranceDecimals = 2;  // DIMTDEC
  double toleranceTextScale = 1.0;  // DIMTFAC
  // Arrowhead blocks; empty is the default arrowhead.
  std::string arrowBlock;  // DIMBLK
  std::string arrowBlock1;  // DIMBLK1
  std::string arrowBlock2;  // DIMBLK2
  std::string leaderArrowBlock;  // DIMLDRBLK
  bool separateArrowBlocks = false;  // DIMSAH
  std::string dimLineLinetype;  // DIMLTYPE
  std::string extLine1Linetype;  // DIMLTEX1
  std::string extLine2Linetype;  // DIMLTEX2
  bool altUnits = false;  // DIMALT
  double altFactor = 25.4;  // DIMALTF
  std::int32_t altDecimals = 2;  // DIMALTD
  std::int32_t altToleranceDecimals = 2;  // DIMALTTD
  std::int32_t altFormat = 2;  // DIMALTU
  double centerMark = 2.5;  // DIMCEN
  double tickSize = 0;  // DIMTSZ
  std::int32_t fit = 3;  // DIMATFIT
  std::int32_t textMovement = 0;  // DIMTMOVE
  std::int32_t arcSymbol = 0;  // DIMARCSYM
  double jogAngle = 0.7853981633974483;  // DIMJOGANG, radians
  std::int32_t linearUnitFormat = 2;  // DIMLUNIT
  std::int32_t fractionFormat = 0;  // DIMFRAC
  std::int32_t angularUnitFormat = 0;  // DIMAUNIT
  std::int32_t angularDecimals = 0;  // DIMADEC
  bool textOutsideHorizontal = false;  // DIMTOH
  bool forceDimLineInside = true;  // DIMTOFL
  std::int32_t angularZeroSuppression = 0;  // DIMAZIN
  bool userPositionedText = false;  // DIMUPT
  bool textInsideForced = false;  // DIMTIX
  bool suppressDimLine1 = false;  // DIMSD1
  bool suppressDimLine2 = false;  // DIMSD2

  // A numeric variable as a real (flags 1 or 0); 0 for a name not among the 49.
  [[nodiscard]] double value(std::string_view variable) const;
  // Applies the variable's set rule; other names change nothing.
  void setValue(std::string_view variable, double value);
  // One of the eight text variables, stored exactly as given; other names
  // change nothing.
  void setText(std::string_view variable, std::string text);
  // The text of one of the eight text variables; empty for other names.
  [[nodiscard]] std::string referenceValue(std::string_view variable) const;

  // Tolerances and limits exclude each other: setting one clears the other.
  void setTolerance(bool on);
  void setLimits(bool on);
  void setTextStyle(std::string name) { textStyle = std::move(name); }
  void setArrowBlock(std::string name) { arrowBlock = std::move(name); }
  void setArrowBlock1(std::string name) { arrowBlock1 = std::move(name); }
  void setArrowBlock2(std::string name) { arrowBlock2 = std::move(name); }
  void setLeaderArrowBlock(std::string name) { leaderArrowBlock = std::move(name); }
  void setDimLineLinetype(std::string name) { dimLineLinetype = std::move(name); }
  void setExtLine1Linetype(std::string name) { extLine1Linetype = std::move(name); }
  void setExtLine2Linetype(std::string name) { extLine2Linetype = std::move(name); }
};

// The key arrowhead block names are compared by: upper-cased byte-wise, one
// leading "_" dropped, and the default "CLOSEDFILLED" as empty text.
[[nodiscard]] std::string arrowBlockKey(std::string_view name);

using DimValueMap = std::map<std::string, double>;
using DimTextMap = std::map<std::string, std::string>;

// Copies with the entries applied in map order.
[[nodiscard]] DimStyle withValueOverrides(DimStyle style, const DimValueMap& overrides);
[[nodiscard]] DimStyle withTextOverrides(DimStyle style, const DimTextMap& overrides);
// The other style's values that differ from the base's by more than
// max(|base|, 1) x 1e-12.
[[nodiscard]] DimValueMap valueDifferences(const DimStyle& base, const DimStyle& other);

extern template class NamedTable<DimStyle>;

// Starts with "Standard", current. The overrides belong to the current
// style: what the drawing's dimension variables change in it without
// touching the stored record.
class DimStyleTable : public NamedTable<DimStyle> {
 public:
  DimValueMap valueOverrides;
  DimTextMap textOverrides;

  DimStyleTable();

  // The current style with both override maps applied; a default
  // "Standard" when the current name finds no style.
  [[nodiscard]] DimStyle effectiveCurrent() const;
  // Keeps only the entries that change the current style; empty without one.
  void setValueOverrides(const DimValueMap& overrides);
  // Keeps only the entries whose text differs from the current style's;
  // empty without a current style.
  void setTextOverrides(const DimTextMap& overrides);
  // Selects an existing style (any letter case) under the table's spelling
  // and empties both override maps; false and no change when absent.
  bool setCurrent(std::string_view name);
  // Folds both override maps into the stored current style and empties
  // them; false without a current style.
  bool applyOverrides();
  // Empties both override maps.
  void clearOverrides() {
    valueOverrides.clear();
    textOverrides.clear();
  }
  // A leader's arrow size: DIMASZ times DIMSCALE (when above 0) of the named
  // style, else of the current one, each override taking the style's place;
  // DIMASZ 0.18 when there is no style at all.
  [[nodiscard]] double effectiveArrowSize(std::string_view name, std::optional<double> arrowSizeOverride,
                                          std::optional<double> scaleOverride) const;
};

}  // namespace torv::engine
