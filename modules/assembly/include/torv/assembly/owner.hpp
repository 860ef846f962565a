#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/assembly/dual_transform.hpp"
#include "torv/assembly/joint_conditions.hpp"
#include "torv/assembly/joint_frame.hpp"
#include "torv/assembly/place_report.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/id.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::model {
class Design;
}

namespace torv::kest::assembly {

// Something the solver may move: an occurrence placed in the owner
// component, or an occurrence placed in a flexible occurrence (`inner`),
// whose parent is the flexible occurrence's entry.
struct OwnerEntry {
  model::OccurrenceId occurrence;
  model::OccurrenceId inner;  // 0 for none
  std::int32_t parent = -1;
};

struct JointLimit {
  std::int32_t motion = 0;  // -1 the angle, 0..2 a slide along X, Y, Z
  std::optional<double> least;
  std::optional<double> most;
};

// One joint (or one rigid-group member after the first) as the residuals see
// it. Entry -1 is the owner component's own frame.
struct JointRow {
  std::uint64_t id = 0;
  std::string name;
  std::int32_t entryA = -1;
  std::int32_t entryB = -1;
  math::Matrix4 frameA;
  math::Matrix4 frameB;
  math::Matrix4 target;
  math::Matrix4 base;
  std::optional<double> drivenAngle;
  std::optional<double> drivenX;
  std::optional<double> drivenY;
  std::optional<double> drivenZ;
  JointFreedoms freedoms;
  std::vector<JointLimit> limits;
  bool isNew = false;
  bool ownJoint = true;
  std::size_t firstResidual = 0;
  std::size_t residualCount = 0;
};

// A motion link: the second row's motion follows ratio x the first's + offset.
struct LinkRow {
  std::uint64_t id = 0;
  std::string name;
  std::size_t firstRow = 0;
  std::size_t secondRow = 0;
  std::int32_t firstMotion = 0;
  std::int32_t secondMotion = 0;
  double ratio = 1.0;
  double offset = 0.0;
};

// The working state of one owner group for one call: what can move, the rows
// that hold it, and seven unknowns per free entry. World transforms are in
// the owner component's coordinates.
class Owner {
 public:
  using ExtraResiduals = std::function<void(std::vector<Dual>&)>;

  Owner(model::Design& design, model::ComponentId component) : design(design), component(component) {}

  // Fills the joint and link rows; records suppressed and failed own joints.
  void gather(PlaceReport& report);
  // The entry a path starts at (context: the flexible occurrence a joint is
  // reached through, 0 for none) and how many path elements it took.
  [[nodiscard]] std::pair<std::int32_t, std::size_t> entryOf(model::OccurrenceId context,
                                                             const std::vector<model::OccurrenceId>& path);
  // Found, or appended after its parent.
  std::int32_t entry(model::OccurrenceId occurrence, model::OccurrenceId inner);
  // The entry of a joint side and its frame in that entry's coordinates.
  [[nodiscard]] std::pair<std::int32_t, math::Matrix4> placeSide(model::OccurrenceId context,
                                                                 const std::vector<model::OccurrenceId>& path,
                                                                 const JointFrame& frame);
  [[nodiscard]] DualTransform worldDual(std::int32_t index);
  // The residuals at these trial unknowns; every other field is read as it is.
  [[nodiscard]] std::vector<Dual> residuals(const std::vector<double>& trial, const ExtraResiduals& extra = {});

  // Every entry a row names (and `include`, -1 for none) that is not
  // grounded becomes free, its seven unknowns taken from where it stands.
  void chooseFreeEntries(std::int32_t include);
  // Moves the unknowns until every residual is within 1e-9.
  sketch::numeric::Settled settle(const ExtraResiduals& extra, std::int32_t stepLimit);
  // In the owner component's coordinates, from the present unknowns.
  [[nodiscard]] math::Matrix4 worldOf(std::int32_t index) const;
  void placeEntry(std::int32_t index, const math::Matrix4& world);
  // Writes the free entries' placements that changed into the design.
  void writeBack(PlaceReport& report);
  // Freezes rows whose motions left their limits and settles again; false
  // when such a settle fails.
  bool limitPass();
  // Frame B seen from the row's target frame, from the present unknowns.
  [[nodiscard]] math::Matrix4 relativePlacement(const JointRow& row) const;
  [[nodiscard]] bool isGrounded(std::int32_t index) const;

  // Accepted steps of the last settle.
  std::int32_t lastSteps = 0;

  model::Design& design;
  model::ComponentId component;
  std::vector<OwnerEntry> entries;
  std::vector<math::Matrix4> placements;
  std::vector<JointRow> jointRows;
  std::vector<LinkRow> linkRows;
  std::map<std::int32_t, std::int32_t> freeEntries;  // entry -> its first unknown
  std::vector<std::int32_t> freeList;
  std::vector<double> unknowns;

 private:
  void gatherJoints(PlaceReport& report);
  void gatherRigidGroups();
  void gatherLinks();
  [[nodiscard]] std::pair<DualTransform, DualTransform> sides(const JointRow& row);
  [[nodiscard]] Dual linkResidual(const LinkRow& link);

  // Valid during one evaluation of the residuals.
  const double* trial_ = nullptr;
  std::map<std::int32_t, DualTransform> worldCache_;
  sketch::numeric::SettleScratch scratch_;
};

}  // namespace torv::kest::assembly
