#include <unordered_set>

#include "derived_json.hpp"
#include "frozen_json.hpp"
#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/model/feature_json.hpp"

// design.json's timeline, and the closing check of the bodies that features
// make. A feature of a type this program does not have is carried through
// unchanged: it is read as the text it was and written back from it.
namespace torv::kest::model::file_detail {
namespace {

// The four members every feature record has.
Json basicFeatureJson(const Feature& f) {
  Json element = Json::object();
  element["id"] = f.id.value;
  element["type"] = f.type;
  element["name"] = f.name;
  element["component"] = f.component.value;
  return element;
}

// The stored text, with "frozen" taken from the feature and put last. Only
// an object can hold members, so any other text counts as unreadable.
Json keptFeatureJson(const Feature& f) {
  Json element = Json::parse(f.rawJson, nullptr, false, false);
  if (!element.is_object()) element = basicFeatureJson(f);
  element.erase("frozen");
  if (f.frozen) element["frozen"] = frozenToJson(f);
  return element;
}

Json featureElement(const Design& design, const Feature& f) {
  const FeatureType* type = design.registry->find(f.type);
  if (!type) return keptFeatureJson(f);
  Json element = featureToJson(f, *type);
  if (f.derived) element["derived"] = derivedToJson(f);
  if (f.frozen) element["frozen"] = frozenToJson(f);
  return element;
}

// A frozen result whose shapes cannot be read is a given shape missing: the
// file's stored results, which show the feature frozen, are then not used
// either, so the feature is computed as the note says.
std::shared_ptr<const FrozenResult> frozenResultOf(RecipeReading& r, const Json& member, const Feature& f) {
  auto frozen = readFrozen(member, f, r.zip, r.report);
  if (!frozen) r.shapesMissing = true;
  return frozen;
}

std::string_view typeTextOf(const Json& element) {
  const Json* type = findMember(element, "type");
  return type && type->is_string() ? std::string_view(type->get_ref<const std::string&>()) : std::string_view();
}

// Taken in without being computed; everything but its id, type, name and
// component stays in the stored text.
void readUnknownFeature(RecipeReading& r, const Json& element, std::string_view type) {
  Feature f;
  f.id = FeatureId(idMember(element, "id", "a feature"));
  r.claim(f.id.value, "a feature");
  f.type = std::string(type);
  f.name = textMember(element, "name", "feature " + core::integerText(static_cast<std::int64_t>(f.id.value)));
  f.component = ComponentId(idMember(element, "component", core::quoted(f.name)));
  f.rawJson = keptText(element, core::quoted(f.name));
  r.design.ids.reservePast(f.id.value);
  r.design.kinds[f.id.value] = ObjectKind::feature;
  if (const Json* frozen = findMember(element, "frozen")) f.frozen = frozenResultOf(r, *frozen, f);
  if (!f.frozen)
    r.report.notes.push_back(core::quoted(f.name) + " is a " + core::quoted(f.type) +
                             " feature, which this program cannot compute. It is kept as it is.");
  r.design.features.push_back(std::move(f));
}

// The ids a feature reserves in the counter stay below regeneration's
// temporary ids, as every other id of the file does.
void checkFeatureIds(const Feature& f) {
  const std::string place = "feature " + core::quoted(f.name);
  (void)idOf(Json(f.id.value), memberPlace(place, "id"));
  if (!f.sketch) return;
  for (const sketch::EntityRecord& e : f.sketch->entities) (void)idOf(Json(e.id), place + ": an entity's id");
  for (const sketch::Constraint& c : f.sketch->constraints) (void)idOf(Json(c.id), place + ": a constraint's id");
}

void readKnownFeature(RecipeReading& r, const Json& element) {
  auto read = featureFromJson(element, *r.design.registry);
  if (core::isError(read)) throw Bad(core::errorOf(read).message);
  Feature f = std::move(core::valueOf(read));
  const std::string named = core::quoted(f.name);
  if (const Json* derived = findMember(element, "derived"))
    f.derived = readDerived(*derived, f, r.zip, r.report, r.shapesMissing);
  if (const Json* frozen = findMember(element, "frozen")) f.frozen = frozenResultOf(r, *frozen, f);
  r.claim(f.id.value, "feature " + named);
  checkFeatureIds(f);
  if (!r.design.findComponent(f.component)) throw Bad(named + " belongs to a component that is not in the file");
  auto inserted = r.design.insertFeature(std::move(f));
  if (core::isError(inserted)) throw Bad(core::errorOf(inserted).message);
}

}  // namespace

void writeFeatures(const Design& design, Json& document) {
  Json list = Json::array();
  for (const Feature& f : design.features) list.push_back(featureElement(design, f));
  document["features"] = std::move(list);
}

void readFeatures(RecipeReading& r) {
  for (const Json& element : listMember(r.document, "features", "design.json")) {
    const std::string_view type = typeTextOf(element);
    if (!type.empty() && !r.design.registry->find(type))
      readUnknownFeature(r, element, type);
    else
      readKnownFeature(r, element);
  }
}

void closeBodies(RecipeReading& r) {
  Design& design = r.design;
  std::unordered_set<std::uint64_t> features;
  for (const Feature& f : design.features) features.insert(f.id.value);
  std::unordered_set<std::uint64_t> dropped;
  std::vector<DesignBody> kept;
  kept.reserve(design.bodies.size());
  for (DesignBody& b : design.bodies) {
    if (b.createdBy && !features.count(b.createdBy.value)) {
      r.report.notes.push_back("Body " + core::quoted(b.name) +
                               " was made by a feature that is not in the file; it is left out.");
      dropped.insert(b.id.value);
      design.kinds.erase(b.id.value);
      continue;
    }
    // The feature's next computation gives these ids to the bodies it makes.
    if (b.createdBy) design.cache[b.createdBy].created.push_back(b.id);
    kept.push_back(std::move(b));
  }
  design.bodies = std::move(kept);
  if (dropped.empty()) return;
  for (Component& c : design.components)
    std::erase_if(c.bodies, [&](BodyId id) { return dropped.count(id.value) > 0; });
}

}  // namespace torv::kest::model::file_detail
