#pragma once

#include <exception>

#include "torv/core/error_codes.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/occt.hpp"

namespace torv::kest::interop {

// Exchange files share one code for a file or folder that cannot be read,
// written or made.
inline constexpr int kFileFailed = core::code::writeFailed;

// Runs one public exchange operation. What its inner steps may still throw
// (a kernel failure outside the kernel's own guard, memory for the size a
// hostile file asks for) comes back as the operation's kernel error; an open
// undo transaction is cancelled on the way out.
template <class T, class Operation>
[[nodiscard]] core::Result<T> caughtAtEdge(const char* name, Operation&& operation) {
  try {
    return operation();
  } catch (const std::exception& failure) {
    return geom::occt::kernelError(name, failure.what());
  } catch (...) {
    return geom::occt::kernelError(name, nullptr);
  }
}

}  // namespace torv::kest::interop
