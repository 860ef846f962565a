#pragma once

#include <string>
#include <utility>

#include "torv/assembly/solve.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

// Computed work after a change: one regeneration when something is out of
// date, and the assembly placed again when it has joints or component
// patterns, with a second regeneration only when that moved something.
inline void settleAfterEdit(model::Design& design) {
  if (design.needsRegen()) (void)model::regenerate(design);
  if (design.joints.empty() && design.componentPatterns.empty()) return;
  auto placed = assembly::solve(design, assembly::SolveOptions{.outward = true});
  if (!placed.moved.empty() && design.needsRegen()) (void)model::regenerate(design);
}

// Runs `change` on the design as one undo step named `label`: the design is
// regenerated and placed before the step is committed, and anything thrown
// on the way cancels the step whole. Inside a transaction someone else
// holds, the change just runs; the holder settles and commits it.
template <class Change>
auto edited(const Ref& ref, const std::string& label, Change&& change) {
  auto& design = designOf(ref);
  if (design.inTransaction()) return change(design);
  auto step = design.beginTransaction(label);
  auto result = change(design);
  settleAfterEdit(design);
  step.commit();
  return result;
}

// Runs an edit of several core calls in a model transaction of its own, for
// use inside an edit step: a failure part way restores the design as the
// edit found it, even when a script catches the error inside its own
// transaction; success folds into the enclosing transaction.
template <class Change>
auto allOrNothing(model::Design& design, Change&& change) {
  auto whole = design.beginTransaction("");
  auto result = change(design);
  whole.commit();
  return result;
}

}  // namespace torv::kest::script
