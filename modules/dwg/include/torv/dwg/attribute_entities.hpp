#pragma once

#include <cstdint>
#include <string>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// Attribute definitions of blocks and the attributes of block references.
// Both lay out their text as a text entity does; in attributes 73 is the
// field length and 74 the vertical alignment.
namespace kdraw {

// Attribute flags: 1 invisible, 2 constant, 4 verify, 8 preset.
struct AttDefEntity : EntityBase<AttDefEntity, entitykind::attDef> {
  Point3 insertionPoint;
  Point3 alignmentPoint;
  double height = 1.0;
  double rotation = 0.0;  // degrees
  double widthFactor = 1.0;
  double oblique = 0.0;  // degrees
  std::int32_t generationFlags = 0;
  std::int32_t horizontalAlignment = 0;
  std::int32_t verticalAlignment = 0;
  Point3 normal{0, 0, 1};
  std::string value;  // the default value
  std::string tag;
  std::string prompt;
  std::string style = "Standard";
  std::int32_t flags = 0;
  std::int32_t fieldLength = 0;
  bool lockPosition = false;
};

// A block reference's attribute: its definition's fields without the prompt.
struct AttribEntity : EntityBase<AttribEntity, entitykind::attrib> {
  Point3 insertionPoint;
  Point3 alignmentPoint;
  double height = 1.0;
  double rotation = 0.0;  // degrees
  double widthFactor = 1.0;
  double oblique = 0.0;  // degrees
  std::int32_t generationFlags = 0;
  std::int32_t horizontalAlignment = 0;
  std::int32_t verticalAlignment = 0;
  Point3 normal{0, 0, 1};
  std::string value;
  std::string tag;
  std::string style = "Standard";
  std::int32_t flags = 0;
  std::int32_t fieldLength = 0;
  bool lockPosition = false;
};

}  // namespace kdraw
