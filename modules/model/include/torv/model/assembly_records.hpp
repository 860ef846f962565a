#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

// The records that relate the places of a design's components. They are plain
// values of the design, copied whole into every undo snapshot.
namespace torv::kest::model {

class Design;

enum class JointType : std::int32_t { rigid = 0, revolute = 1, slider = 2, cylindrical = 3, pinSlot = 4, planar = 5, ball = 6 };

enum class JointOriginKind : std::int32_t {
  centre = 0,
  middle = 1,
  faceCentre = 2,
  vertex = 3,
  point = 4,
  origin = 5,
  betweenFaces = 6,
  edgesCrossing = 7,
  fixed = 8,
};

enum class JointHealth : std::int32_t { notComputed = 0, suppressed = 1, ok = 2, warning = 3, error = 4, rolledBack = 5 };

// The names saved in files, matched exactly (case included). A value outside
// the tables reads "rigid" and "origin".
[[nodiscard]] std::optional<JointType> jointTypeNamed(std::string_view name);
[[nodiscard]] std::string_view jointTypeName(JointType type);
// The word shown to users and in made-up joint names; "Rigid" outside the table.
[[nodiscard]] std::string_view jointTypeLabel(JointType type);
// The keys of the motions the type leaves free; none for rigid, ball and a
// value outside the table.
[[nodiscard]] std::span<const std::string_view> jointValueNames(JointType type);

struct JointOriginKindEntry {
  JointOriginKind kind;
  std::string_view name;
  int picks;  // how many faces, edges or vertices the origin is taken from
};

// In the order names are matched: fixed, centre, middle, face_centre, vertex,
// point, origin, between_faces, edges_crossing.
[[nodiscard]] std::span<const JointOriginKindEntry> jointOriginKinds();
[[nodiscard]] std::optional<JointOriginKind> jointOriginKindNamed(std::string_view name);
[[nodiscard]] std::string_view jointOriginKindName(JointOriginKind kind);

// The first three rows of a rigid transform, row by row: r00 r01 r02 tx, r10 ...
using RigidFrame = std::array<double, 12>;

// The first three rows of the transform, and the transform of a frame with
// the bottom row (0, 0, 0, 1).
[[nodiscard]] RigidFrame rigidFrameOf(const math::Matrix4& transform);
[[nodiscard]] math::Matrix4 matrixOf(const RigidFrame& frame);

struct JointOrigin {
  std::vector<OccurrenceId> path;  // from the joint's component down; empty: on it
  JointOriginKind snap = JointOriginKind::origin;
  std::vector<SubshapeName> geometry;
  std::uint64_t point = 0;  // origin point or work point; 0 for none
  std::optional<RigidFrame> frame;
};

// One motion a joint leaves free; each parameter id is 0 for none.
struct JointMotion {
  std::string key;
  std::uint64_t drive = 0;
  bool locked = false;
  std::uint64_t minimum = 0;
  std::uint64_t maximum = 0;
  std::uint64_t rest = 0;
};

struct Joint {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  JointType type = JointType::rigid;
  JointOrigin one;
  JointOrigin two;
  std::array<std::uint64_t, 4> values{};  // offset x, y, z and angle parameters
  bool flip = false;
  bool suppressed = false;
  bool isNew = false;  // not saved
  std::vector<JointMotion> motions;
  JointHealth health = JointHealth::notComputed;  // not saved
  std::string message;                            // not saved
};

// The parameters a joint owns: its four values, then each motion's drive,
// minimum, maximum and rest, leaving out the ones that are none.
[[nodiscard]] std::vector<std::uint64_t> jointParameters(const Joint& joint);

// Nothing when the origin of a joint of `component` is well formed, else the
// first problem, without a prefix ("its place is not inside \"Arm\"").
[[nodiscard]] std::optional<std::string> checkJointOrigin(const Design& design, ComponentId component,
                                                          const JointOrigin& origin);

// Motion `secondKey` of joint `second` = ratio x motion `firstKey` of `first` + offset.
struct MotionLink {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::string firstKey;
  std::string secondKey;
  std::uint64_t ratio = 0;   // parameter id
  std::uint64_t offset = 0;  // parameter id
  bool suppressed = false;
};

struct RigidGroup {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  std::vector<OccurrenceId> members;
  std::vector<RigidFrame> relative;  // each member seen from the first
};

struct PatternInstance {
  OccurrenceId source;
  std::string key;  // the place number, from "1"
  OccurrenceId occurrence;
};

struct ComponentPattern {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  std::int32_t ring = 0;  // 1 round the axis, 0 along it
  std::vector<OccurrenceId> sources;
  std::uint64_t axis = 0;
  std::uint64_t count = 0;    // parameter id
  std::uint64_t spacing = 0;  // parameter id
  std::vector<std::string> skipped;
  std::vector<PatternInstance> made;
};

struct ExplodeStep {
  OccurrenceId occurrence;
  math::Vector3 move;  // mm, in the coordinates the occurrence is placed in
  bool trail = true;
};

struct ExplodedView {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  std::vector<ExplodeStep> steps;
};

struct PositionValue {
  std::uint64_t joint = 0;
  std::string key;
  std::string value;  // as typed
};

// A line from where an occurrence stands to where an exploded view shows it,
// in the design's coordinates.
struct ExplosionTrail {
  math::Vector3 from;
  math::Vector3 to;
};

struct Position {
  std::uint64_t id = 0;
  std::string name;
  ComponentId component;
  std::vector<PositionValue> values;
};

}  // namespace torv::kest::model
