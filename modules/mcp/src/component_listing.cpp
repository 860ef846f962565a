/*
 * Builds the components listing: every component with its occurrences and bodies, in the order the
 * design gives them. Millimetre lengths are divided by lengthFactor, areas by its square and
 * volumes by its cube, so every figure reads in the design's length unit. Bodies that exist also
 * get measured properties when mass properties can be computed, and a mass when a density is
 * known. Ids that no longer resolve to a component, occurrence or body are skipped without an
 * error.
 */
#include "torv/mcp/component_listing.hpp"

#include <nlohmann/json.hpp>

#include "torv/geom/mass_properties.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/design.hpp"
#include "torv/model/physical_properties.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

std::string componentNameOf(const model::Design& design, model::ComponentId id) {
  const model::Component* c = design.findComponent(id);
  return c ? c->name : std::string();
}

// Row by row; only the translation carries a length.
Json transformJson(const math::Matrix4& t, double f) {
  Json entries = Json::array();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      entries.push_back(params::roundTo15Digits(t.at(row, column) / (column == 3 && row < 3 ? f : 1.0)));
  return entries;
}

Json occurrenceJson(const model::Design& design, const model::Occurrence& o, double f) {
  return Json{{"id", o.id.value},
              {"name", o.name},
              {"component", componentNameOf(design, o.component)},
              {"component_id", o.component.value},
              {"transform", transformJson(o.transform, f)},
              {"visible", o.visible},
              {"grounded", o.grounded}};
}

// Volume, area, centroid, bounds and mass when the shape can be measured.
void addMeasures(const model::Design& design, const model::DesignBody& body, double f, Json& item) {
  const auto measured = geom::massProperties(body.shape);
  // When the shape cannot be measured, the body is still listed, just without these fields.
  if (core::isError(measured)) return;
  const geom::MassProperties& m = std::get<0>(measured);
  // Example: in centimetres, f is 10, so 1000 mm³ becomes 1 and 100 mm² becomes 1.
  item["volume"] = params::roundTo15Digits(m.volume / (f * f * f));
  item["area"] = params::roundTo15Digits(m.area / (f * f));
  item["centroid"] = pointJson(design, m.centroid);
  item["bounds"] = Json{{"min", pointJson(design, m.bounds.min)}, {"max", pointJson(design, m.bounds.max)}};
  if (const auto density = model::densityOf(design, body.id)) {
    const params::Unit* mass = design.settings.units.mass;
    // Density times the millimetre volume is divided by what one mass unit is in base units. With
    // no mass unit set, the divisor is 1.
    item["mass"] = params::roundTo15Digits(*density * m.volume / (mass ? mass->toBase(1.0) : 1.0));
  }
}

Json bodyJson(const model::Design& design, const model::DesignBody& body, double f) {
  // An empty shape is listed with its name and flags but without measures, faces or edges.
  const bool exists = !body.shape.isEmpty();
  Json item{{"id", body.id.value},
            {"name", body.name},
            {"exists", exists},
            {"visible", body.visible},
            {"material", design.materialOfBody(body.id)}};
  if (body.look.rgb) item["color"] = *body.look.rgb;
  const model::Feature* maker = body.createdBy ? design.feature(body.createdBy) : nullptr;
  // The field is null when no creating feature is recorded or that feature is gone.
  item["created_by"] = maker ? Json(maker->name) : Json(nullptr);
  if (!exists) return item;
  addMeasures(design, body, f, item);
  item["faces"] = body.shape.faceCount();
  item["edges"] = body.shape.edgeCount();
  return item;
}

Json componentJson(const model::Design& design, const model::Component& c, double f) {
  Json occurrences = Json::array();
  for (model::OccurrenceId id : c.occurrences)
    if (const model::Occurrence* o = design.findOccurrence(id)) occurrences.push_back(occurrenceJson(design, *o, f));
  Json bodies = Json::array();
  for (model::BodyId id : c.bodies)
    if (const model::DesignBody* b = design.findBody(id)) bodies.push_back(bodyJson(design, *b, f));
  return Json{{"id", c.id.value},
              {"name", c.name},
              {"is_root", c.id == design.root},
              {"material", c.material},
              {"occurrences", std::move(occurrences)},
              {"bodies", std::move(bodies)}};
}

}  // namespace

nlohmann::ordered_json componentsJson(const model::Design& design) {
  const double f = lengthFactor(design);
  const params::Unit* unit = design.settings.units.length;
  // With no length unit the symbol is empty, so the area and volume units read "^2" and "^3".
  const std::string length = unit ? std::string(unit->symbol) : std::string();
  Json components = Json::array();
  for (model::ComponentId id : design.componentIds())
    if (const model::Component* c = design.findComponent(id)) components.push_back(componentJson(design, *c, f));
  return Json{{"units", Json{{"length", length}, {"area", length + "^2"}, {"volume", length + "^3"}}},
              {"components", std::move(components)}};
}

}  // namespace torv::kest::headless
