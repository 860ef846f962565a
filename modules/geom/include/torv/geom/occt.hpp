#pragma once

// The kernel bridge: the one public header that names kernel types. Modules
// linking torv_geom get the kernel's include folder with it.

#include <string>

#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include "torv/core/error.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/frame.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom::occt {

// The one error for a kernel failure (code 11): `operation` + " failed in the
// geometry kernel", then ": " + `detail` when it is neither null nor empty.
[[nodiscard]] core::Error kernelError(const std::string& operation, const char* detail,
                                      core::SourceLocation where = core::SourceLocation::current());

// Removes the printers of the kernel's default messenger, which would
// otherwise write transfer and other messages to standard output. Safe to
// call any number of times from any thread.
void quietKernelMessages();

// The frame as the kernel's right-handed axis system. Refuses (code 1) "frame
// Z axis is zero", "frame X axis is parallel to Z" and "frame origin is not a
// number"; an X shorter than 1e-12 is chosen square to Z (+X for Z = +Z).
[[nodiscard]] core::Result<gp_Ax2> toAx2(const Frame& frame);

[[nodiscard]] inline math::Vector3 toVector(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }
[[nodiscard]] inline math::Vector3 toVector(const gp_Dir& d) { return {d.X(), d.Y(), d.Z()}; }
[[nodiscard]] inline gp_Pnt toPnt(const math::Vector3& v) { return {v.x, v.y, v.z}; }
[[nodiscard]] inline gp_Vec toVec(const math::Vector3& v) { return {v.x, v.y, v.z}; }
// The kernel raises Standard_ConstructionError for a vector shorter than its
// resolution (about 1e-290); callers refuse zero directions first.
[[nodiscard]] inline gp_Dir toDir(const math::Vector3& v) { return {v.x, v.y, v.z}; }

// Has the kernel turn faults in its code (segmentation, bus and arithmetic
// faults, illegal instructions) into exceptions, which every geometry
// operation reports as its kernel error instead of ending the process. Call
// once at the start of each program that uses the geometry module; further
// calls do nothing.
void catchKernelSignals();

}  // namespace torv::geom::occt
