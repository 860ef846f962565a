#pragma once

// Kernel booleans of swept tools: one run with history, the solid pieces of
// its result placed along the sweep, and the chosen pieces rebuilt as a tool
// whose faces still know which cap or profile piece made them.

#include <optional>
#include <utility>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <TopoDS_Solid.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/history.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

enum class Bop : std::int32_t { Fuse = 0, Cut = 1, Common = 2, Split = 3 };

// A kernel result; input 0 of its history is the object, then the tools.
struct Done {
  TopoDS_Shape shape;
  History history;
};

// Linear: positions t = (P - origin)·direction. Angular: the angle about
// `direction` from u towards v, in [0, 2 pi).
struct SweepAxis {
  bool angular = false;
  math::Vector3 origin;
  math::Vector3 direction{0, 0, 1};
  math::Vector3 u{1, 0, 0};
  math::Vector3 v{0, 1, 0};
};

struct Piece {
  TopoDS_Solid solid;
  bool startCap = false;
  bool endCap = false;
  // Empty when min > max.
  double min = 0;
  double max = 0;
};

enum class NewFaceRule { EndCap, StartCap, ByPosition };

// Kernel exceptions pass from all of these.
[[nodiscard]] core::Result<Done> combine(Bop op, const TopoDS_Shape& object, const std::vector<TopoDS_Shape>& tools,
                                         const BooleanOptions& options, bool simplify);
[[nodiscard]] std::pair<double, double> spanAlong(const TopoDS_Shape& shape, const SweepAxis& axis);
[[nodiscard]] std::vector<Piece> piecesOf(const Done& done, const ProfileSweep& sweep, const SweepAxis& axis);
[[nodiscard]] core::Result<ProfileSweep> keepPieces(const Done& done, const std::vector<Piece>& pieces,
                                                    const ProfileSweep& sweep, NewFaceRule rule,
                                                    const SweepAxis& axis);
[[nodiscard]] core::Result<ProfileSweep> joinSides(const ProfileSweep& side1, const ProfileSweep& side2,
                                                   const BooleanOptions& options);
// The record of the input face that result face `face` is traced to.
[[nodiscard]] std::optional<FaceOrigin> originFromInput(const History& history, int face,
                                                        const std::vector<FaceOrigin>& origins, int input);

}  // namespace torv::geom
