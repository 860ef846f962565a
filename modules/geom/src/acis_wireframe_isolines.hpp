#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom::acis {

// One face's surface as its isolines need it: points from parameters and back.
struct IsolineSurface {
  std::function<math::Vector3(double, double)> evaluate;
  std::function<std::pair<double, double>(const math::Vector3&)> inverse;
  // 0 when that parameter is not periodic.
  double periodU = 0;
  double periodV = 0;
  std::vector<double> valuesU;
  std::vector<double> valuesV;
  // Where every line of constant u meets: a cone's apex.
  std::optional<double> singularV;

  // The median distance between each sample and the surface point found for
  // it; the largest double without samples.
  [[nodiscard]] double fitError(const std::vector<math::Vector3>& samples) const;
};

using EdgePolylines = std::map<std::int64_t, std::vector<math::Vector3>>;

// Appends the isolines of every curved face that has loops, clipped to them.
void faceIsolines(const Model& model, const detail::View& view, const EdgePolylines& edges,
                  const std::function<Transform(std::int64_t)>& faceTransform, Wireframe& out, int density);

}  // namespace torv::geom::acis
