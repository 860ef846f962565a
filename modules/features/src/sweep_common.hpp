#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/error.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/sketch/profile.hpp"
#include "torv/sketch/sketch.hpp"

// What every compute function of a sketch-based feature shares: its
// failures, the tool it sweeps from profile regions, what the tool does to
// the target bodies, chains of picked sketch curves and the inputs that may
// be given in two ways. Everything reads the feature being computed from its
// RegenContext and keeps nothing between calls.
namespace torv::kest::features::detail {

using model::RegenContext;

// Failures. Each message starts with the label of the feature type being
// computed and ": "; the feature's own name never appears.
// Code 1, recorded at this function.
[[nodiscard]] core::Error refused(const RegenContext& context, std::string message);
// The error's code and message behind the label, recorded at this function.
[[nodiscard]] core::Error fromKernel(const RegenContext& context, const core::Error& error);
// The label of the type's input with the key; the key itself when none.
[[nodiscard]] std::string labelOf(const RegenContext& context, std::string_view key);
// The body's stored name in double quotes, or "a body" when the design stores
// no body of that id (one made earlier in this regeneration).
[[nodiscard]] std::string bodyLabel(const RegenContext& context, model::BodyId body);

// A tool body with the names of its faces.
struct Tool {
  geom::Body body;
  model::Naming naming;
};

// What the tool does. An unset operation, new_body and new_component all
// make a new body.
enum class Operation : std::int32_t { newBody = 0, join = 1, cut = 2, intersect = 3 };

// The bodies a join, cut or intersect works on; `given` when the input
// "bodies" holds any.
struct Targets {
  bool given = false;
  std::vector<RegenContext::InputBody> bodies;
};

// "operation", "bodies" and "assembly_only", in that order.
[[nodiscard]] std::vector<model::FeatureInput> operationInputs();
[[nodiscard]] Operation operationOf(const RegenContext& context);
// The given bodies, else every body of the feature's own component.
[[nodiscard]] core::Result<Targets> targetsOf(RegenContext& context);
[[nodiscard]] std::vector<geom::Body> targetBodies(const Targets& targets);
// Makes the new body, or joins, cuts or intersects the targets and hands the
// results to the context. Refuses before any change where it can; a refusal
// at a later target leaves the earlier ones handed over, for the runner to
// take back with the failed feature.
[[nodiscard]] core::Result<bool> applyTool(RegenContext& context, Operation operation, Targets targets, Tool tool,
                                           const geom::BooleanOptions& options);

// The profile loops of one sketch region and, per loop, the sketch curve of
// each piece in piece order. A loop that is one whole circle has no pieces
// and the circle's id alone.
struct RegionLoops {
  std::vector<geom::ProfileLoop> loops;  // the outline, then the holes
  std::vector<std::vector<std::uint64_t>> curveIds;

  // 0 when either index is out of range.
  [[nodiscard]] std::uint64_t curveId(int loop, int piece) const;
};

// A feature's own sweep of one region's loops into a traced tool body.
using ProfileSweeper = std::function<core::Result<geom::ProfileSweep>(const std::vector<geom::ProfileLoop>&)>;

// The regions of the input "profile", all of one sketch; refused when unset.
[[nodiscard]] core::Result<std::vector<RegenContext::InputProfile>> profilesOf(RegenContext& context);
// Curves the sketch no longer holds, and points, are left out.
[[nodiscard]] RegionLoops loopsOf(const sketch::Sketch& sketch, const sketch::Region& region);
[[nodiscard]] geom::Frame frameOf(const model::SketchFrame& frame);
// Sweeps each region, names its faces after the sketch curves that made them
// and joins the pieces. An empty tool when cancelled between regions.
// `sideNamer` may be empty.
[[nodiscard]] core::Result<Tool> toolOf(RegenContext& context, const std::vector<RegenContext::InputProfile>& profiles,
                                        const ProfileSweeper& sweep, const geom::BooleanOptions& options,
                                        const model::PathNamer& sideNamer);
// One tool of the pieces (namings in the same order); none gives an empty tool.
[[nodiscard]] core::Result<Tool> joinPieces(RegenContext& context, std::vector<geom::Body> bodies,
                                            std::vector<model::Naming> namings, const geom::BooleanOptions& options);

// Picked sketch lines and arcs put end to end, in sketch coordinates.
struct Chain {
  model::SketchFrame frame;             // of the curves' sketch; the identity with no curves
  geom::ProfileLoop loop;               // open unless it closes
  std::vector<std::uint64_t> curveIds;  // per piece, in chain order
};

// The chain of the sketch-curve input under the key; empty when unset.
[[nodiscard]] core::Result<Chain> chainOf(RegenContext& context, std::string_view key);

// One face of a body.
struct PickedFace {
  geom::Body body;
  std::int32_t face = 0;
};

// A face input and its alternative, an origin or work plane.
[[nodiscard]] std::vector<model::FeatureInput> faceOrPlaneInputs(std::string faceKey, std::string faceLabel,
                                                                 std::string planeKey, std::string planeLabel,
                                                                 std::string faceHelp);
// The first picked face, or face 0 of a 2 mm square sheet on the given plane.
[[nodiscard]] core::Result<PickedFace> faceOrPlane(RegenContext& context, std::string_view faceKey,
                                                   std::string_view planeKey);
// The axis given, or the line of a straight edge given instead.
[[nodiscard]] core::Result<model::AxisLine> axisOrEdge(RegenContext& context, std::string_view axisKey,
                                                       std::string_view edgeKey);

}  // namespace torv::kest::features::detail
