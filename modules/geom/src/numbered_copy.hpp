#pragma once

// Kernel algorithms that write into the shapes they work on (tolerances,
// curves on faces, flags) run on a copy: a body's shape is shared by every
// body made from it, on any thread, and never changes.

#include "torv/geom/body.hpp"

namespace torv::geom::occt {

// A deep copy of the body's shape that numbers its sub-shapes as the body
// does: its face, edge and vertex maps list the copies in the order of the
// originals, so positions, tags and histories carry over one to one. The
// copy has the body's tags and markers. Kernel exceptions pass.
[[nodiscard]] Body numberedCopy(const Body& body);

}  // namespace torv::geom::occt
