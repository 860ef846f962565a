#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sweep_common.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/split.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/sketch/entity.hpp"

// The steps of the move and split features that are worth reading alone.
namespace torv::kest::features::detail {

// A point given as a picked corner or as a point object, exactly one of them.
[[nodiscard]] core::Result<math::Vector3> pointFrom(model::RegenContext& context, std::string_view cornerKey,
                                                    std::string_view placeKey);

// A plane that cuts: a point on it and its unit normal.
using CuttingPlane = std::pair<math::Vector3, math::Vector3>;

// What a body is split by, made to its size: sheets on the planes and flat
// tool faces, the tool bodies, and sheets swept from sketch curves through
// its whole box. `planes` is refilled with the cutting planes, in order.
[[nodiscard]] core::Result<std::vector<Tool>> splitTools(model::RegenContext& context, const geom::Body& body,
                                                         std::vector<CuttingPlane>& planes);
// The curve as an open or closed profile loop in its sketch's coordinates;
// none for a point.
[[nodiscard]] std::optional<geom::ProfileLoop> curveLoop(const sketch::Entity& entity);

// Per plane: 1 when the piece's centre lies behind it, else 0.
[[nodiscard]] std::vector<int> sideSignature(const std::vector<CuttingPlane>& planes, const geom::SplitPiece& piece);
// Pieces on the normals' sides first, then by their centres' x, y and z.
[[nodiscard]] bool pieceBefore(const std::vector<CuttingPlane>& planes, const geom::SplitPiece& a,
                               const geom::SplitPiece& b);

}  // namespace torv::kest::features::detail
