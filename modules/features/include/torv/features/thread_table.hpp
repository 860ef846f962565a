#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/model/design.hpp"
#include "torv/model/id.hpp"

// The standard thread sizes the features know: ISO metric coarse and fine,
// UNC, UNF, NPT taper pipe and BSP parallel pipe (G). Millimetres throughout.
namespace torv::kest::features {

enum class ThreadFamily : std::int32_t { metricCoarse = 0, metricFine = 1, unc = 2, unf = 3, npt = 4, bspParallel = 5 };

struct ThreadSize {
  std::string key;   // stored in features: lower case, digits and "_" ("m10x1_25")
  std::string name;  // shown ("M10 x 1.25", "1/4-20 UNC")
  ThreadFamily family = ThreadFamily::metricCoarse;
  double major = 0;
  double pitch = 0;
  double tapDrill = 0;
  std::array<double, 3> clearance{};  // close, normal, loose fit
  bool tapered = false;               // NPT only
};

// The thread of a hole feature.
struct HoleThread {
  ThreadSize size;
  bool tapped = false;     // tapped rather than a clearance hole
  double threadDepth = 0;  // 0 when it cannot be evaluated
};

// The 70 rows, built once on first use (from any thread) and never changed.
[[nodiscard]] const std::vector<ThreadSize>& threadTable();
// The row whose key is exactly the text (case matters); null when none.
[[nodiscard]] const ThreadSize* findThread(std::string_view key);
// "auto": the first untapered row whose major diameter (on a shaft) or tap
// drill (in a hole) is within 0.05 + 0.002 d of the face's diameter d.
// Any other text: findThread of it.
[[nodiscard]] const ThreadSize* threadForFace(std::string_view size, double radius, bool inner);
// A hole feature's tapped or clearance thread; none for any other feature,
// another tap choice or a thread key the table lacks.
[[nodiscard]] std::optional<HoleThread> holeThread(const model::Design& design, model::FeatureId feature);

}  // namespace torv::kest::features
