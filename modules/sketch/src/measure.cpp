#include "torv/sketch/measure.hpp"

#include "system.hpp"

namespace torv::kest::sketch {

core::Result<double> measureDimension(const Sketch& sketch, const Constraint& dimension) {
  if (!isDimension(dimension.kind)) return 0.0;
  // The dimension usually arrives before it has a value, so it is checked as
  // a driven one: its shape and references, not its value.
  Constraint measured = dimension;
  measured.driven = true;
  if (const auto fits = sketch.checkConstraint(measured); core::isError(fits)) return core::errorOf(fits);
  const System system(sketch, false);
  return system.measuredValue(measured);
}

}  // namespace torv::kest::sketch
