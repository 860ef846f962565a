#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {

// A staged edit: every step works on a copy of the target, which is replaced
// only by finish() and only when no step failed. After the first refusal
// every step does nothing (adds return 0), so that refusal is the one
// reported. One builder per operation call.
class EditBuilder {
 public:
  explicit EditBuilder(Sketch& target) : target_(target), working_(target) {}
  EditBuilder(const EditBuilder&) = delete;
  EditBuilder& operator=(const EditBuilder&) = delete;

  [[nodiscard]] bool failed() const noexcept { return error_.has_value(); }
  [[nodiscard]] const Sketch& working() const noexcept { return working_; }
  [[nodiscard]] const Made& made() const noexcept { return made_; }

  // Records the refusal unless one is recorded already.
  void fail(std::string message);
  // False, recording a refusal that begins with the operation's name, for
  // reference geometry; false also once the edit has failed. A missing
  // entity passes.
  bool changeable(std::uint64_t entity, std::string_view operation);
  // Not empty, every id present and none twice; false once the edit has failed.
  bool checkChosen(const std::vector<std::uint64_t>& ids);

  // The new entity's id, or 0 when the edit has failed or the sketch refuses
  // the geometry (which fails the edit).
  std::uint64_t add(Entity geometry, bool construction);
  void reshape(std::uint64_t id, Entity geometry);
  void remove(std::uint64_t id);
  // May change the kind; constraints that no longer fit go.
  void setGeometry(std::uint64_t id, Entity geometry);
  void setConstruction(std::uint64_t id, bool construction);
  // Drops every constraint that names the point.
  void removeConstraintsAt(const PointRef& point);
  // The start of the line for role start, else its end.
  void moveLineEnd(const PointRef& end, math::Vector2 point);
  // The line now ends at p; a new line of the same construction runs from q
  // to the old end and takes over the constraints on that end. Returns the
  // new line (0 when failed). Trim passes two points, split one twice.
  std::uint64_t splitLine(std::uint64_t line, math::Vector2 p, math::Vector2 q);
  // The same for an arc, at the angles a and b.
  std::uint64_t splitArc(std::uint64_t arc, double a, double b);
  // Removes the coincident constraints that join the two points, in either order.
  void unjoin(const PointRef& a, const PointRef& b);

  // Constraints that make new geometry what it is: a refusal fails the edit.
  void constrain(Constraint c);
  // Constraints that tie new pieces to what was there: a refusal is dropped.
  void tryConstrain(Constraint c);
  // Constraints that keep copies like their originals: added only where
  // they take freedom away, refusals dropped.
  void constrainIfNew(Constraint c);

  // The recorded refusal, or the made lists after the working copy has
  // replaced the target.
  [[nodiscard]] core::Result<Made> finish();
  // The same for operations that only change what is there.
  [[nodiscard]] core::Result<bool> finishChanged();

 private:
  void take(const core::Error& error);

  Sketch& target_;
  Sketch working_;
  Made made_;
  std::optional<core::Error> error_;
};

}  // namespace torv::kest::sketch
