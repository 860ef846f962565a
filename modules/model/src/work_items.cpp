/*
 * Runs one work item of a regeneration pass: the features at the given positions, in order. A
 * feature whose cached result still holds is replayed by applying its stored writes. Otherwise a
 * new outcome is produced: the pass's per-feature state is reset, health is decided, changed
 * bodies and components are noted, the writes are applied, and a FeatureOutcome is appended. The
 * pass's recomputed, changedBodies and changedComponents sets grow as the item runs, so later
 * features see what earlier ones redid. Cancellation stops the item and sets pass.stopped.
 */
#include <algorithm>
#include <exception>

#include "torv/model/design.hpp"
#include "torv/model/frozen_result.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"

namespace torv::kest::model {
namespace {

template <class List, class Set>
bool anyIn(const List& list, const Set& set) {
  return std::any_of(list.begin(), list.end(), [&](const auto& id) { return set.contains(id); });
}

// The feature an object id names, or the sketch feature holding it, produced
// an outcome earlier in this work item. Ids the design records a kind for
// are its own objects; sketch entities and constraints are not recorded, so
// only those need the search through the sketches.
bool namesRecomputed(const RegenPass& pass, std::uint64_t id) {
  if (pass.recomputed.contains(FeatureId(id))) return true;
  if (pass.design.kinds.contains(id)) return false;
  auto holder = pass.design.sketchHolding(id);
  return holder && pass.recomputed.contains(*holder);
}

bool readsRecomputed(const RegenPass& pass, const Feature& f) {
  // With nothing recomputed yet, no input can name a recomputed feature.
  if (pass.recomputed.empty()) return false;
  for (const auto& [key, value] : f.inputs) {
    // Alternative 2 of an input holds object ids and alternative 6 holds profile references.
    if (auto* objects = std::get_if<2>(&value))
      for (std::uint64_t id : *objects)
        if (namesRecomputed(pass, id)) return true;
    if (auto* profiles = std::get_if<6>(&value))
      for (const ProfileRef& p : *profiles)
        if (pass.recomputed.contains(p.sketch)) return true;
  }
  for (const SketchProjection& p : f.projections)
    if (p.kind == ProjectionKind::entity) {
      auto holder = pass.design.sketchHolding(p.entity);
      if (holder && pass.recomputed.contains(*holder)) return true;
    }
  return false;
}

// Cheap tests first, then the fingerprint (kept for the computation when the
// feature is not replayed), then the set lookups, then the input scans.
bool canReplay(const RegenPass& pass, const Feature& f, std::optional<std::vector<FingerprintEntry>>& fingerprint) {
  const FeatureResult* stored = pass.previous;
  // A forced pass, no stored result, an uncomputed stored result, or a feature marked not computed
  // always recomputes.
  if (pass.options.forceAll || !stored || !stored->computed || f.health == FeatureHealth::notComputed) return false;
  // The fingerprint is handed back so produceOutcome can reuse it. When an earlier test fails it
  // stays empty and is computed there.
  fingerprint = inputFingerprint(pass.design, f);
  if (!sameFingerprint(*fingerprint, stored->fingerprint)) return false;
  // Replay is refused when the stored result read a changed body, wrote one, or read all of a
  // changed component.
  if (anyIn(stored->reads, pass.changedBodies)) return false;
  if (std::any_of(stored->writes.begin(), stored->writes.end(),
                  [&](const MadeBody& m) { return pass.changedBodies.contains(m.id); }))
    return false;
  if (anyIn(stored->readsAllIn, pass.changedComponents)) return false;
  return !readsRecomputed(pass, f);
}

void startFeature(RegenPass& pass, const Feature& f, std::size_t position, std::vector<FingerprintEntry> fingerprint) {
  pass.index = position;
  pass.feature = &f;
  pass.type = pass.design.registry->find(f.type);
  // Every per-feature field is reset so nothing from the previous feature carries over.
  pass.result = FeatureResult{};
  pass.result.computed = true;
  pass.result.suppressed = f.suppressed;
  pass.result.fingerprint = std::move(fingerprint);
  pass.warnings.clear();
  pass.pendingError.clear();
  // The mark lets the frozen branch drop bodies added after this point.
  pass.newBodiesMark = pass.newBodies.size();
  pass.sketch.reset();
  pass.plane.reset();
  pass.patterns.reset();
  pass.repeating = false;
  pass.before.clear();
  pass.transforms.clear();
}

// Previously created ids missing from the new list, in their previous order.
std::vector<BodyId> droppedFrom(const std::vector<BodyId>& previousCreated, const std::vector<BodyId>& created) {
  std::vector<BodyId> dropped;
  for (BodyId id : previousCreated)
    if (std::find(created.begin(), created.end(), id) == created.end()) dropped.push_back(id);
  return dropped;
}

std::string frozenMessage(const FrozenResult& frozen) {
  return "frozen: it keeps what it made when the file was saved by " + frozen.application + " (geometry kernel " +
         frozen.kernel + ") and does not follow its inputs until it is computed again";
}

std::string joinedWarnings(const std::vector<std::string>& warnings) {
  std::string text;
  // Warnings are joined with "; ".
  for (std::size_t i = 0; i < warnings.size(); ++i) text.append(i == 0 ? "" : "; ").append(warnings[i]);
  return text;
}

// Runs the compute function; whatever it throws is the feature's failure.
// None when it succeeded. A returned error counts as a failure even when
// its message is empty.
std::optional<std::string> computeFailure(RegenPass& pass) {
  try {
    RegenContext context(pass);
    core::Result<bool> done = pass.type->compute(context);
    if (core::isError(done)) return core::errorOf(done).message;
    // An error set on the pass during compute fails the feature even when compute returned
    // success.
    if (!pass.pendingError.empty()) return pass.pendingError;
    return std::nullopt;
  } catch (const std::exception& e) {
    // Exceptions become failure messages prefixed with the feature's label.
    return pass.label() + " failed unexpectedly: " + e.what();
  } catch (...) {
    return pass.label() + " failed unexpectedly";
  }
}

void noteChanged(RegenPass& pass, BodyId id) {
  pass.changedBodies.insert(id);
  // The body's component, when it has one, is marked changed too.
  if (ComponentId c = pass.componentOfBody(id)) pass.changedComponents.insert(c);
}

// Everything the feature touched, before and now, makes later readers of
// those bodies compute again.
void noteChangedSets(RegenPass& pass) {
  // Both the previous and the new writes and creations count, so bodies the feature stopped making
  // also make later readers recompute.
  if (const FeatureResult* before = pass.previous) {
    for (const MadeBody& m : before->writes) noteChanged(pass, m.id);
    for (BodyId id : before->created) noteChanged(pass, id);
  }
  for (const MadeBody& m : pass.result.writes) noteChanged(pass, m.id);
  for (BodyId id : pass.result.created) noteChanged(pass, id);
}

// Rolled back, suppressed, frozen, not computable or computed: the new
// health and message, with the pass's changes kept or taken back. False when
// the work item stopped during the computation.
bool decide(RegenPass& pass, const Feature& f, const std::vector<BodyId>& previousCreated, FeatureOutcome& out) {
  // The order of tests matters: a rolled-back feature is rolled back even when it is suppressed or
  // frozen.
  if (pass.index >= pass.rollbackIndex) {
    out.health = FeatureHealth::rolledBack;
    pass.discardChanges(previousCreated);
  } else if (f.suppressed) {
    out.health = FeatureHealth::suppressed;
    pass.discardChanges(previousCreated);
  } else if (f.frozen) {
    // A frozen feature is not computed. Bodies added since the mark are dropped and its frozen
    // writes stand in for a result.
    pass.newBodies.resize(pass.newBodiesMark);
    pass.result.writes = f.frozen->writes;
    pass.result.created = f.frozen->created;
    pass.result.replaces = f.frozen->replaces;
    out.health = FeatureHealth::warning;
    out.message = frozenMessage(*f.frozen);
    out.dropped = droppedFrom(previousCreated, pass.result.created);
  } else if (!pass.type || !pass.type->compute) {
    out.health = FeatureHealth::error;
    out.message = core::quoted(f.type) + " features cannot be computed by this program";
    pass.discardChanges(previousCreated);
  } else {
    std::optional<std::string> failure = computeFailure(pass);
    // On cancellation no outcome is recorded and the caller marks the pass stopped.
    if (pass.cancelled()) return false;
    if (failure) {
      out.health = FeatureHealth::error;
      out.message = std::move(*failure);
      // On failure the state held before compute is restored, then the pass's changes are taken
      // back.
      pass.restoreBefore();
      pass.discardChanges(previousCreated);
    } else {
      out.health = pass.warnings.empty() ? FeatureHealth::ok : FeatureHealth::warning;
      out.message = joinedWarnings(pass.warnings);
      out.dropped = droppedFrom(previousCreated, pass.result.created);
    }
  }
  return true;
}

// The feature's new outcome; false when the work item stopped.
bool produceOutcome(RegenPass& pass, const Feature& f, std::size_t position,
                    std::optional<std::vector<FingerprintEntry>> fingerprint) {
  // The feature counts as recomputed before its outcome is known, so later readers recompute even
  // when it fails or is rolled back.
  pass.recomputed.insert(f.id);
  if (pass.options.progress) {
    // Progress calls go through the mutex in pass.shared, so only one runs at a time.
    std::lock_guard<std::mutex> lock(pass.shared.progressMutex);
    pass.options.progress(f, position, pass.design.features.size());
  }
  startFeature(pass, f, position, fingerprint ? std::move(*fingerprint) : inputFingerprint(pass.design, f));
  // A copy is taken because the result is reset and rebuilt while deciding.
  const std::vector<BodyId> previousCreated = pass.previous ? pass.previous->created : std::vector<BodyId>();
  FeatureOutcome out;
  out.index = position;
  out.feature = f.id;
  if (!decide(pass, f, previousCreated, out)) {
    pass.stopped = true;
    return false;
  }
  noteChangedSets(pass);
  // The writes are applied before they are moved into the outcome, which empties
  // pass.result.writes.
  pass.applyChanges(pass.result.writes);
  out.result.computed = true;
  out.result.suppressed = pass.result.suppressed;
  out.result.writes = std::move(pass.result.writes);
  out.result.reads = pass.result.reads;
  out.result.readsAllIn = std::move(pass.result.readsAllIn);
  out.result.created = pass.result.created;
  out.result.fingerprint = std::move(pass.result.fingerprint);
  out.result.replaces = std::move(pass.result.replaces);
  // Sketch, plane and patterns are passed on only for ok or warning outcomes.
  if (out.health == FeatureHealth::ok || out.health == FeatureHealth::warning) {
    out.sketch = pass.sketch;
    out.plane = pass.plane;
    out.patterns = pass.patterns;
  }
  pass.outcomes.push_back(std::move(out));
  return true;
}

}  // namespace

bool runWorkItem(RegenPass& pass, const WorkItem& positions) {
  const Design& design = pass.design;
  for (std::size_t position : positions) {
    const Feature& f = design.features[position];
    // Cancellation is checked before each feature.
    if (pass.cancelled()) {
      pass.stopped = true;
      return false;
    }
    auto stored = design.cache.find(f.id);
    // previous points into design.cache, so the cache must not change while the item runs.
    pass.previous = stored == design.cache.end() ? nullptr : &stored->second;
    std::optional<std::vector<FingerprintEntry>> fingerprint;
    if (canReplay(pass, f, fingerprint)) {
      // A replayed feature applies its stored writes but records no outcome and is not added to
      // recomputed.
      pass.applyChanges(pass.previous->writes);
      continue;
    }
    if (!produceOutcome(pass, f, position, std::move(fingerprint))) return false;
  }
  return true;
}

}  // namespace torv::kest::model
