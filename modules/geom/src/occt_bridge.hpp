#pragma once

// Kernel-facing helpers shared by the geometry sources: sub-shape maps and
// the guard every public operation runs its kernel calls in. The frame and
// vector conversions are public, in torv/geom/occt.hpp.

#include <exception>
#include <string>

#include <Standard_Failure.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/occt.hpp"

namespace torv::geom::occt {

// Maps of distinct sub-shapes in the kernel's exploration order; map index
// minus one is the position used everywhere outside the kernel. Empty for a
// null shape.
[[nodiscard]] TopTools_IndexedMapOfShape indexedFaces(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedEdges(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedVertices(const TopoDS_Shape& shape);
[[nodiscard]] TopTools_IndexedMapOfShape indexedSolids(const TopoDS_Shape& shape);

// Runs `body` (returning core::Result<T>) and turns a kernel or standard
// exception escaping it into kernelError(operation, its text). Each public
// operation calls this once, at its edge; steps inside let exceptions pass.
template <class T, class F>
[[nodiscard]] core::Result<T> guarded(const std::string& operation, F&& body) {
  try {
    return body();
  } catch (const Standard_Failure& failure) {
    return kernelError(operation, failure.GetMessageString());
  } catch (const std::exception& failure) {
    return kernelError(operation, failure.what());
  }
}

// For queries that answer a fallback value instead of an error.
template <class T, class F>
[[nodiscard]] T guardedOr(T fallback, F&& body) {
  try {
    return body();
  } catch (const Standard_Failure&) {
    return fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace torv::geom::occt
