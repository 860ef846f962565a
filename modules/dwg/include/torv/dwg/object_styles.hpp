#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/xdata_app.hpp"

// The styles that a drawing keeps as objects rather than table records:
// multiline, multileader and table styles. Angles are in degrees; other
// records are referenced by name.
namespace kdraw {

// One line of a multiline style.
struct MLineStyleElement {
  double offset = 0;
  Color color;  // by layer
  std::string linetype = "ByLayer";
};

struct MLineStyle {
  std::string name;
  std::string description;
  std::int32_t flags = 0;  // fill, miters, start and end caps
  Color fillColor;         // by layer
  double startAngle = 90.0;
  double endAngle = 90.0;
  std::vector<MLineStyleElement> elements;  // in order
};

struct MLeaderStyle {
  std::string name;
  std::string description;
  std::int32_t contentType = 2;  // 0 none, 1 block, 2 multiline text
  std::int32_t drawMLeaderOrder = 1;
  std::int32_t drawLeaderOrder = 0;
  std::int32_t maxLeaderPoints = 2;
  double firstSegmentAngle = 0;
  double secondSegmentAngle = 0;
  std::int32_t leaderLineType = 1;  // 0 invisible, 1 straight, 2 spline
  Color leaderColor{0};
  std::string leaderLinetype;
  std::int32_t leaderLineweight = -2;
  bool hasLanding = true;
  double landingGap = 0.09;
  bool hasDogleg = true;
  double landingDistance = 0.36;
  std::string arrowBlock;
  double arrowSize = 0.18;
  std::string defaultText;
  std::string textStyle = "Standard";
  std::int32_t textLeftAttachment = 1;
  std::int32_t textRightAttachment = 1;
  std::int32_t textAngleType = 1;
  std::int32_t textAlignment = 0;
  Color textColor{0};
  double textHeight = 0.18;
  bool textFrame = false;
  bool textAlignAlwaysLeft = false;
  double alignSpace = 4.0;
  std::string block;  // content block
  Color blockColor{0};
  Point3 blockScale{1.0, 1.0, 1.0};
  bool blockScaleEnabled = true;
  double blockRotation = 0;
  bool blockRotationEnabled = true;
  std::int32_t blockConnection = 0;
  double scaleFactor = 1.0;
  bool overwritePropertyValue = false;
  bool annotative = false;
  double breakGapSize = 0.125;
  std::int32_t textAttachmentDirection = 0;
  std::int32_t bottomTextAttachment = 9;
  std::int32_t topTextAttachment = 9;
  bool extendLeaderToText = true;
  std::vector<XdataApp> xdata;
};

// The properties of one row type of a table style. The border arrays follow
// the edge flags 1, 2, 4, 8, 16 and 32.
struct TableCellStyle {
  std::string textStyle = "Standard";
  double textHeight = 0.18;
  std::int32_t alignment = 5;  // 1 top left to 9 bottom right; 5 middle centre
  Color textColor{0};
  Color fillColor{7};
  bool fillEnabled = false;
  std::array<std::int32_t, 6> borderLineweights{-2, -2, -2, -2, -2, -2};
  std::array<bool, 6> borderVisible{true, true, true, true, true, true};
  std::array<Color, 6> borderColors{Color{0}, Color{0}, Color{0}, Color{0}, Color{0}, Color{0}};
};

struct TableStyle {
  std::string name;
  std::string description;
  std::int32_t flowDirection = 0;  // 0 down, 1 up
  double horizontalMargin = 0.06;  // cell margins
  double verticalMargin = 0.06;
  bool suppressTitle = false;
  bool suppressHeader = false;
  TableCellStyle dataStyle;    // "_DATA"
  TableCellStyle titleStyle;   // "_TITLE"
  TableCellStyle headerStyle;  // "_HEADER"
  std::vector<XdataApp> xdata;
};

}  // namespace kdraw
