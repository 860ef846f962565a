/*
 * Maps joint types and joint origin kinds to and from their stored names and labels, gives the
 * value names each joint type carries, converts between a 4x4 matrix and a RigidFrame, and
 * collects the parameter ids a joint refers to. Every lookup is a linear scan of a small constexpr
 * table. An unknown name gives nullopt, while an enum value missing from its table falls back to
 * "rigid", "Rigid" or "origin".
 */
#include "torv/model/assembly_records.hpp"

#include <array>

namespace torv::kest::model {
namespace {

struct JointTypeEntry {
  JointType type;
  std::string_view name;
  std::string_view label;
};

constexpr std::array<JointTypeEntry, 7> kJointTypes{{
    {JointType::rigid, "rigid", "Rigid"},
    {JointType::revolute, "revolute", "Revolute"},
    {JointType::slider, "slider", "Slider"},
    {JointType::cylindrical, "cylindrical", "Cylindrical"},
    {JointType::pinSlot, "pin_slot", "Pin-slot"},
    {JointType::planar, "planar", "Planar"},
    {JointType::ball, "ball", "Ball"},
}};

// jointOriginKinds returns these entries in this order.
constexpr std::array<JointOriginKindEntry, 9> kJointOriginKinds{{
    {JointOriginKind::fixed, "fixed", 0},
    {JointOriginKind::centre, "centre", 1},
    {JointOriginKind::middle, "middle", 1},
    {JointOriginKind::faceCentre, "face_centre", 1},
    {JointOriginKind::vertex, "vertex", 1},
    {JointOriginKind::point, "point", 0},
    {JointOriginKind::origin, "origin", 0},
    {JointOriginKind::betweenFaces, "between_faces", 2},
    {JointOriginKind::edgesCrossing, "edges_crossing", 2},
}};

// Value-name lists per joint type. They are returned as spans over these static arrays, so the
// spans never dangle.
constexpr std::string_view kAngle[] = {"angle"};
constexpr std::string_view kSlide[] = {"slide"};
constexpr std::string_view kAngleSlide[] = {"angle", "slide"};
constexpr std::string_view kPlane[] = {"angle", "x", "y"};

}  // namespace

std::optional<JointType> jointTypeNamed(std::string_view name) {
  for (const JointTypeEntry& e : kJointTypes)
    if (e.name == name) return e.type;
  return std::nullopt;
}

std::string_view jointTypeName(JointType type) {
  for (const JointTypeEntry& e : kJointTypes)
    if (e.type == type) return e.name;
  return "rigid";
}

std::string_view jointTypeLabel(JointType type) {
  for (const JointTypeEntry& e : kJointTypes)
    if (e.type == type) return e.label;
  return "Rigid";
}

// Rigid, ball and any other type have no named values and get an empty span. Cylindrical and
// pin-slot share "angle" then "slide".
std::span<const std::string_view> jointValueNames(JointType type) {
  switch (type) {
    case JointType::revolute: return kAngle;
    case JointType::slider: return kSlide;
    case JointType::cylindrical:
    case JointType::pinSlot: return kAngleSlide;
    case JointType::planar: return kPlane;
    default: return {};
  }
}

std::span<const JointOriginKindEntry> jointOriginKinds() { return kJointOriginKinds; }

std::optional<JointOriginKind> jointOriginKindNamed(std::string_view name) {
  for (const JointOriginKindEntry& e : kJointOriginKinds)
    if (e.name == name) return e.kind;
  return std::nullopt;
}

std::string_view jointOriginKindName(JointOriginKind kind) {
  for (const JointOriginKindEntry& e : kJointOriginKinds)
    if (e.kind == kind) return e.name;
  return "origin";
}

// Copies the top three rows, twelve values, row by row, so element (r, c) lands at index 4r + c;
// for example, (1, 3) goes to index 7. The bottom row is not kept.
RigidFrame rigidFrameOf(const math::Matrix4& transform) {
  RigidFrame f{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) f[static_cast<std::size_t>(4 * r + c)] = transform.at(r, c);
  return f;
}

// The reverse of rigidFrameOf for rows 0 to 2; the bottom row is whatever a default-constructed
// Matrix4 holds.
math::Matrix4 matrixOf(const RigidFrame& frame) {
  math::Matrix4 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.at(r, c) = frame[static_cast<std::size_t>(4 * r + c)];
  return m;
}

// Zero means no parameter and is skipped. Ids come in this order: the joint's values, then each
// motion's drive, minimum, maximum and rest. Repeated ids are kept.
std::vector<std::uint64_t> jointParameters(const Joint& joint) {
  std::vector<std::uint64_t> ids;
  auto add = [&](std::uint64_t id) {
    if (id != 0) ids.push_back(id);
  };
  for (std::uint64_t value : joint.values) add(value);
  for (const JointMotion& m : joint.motions) {
    add(m.drive);
    add(m.minimum);
    add(m.maximum);
    add(m.rest);
  }
  return ids;
}

}  // namespace torv::kest::model
