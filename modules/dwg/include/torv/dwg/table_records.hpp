#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/xdata_app.hpp"

// The records of a drawing's symbol tables, each keyed by the name it starts
// with. Angles are in degrees as DXF gives them; a reference to another
// record is that record's name; an empty text means none.
namespace kdraw {

struct Layer {
  std::string name;
  Color color{7};  // the absolute value of a negative index, which marks the layer off
  std::string linetype = "Continuous";
  std::int32_t lineweight = -3;  // hundredths of a millimetre; -1 by layer, -2 by block, -3 default
  bool frozen = false;
  bool locked = false;
  bool off = false;
  bool plot = true;
  std::string description;
  std::int32_t transparency = 0;
  std::string plotStyle;
  // The layer's material by name, resolved from the file's material
  // reference; empty when there is none.
  std::string material;
};

// The shape or text embedded at one dash of a linetype.
struct LinetypeElement {
  std::int32_t flags = 0;  // 1 rotation absolute, 2 a text, 4 a shape
  std::int32_t shapeNumber = 0;
  std::string text;
  double scale = 1.0;
  double rotation = 0;  // degrees
  double offsetX = 0;
  double offsetY = 0;
  std::string styleName;  // the text style or shape-file style
};

// A linetype with no dashes is continuous. `elements` runs parallel to
// `dashes`: a plain dash has an element with all defaults.
struct Linetype {
  std::string name;
  std::string description;
  std::vector<double> dashes;  // positive a dash, negative a gap, 0 a dot
  std::vector<LinetypeElement> elements;
};

// A named text style; shape-file styles are the database's shape files.
struct TextStyle {
  std::string name;
  std::string fontFile = "txt";
  std::string bigFontFile;
  double height = 0.0;  // fixed text height; 0 when not fixed
  double widthFactor = 1.0;
  double obliqueAngle = 0.0;  // degrees
  bool vertical = false;
  std::int32_t generationFlags = 0;  // 2 backward, 4 upside down
};

struct DimStyle {
  std::string name;
  // Numeric dimension variables by name ("DIMSCALE", "DIMTAD"...); integers,
  // flags and colour indexes as doubles. A variable not here is unset.
  std::map<std::string, double> values;
  std::string postfix;           // DIMPOST
  std::string altPostfix;        // DIMAPOST
  std::string textStyle;         // DIMTXSTY
  std::string leaderArrowBlock;  // DIMLDRBLK
  std::string arrowBlock;        // DIMBLK
  std::string arrowBlock1;       // DIMBLK1
  std::string arrowBlock2;       // DIMBLK2
  std::string dimLinetype;       // DIMLTYPE
  std::string extLinetype1;      // DIMLTEX1
  std::string extLinetype2;      // DIMLTEX2
};

struct View {
  std::string name;
  bool paperSpace = false;
  double height = 1.0;
  double width = 1.0;
  Point2 center;              // in display coordinates
  Point3 direction{0, 0, 1};  // from the target
  Point3 target;
  double lensLength = 50.0;
  double twist = 0;  // degrees
  double frontClip = 0;
  double backClip = 0;
  std::int32_t viewMode = 0;  // without bit 8
  std::int32_t renderMode = 0;
  bool ucsAssociated = false;  // a UCS is saved with the view
  Point3 ucsOrigin;
  Point3 ucsXAxis{1, 0, 0};
  Point3 ucsYAxis{0, 1, 0};
  double elevation = 0;
  std::int32_t orthographicType = 0;
  std::string ucsName;
  bool cameraPlottable = false;
  std::vector<XdataApp> xdata;
};

struct Ucs {
  std::string name;
  Point3 origin;
  Point3 xAxis{1, 0, 0};
  Point3 yAxis{0, 1, 0};
  double elevation = 0;
  std::int32_t orthographicType = 0;
  std::vector<XdataApp> xdata;
};

}  // namespace kdraw
