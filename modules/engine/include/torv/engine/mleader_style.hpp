/*
 * Holds the settings multileaders are drawn with, one record per named style, kept in a table
 * whose name lookups ignore letter case. Each style is a plain record of defaults; the table owns
 * the records and tracks the current one by name.
 */
#pragma once

#include <cstdint>
#include <string>

#include "torv/engine/color.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// The look of multileaders.
struct MLeaderStyle {
  // Matches the record's key in the table, spelled as it was first inserted.
  std::string name;
  std::uint8_t contentType = 2;
  std::string defaultText;
  std::string textStyle = "Standard";
  // These and the landing defaults below equal the defaults of MLeaderEntity's own fields.
  double textHeight = 2.5;
  double arrowSize = 2.0;
  bool hasLanding = true;
  bool hasDogleg = true;
  double landingGap = 2.0;
  double landingDistance = 8.0;
  double scaleFactor = 1.0;  // MLEADERSCALE
  std::int32_t leaderLineType = 1;
  Color leaderColor = Color::byBlock();
  std::string leaderLinetype;
  std::int32_t leaderLineweight = -2;
  std::int32_t maxLeaderPoints = 2;
  double firstSegmentAngle = 0;
  double secondSegmentAngle = 0;
  std::string arrowBlock;
  Color textColor = Color::byBlock();
  bool textFrame = false;
  std::int32_t textLeftAttachment = 1;
  std::int32_t textRightAttachment = 1;
  std::int32_t textAngleType = 1;
  std::int32_t textAlignment = 0;
  bool textAlignAlwaysLeft = false;
  double alignSpace = 4.0;
  std::int32_t textAttachmentDirection = 0;
  std::int32_t topTextAttachment = 9;
  std::int32_t bottomTextAttachment = 9;
  bool extendLeaderToText = true;
  std::string block;
  Color blockColor = Color::byBlock();
  math::Vector3 blockScale{1, 1, 1};
  bool blockScaleEnabled = true;
  double blockRotation = 0;
  bool blockRotationEnabled = true;
  std::int32_t blockConnection = 0;
  double breakGapSize = 3.75;
  bool annotative = false;
  std::int32_t drawMLeaderOrder = 1;
  std::int32_t drawLeaderOrder = 0;

  // Each setter takes the name by value and moves it in, so callers can hand over a temporary
  // without a second copy.
  void setArrowBlock(std::string name) { arrowBlock = std::move(name); }
  void setBlock(std::string name) { block = std::move(name); }
  void setLeaderLinetype(std::string name) { leaderLinetype = std::move(name); }
};

// Only declares the instantiation, so files that include this header do not instantiate the
// table's members themselves.
extern template class NamedTable<MLeaderStyle>;

// Starts with "Standard", current.
class MLeaderStyleTable : public NamedTable<MLeaderStyle> {
 public:
  MLeaderStyleTable();
};

}  // namespace torv::engine
