/*
 * Measures one target, or the gap and angle between two, and reports the result in the design's
 * units. Targets are given as text and resolved against the design, and a refusal from the model
 * becomes a ToolError. Distances are divided by the length factor, and angles are converted
 * through the design's angle unit.
 */
#include <nlohmann/json.hpp>

#include "torv/core/result.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/subshape_query.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/params/literal.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::headless {

nlohmann::ordered_json McpSession::measure(const model::Design& design, const nlohmann::ordered_json& args) const {
  // The first target is resolved before the second is even read.
  const model::MeasureTarget a = resolveTarget(design, textArgument(args, "a", ""));
  const std::string bText = textArgument(args, "b", "");
  const core::Result<model::Measurement> result =
      bText.empty() ? model::measure(design, a) : model::measureBetween(design, a, resolveTarget(design, bText));
  if (core::isError(result)) throw ToolError(core::errorOf(result).message);
  const model::Measurement& m = std::get<0>(result);

  nlohmann::ordered_json out{{"a", measuredJson(design, m.a)}, {"units", unitsJson(design)}};
  if (m.b) out["b"] = measuredJson(design, *m.b);
  if (m.distance) {
    // The point, point and delta members appear only with a distance, all in the same length unit.
    out["distance"] = params::roundTo15Digits(*m.distance / lengthFactor(design));
    out["point_a"] = pointJson(design, m.pointA);
    out["point_b"] = pointJson(design, m.pointB);
    out["delta"] = pointJson(design, m.delta);
  }
  if (m.angle) {
    const params::Unit* unit = design.settings.units.angle;
    // With no angle unit set, the angle is reported as the model gives it, unconverted.
    out["angle"] = params::roundTo15Digits(unit ? unit->fromBase(*m.angle) : *m.angle);
  }
  return toolResult(jsonText(out), false);
}

}  // namespace torv::kest::headless
