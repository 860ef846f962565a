#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "torv/engine/drawing.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/region.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

// REGION solids whose model is one planar region become native regions,
// each keeping the solid it came from.
namespace torv::io::dxf {

// Model space, then every layout's own list, then every block definition.
void convertPlanarRegions(engine::Drawing& drawing);
void convertPlanarRegionsInModelSpace(engine::Drawing& drawing);
void convertPlanarRegionsInLayout(engine::Layout& layout);

// A body lying in one plane as one region: its loops in the plane's object
// coordinates (outer loop first), the turned normal and the elevation.
struct PlanarRegionLayout {
  std::vector<engine::RegionLoop> loops;
  math::Vector3 normal;
  double elevation = 0;
};
[[nodiscard]] std::optional<PlanarRegionLayout> planarRegionOfBody(const geom::Body& body);

// The native region of a REGION solid lying in one plane as one region;
// null for anything else. The solid is left as it is.
[[nodiscard]] std::unique_ptr<engine::Entity> regionFromPlanarSolid(const engine::Entity& entity);

// Turns a region loop the wanted way round (counter-clockwise for an outer
// loop) and starts it at its lowest-left point; one bulge per point.
void normaliseRegionLoop(std::vector<math::Vector2>& points, std::vector<double>& bulges, bool counterClockwise);

// Zero below 1e-10, else the value as 12 significant digits give it back,
// so that the numbers survive writing and reading again.
[[nodiscard]] double roundToTwelveDigits(double value);

}  // namespace torv::io::dxf
