#include "recipe_internal.hpp"

// design.json's assembly relations, groups, named views and timeline
// marker, as far as this program reads and writes them yet.
namespace torv::kest::model::file_detail {
namespace {

// In the reader's order: the assembly relations, then marker, groups, views.
constexpr const char* kRelationMembers[] = {"joints",    "contactSet", "rigidGroups", "motionLinks",
                                            "explodedViews", "positions",  "componentPatterns", "marker",
                                            "groups",    "views"};

bool hasAssemblyRelations(const Design& d) {
  return !d.joints.empty() || !d.contactSet.empty() || !d.rigidGroups.empty() || !d.motionLinks.empty() ||
         !d.componentPatterns.empty() || !d.explodedViews.empty() || !d.positions.empty();
}

}  // namespace

// Nothing to write: packDesign refuses a design that holds any of them.
void writeRelations(const Design&, Json&) {}

// A member that holds anything is refused rather than dropped: a later save
// would otherwise lose it for good. Empty lists are what the writer leaves
// out anyway.
void readRelations(RecipeReading& r) {
  for (const char* key : kRelationMembers) {
    const Json* member = findMember(r.document, key);
    if (member && !(member->is_array() && member->empty()))
      throw Bad("design.json: " + core::quoted(key) + " cannot be read by this program yet");
  }
}

std::optional<std::string> unwritableContent(const Design& d) {
  if (d.marker) return "its timeline marker";
  if (!d.groups.empty()) return "its feature groups";
  if (!d.views.empty()) return "its named views";
  if (hasAssemblyRelations(d)) return "its assembly relations";
  if (hasLinks(d)) return "its links to other designs";
  return std::nullopt;
}

}  // namespace torv::kest::model::file_detail
