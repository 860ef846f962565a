#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_feature.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// For a revolution Distance is an angle and ThroughAll a full turn.
enum class ExtentKind : std::int32_t { Distance = 0, ThroughAll = 1, ToFace = 2, ToNext = 3 };

// Where one side of a feature stops.
struct Extent {
  ExtentKind kind = ExtentKind::Distance;
  // Millimetres (extrusion) or radians (revolution); read for Distance only.
  double value = 0;
  // The body holding the face to stop at, and that face's index; ToFace only.
  Body face;
  int faceIndex = -1;
  // Radians the extrusion side's faces lean; 0 for straight.
  double taper = 0;
};

struct ExtrudeSpec {
  Frame frame;
  std::vector<ProfileLoop> loops;
  // Sweep along the frame's -Z instead of +Z.
  bool flipped = false;
  // Millimetres along the sweep direction where both sides begin.
  double startOffset = 0;
  // When startFaceIndex >= 0 the sweep starts at that face of startFace.
  Body startFace;
  int startFaceIndex = -1;
  Extent side1;
  // Runs against the sweep direction.
  std::optional<Extent> side2;
  // Side 1's extent shared by both sides (a distance is halved).
  bool symmetric = false;
  ToolOperation operation = ToolOperation::NewBody;
  // What ThroughAll and ToNext look at.
  std::vector<Body> targets;
  BooleanOptions boolean;
};

struct RevolveSpec {
  Frame frame;
  std::vector<ProfileLoop> loops;
  math::Vector3 axisPoint;
  // Any length above 1e-12; the turn is right-handed about it.
  math::Vector3 axisDirection{0, 0, 1};
  // Radians where side 1 begins.
  double startAngle = 0;
  Extent side1;
  std::optional<Extent> side2;
  bool symmetric = false;
  ToolOperation operation = ToolOperation::NewBody;
  std::vector<Body> targets;
  BooleanOptions boolean;
};

// One tool body that already ends where the extents say, with face origins
// (side faces of side 2 have side 1); `edges` is empty.
[[nodiscard]] core::Result<ProfileSweep> makeExtrudeTool(const ExtrudeSpec& spec);
[[nodiscard]] core::Result<ProfileSweep> makeRevolveTool(const RevolveSpec& spec);

}  // namespace torv::geom
