#pragma once

// Kernel-facing helpers shared by the geometry sources: sub-shape maps, the
// frame conversion and the guard every public operation runs its kernel
// calls in.

#include <exception>
#include <string>

#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/occt.hpp"
#include "torv/math/vector.hpp"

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

// The frame as the kernel's right-handed axis system.
[[nodiscard]] core::Result<gp_Ax2> toAx2(const Frame& frame);

[[nodiscard]] inline math::Vector3 toVector(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }
[[nodiscard]] inline gp_Pnt toPnt(const math::Vector3& v) { return {v.x, v.y, v.z}; }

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
