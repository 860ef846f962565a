#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "mcp_fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/sketch/shape_edits.hpp"

// Designs for the finding, measuring and command tools, built through the
// public interface of the model.
namespace torv::kest::headless::testing {

inline nlohmann::ordered_json mcpTwoJson(McpSession& session, const std::string& tool,
                                         const nlohmann::ordered_json& args = nlohmann::ordered_json::object()) {
  return nlohmann::ordered_json::parse(mcpCall(session, tool, args));
}

// User parameters width (20 mm) and height (10 mm), and "Sketch1" on XY: a
// rectangle from the origin whose sides follow them.
inline void mcpTwoSketchedPlate(model::Design& design) {
  (void)mcpOk(design.parameters.add(params::Parameter::user, "width", params::kLength, "20 mm", ""));
  (void)mcpOk(design.parameters.add(params::Parameter::user, "height", params::kLength, "10 mm", ""));
  const model::FeatureId sketchId =
      mcpOk(design.addSketch(design.root, design.findComponent(design.root)->origin[0], "Sketch1"));
  sketch::Made rectangle;
  (void)mcpOk(design.editSketch(sketchId, [&](sketch::Sketch& s) -> core::Result<bool> {
    rectangle = mcpOk(sketch::rectangleByCorners(s, {0, 0}, {20, 10}));
    return true;
  }));
  auto lengthOf = [](std::uint64_t line) {
    sketch::Constraint c;
    c.kind = sketch::ConstraintKind::distance;
    c.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
    return c;
  };
  (void)mcpOk(design.addSketchDimension(sketchId, lengthOf(rectangle.entities[0]), "width", false));
  (void)mcpOk(design.addSketchDimension(sketchId, lengthOf(rectangle.entities[1]), "height", false));
}

// A box given as a body, from the origin, sizes in millimetres.
inline model::BodyId mcpTwoBox(model::Design& design, double x, double y, double z, const std::string& name) {
  return mcpOk(design.addBody(design.root, mcpOk(geom::makeBox(geom::Frame{}, x, y, z)), name));
}

}  // namespace torv::kest::headless::testing
