#include <unordered_set>

#include "recipe_internal.hpp"

// design.json's timeline, as far as this program reads and writes it yet,
// and the closing check of the bodies that features make.
namespace torv::kest::model::file_detail {

// Each feature stands in the recipe text by its four basic members, the
// form a feature takes when its kept text cannot be read. The text then
// still tells designs with different timelines apart for stamps; packDesign
// refuses a design with features, so this form never reaches a file.
void writeFeatures(const Design& design, Json& document) {
  Json list = Json::array();
  for (const Feature& f : design.features) {
    Json element = Json::object();
    element["id"] = f.id.value;
    element["type"] = f.type;
    element["name"] = f.name;
    element["component"] = f.component.value;
    list.push_back(std::move(element));
  }
  document["features"] = std::move(list);
}

// The timeline's records cannot be read yet: a file that has any is refused
// rather than opened without them, which a later save would make final.
void readFeatures(RecipeReading& r) {
  const Json& list = listMember(r.document, "features", "design.json");
  if (!list.empty()) throw Bad("design.json: \"features\" cannot be read by this program yet");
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
