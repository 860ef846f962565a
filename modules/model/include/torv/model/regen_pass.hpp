#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_result.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/sketch_pattern.hpp"
#include "torv/sketch/sketch.hpp"

// The state of one work item of a regeneration. A pass is used by the one
// worker thread that runs its work item, without locks; the design behind it
// is only read until every work item has finished.
namespace torv::kest::model {

class Design;
struct FeatureType;

// A body as it stands at one point of the timeline.
struct BodyState {
  geom::Body shape;
  Naming naming;
};

// A body made in a work item under a temporary id.
struct NewBody {
  BodyId id;
  ComponentId component;
  std::string name;  // empty: named "Body" and a number at the merge
  FeatureId feature;
};

// Shared by the work items of one attempt.
struct RegenShared {
  // Set (by exchange) when a work item touches another component's bodies,
  // or when a work item failed; every work item then stops at its next test.
  std::atomic<bool> stop{false};
  std::mutex progressMutex;  // held around every progress call
};

// What a feature that was not replayed produced.
struct FeatureOutcome {
  std::size_t index = 0;  // timeline position
  FeatureId feature;
  FeatureResult result;
  FeatureHealth health = FeatureHealth::notComputed;
  std::string message;
  // Bodies its previous result created that it no longer creates.
  std::vector<BodyId> dropped;
  // Taken over only when it ended ok or in warning.
  std::shared_ptr<const sketch::Sketch> sketch;
  std::optional<FacePlane> plane;
  std::optional<std::vector<SketchPattern>> patterns;
};

struct RegenPass {
  RegenPass(const Design& design, const RegenOptions& options, RegenShared& shared)
      : design(design), options(options), shared(shared) {}
  RegenPass(const RegenPass&) = delete;
  RegenPass& operator=(const RegenPass&) = delete;

  // The result of the feature as this work item sees it: its outcome here,
  // else the design's stored result; null when there is neither.
  [[nodiscard]] const FeatureResult* latestResult(FeatureId id) const;
  // The shared stop flag, or the caller's cancel test (asked on every call).
  [[nodiscard]] bool cancelled() const;
  // The design's record of the body, else its NewBody record; 0 for neither.
  [[nodiscard]] ComponentId componentOfBody(BodyId id) const;
  // In list order: an empty shape erases the body, any other inserts or
  // replaces its state.
  void applyChanges(const std::vector<MadeBody>& changes);
  // Puts back what the current feature's commits replaced.
  void restoreBefore();
  // Forgets the current feature's new bodies, writes and replacements; its
  // created list becomes `previousCreated`.
  void discardChanges(const std::vector<BodyId>& previousCreated);

  // The current feature's own change of the body decides, else the current
  // bodies.
  [[nodiscard]] bool bodyExists(BodyId id) const;
  // In a work item for one component, a body of another component sets the
  // shared stop flag: the regeneration is redone as one work item.
  void noteBodyAccess(BodyId id);
  // noteBodyAccess, and the body is recorded as read (once).
  void noteBodyRead(BodyId id);
  // One change of the current feature; a naming that does not fit the shape
  // is replaced by one by face index.
  void recordChange(BodyId id, geom::Body shape, Naming naming);
  // The shape moved into the current feature's component; the move is kept
  // so that a changed shape can be put back. A failed move sets the pending
  // error and gives the shape unmoved.
  [[nodiscard]] geom::Body bodyInFeatureFrame(BodyId id, const geom::Body& shape);
  // From the component's coordinates into the current feature's component.
  [[nodiscard]] math::Matrix4 componentTransform(ComponentId id) const;
  // Carried by the repetition in progress; unchanged when none is.
  [[nodiscard]] math::Vector3 repeatedPoint(const math::Vector3& point) const;
  [[nodiscard]] math::Vector3 repeatedDirection(const math::Vector3& direction) const;
  // Every face, edge or corner the name finds at this point: in the named
  // body, else in the bodies of the current feature's component by
  // ascending id (the feature then reads all of that component). Every
  // searched body is noted as read.
  [[nodiscard]] std::vector<RegenContext::FoundSubshape> findSubshapes(const SubshapeName& name);
  // The body in messages: its quoted name, "a body" or "body " and its id.
  [[nodiscard]] std::string describeBody(BodyId id) const;
  // The label of the type computing now, for messages.
  [[nodiscard]] std::string label() const;

  const Design& design;
  const RegenOptions& options;
  RegenShared& shared;
  ComponentId component;  // 0: the work item is the whole timeline
  std::uint64_t nextTemporaryId = kFirstTemporaryId;
  bool stopped = false;
  std::map<BodyId, BodyState> bodies;  // every body that exists at this point
  std::vector<NewBody> newBodies;      // in the order made

  // The feature being handled; overwritten by the next one.
  std::size_t index = 0;
  const Feature* feature = nullptr;
  const FeatureType* type = nullptr;       // null: the registry does not know it
  const FeatureResult* previous = nullptr;  // its stored result in the design
  FeatureResult result;                     // the one being built
  std::vector<std::string> warnings;
  std::string pendingError;
  std::size_t newBodiesMark = 0;
  std::shared_ptr<const sketch::Sketch> sketch;
  std::optional<FacePlane> plane;
  std::optional<std::vector<SketchPattern>> patterns;

  // Grown over the whole work item.
  std::vector<FeatureOutcome> outcomes;
  std::set<BodyId> changedBodies;
  std::set<ComponentId> changedComponents;
  std::set<FeatureId> recomputed;

  std::size_t rollbackIndex = 0;
  math::Matrix4 repetition;
  bool repeating = false;
  // Per body, its state before the current feature first committed a change
  // of it; none: it did not exist.
  std::map<BodyId, std::optional<BodyState>> before;
  // Per body read from another component, the move that brought it here.
  std::map<BodyId, math::Matrix4> transforms;
};

// Handles the features at the positions in order: replays stored results
// that are still good and computes the others. False when it stopped.
// Exceptions of a compute become the feature's error; any other leaves.
bool runWorkItem(RegenPass& pass, const WorkItem& positions);

}  // namespace torv::kest::model
