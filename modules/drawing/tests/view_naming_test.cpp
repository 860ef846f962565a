/*
 * Checks that in an iso view of a drilled plate every outline curve of a hole wall carries that
 * wall's subshape name. ViewNamingPlate builds the plate and serialises each hole wall's name by
 * hole; the test then computes the view, projects each hole's axis into view coordinates to tell
 * which hole a silhouette curve belongs to, and compares the curve's tag with that hole's name.
 * Visible and hidden curves are both checked, and each hole must end up with two or more outlines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::drawing {
namespace {

// A 90 × 60 × 6 plate with six Ø6 holes on a 30 mm grid, seen in iso: every
// hole wall shows two outline curves, which the namer must give that wall's
// name and no other.
struct ViewNamingPlate {
  // Declared before design, which is built from it; members are initialised in declaration order.
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId body;
  // One entry per hole, row y = 15 first, then y = 45; the index is the hole's number throughout.
  std::vector<math::Vector2> holeCentres;

  ViewNamingPlate() {
    auto plate = geom::makeBox(geom::Frame{}, 90, 60, 6);
    std::vector<geom::Body> tools;
    for (const double y : {15.0, 45.0}) {
      for (const double x : {15.0, 45.0, 75.0}) {
        holeCentres.push_back({x, y});
        // Radius 3 gives the Ø6 hole; starting at z = -1 with length 8 the cylinder reaches past
        // both faces of the 6 mm plate, so the subtraction cuts right through.
        tools.push_back(core::valueOf(geom::makeCylinder(geom::Frame{{x, y, -1}, {0, 0, 1}, {1, 0, 0}}, 3, 8)));
      }
    }
    auto drilled = geom::subtract(core::valueOf(plate), tools, {});
    body = core::valueOf(design.addBody(design.root, core::valueOf(drilled).body, "Plate"));
  }

  // The name of each hole's wall, by hole.
  std::vector<std::string> wallNames() const {
    const geom::Body& shape = design.findBody(body)->shape;
    std::vector<std::string> names(holeCentres.size());
    // Only cylindrical faces whose origin lies within 1e-6 of a hole centre in x and y are named;
    // the name is compared as its JSON text, and a hole with no such face keeps an empty string.
    for (int face = 0; face < shape.faceCount(); ++face) {
      const auto geometry = geom::faceGeometry(shape, face);
      if (core::isError(geometry) || core::valueOf(geometry).surface != geom::SurfaceKind::cylinder) continue;
      const math::Vector3 origin = core::valueOf(geometry).origin;
      for (std::size_t h = 0; h < holeCentres.size(); ++h) {
        if (std::hypot(origin.x - holeCentres[h].x, origin.y - holeCentres[h].y) > 1e-6) continue;
        const auto name = design.nameSubshape(body, 0, face);
        names[h] = model::subshapeNameToJson(core::valueOf(name)).dump();
      }
    }
    return names;
  }
};

// The middle vertex of a polyline, the midpoint of a line, or a far-off point for any other
// entity.
math::Vector2 middleOf(const engine::Entity& entity) {
  const auto* polyline = dynamic_cast<const engine::PolylineEntity*>(&entity);
  if (polyline != nullptr) return polyline->vertices[polyline->vertices.size() / 2];
  const auto* line = dynamic_cast<const engine::LineEntity*>(&entity);
  return line != nullptr ? (line->start + line->end) * 0.5 : math::Vector2{1e9, 1e9};
}

TEST(ViewNaming, OutlinesOfAPlateWithHolesNameTheirOwnHoleWall) {
  ViewNamingPlate plate;
  const auto names = plate.wallNames();
  for (const auto& name : names) ASSERT_FALSE(name.empty());

  ViewDefinition iso;
  // orientationNamed gives the eye direction and the up direction as a pair.
  const auto orientation = orientationNamed("iso");
  iso.toEye = orientation->first;
  iso.up = orientation->second;
  auto computed = computeView(plate.design, iso);
  ASSERT_FALSE(core::isError(computed)) << core::errorOf(computed).message;
  const ViewCurves& curves = core::valueOf(computed);
  // A model point minus curves.target, dotted with these two axes, gives its position in view
  // coordinates.
  const auto [right, upward] = viewAxesOf(iso);

  // A hole's outline runs beside its axis at the radius; the axes lie 30 mm
  // apart in the model, so the nearest projected axis tells the hole.
  auto holeNear = [&](math::Vector2 at) {
    std::size_t nearest = 0;
    double best = 1e300;
    for (std::size_t h = 0; h < plate.holeCentres.size(); ++h) {
      // Bottom, middle and top of the plate, since in iso an axis projects to a segment rather
      // than a point.
      for (const double z : {0.0, 3.0, 6.0}) {
        const math::Vector3 q = math::Vector3{plate.holeCentres[h].x, plate.holeCentres[h].y, z} - curves.target;
        const double d = math::distance(at, {math::dot(q, right), math::dot(q, upward)});
        if (d < best) {
          best = d;
          nearest = h;
        }
      }
    }
    return nearest;
  };

  std::map<std::size_t, int> outlinesPerHole;
  auto check = [&](const std::vector<std::unique_ptr<engine::Entity>>& entities,
                   const std::vector<std::optional<detail::CurveTag>>& tags) {
    ASSERT_EQ(entities.size(), tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
      // Untagged curves and curves that are not silhouettes are skipped.
      if (!tags[i] || !tags[i]->silhouette) continue;
      const std::size_t hole = holeNear(middleOf(*entities[i]));
      EXPECT_EQ(tags[i]->name, names[hole]) << "curve " << i;
      EXPECT_EQ(tags[i]->body, plate.body.value);
      ++outlinesPerHole[hole];
    }
  };
  check(curves.curves, curves.tags);
  check(curves.hidden, curves.hiddenTags);
  // Every hole must have been matched, each with at least two outlines over visible and hidden
  // together.
  ASSERT_EQ(outlinesPerHole.size(), plate.holeCentres.size());
  for (const auto& [hole, count] : outlinesPerHole) EXPECT_GE(count, 2) << "hole " << hole;
}

}  // namespace
}  // namespace torv::kest::drawing
