#pragma once

#include <utility>

#include "torv/core/result.hpp"
#include "torv/model/design.hpp"
#include "torv/script/script_error.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Sketch operations that make entities, run on the sketch a design edit
// hands them, with what they made collected for the script.
namespace torv::kest::script {

// Appends what one operation made to what was collected so far.
void collectMade(sketch::Made& into, const sketch::Made& made);

// Runs `operation` (sketch::Sketch& -> core::Result<sketch::Made>) inside the
// design's edit of the sketch and returns what it made. Its refusal reaches
// the edit unchanged, so the design stays as it was; any refusal of the edit
// (the operation's, or the solve after it) is raised as the script error.
template <class Operation>
sketch::Made applied(model::Design& design, model::FeatureId sketchId, Operation&& operation) {
  sketch::Made collected;
  const auto edit = [&](sketch::Sketch& sketch) -> core::Result<bool> {
    auto made = operation(sketch);
    if (core::isError(made)) return core::errorOf(made);
    collectMade(collected, core::valueOf(made));
    return true;
  };
  (void)script::valueOf(design.editSketch(sketchId, edit));
  return collected;
}

}  // namespace torv::kest::script
