#pragma once

// Kernel-facing helpers shared by the geometry sources: sub-shape maps and
// the guard every public operation runs its kernel calls in. The frame and
// vector conversions are public, in torv/geom/occt.hpp.

#include <exception>
#include <string>

#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/occt.hpp"

// The guard catches faults the kernel turned into exceptions only when the
// kernel's conversion macro is on for every source that includes it.
#if !defined(OCC_CONVERT_SIGNALS)
#error "compile the geometry module with OCC_CONVERT_SIGNALS defined"
#endif

namespace torv::geom::occt {

// Maps of distinct sub-shapes in the kernel's exploration order; map index
// minus one is the position used everywhere outside the kernel. Empty for a
// null shape.
[[nodiscard]] TopTools_IndexedMapOfShape indexedFaces(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedEdges(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedVertices(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedSolids(const TopoDS_Shape& shape);

// Called by the guards with each kernel exception they catch: the kernel
// leaves the illegal-instruction signal blocked once it has turned one into an
// exception, and the next would then end the process; this unblocks it.
void afterKernelFailure(const Standard_Failure& failure) noexcept;

// Runs `body` (returning core::Result<T>) and turns a kernel or standard
// exception escaping it into kernelError(operation, its text). Each public
// operation calls this once, at its edge; steps inside let exceptions pass.
//
// A fault in kernel code (after catchKernelSignals) jumps straight back here,
// past the frames in between without running their destructors, and leaves
// as the kernel's exception (OSD_SIGSEGV and the like). So take every lock
// before entering the guard, never inside it, or the lock stays held.
template <class T, class F>
[[nodiscard]] core::Result<T> guarded(const std::string& operation, F&& body) {
  try {
    OCC_CATCH_SIGNALS
    return body();
  } catch (const Standard_Failure& failure) {
    afterKernelFailure(failure);
    return kernelError(operation, failure.GetMessageString());
  } catch (const std::exception& failure) {
    return kernelError(operation, failure.what());
  }
}

// For queries that answer a fallback value instead of an error.
template <class T, class F>
[[nodiscard]] T guardedOr(T fallback, F&& body) {
  try {
    OCC_CATCH_SIGNALS
    return body();
  } catch (const Standard_Failure& failure) {
    afterKernelFailure(failure);
    return fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace torv::geom::occt
