#pragma once

#include <string>

#include "torv/core/error.hpp"

// The part of the kernel bridge that needs no kernel header. Helpers that
// take or return kernel types are private to the geometry module.
namespace torv::geom::occt {

// The one error for a kernel failure (code 11): `operation` + " failed in the
// geometry kernel", then ": " + `detail` when it is neither null nor empty.
[[nodiscard]] core::Error kernelError(const std::string& operation, const char* detail,
                                      std::source_location where = std::source_location::current());

// Removes the printers of the kernel's default messenger, which would
// otherwise write transfer and other messages to standard output. Safe to
// call any number of times from any thread.
void quietKernelMessages();

// Has the kernel turn faults in its code (segmentation, bus and arithmetic
// faults, illegal instructions) into exceptions, which every geometry
// operation reports as its kernel error instead of ending the process. Call
// once at the start of each program that uses the geometry module; further
// calls do nothing.
void catchKernelSignals();

}  // namespace torv::geom::occt
