#pragma once

// The checks a kernel shape passes before a saved body holds it. The kernel's
// binary reader trusts its input: a hostile count makes it allocate without
// bound, a bad orientation or index makes it read out of bounds, and absurd
// numbers give shapes that later hang or crash the kernel's algorithms. The
// bytes are therefore checked before the kernel reads them, and the shape it
// reads is walked before anything else touches it.

#include <cstdint>
#include <span>

#include <TopoDS_Shape.hxx>

namespace torv::geom {

// True when `bytes` are exactly what the kernel's binary writer makes for a
// body (format version 4, no triangulations, no polygons): every count fits in
// the bytes left, every type code and orientation is known, every index names
// an entry read before it, every number is finite and within 1e10, and the
// sub-shape structure is at most 100 levels deep with at most 50,000,000
// sub-shape occurrences.
[[nodiscard]] bool soundShapeBytes(std::span<const std::uint8_t> bytes);

// True when every sub-shape of `shape` has a known type and orientation and a
// finite placement, and every edge has its two end vertices, a 3D curve unless
// it is degenerated, and parameter ranges that are finite and within 1e10.
// Each distinct sub-shape is visited once. False for a null shape.
[[nodiscard]] bool soundShape(const TopoDS_Shape& shape);

}  // namespace torv::geom
