#pragma once

#include <string>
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

}  // namespace torv::engine
