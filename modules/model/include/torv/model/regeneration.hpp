#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "torv/model/id.hpp"

// Bringing a design's results up to date: the timeline is replayed, stored
// results whose inputs did not change are reused and the other features are
// computed, on worker threads when independent components allow it. Only the
// calling thread ever writes the design, after every worker has finished.
namespace torv::kest::model {

class Design;
struct Feature;

struct RegenOptions {
  // Asked before each feature and after each computation, from the worker
  // threads and possibly from several at once; true stops. Empty: never stops.
  std::function<bool()> cancel;
  // Told of each feature that produces an outcome (not of a replayed one):
  // the feature, its timeline position and the number of features. Never
  // entered by two workers at once. Empty: no calls.
  std::function<void(const Feature&, std::size_t, std::size_t)> progress;
  // Compute every feature; no stored result is reused.
  bool forceAll = false;
  // Workers, the calling thread included; 0: the hardware's concurrency; 1:
  // the timeline is never split.
  std::uint32_t threads = 0;
};

struct RegenReport {
  // The features that produced an outcome, in timeline order.
  std::vector<FeatureId> recomputed;
  // Features of the whole design in error and in warning after the merge.
  std::uint32_t errors = 0;
  std::uint32_t warnings = 0;
  // Stopped by the cancel test: nothing was merged.
  bool stopped = false;
  // Set by a caller that threw the result away; never by regenerate.
  bool discarded = false;
  // Work items of the attempt that was merged; 1 when stopped.
  std::uint32_t workItems = 1;
};

// Timeline positions of the features one worker handles, in timeline order.
using WorkItem = std::vector<std::size_t>;

// Temporary ids of work item i run from (i + 0x400000) << 40; every id at or
// above this one is temporary until the merge gives it a real one.
inline constexpr std::uint64_t kFirstTemporaryId = std::uint64_t{0x400000} << 40;

// The entry. A stopped regeneration, and one left by an exception (only the
// callbacks' own or an allocation failure: failed computations end in the
// features' health), leave the design as it was.
RegenReport regenerate(Design& design, const RegenOptions& options = {});
// One attempt; none when a split attempt found a work item touching another
// component's bodies and must be redone as one work item.
[[nodiscard]] std::optional<RegenReport> runRegeneration(Design& design, const RegenOptions& options, bool allowSplit);
// One work item per component when more than one component needs work and
// no feature reaches across components; else one item with every position.
[[nodiscard]] std::vector<WorkItem> splitIntoWorkItems(const Design& design, const RegenOptions& options,
                                                       bool allowSplit);

}  // namespace torv::kest::model
