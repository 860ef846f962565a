#pragma once

// The kernel side of traced edits: progress and cancellation bridged into
// the kernel, and histories read from a kernel builder.

#include <vector>

#include <BRepBuilderAPI_MakeShape.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

#include "torv/geom/history.hpp"

namespace torv::geom {

// The history of `builder` (built, any in-place simplification done) whose
// inputs were `inputs` in order and whose result is `result`. Kernel
// exceptions pass.
[[nodiscard]] History historyFromBuilder(BRepBuilderAPI_MakeShape& builder, const std::vector<TopoDS_Shape>& inputs,
                                         const TopoDS_Shape& result);

}  // namespace torv::geom

namespace torv::geom::occt {

// Passes the kernel's progress to a Progress and its cancel question to the
// Progress's cancel callback, until that first answers true; from then on the
// indicator stays cancelled without asking again.
class ProgressIndicator : public Message_ProgressIndicator {
 public:
  explicit ProgressIndicator(const Progress* progress) : progress_(progress) {}

  [[nodiscard]] bool cancelled() const noexcept { return cancelled_; }

  Standard_Boolean UserBreak() override;
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;
  void Reset() override {}

  DEFINE_STANDARD_RTTI_INLINE(ProgressIndicator, Message_ProgressIndicator)

 private:
  const Progress* progress_;
  bool cancelled_ = false;
};

// One kernel run under an optional Progress: the range to build with, and
// afterwards whether it was cancelled.
class ProgressRun {
 public:
  explicit ProgressRun(const Progress* progress);
  [[nodiscard]] Message_ProgressRange range();
  [[nodiscard]] bool cancelled() const;

 private:
  Handle(ProgressIndicator) indicator_;
};

}  // namespace torv::geom::occt
