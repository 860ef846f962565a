#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"

namespace torv::geom {

struct BooleanOptions {
  // Handed to the kernel only when above 0 (then it must be finite); 0 keeps
  // the kernel's default.
  double fuzzyValue = 0;
  // Null for no reporting and no cancelling.
  const Progress* progress = nullptr;
};

using BooleanResult = TracedBody;

// Each returns the result body with its history, whose inputs are the bodies
// in argument order. Cancelled through the progress: code 13 ("UNION
// cancelled" ...). An empty result is no failure. Face tags of the inputs
// are carried onto the result faces made from them.
// One body gives that same body with the identity history.
[[nodiscard]] core::Result<BooleanResult> unite(const std::vector<Body>& bodies, const BooleanOptions& options);
// The tools cut from `body`; input 0 is `body`.
[[nodiscard]] core::Result<BooleanResult> subtract(const Body& body, const std::vector<Body>& tools,
                                                   const BooleanOptions& options);
// What all bodies share; at least two.
[[nodiscard]] core::Result<BooleanResult> intersect(const std::vector<Body>& bodies, const BooleanOptions& options);

}  // namespace torv::geom
