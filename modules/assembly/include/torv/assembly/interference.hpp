#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/bounds.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Placed bodies of a design that share a volume where the assembly puts them.
namespace torv::kest::assembly {

using OccurrencePath = std::vector<model::OccurrenceId>;

struct InterferenceOptions {
  // Two threaded bodies (a bolt in its tapped hole) are meant to overlap.
  bool skipThreads = true;
  // Not empty: only the bodies of occurrences placed at one of these paths.
  std::vector<OccurrencePath> occurrences;
  double minVolume = 1e-6;  // mm³
  bool keepBodies = false;
};

struct InterferenceCandidate {
  OccurrencePath path;  // empty for the root component's own bodies
  model::BodyId body;
  geom::Body placed;  // in root coordinates
  math::Bounds3 bounds;
  bool threaded = false;
  std::string label;  // "Body1 (Bracket:1)"; the root's bodies without the bracket
};

struct Clash {
  OccurrencePath a_occurrence;
  OccurrencePath b_occurrence;
  model::BodyId a;
  model::BodyId b;
  double volume = 0;  // mm³
  geom::Body body;    // the shared volume in root coordinates; null unless kept
  std::string what;
};

[[nodiscard]] std::vector<InterferenceCandidate> interferenceCandidates(const model::Design& design,
                                                                        const std::vector<OccurrencePath>& filter);
// The clashes in pair order. Pairs whose intersection or volume cannot be
// computed are left out; `unmeasured`, when given, receives how many, so a
// caller can warn that a clash may have gone unseen.
[[nodiscard]] std::vector<Clash> interference(const model::Design& design, const InterferenceOptions& options,
                                              std::size_t* unmeasured = nullptr);
// True when bodies of two different members of the contact set overlap.
[[nodiscard]] bool contactSetTouches(const model::Design& design);
// A new component "Interference" in the root holding each kept shared volume.
[[nodiscard]] core::Result<model::OccurrenceId> makeInterferenceBodies(model::Design& design,
                                                                      const std::vector<Clash>& clashes);

}  // namespace torv::kest::assembly
