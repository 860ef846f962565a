#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torv::engine {

struct AnnotationScale {
  std::string name;
  double paperUnits = 1;
  double drawingUnits = 1;

  [[nodiscard]] bool operator==(const AnnotationScale&) const = default;
};

// The 17 built-in scales, "1:1" to "100:1", in their fixed order.
[[nodiscard]] std::vector<AnnotationScale> builtInAnnotationScales();

// A drawing's annotation scales in their order; names are unique, letter
// case ignored. Still a vector, so that readers walk and compare it as one.
class AnnotationScaleList : public std::vector<AnnotationScale> {
 public:
  using std::vector<AnnotationScale>::vector;
  AnnotationScaleList(std::vector<AnnotationScale> scales) : std::vector<AnnotationScale>(std::move(scales)) {}

  // False, changing nothing, for an empty name or units not above 0. A name
  // already listed (any letter case) takes the new units and keeps its
  // spelling; a new one is appended.
  bool add(std::string_view name, double paperUnits, double drawingUnits);
  void resetToDefaults() { *this = builtInAnnotationScales(); }
};

}  // namespace torv::engine
