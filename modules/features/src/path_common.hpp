#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/regen_context.hpp"

// Paths that features follow (the sweep, the path pattern): sketch curves or
// body edges read from an input pair, chained end to end, and the places,
// lengths and tangents along them. Model space, millimetres.
namespace torv::kest::features::detail {

enum class PieceKind : std::int32_t { line = 0, arc = 1, spline = 2 };

// One piece of a path. An arc is held by three points only: its circle comes
// from them whenever needed (circleOf); a whole circle is always two half
// arcs. `start` and `end` are where it begins and ends as it is run, equal to
// `first` and `last` for every builder here.
struct Piece {
  PieceKind kind = PieceKind::line;
  math::Vector3 first;                       // a spline's first control point
  math::Vector3 middle;                      // arcs only: a point strictly between the ends
  math::Vector3 last;                        // a spline's last control point
  std::int32_t degree = 3;                   // splines only
  std::vector<double> knots;                 // splines only, with repeats
  std::vector<math::Vector3> controlPoints;  // splines only
  // The sketch curve's id ("12"), or "e" and the edge's place in its input
  // ("e0"); the second half of a whole circle adds "b" ("12b").
  std::string label;
  math::Vector3 start;
  math::Vector3 end;
};

// A place on a path and the unit direction of travel there.
struct Along {
  math::Vector3 point;
  math::Vector3 tangent;
};

// The circle through an arc's three points; `sweep` in (0, 2π] runs from the
// first point about `normal` through the middle one.
struct PieceCircle {
  math::Vector3 center;
  math::Vector3 normal;
  double radius = 0;
  double sweep = 0;
};

// Reading a path. The curves key comes first, the edges key second; exactly
// one of the two may be set. Not chained yet.
[[nodiscard]] core::Result<std::vector<Piece>> pathPieces(model::RegenContext& context, std::string_view curvesKey,
                                                          std::string_view edgesKey);
// The label of the curve input when it holds any id, else the edge input's:
// the path's name in messages.
[[nodiscard]] std::string pathLabel(const model::RegenContext& context, std::string_view curvesKey,
                                    std::string_view edgesKey);
// The pieces end to end from the first one given.
[[nodiscard]] core::Result<std::vector<Piece>> chainPieces(const model::RegenContext& context,
                                                           std::vector<Piece> pieces, const std::string& name);

// Measuring. These failures carry no feature label; callers pass them on or
// reword them.
// Code 1 for a spline.
[[nodiscard]] core::Result<double> lengthOf(const Piece& piece);
// Code 2 past the end of the path (1e-9 beyond it still counts as the end).
[[nodiscard]] core::Result<Along> alongPath(const std::vector<Piece>& pieces, double distance);
// At the piece's start, or its end; unit, or zero where there is no direction.
[[nodiscard]] math::Vector3 tangentAt(const Piece& piece, bool atEnd);
// None when the three points lie on a line.
[[nodiscard]] std::optional<PieceCircle> circleOf(const Piece& piece);
// True when the pieces run on without corners, also from the last back to
// the first when the path closes.
[[nodiscard]] bool isSmooth(const std::vector<Piece>& pieces);

// Making and turning pieces.
[[nodiscard]] Piece linePiece(const math::Vector3& start, const math::Vector3& end, std::string label);
[[nodiscard]] Piece arcPiece(const math::Vector3& start, const math::Vector3& middle, const math::Vector3& end,
                             std::string label);
// The same piece run the other way.
[[nodiscard]] Piece reversed(Piece piece);
// Less than 1e-6 apart.
[[nodiscard]] bool samePoint(const math::Vector3& a, const math::Vector3& b);

}  // namespace torv::kest::features::detail
