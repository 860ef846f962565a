#pragma once

#include <cstdint>
#include <string>

#include "torv/assembly/place_report.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Moving an occurrence by a point of it, as far as its joints let it.
namespace torv::kest::assembly {

struct OccurrenceDragReport {
  bool moved = false;
  bool reached = false;   // the grabbed point ends within 1e-6 mm of the target
  double missed_by = 0;   // mm; 0 when nothing was written back
  bool touched = false;   // stopped at a contact
  PlaceReport placed;
  std::string why;        // empty, or why nothing moved
};

// A contact check takes sub-steps of at most this many per drag step, so a
// long drag over small parts stays bounded; longer travels take coarser ones.
inline constexpr std::int64_t kMaxContactSubSteps = 256;

// `grabbed` and `to` are in the coordinates of the occurrence's parent, mm.
[[nodiscard]] OccurrenceDragReport dragOccurrence(model::Design& design, model::OccurrenceId occurrence,
                                                  const math::Vector3& grabbed, const math::Vector3& to,
                                                  std::int32_t steps);

}  // namespace torv::kest::assembly
