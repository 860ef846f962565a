#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/params/quantity.hpp"

namespace torv::kest::model {

class Design;
struct Feature;

// A body a feature made, changed or removed (an empty shape: removed).
struct MadeBody {
  BodyId id;
  geom::Body shape;
  Naming naming;
};

// A body made to stand in for a placed component's body in the assembly only.
struct AssemblyReplacement {
  BodyId body;
  std::vector<OccurrenceId> path;  // from the assembly's component down, outermost first
  BodyId replaced;
  // The assembly's component: the component of the feature that made it. A
  // feature's own result leaves it 0; the design's gathered list sets it.
  ComponentId component;
};

// One input value a result was computed from.
struct FingerprintEntry {
  std::string name;
  double value = 0;
  params::Dimension dimension;
  bool ok = false;
};

// The stored outcome of a feature's last computation.
struct FeatureResult {
  bool computed = false;  // false: the entry only holds `created`
  bool suppressed = false;
  std::vector<MadeBody> writes;
  std::vector<BodyId> reads;
  std::vector<ComponentId> readsAllIn;  // components all of whose bodies it read
  std::vector<BodyId> created;  // handed out again, in order, by the next computation
  std::vector<FingerprintEntry> fingerprint;
  std::vector<AssemblyReplacement> replaces;
};

// The values the feature is computed from: its value inputs by key, its
// sketch's driving dimensions ("#" id), its sketch patterns' parameters
// ("#p" id) and the placement of every other component it reads ("@" id "."
// element).
[[nodiscard]] std::vector<FingerprintEntry> inputFingerprint(const Design& design, const Feature& feature);
// Entry by entry equal; a NaN value equals nothing.
[[nodiscard]] bool sameFingerprint(const std::vector<FingerprintEntry>& a, const std::vector<FingerprintEntry>& b);

}  // namespace torv::kest::model
