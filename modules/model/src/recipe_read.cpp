/*
 * Reads design.json into a design in a fixed order of steps, and holds the id rule together with
 * the readers of settings, properties and parameters. Settings, properties, components,
 * occurrences, materials, bodies and parameters go into RecipeReading's content. That content
 * replaces the design's state whole once the id counter is settled. Features and relations are
 * read after that step and go into the design itself, so they see the restored content. Every id
 * read is claimed once, so a second use of any id throws, and every refusal throws Bad with a
 * place naming the record.
 */
#include <cmath>

#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"

// The reader of design.json: the fixed order of its steps, the id rule, and
// the settings, properties and parameters.
namespace torv::kest::model {
namespace file_detail {
namespace {

// The highest number of decimals the precision may ask for.
constexpr int kMaxPrecision = 12;

params::DesignUnits unitsOf(const Json& settings) {
  params::DesignUnits units;
  units.length = unitMember(settings, "length", params::kLength, "settings");
  units.angle = unitMember(settings, "angle", params::kAngle, "settings");
  units.mass = unitMember(settings, "mass", params::kMass, "settings");
  units.time = unitMember(settings, "time", params::kTime, "settings");
  const double precision = numberOf(memberOf(settings, "precision", "settings"), "the precision");
  // The precision is read as any number but must be whole and from 0 to 12: 3 passes, while 2.5
  // and 13 throw.
  if (precision != std::floor(precision) || precision < 0 || precision > kMaxPrecision)
    throw Bad("settings: the precision must be from 0 to 12");
  units.precision = static_cast<int>(precision);
  return units;
}

// An absent unit gives nullptr. A present one must be a known symbol of the parameter's own
// dimension, so a length unit on an angle parameter throws.
const params::Unit* parameterUnit(const Json& element, params::Dimension dimension, const std::string& place) {
  if (!findMember(element, "unit")) return nullptr;
  const params::Unit* unit = params::unitBySymbol(textMember(element, "unit", place));
  if (!unit || !(unit->dimension == dimension)) throw Bad(place + ": its unit does not measure what it does");
  return unit;
}

void readParameter(RecipeReading& r, const Json& element) {
  const std::uint64_t id = idMember(element, "id", "a parameter");
  r.claim(id, "a parameter");
  const std::string& name = textMember(element, "name", "a parameter");
  const std::string place = "parameter " + core::quoted(name);
  const std::string& kind = textMember(element, "kind", place);
  if (kind != "user" && kind != "model") throw Bad(place + ": the kind must be user or model");
  const Json& powers = memberOf(element, "dimension", place);
  if (!powers.is_object()) throw Bad(place + ": \"dimension\" must be an object");
  const params::Dimension dimension{dimensionPower(powers, "length"), dimensionPower(powers, "angle"),
                                    dimensionPower(powers, "mass"), dimensionPower(powers, "time")};
  const params::Unit* unit = parameterUnit(element, dimension, place);
  // Favourite and comment are optional; absent means false and empty text.
  const bool favourite = findMember(element, "favourite") && flagMember(element, "favourite", place);
  const std::string comment = findMember(element, "comment") ? textMember(element, "comment", place) : "";
  const std::string& expression = textMember(element, "expression", place);
  // The parameter is loaded under the id from the file; a refusal from load throws with place.
  auto loaded = r.content.parameters.load(id, kind == "user" ? params::Parameter::user : params::Parameter::model,
                                          name, dimension, expression, comment, favourite, unit);
  if (core::isError(loaded)) throw Bad(place + ": " + core::errorOf(loaded).message);
}

// Moves the counter past every id of the file and past "nextId" - 1, so that
// it ends at the largest of 1, "nextId" and one more than every id read.
void settleCounter(RecipeReading& r, std::uint64_t nextId) {
  for (std::uint64_t id : r.claimed) r.design.ids.reservePast(id);
  // A nextId of 0 adds nothing. For example, ids {4, 9} with nextId 7 leave the counter at 10.
  if (nextId != 0) r.design.ids.reservePast(nextId - 1);
}

}  // namespace

void RecipeReading::claim(std::uint64_t id, std::string_view place) {
  // insert's second is false when the id is already in the set, whichever kind of record claimed
  // it, so a feature and a joint can never share an id.
  if (!claimed.insert(id).second)
    throw Bad(std::string(place) + ": id " + core::integerText(static_cast<std::int64_t>(id)) + " is used twice");
}

void readSettings(RecipeReading& r) {
  const Json& settings = memberOf(r.document, "settings", "design.json");
  const params::DesignUnits units = unitsOf(settings);
  auto valid = params::validated(units);
  if (core::isError(valid)) throw Bad("settings: the units are not valid");
  const std::string& library = textMember(settings, "materialLibrary", "settings");
  const std::string& standard = textMember(settings, "drawingStandard", "settings");
  if (standard != "iso" && standard != "asme") throw Bad("settings: the drawing standard must be iso or asme");
  // The value returned by validated is what is stored, not the units as read.
  r.content.settings.units = core::valueOf(valid);
  r.content.settings.materialLibrary = library;
  r.content.settings.drawingStandard = standard == "asme" ? DrawingStandard::asme : DrawingStandard::iso;
  // The parameter table gets the units here, before readParameters loads any parameter.
  r.content.parameters.setUnits(r.content.settings.units);
}

std::map<std::string, std::string> readCustom(const Json& object, std::string_view place) {
  const Json& custom = memberOf(object, "custom", place);
  if (!custom.is_object()) throw Bad(std::string(place) + ": \"custom\" must be an object");
  std::map<std::string, std::string> out;
  for (auto it = custom.begin(); it != custom.end(); ++it) {
    // Every custom value must be text; any other value throws, naming the property.
    if (!it.value().is_string())
      throw Bad(std::string(place) + ": custom property " + core::quoted(it.key()) + " must be text");
    out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

void readProperties(RecipeReading& r) {
  const Json& properties = memberOf(r.document, "properties", "design.json");
  r.content.author = textMember(properties, "author", "properties");
  r.content.properties.partNumber = textMember(properties, "partNumber", "properties");
  r.content.properties.description = textMember(properties, "description", "properties");
  r.content.properties.custom = readCustom(properties, "properties");
}

void readParameters(RecipeReading& r) {
  // Evaluation waits until every parameter of the list is loaded.
  for (const Json& element : listMember(r.document, "parameters", "design.json")) readParameter(r, element);
  // An expression that fails leaves its parameter in error; no refusal.
  r.content.parameters.evaluateAll();
}

}  // namespace file_detail

void DesignFile::readRecipe(Design& design, const Json& document, ZipReader& zip, LoadReport& report,
                            bool& shapesMissing) {
  using namespace file_detail;
  // r starts with an empty DesignState and no claimed ids.
  RecipeReading r{design, document, zip, report, shapesMissing, DesignState{}, {}};
  // Nothing of the design's content survives: the new content starts empty
  // and the counter starts again at 1, to be settled by the ids read.
  design.ids.value = 1;
  // Parameters draw new ids from the design's counter, which was just reset.
  r.content.parameters.setIdSource(&design.ids);
  readSettings(r);
  readProperties(r);
  readComponents(r);
  readRoot(r);
  readOccurrences(r);
  checkPlacement(r);
  readMaterials(r);
  readBodies(r);
  readParameters(r);
  checkContainment(r);
  // nextId is required but may be 0, which settleCounter ignores.
  const std::uint64_t nextId = idOf(memberOf(document, "nextId", "design.json"), "\"nextId\"");
  settleCounter(r, nextId);
  design.restoreState(std::move(r.content));
  // History and open transactions are emptied right after the content is replaced.
  design.clearHistory();
  design.openTransactions.clear();
  // Features and relations go straight into the design after the counter is settled, and their ids
  // are still claimed against the same set.
  readFeatures(r);
  readRelations(r);
  // Must follow readFeatures, because it drops made bodies whose feature was not read.
  closeBodies(r);
}

}  // namespace torv::kest::model
