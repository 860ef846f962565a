#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

struct SplineSurface {
  int degreeU = 1;
  int degreeV = 1;
  bool rational = false;
  bool periodicU = false;
  bool periodicV = false;
  std::vector<double> knotsU;
  std::vector<double> knotsV;
  std::size_t countU = 0;
  std::size_t countV = 0;
  // (w x, w y, w z, w); the point (iu, iv) is element iu * countV + iv.
  std::vector<Homogeneous> controlPoints;
  // The accuracy the data claim.
  double fitTolerance = 0;

  [[nodiscard]] double lowerU() const noexcept { return knotsU[static_cast<std::size_t>(degreeU)]; }
  [[nodiscard]] double upperU() const noexcept { return knotsU[countU]; }
  [[nodiscard]] double lowerV() const noexcept { return knotsV[static_cast<std::size_t>(degreeV)]; }
  [[nodiscard]] double upperV() const noexcept { return knotsV[countV]; }
  // Both parameters clamped to their ranges.
  [[nodiscard]] math::Vector3 pointAt(double u, double v) const;
};

// Surface points back to parameters for one face; copies share the last
// answer, which starts the next search near it.
struct SplineProjector {
  struct Sample {
    double u = 0;
    double v = 0;
    math::Vector3 point;
  };
  std::shared_ptr<const SplineSurface> surface;
  // 13 x 13 samples, u outer.
  std::shared_ptr<const std::vector<Sample>> grid;
  std::shared_ptr<std::optional<std::pair<double, double>>> lastResult;
  double tolerance = 0;

  SplineProjector(std::shared_ptr<const SplineSurface> s, double faceTolerance);
  [[nodiscard]] std::pair<double, double> project(const math::Vector3& point) const;
  // Gauss-Newton steps toward the surface point nearest to `point`.
  [[nodiscard]] std::pair<double, double> refine(const math::Vector3& point, std::pair<double, double> start) const;
};

// Per subtype opening of the model that is not a "ref": (record, token) in model order.
using SubtypeTable = std::vector<std::pair<std::int64_t, std::size_t>>;

[[nodiscard]] SubtypeTable subtypeTable(const Model& model);
// The curve of the subtype block opened by token `token` of record `record`,
// following up to 7 references.
[[nodiscard]] std::optional<SplineCurve> findSplineCurve(const std::vector<Record>& records, const SubtypeTable& table,
                                                         std::int64_t record, std::size_t token);
// The record and token of the "nubs" or "nurbs" word of surface data in the
// block opened by `token`; SAT data never have the integer tags it needs.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::size_t>> findSplineSurface(const std::vector<Record>& records,
                                                                                   const SubtypeTable& table,
                                                                                   std::int64_t record,
                                                                                   std::size_t token);
[[nodiscard]] std::optional<SplineSurface> parseSplineSurface(std::span<const Token> tokens, std::size_t index,
                                                              bool uFastest);
// Appends `count` (knot, multiplicity) pairs read at `position`, then the
// ends once more; false on a bad pair.
[[nodiscard]] bool readKnots(int count, std::span<const Token> tokens, std::size_t& position,
                             std::vector<double>& knots);
// Where a block that is a "ref" chain leads, following up to 7 references.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::size_t>> resolveSubtype(const std::vector<Record>& records,
                                                                                const SubtypeTable& table,
                                                                                std::int64_t record,
                                                                                std::size_t token);
// The curve data starting at the word "nubs" or "nurbs" at `index`.
[[nodiscard]] std::optional<SplineCurve> parseSplineCurve(std::span<const Token> tokens, std::size_t index);
// One de Boor evaluation over the degree + 1 points `d` of span `span`; `d` is used as work space.
[[nodiscard]] Homogeneous deBoor(const std::vector<double>& knots, int degree, std::size_t span, double t,
                                 std::span<Homogeneous> d) noexcept;

}  // namespace torv::geom::acis
