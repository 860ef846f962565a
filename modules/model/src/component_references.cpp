/*
 * Lists what each feature reads from components other than its own, puts each read into words, and
 * removes such reads where the result can stay. readsOf flattens a feature's inputs and
 * projections into Read records. owningComponent maps each target id to a component, and
 * componentReferences keeps only the reads into other components, each with its description.
 * breakReference looks one up by input key and index, then either drops a projection or detaches a
 * sketch from its face or plane. It refuses every other kind.
 */
#include <algorithm>
#include <variant>

#include "torv/model/design.hpp"
#include "torv/model/origin.hpp"

// What features read of other components: listed, described in words, and
// ended where what they gave can stay as it is.
namespace torv::kest::model {
namespace {

using core::refused;

// Any kind other than face or edge is worded as a corner.
std::string_view subshapeWord(std::int32_t kind) {
  if (kind == static_cast<std::int32_t>(SubshapeKind::face)) return "a face";
  if (kind == static_cast<std::int32_t>(SubshapeKind::edge)) return "an edge";
  return "a corner";
}

// One thing a feature reads: where it sits, the id whose component counts,
// and the word that goes before its description.
struct Read {
  // Empty for projections, which is how breakReference tells them apart.
  std::string input;
  // Position within the input's list, or within the projections.
  std::uint64_t index = 0;
  std::uint64_t target = 0;
  // Empty for plain object ids and entity projections, so no "of" is put before them.
  std::optional<std::string_view> word;
};

// The feature's inputs in key order, each list in order, then its sketch's
// projections.
std::vector<Read> readsOf(const Feature& f) {
  std::vector<Read> reads;
  // Only the three list kinds are read. Any other input value adds nothing.
  for (const auto& [key, value] : f.inputs) {
    if (auto* objects = std::get_if<std::vector<std::uint64_t>>(&value))
      for (std::size_t i = 0; i < objects->size(); ++i) reads.push_back({key, i, (*objects)[i], std::nullopt});
    if (auto* names = std::get_if<std::vector<SubshapeName>>(&value))
      for (std::size_t i = 0; i < names->size(); ++i)
        reads.push_back({key, i, (*names)[i].body.value, subshapeWord((*names)[i].kind)});
    if (auto* profiles = std::get_if<std::vector<ProfileRef>>(&value))
      for (std::size_t i = 0; i < profiles->size(); ++i)
        reads.push_back({key, i, (*profiles)[i].sketch.value, "a profile"});
  }
  for (std::size_t i = 0; i < f.projections.size(); ++i) {
    const SketchProjection& p = f.projections[i];
    switch (p.kind) {
      case ProjectionKind::subshape: reads.push_back({"", i, p.name.body.value, subshapeWord(p.name.kind)}); break;
      case ProjectionKind::section: reads.push_back({"", i, p.body.value, "a section"}); break;
      case ProjectionKind::entity: reads.push_back({"", i, p.entity, std::nullopt}); break;
    }
  }
  return reads;
}

}  // namespace

// Tries a body, a feature, an origin element and a sketch entity, in that order, and the first
// match wins. Id 0 has no owner.
std::optional<ComponentId> owningComponent(const Design& design, std::uint64_t id) {
  if (id == 0) return std::nullopt;
  if (const DesignBody* b = design.findBody(BodyId(id))) return b->component;
  if (const Feature* f = design.feature(FeatureId(id))) return f->component;
  if (auto origin = design.originOwner(id)) return origin->component;
  if (auto holder = design.sketchHolding(id))
    if (const Feature* f = design.feature(*holder)) return f->component;
  return std::nullopt;
}

// Distinct components other than the feature's own, in the order first read.
std::vector<ComponentId> componentsRead(const Design& design, const Feature& feature) {
  std::vector<ComponentId> found;
  for (const Read& r : readsOf(feature)) {
    auto c = owningComponent(design, r.target);
    if (c && *c != feature.component && std::find(found.begin(), found.end(), *c) == found.end())
      found.push_back(*c);
  }
  return found;
}

// A body named Block read as a face gives "a face of " plus the quoted name. Origin elements
// ignore the word. An id found nowhere gets the fallback text.
std::string describeReferenced(const Design& design, std::uint64_t id, std::optional<std::string_view> word) {
  const std::string before = word ? std::string(*word) + " of " : std::string();
  if (const DesignBody* b = design.findBody(BodyId(id))) return before + core::quoted(b->name);
  if (const Feature* f = design.feature(FeatureId(id)))
    return before + (f->sketch ? "the sketch " : "") + core::quoted(f->name);
  if (auto origin = design.originOwner(id)) return "the " + std::string(originName(origin->index));
  if (auto holder = design.sketchHolding(id))
    if (const Feature* f = design.feature(*holder)) return "an entity of the sketch " + core::quoted(f->name);
  return "something that is no longer in the design";
}

// An unknown feature gives an empty list. Reads with no owner, or into the feature's own
// component, are skipped.
std::vector<ComponentReference> componentReferences(const Design& design, FeatureId id) {
  std::vector<ComponentReference> list;
  const Feature* f = design.feature(id);
  if (!f) return list;
  for (Read& r : readsOf(*f)) {
    auto c = owningComponent(design, r.target);
    if (!c || *c == f->component) continue;
    list.push_back({f->id, std::move(r.input), r.index, *c, r.target, describeReferenced(design, r.target, r.word)});
  }
  return list;
}

// Concatenates the references of every feature in timeline order.
std::vector<ComponentReference> Design::componentReferences() const {
  std::vector<ComponentReference> list;
  for (const Feature& f : features) {
    auto some = model::componentReferences(*this, f.id);
    list.insert(list.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
  }
  return list;
}

// Only reads into another component can be broken. A projection is dropped, a sketch's face or
// plane is cleared, and anything else is refused.
core::Result<bool> Design::breakReference(FeatureId id, std::string_view input, std::size_t index) {
  Feature* f = feature(id);
  if (!f) return refused("no such feature");
  const auto references = model::componentReferences(*this, id);
  const auto found = std::find_if(references.begin(), references.end(), [&](const ComponentReference& r) {
    return r.input == input && r.index == index;
  });
  if (found == references.end())
    return refused(core::quoted(f->name) + " has no such reference to another component");
  if (input.empty()) {
    // The entities the projection made stay in the sketch as they are.
    f->projections.erase(f->projections.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  }
  // Both keys are cleared, even when only one of them held the reference.
  if (f->sketch && (input == "face" || input == "plane")) {
    if (!f->frame) return refused(core::quoted(f->name) + ": where it lies has not been found yet");
    // Without face or plane the sketch stays at the placement last found.
    f->inputs["face"] = std::monostate{};
    f->inputs["plane"] = std::monostate{};
    // Marked not computed so the sketch is worked out again from its kept frame.
    f->health = FeatureHealth::notComputed;
    return true;
  }
  return refused(core::quoted(f->name) + ": " + found->what +
                 " cannot be kept as it is - give the input something of its own component instead");
}

}  // namespace torv::kest::model
