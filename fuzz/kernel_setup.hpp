#pragma once

#include "torv/geom/occt.hpp"

namespace torv::fuzz {

// The kernel would print transfer messages for every input.
inline void quietKernelOnce() {
  static const bool quiet = (geom::occt::quietKernelMessages(), true);
  (void)quiet;
}

}  // namespace torv::fuzz
