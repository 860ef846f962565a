#pragma once

#include <string>

#include "torv/engine/named_table.hpp"

namespace torv::engine {

struct TextStyle {
  std::string name;
  std::string fontFile = "txt.shx";
  std::string bigFontFile;
  double height = 0;  // 0: not fixed
  double widthFactor = 1;
  double obliqueAngle = 0;  // radians
  bool backward = false;
  bool upsideDown = false;
  bool vertical = false;
};

extern template class NamedTable<TextStyle>;

// Starts with "Standard" on "txt.shx", current.
class TextStyleTable : public NamedTable<TextStyle> {
 public:
  TextStyleTable();
};

}  // namespace torv::engine
