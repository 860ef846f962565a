#pragma once

// The path model and the pipe sweep shared by the sweep and the coil.

#include <optional>
#include <utility>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/sweep.hpp"

namespace torv::geom {

// Each kernel edge of a path with the index of the piece that made it.
using PathEdges = std::vector<std::pair<TopoDS_Edge, int>>;

// The pieces as one connected wire, every point moved by `offset`; none when
// they do not connect or an arc or spline gives no edge. Zero-length lines
// are skipped. Kernel exceptions pass.
[[nodiscard]] std::optional<TopoDS_Wire> pathWire(const std::vector<PathPiece>& pieces, const math::Vector3& offset,
                                                  PathEdges& edges);
// Every number of the piece's form (line, arc or spline) is finite: the
// kernel takes a line to a point that is not a number and never returns
// from sweeping along it.
[[nodiscard]] bool isFinite(const PathPiece& piece);

// The same curve run from its end to its start.
[[nodiscard]] std::vector<PathPiece> reversedPath(const std::vector<PathPiece>& pieces);

struct AxisFrame {
  math::Vector3 x, y, z;
};
// A right-handed frame whose third axis is `direction`, chosen the same way
// for the same direction every time.
[[nodiscard]] AxisFrame frameAlong(const math::Vector3& direction);

// Sweeps the loops placed by `axes` along `path`; `anchor` is the profile
// point put at the path's start. `pieceCount` is the number of path pieces
// the caller gave. `binormal` (may be null) fixes the binormal. Kernel
// exceptions pass.
[[nodiscard]] core::Result<ProfileSweep> sweptOn(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops,
                                                 const TopoDS_Wire& path, const PathEdges& pathEdges, int pieceCount,
                                                 const math::Vector3& anchor, const SweepOptions& options, bool solid,
                                                 const gp_Dir* binormal);

}  // namespace torv::geom
