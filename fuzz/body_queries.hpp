#pragma once

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/step_model.hpp"

namespace torv::fuzz {

// Asks a body that came from outside input everything a caller asks first:
// a shape that loads can still crash or hang the kernel's checks later.
inline void queryBody(const geom::Body& body) {
  (void)body.faceCount();
  (void)body.edgeCount();
  (void)body.vertexCount();
  (void)body.solidCount();
  (void)body.kind();
  (void)body.isValid();
  (void)body.isPlanar();
  (void)body.bounds();
}

// The same for every part of an exchange file that was read.
inline void queryModel(const core::Result<geom::step::Model>& read) {
  if (core::isError(read)) return;
  for (const auto& part : core::valueOf(read).parts) queryBody(part.body);
}

}  // namespace torv::fuzz
