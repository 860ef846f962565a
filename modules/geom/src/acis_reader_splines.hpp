#pragma once
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <cstdint>
#include <optional>
#include <span>

#include "torv/geom/acis.hpp"

// B-spline data as the reader finds them inside a subtype block, counted
// from their "nubs" or "nurbs" word.
namespace torv::geom::acis::reading {

struct SplineCurve {
  Handle(Geom_BSplineCurve) curve;
  double tolerance = 1e-6;
};

struct SplineSurface {
  Handle(Geom_BSplineSurface) surface;
  double tolerance = 1e-6;
};

// None when the data break a rule or hold a number that is not finite.
[[nodiscard]] std::optional<SplineCurve> splineCurveAt(std::span<const Token> tokens, std::size_t word);
[[nodiscard]] std::optional<SplineSurface> splineSurfaceAt(std::span<const Token> tokens, std::size_t word);

}  // namespace torv::geom::acis::reading
