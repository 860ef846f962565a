#pragma once

#include <string>

#include "torv/core/error.hpp"

// The part of the kernel bridge that needs no kernel header. Helpers that
// take or return kernel types are private to the geometry module.
namespace torv::geom::occt {

// The one error for a kernel failure (code 11): `operation` + " failed in the
// geometry kernel", then ": " + `detail` when it is neither null nor empty.
[[nodiscard]] core::Error kernelError(const std::string& operation, const char* detail,
                                      core::SourceLocation where = core::SourceLocation::current());

// Removes the printers of the kernel's default messenger, which would
// otherwise write transfer and other messages to standard output. Safe to
// call any number of times from any thread.
void quietKernelMessages();

}  // namespace torv::geom::occt
