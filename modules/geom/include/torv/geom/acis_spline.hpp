#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/math/vector.hpp"

// The B-spline approximations that spline curve records keep in their
// subtype data, read and evaluated without the kernel.
namespace torv::geom::acis {

using Homogeneous = std::array<double, 4>;

struct SplineCurve {
  int degree = 1;
  bool rational = false;
  bool periodic = false;
  // The full knot vector; the range is [knots[degree], knots[count]].
  std::vector<double> knots;
  // As stored, not multiplied by the weights.
  std::vector<math::Vector3> controlPoints;
  // One per control point; all 1 for a polynomial curve.
  std::vector<double> weights;

  [[nodiscard]] std::size_t count() const noexcept { return controlPoints.size(); }
  [[nodiscard]] double lower() const noexcept { return knots[static_cast<std::size_t>(degree)]; }
  [[nodiscard]] double upper() const noexcept { return knots[count()]; }
  // Clamped to the range; never wraps about a periodic curve.
  [[nodiscard]] math::Vector3 pointAt(double t) const;
  // The parameter of the curve point nearest to `point`, searched near the
  // nearest of a grid of samples.
  [[nodiscard]] double parameterOf(const math::Vector3& point) const;
};

// Per subtype opening of the model that is not a "ref": (record, token) in model order.
using SubtypeTable = std::vector<std::pair<std::int64_t, std::size_t>>;

[[nodiscard]] SubtypeTable subtypeTable(const Model& model);
// The curve of the subtype block opened by token `token` of record `record`,
// following up to 7 references.
[[nodiscard]] std::optional<SplineCurve> findSplineCurve(const std::vector<Record>& records, const SubtypeTable& table,
                                                         std::int64_t record, std::size_t token);
// The curve data starting at the word "nubs" or "nurbs" at `index`.
[[nodiscard]] std::optional<SplineCurve> parseSplineCurve(std::span<const Token> tokens, std::size_t index);
// One de Boor evaluation over the degree + 1 points `d` of span `span`; `d` is used as work space.
[[nodiscard]] Homogeneous deBoor(const std::vector<double>& knots, int degree, std::size_t span, double t,
                                 std::span<Homogeneous> d) noexcept;

}  // namespace torv::geom::acis
