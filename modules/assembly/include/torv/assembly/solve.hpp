#pragma once

#include <vector>

#include "torv/assembly/owner.hpp"
#include "torv/assembly/place_report.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Places the occurrences of every owner group so that its joints, rigid
// groups and motion links hold. Runs inside the caller's transaction.
namespace torv::kest::assembly {

struct SolveOptions {
  // Place outward from what is held along the joints before settling, and
  // report rows held on both sides that do not meet; false: settle every
  // joint at once from where things stand (the least change).
  bool outward = true;
};

[[nodiscard]] PlaceReport solve(model::Design& design, const SolveOptions& options);
// Each component whose joints or rigid groups are solved, once, in solving order.
[[nodiscard]] std::vector<model::ComponentId> ownersToSolve(const model::Design& design);
// Names the rows that do not hold after a failed settle and marks the rest ok.
void explainConflicts(model::Design& design, Owner& owner, PlaceReport& report);

}  // namespace torv::kest::assembly
