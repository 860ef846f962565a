#pragma once

// The step that fillets and chamfers share once their builder is loaded:
// build under a Progress, judge the result, carry face tags and trace it.

#include <string>

#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>

#include "occt_progress.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/history.hpp"

namespace torv::geom {

// Why a built blend did not come out; never empty.
inline constexpr const char* kNotBlended = "the edges could not be blended at that size";

// The body of `shape` with the face tags of the input's tagged faces that
// the builder kept or modified; new blend faces have none. No edge tags or
// markers survive a blend. Kernel exceptions pass.
[[nodiscard]] Body carryFaceTags(const Body& input, BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& shape);

// The cause the fillet builder's diagnostics give for a failed build, naming
// edges and vertices by their index in the input body.
[[nodiscard]] std::string failureCause(const BRepFilletAPI_MakeFillet& builder, const Body& input);
// The chamfer builder keeps no diagnostics.
[[nodiscard]] inline std::string failureCause(const BRepFilletAPI_MakeChamfer&, const Body&) { return kNotBlended; }

// Builds the loaded `builder` on `input` and returns the traced result, or
// the error named by `operation` ("fillet", "chamfer"). Kernel exceptions
// pass.
template <class Builder>
[[nodiscard]] core::Result<TracedBody> finishBlend(const Body& input, Builder& builder, const std::string& operation,
                                                   const Progress* progress) {
  occt::ProgressRun run(progress);
  const Message_ProgressRange range = run.range();
  builder.Build(range);
  // The kernel's blend builders never look at their range while they work,
  // so the Progress is asked once when the build is over.
  static_cast<void>(range.UserBreak());
  // A cancelled run also reports failure, so cancelling is judged first.
  if (run.cancelled()) return core::Error(core::code::cancelled, operation + " cancelled");
  if (!builder.IsDone()) return occt::kernelError(operation, failureCause(builder, input).c_str());
  const TopoDS_Shape shape = builder.Shape();
  if (shape.IsNull() || !BRepCheck_Analyzer(shape, true, false).IsValid()) {
    return occt::kernelError(operation, kNotBlended);
  }
  return TracedBody{carryFaceTags(input, builder, shape), historyFromBuilder(builder, {input.shape()}, shape)};
}

}  // namespace torv::geom
