#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "torv/engine/named_table.hpp"

namespace torv::engine {

// A shape or text drawn on dash i of a complex linetype.
struct LinetypeElement {
  std::int32_t flags = 0;  // 2 text, 4 shape, 0 a plain dash
  std::int32_t shape = 0;
  // The text style of a text element (empty: "Standard") or a shape's file.
  std::string style;
  double scale = 0;
  double rotation = 0;
  double x = 0;
  double y = 0;
  std::string text;

  [[nodiscard]] bool isShape() const noexcept { return (flags & 4) != 0; }
};

struct Linetype {
  bool standard = false;  // one of the built-in standard set
  std::vector<LinetypeElement> elements;
  std::string name;
  std::string description;
  // Drawing units: positive a dash, negative a gap, 0 a dot.
  std::vector<double> pattern;
  double patternLength = 0;  // sum of the absolute dash values

  void setPattern(std::vector<double> dashes);
  void setDescription(std::string text) { description = std::move(text); }
  void setElements(std::vector<LinetypeElement> list) { elements = std::move(list); }
};

// "ByLayer" or "ByBlock" in any letter case: names of no linetype record.
[[nodiscard]] bool isByLayerOrByBlock(std::string_view name) noexcept;

extern template class NamedTable<Linetype>;

// Starts with "Continuous" and the standard set; current "ByLayer".
class LinetypeTable : public NamedTable<Linetype> {
 public:
  LinetypeTable();

  // Defines or replaces the named linetype (not marked standard); a replaced
  // current linetype stays current under the name as given.
  Linetype* define(std::string_view name, std::string description, const std::vector<double>& dashes,
                   std::vector<LinetypeElement>&& elements);
  // Adds a standard linetype unless the name is taken; null then.
  Linetype* addStandard(std::string_view name, std::string description, std::vector<double> dashes);
  // Also takes "ByLayer" and "ByBlock" in any letter case, stored so spelled.
  bool setCurrent(std::string_view name);
};

// The 24 standard linetypes, each added unless its name is taken.
void addStandardLinetypes(LinetypeTable& table);

}  // namespace torv::engine
