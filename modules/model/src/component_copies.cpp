/*
 * Copies a component with every component placed beneath it inside the same design.
 * ComponentCopier collects the subtree and makes new components and occurrences, then places the
 * copy under the given parent. Next it copies the bodies that no copied feature creates, and it
 * appends a clone of each feature of those components to the timeline. Every reference is remapped
 * through one map from old ids to new ones. Before a feature that refers to subshapes is cloned,
 * the design is regenerated so that old and new results can be paired tag by tag.
 * Design::copyComponent checks the preconditions and restores a snapshot if the copy fails.
 */
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "design_internal.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"

// Copying a component with everything placed inside it and the features that
// build it, so that the copy regenerates and is edited on its own.
namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::uniqueName;

constexpr const char* kCopyNotRigid = "a component can only be moved and turned, not scaled, mirrored or sheared";
constexpr const char* kLinkedAdvice = " another design's file: place it again, or insert the file again, instead of copying it";

// The name without a trailing " (digits)", followed by " (2)", " (3)", ...:
// the first that no component has. The plain name is never taken.
std::string componentCopyName(const Design& design, const std::string& name) {
  // For example, "Bolt (3)" gives the base "Bolt" and then "Bolt (2)" if that name is free. "Bolt
  // ()" has no digits, fails the length test and keeps its name, giving "Bolt () (2)". "Bolt (x)"
  // is not stripped either.
  std::string base = name;
  const std::size_t open = name.rfind(" (");
  if (open != std::string::npos && name.size() > open + 3 && name.back() == ')') {
    const std::string digits = name.substr(open + 2, name.size() - open - 3);
    if (std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      base = name.substr(0, open);
  }
  // The loop ends because only finitely many components can hold a candidate name.
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    if (std::none_of(design.components.begin(), design.components.end(),
                     [&](const Component& c) { return c.name == candidate; }))
      return candidate;
  }
}

// The working state of one copy; it lives only during the call.
class ComponentCopier {
 public:
  explicit ComponentCopier(Design& design) : d_(design) {}

  core::Result<OccurrenceId> run(ComponentId source, ComponentId parent, const math::Matrix4& placement,
                                 std::string_view name);

 private:
  // An id with no copy passes through unchanged, so a reference to something outside the copied
  // subtree keeps pointing at the original.
  std::uint64_t mapped(std::uint64_t id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? id : it->second;
  }
  bool listed(ComponentId c) const { return std::find(list_.begin(), list_.end(), c) != list_.end(); }

  void copyComponents(std::string_view name);
  void copyOccurrences(const std::vector<std::vector<OccurrenceId>>& before);
  core::Result<bool> copyGivenBodies(const std::unordered_set<FeatureId>& copied);
  core::Result<bool> copyFeature(const Feature& old);
  core::Result<bool> copySketch(const Feature& old, Feature& copy);
  void copyProperties();
  bool needsPairing(const Feature& f) const;

  core::Result<std::uint64_t> copyParameter(std::uint64_t id);
  SubshapeName translateName(SubshapeName name) const;
  void pairResults();
  void pairNamings(const Naming& old, const Naming& made);

  Design& d_;
  // The source comes first, then every component placed beneath it, each listed once in
  // breadth-first order.
  std::vector<ComponentId> list_;
  // One map from old id to new id covers components, origins, occurrences, bodies, features,
  // sketch entities, constraints and parameters.
  std::unordered_map<std::uint64_t, std::uint64_t> ids_;
  // Maps each naming tag of an old body to the tag at the same position in its copy.
  std::unordered_map<std::string, std::string> tags_;
  // Pairs of old and new features whose results have not yet been paired.
  std::vector<std::pair<FeatureId, FeatureId>> pending_;
  // Old and new body pairs, used by copyProperties at the end.
  std::vector<std::pair<BodyId, BodyId>> bodyPairs_;
  // Set when a feature has been appended since the last regeneration.
  bool needsRegen_ = false;
};

// Results are memoised: a parameter is copied once and reused. An id that names no parameter is
// returned as it is. Each name the expression reads whose parameter already has a copy is replaced
// by the copy's name, and the text is parsed again after every replacement. Names without a copy
// still read the original parameters.
core::Result<std::uint64_t> ComponentCopier::copyParameter(std::uint64_t id) {
  if (auto it = ids_.find(id); it != ids_.end()) return it->second;
  const params::Parameter* p = d_.parameters.findById(id);
  if (!p) return id;
  std::string text = p->expression.text();
  for (const std::string& read : p->expression.names()) {
    const params::Parameter* used = d_.parameters.findByName(read);
    if (!used || !ids_.contains(used->id)) continue;
    const params::Parameter* copy = d_.parameters.findById(ids_.at(used->id));
    if (!copy) continue;
    auto parsed = params::Expression::parse(text);
    if (!core::isError(parsed)) text = core::valueOf(parsed).replaceName(read, copy->name);
  }
  // The table may move its records when it grows: read what is needed first.
  const params::Dimension dimension = p->dimension;
  const std::string comment = p->comment;
  const params::Unit* unit = p->unit;
  auto added = d_.parameters.add(params::Parameter::model, "", dimension, text, comment);
  if (core::isError(added)) return core::errorOf(added);
  const std::uint64_t made = core::valueOf(added);
  if (unit) (void)d_.parameters.setUnit(made, unit);
  ids_[id] = made;
  return made;
}

// Remaps the body id and each tag that has been paired; any tag without a pair stays as it is.
SubshapeName ComponentCopier::translateName(SubshapeName name) const {
  name.body = BodyId(mapped(name.body.value));
  for (TagList& list : name.tags)
    for (std::string& tag : list)
      if (auto it = tags_.find(tag); it != tags_.end()) tag = it->second;
  return name;
}

// Pairs tags position by position. Lists of different lengths, or empty lists, are skipped.
// try_emplace keeps the first pairing found for a tag.
void ComponentCopier::pairNamings(const Naming& old, const Naming& made) {
  auto pair = [&](const std::vector<TagList>& from, const std::vector<TagList>& to) {
    if (from.size() != to.size() || from.empty()) return;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (from[i].size() != to[i].size() || from[i].empty()) continue;
      for (std::size_t j = 0; j < from[i].size(); ++j) tags_.try_emplace(from[i][j], to[i][j]);
    }
  };
  pair(old.faces, made.faces);
  pair(old.rims, made.rims);
}

// Regenerates at most once for all pending features. Created bodies are then paired by index, and
// written bodies are paired through the mapped id so their namings can be matched.
void ComponentCopier::pairResults() {
  if (needsRegen_) {
    (void)regenerate(d_);
    needsRegen_ = false;
  }
  for (const auto& [oldId, newId] : pending_) {
    auto oldResult = d_.cache.find(oldId);
    auto newResult = d_.cache.find(newId);
    if (oldResult == d_.cache.end() || newResult == d_.cache.end()) continue;
    const FeatureResult& from = oldResult->second;
    const FeatureResult& to = newResult->second;
    for (std::size_t i = 0; i < from.created.size() && i < to.created.size(); ++i) {
      // A body that is already mapped, for example one copied by copyGivenBodies, keeps its first
      // pairing.
      if (ids_.contains(from.created[i].value)) continue;
      ids_[from.created[i].value] = to.created[i].value;
      bodyPairs_.emplace_back(from.created[i], to.created[i]);
    }
    for (const MadeBody& w : from.writes) {
      const std::uint64_t copyId = mapped(w.id.value);
      for (const MadeBody& v : to.writes)
        if (v.id.value == copyId) pairNamings(w.naming, v.naming);
    }
  }
  pending_.clear();
}

// The source gets the requested name when one is given; every other component gets the next free
// copy name. old is read by value before newComponent adds to the table.
void ComponentCopier::copyComponents(std::string_view name) {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const Component old = *d_.findComponent(list_[i]);
    std::string chosen = i == 0 && !name.empty() ? std::string(name) : componentCopyName(d_, old.name);
    const ComponentId made = d_.newComponent(std::move(chosen));
    Component& c = *d_.findComponent(made);
    c.material = old.material;
    c.properties = old.properties;
    c.bom = old.bom;
    c.originVisible = old.originVisible;
    ids_[old.id.value] = made.value;
    // The origin objects of each old component are mapped to those of its copy, so references to
    // them follow the copy.
    for (std::int32_t k = 0; k < kOriginCount; ++k) ids_[old.origin[k]] = c.origin[k];
  }
}

// Goes over the occurrence lists taken before anything was copied. Because every placed component
// is in list_, both the parent and the child map to copies.
void ComponentCopier::copyOccurrences(const std::vector<std::vector<OccurrenceId>>& before) {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    for (OccurrenceId id : before[i]) {
      const Occurrence old = *d_.findOccurrence(id);
      const OccurrenceId made = d_.newOccurrence(ComponentId(mapped(old.parent.value)),
                                                 ComponentId(mapped(old.component.value)), old.transform);
      Occurrence& o = *d_.findOccurrence(made);
      o.visible = old.visible;
      o.grounded = old.grounded;
      o.look = old.look;
      ids_[id.value] = made.value;
    }
  }
}

// Copies the bodies of the listed components that no copied feature creates. Each copy takes the
// shape the body had just before the first copied feature that writes it, so the cloned feature
// can then write the copy the same way.
core::Result<bool> ComponentCopier::copyGivenBodies(const std::unordered_set<FeatureId>& copied) {
  for (ComponentId r : list_) {
    const std::vector<BodyId> held = d_.findComponent(r)->bodies;
    for (BodyId s : held) {
      const DesignBody& body = *d_.findBody(s);
      if (body.createdBy && copied.contains(body.createdBy)) continue;
      // The state just before the first copied feature that writes the body:
      // the copy of that feature changes the copy again.
      geom::Body shape = body.givenShape;
      // Without any recorded write, the given shape is named by index.
      Naming naming = shape.isEmpty() ? Naming{} : namingByIndex("b" + std::to_string(s.value), shape);
      bool stopped = false;
      for (const Feature& f : d_.features) {
        auto result = d_.cache.find(f.id);
        if (result == d_.cache.end()) continue;
        const auto& writes = result->second.writes;
        auto last = std::find_if(writes.rbegin(), writes.rend(), [&](const MadeBody& w) { return w.id == s; });
        if (last == writes.rend()) continue;
        if (copied.contains(f.id)) {
          stopped = true;
          break;
        }
        shape = last->shape;
        naming = last->naming;
      }
      // When no copied feature writes the body, its current shape and naming are used.
      if (!stopped && !body.shape.isEmpty()) {
        shape = body.shape;
        naming = body.naming;
      }
      // An empty shape is not copied, so that body's id stays unmapped.
      if (shape.isEmpty()) continue;
      const std::string bodyName = body.name;
      auto made = d_.addBody(ComponentId(mapped(r.value)), std::move(shape), bodyName);
      if (core::isError(made)) return core::errorOf(made);
      const BodyId copy = core::valueOf(made);
      // Pairs the tags of the chosen naming with the new body's naming, so later subshape names
      // can be translated.
      pairNamings(naming, d_.findBody(copy)->naming);
      ids_[s.value] = copy.value;
      bodyPairs_.emplace_back(s, copy);
    }
  }
  return true;
}

// Returns true when a feature refers to subshapes by name, lists a body that has no copy yet, or
// has a projection other than an entity. Any of these can be remapped only after pairResults.
bool ComponentCopier::needsPairing(const Feature& f) const {
  for (const auto& [key, value] : f.inputs) {
    if (auto* names = std::get_if<std::vector<SubshapeName>>(&value); names && !names->empty()) return true;
    if (auto* objects = std::get_if<std::vector<std::uint64_t>>(&value))
      for (std::uint64_t id : *objects)
        if (d_.kindOf(id) == ObjectKind::body && !ids_.contains(id)) return true;
  }
  return std::any_of(f.projections.begin(), f.projections.end(),
                     [](const SketchProjection& p) { return p.kind != ProjectionKind::entity; });
}

// Each entity and constraint gets a new id. Entities are inserted first, so a constraint's entity
// references map to the new ones; references to entities outside the sketch pass through
// unchanged.
core::Result<bool> ComponentCopier::copySketch(const Feature& old, Feature& copy) {
  auto fresh = std::make_shared<sketch::Sketch>();
  for (sketch::EntityRecord e : old.sketch->entities) {
    const std::uint64_t made = d_.ids.nextId();
    ids_[e.id] = made;
    e.id = made;
    if (auto added = fresh->insertEntity(std::move(e)); core::isError(added)) return added;
  }
  for (sketch::Constraint c : old.sketch->constraints) {
    const std::uint64_t made = d_.ids.nextId();
    ids_[c.id] = made;
    c.id = made;
    for (sketch::PointRef& p : c.points) p.entity = mapped(p.entity);
    for (std::uint64_t& e : c.entities) e = mapped(e);
    if (c.parameter) {
      auto parameter = copyParameter(c.parameter);
      if (core::isError(parameter)) return core::errorOf(parameter);
      c.parameter = core::valueOf(parameter);
    }
    if (auto added = fresh->insertConstraint(std::move(c)); core::isError(added)) return added;
  }
  copy.sketch = std::move(fresh);
  for (SketchProjection& p : copy.projections) {
    if (p.kind == ProjectionKind::subshape) p.name = translateName(p.name);
    p.body = BodyId(mapped(p.body.value));
    if (p.entity) p.entity = mapped(p.entity);
    for (std::uint64_t& e : p.made) e = mapped(e);
  }
  for (SketchPattern& p : copy.patterns) {
    for (std::uint64_t& e : p.sources) e = mapped(e);
    // A slot holding 0 is unused and is left as 0.
    for (std::uint64_t* slot : {&p.count, &p.spacing, &p.count2, &p.spacing2, &p.angle}) {
      if (*slot == 0) continue;
      auto parameter = copyParameter(*slot);
      if (core::isError(parameter)) return core::errorOf(parameter);
      *slot = core::valueOf(parameter);
    }
    if (p.about.entity) p.about.entity = mapped(p.about.entity);
    for (auto& instance : p.made)
      for (std::uint64_t& e : instance) e = mapped(e);
  }
  return true;
}

// When the feature needs pairing, results are paired first so that its body and tag references can
// be translated. The feature is then reread by value, because regenerating may move it.
core::Result<bool> ComponentCopier::copyFeature(const Feature& oldRef) {
  if (needsPairing(oldRef)) pairResults();
  // Regeneration and table growth may move the timeline's records.
  const Feature old = *d_.feature(oldRef.id);
  Feature copy = old;
  // The new id is allocated with the same object kind as the old one.
  copy.id = FeatureId(d_.allocateId(d_.kindOf(old.id.value)));
  copy.component = ComponentId(mapped(old.component.value));
  copy.name = uniqueName(old.name, [&](const std::string& name) {
    return std::any_of(d_.features.begin(), d_.features.end(), [&](const Feature& g) { return g.name == name; });
  });
  copy.health = FeatureHealth::notComputed;
  copy.message.clear();
  copy.outputs.clear();
  ids_[old.id.value] = copy.id.value;
  if (old.sketch)
    if (auto made = copySketch(old, copy); core::isError(made)) return made;
  for (auto& [key, value] : copy.inputs) {
    if (auto* parameter = std::get_if<std::uint64_t>(&value)) {
      auto made = copyParameter(*parameter);
      if (core::isError(made)) return core::errorOf(made);
      *parameter = core::valueOf(made);
    } else if (auto* objects = std::get_if<std::vector<std::uint64_t>>(&value)) {
      for (std::uint64_t& id : *objects) id = mapped(id);
    } else if (auto* names = std::get_if<std::vector<SubshapeName>>(&value)) {
      for (SubshapeName& n : *names) n = translateName(n);
    } else if (auto* profiles = std::get_if<std::vector<ProfileRef>>(&value)) {
      for (ProfileRef& p : *profiles) {
        p.sketch = FeatureId(mapped(p.sketch.value));
        for (auto& side : p.key.sides) side.entity = mapped(side.entity);
      }
    }
  }
  // The pair is queued for pairing, and the next pairResults regenerates before pairing.
  pending_.emplace_back(old.id, copy.id);
  d_.features.push_back(std::move(copy));
  needsRegen_ = true;
  return true;
}

// Runs after every feature has been copied. Each copied body gets a name unique among the other
// bodies of its component, along with the old body's visibility, look, material and face looks.
// The face names are translated to the copy's tags.
void ComponentCopier::copyProperties() {
  for (const auto& [oldId, newId] : bodyPairs_) {
    const DesignBody* old = d_.findBody(oldId);
    DesignBody* made = d_.findBody(newId);
    if (!old || !made) continue;
    const Component* holder = d_.findComponent(made->component);
    made->name = uniqueName(old->name, [&](const std::string& name) {
      return holder && std::any_of(holder->bodies.begin(), holder->bodies.end(), [&](BodyId other) {
               const DesignBody* b = d_.findBody(other);
               return other != newId && b && b->name == name;
             });
    });
    made->visible = old->visible;
    made->look = old->look;
    made->material = old->material;
    made->faceLooks = old->faceLooks;
    for (FaceLook& look : made->faceLooks) look.face = translateName(look.face);
  }
}

// The order matters. Components come before occurrences so parents map, given bodies come before
// features so features find their bodies, and the final pairResults maps created bodies before
// copyProperties uses them.
core::Result<OccurrenceId> ComponentCopier::run(ComponentId source, ComponentId parent,
                                                const math::Matrix4& placement, std::string_view name) {
  list_.push_back(source);
  // An index is used because list_ grows while it is being walked.
  for (std::size_t i = 0; i < list_.size(); ++i)
    for (OccurrenceId id : d_.findComponent(list_[i])->occurrences)
      if (const Occurrence* o = d_.findOccurrence(id); o && !listed(o->component)) list_.push_back(o->component);
  std::vector<std::vector<OccurrenceId>> before;
  for (ComponentId c : list_) before.push_back(d_.findComponent(c)->occurrences);

  copyComponents(name);
  copyOccurrences(before);
  // The copy is placed under parent with the requested placement; the source's own occurrences are
  // not copied.
  const OccurrenceId placed = d_.newOccurrence(parent, ComponentId(mapped(source.value)), placement);

  std::vector<FeatureId> copying;
  // Features are collected in timeline order, so each copy comes after the copies it depends on.
  for (const Feature& f : d_.features)
    if (listed(f.component)) copying.push_back(f.id);
  const std::unordered_set<FeatureId> copied(copying.begin(), copying.end());

  if (auto made = copyGivenBodies(copied); core::isError(made)) return core::errorOf(made);
  for (FeatureId id : copying)
    if (auto made = copyFeature(*d_.feature(id)); core::isError(made)) return core::errorOf(made);
  pairResults();
  copyProperties();
  return placed;
}

}  // namespace

core::Result<OccurrenceId> Design::copyComponent(ComponentId source, ComponentId parent,
                                                 const math::Matrix4& placement, std::string_view name) {
  const Component* from = findComponent(source);
  if (!from) return refused("no such component to copy");
  if (source == root) return refused("the design itself cannot be copied into itself");
  if (!findComponent(parent)) return refused("no such component to place the copy in");
  if (auto objection = editableComponent(*this, parent)) return refused(*objection);
  // Any linked component inside the subtree, including the source itself, refuses the copy.
  for (ComponentId id : componentIds()) {
    const Component* c = findComponent(id);
    if (!c->external || !contains(source, id)) continue;
    if (id == source) return refused(core::quoted(from->name) + " is" + kLinkedAdvice);
    return refused(core::quoted(from->name) + " holds " + core::quoted(c->name) + ", which is" + kLinkedAdvice);
  }
  if (marker) return refused("the timeline is rolled back: roll it to its end before copying a component");
  // A placement that scales, mirrors or shears would break the rule that every
  // occurrence is rigid, and the transforms between components would then
  // invert a singular matrix.
  if (!isRigid(placement)) return refused(kCopyNotRigid);

  const std::string sourceName = from->name;
  // On any failure the whole design returns to this snapshot, so a partial copy never remains. The
  // source name is saved beforehand for the message.
  DesignState snapshot = state();
  ComponentCopier copier(*this);
  auto made = copier.run(source, parent, placement, name);
  if (core::isError(made)) {
    restoreState(std::move(snapshot));
    return refused(core::quoted(sourceName) + " could not be copied: " + core::errorOf(made).message);
  }
  return made;
}

}  // namespace torv::kest::model
