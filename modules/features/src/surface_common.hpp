#pragma once

#include <string>

#include "sweep_common.hpp"
#include "torv/model/design.hpp"

// What the surface and finishing features share beyond the sweep helpers.
namespace torv::kest::features::detail {

// A sheet: a body with a shape whose kind is surface.
inline bool isSurface(const geom::Body& body) { return !body.isEmpty() && body.kind() == geom::Body::Kind::surface; }

// The body's stored name as it stands, without quotes, for the messages that
// name a body bare; "a body" when the design stores none under that id (one
// made earlier in this regeneration).
inline std::string bareBodyName(const RegenContext& context, model::BodyId body) {
  const model::DesignBody* stored = context.design().findBody(body);
  return stored ? stored->name : std::string("a body");
}

}  // namespace torv::kest::features::detail
