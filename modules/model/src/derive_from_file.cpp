/*
 * Derives another design file into this one. addDerive reads the file's stamp and refuses this
 * design itself or a file that places it, then loads the file into a scratch Design built on the
 * same registry. takeFromDesign picks the chosen bodies, root sketches and user parameters out of
 * that scratch design into a DerivedData record, and applyTaken then makes those sketches and
 * parameters in this design and attaches the record to a "derive" feature. updateDerive repeats
 * the read with the stored choice and passes the old record along, so sketches and parameters made
 * before are found again and overwritten rather than made twice.
 */
#include "torv/model/derive_from_file.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/platform.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/insert_component.hpp"
#include "torv/params/literal.hpp"
#include "torv/params/units.hpp"
#include "placed_link.hpp"

// Reading another design file for a Derive feature: what the feature's
// choice asks for is picked out of a scratch design, then the taken sketches
// and parameters are made (or found again) in this design.
namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;

// Exact, case-sensitive match by a linear scan; an empty list never matches.
bool isNamed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Only the last path component, as text for messages and labels.
std::string sourceFileName(const fs::path& path) { return core::platform::pathText(path.filename()); }

// The occurrence ids of a placed path joined by "-", and the occurrences'
// names each followed by "/".
std::pair<std::string, std::string> occurrenceTexts(const Design& source, const PlacedOccurrence& placed) {
  std::string ids, names;
  for (std::size_t i = 0; i < placed.path.size(); ++i) {
    ids += (i == 0 ? "" : "-") + std::to_string(placed.path[i].value);
    const Occurrence* o = source.findOccurrence(placed.path[i]);
    // A missing occurrence still adds "/", so two occurrences 4 and 9 named "A" and "B" give
    // {"4-9", "A/B/"}.
    names += (o ? o->name : std::string()) + "/";
  }
  return {ids, names};
}

// Walks every placed occurrence, so a component placed twice yields each of its bodies once per
// placement, each under its own qualified name.
core::Result<bool> takeBodies(const Design& source, const std::string& fileName, DerivedData& taken) {
  const DerivedData::Choice& chosen = taken.chosen;
  std::vector<std::string> found;
  for (const PlacedOccurrence& placed : source.placedOccurrences()) {
    const Component* c = source.findComponent(placed.component);
    if (!c) continue;
    const auto [ids, names] = occurrenceTexts(source, placed);
    for (BodyId id : c->bodies) {
      const DesignBody* b = source.findBody(id);
      // Bodies without a shape are skipped before they are put in found, so choosing one by name
      // ends in the "has no body" refusal.
      if (!b || b->shape.isEmpty()) continue;
      // For the names "A/B/" and body "Body1" this is "A/B/Body1", the text a choice must hold.
      const std::string qualified = names + b->name;
      // Found collects every qualified name, chosen or not, so the check after the loop can tell
      // which chosen names are missing.
      found.push_back(qualified);
      if (!chosen.allBodies && !isNamed(chosen.bodies, qualified)) continue;
      // The source key joins occurrence ids and body id, e.g. "4-9/12", so two placements of one
      // body differ.
      DerivedData::TakenBody t{ids + "/" + std::to_string(id.value), qualified, b->shape, b->naming.faces,
                               b->naming.rims};
      // The shape is moved only for a placement that is not the identity; one failed move refuses
      // the whole take.
      if (!placed.transform.isIdentity()) {
        auto moved = b->shape.transformed(placed.transform);
        if (core::isError(moved))
          return core::refused(core::quoted(qualified) + " of " + fileName +
                               " could not be placed: " + core::errorOf(moved).message);
        t.body = core::valueOf(std::move(moved));
      }
      taken.bodies.push_back(std::move(t));
    }
  }
  // With allBodies set, the body list of the choice is not checked.
  if (chosen.allBodies) return true;
  for (const std::string& name : chosen.bodies)
    if (!isNamed(found, name)) return core::refused(fileName + " has no body " + core::quoted(name));
  return true;
}

// The index (0 XY, 1 XZ, 2 YZ) of the root's origin plane the sketch lies
// on; -1 for a face, a work plane, another component's plane or none.
int rootOriginPlane(const Design& source, const Feature& sketch) {
  const auto at = sketch.inputs.find("plane");
  if (at == sketch.inputs.end()) return -1;
  // The "plane" input must hold a list of object ids; only its first id is compared.
  const auto* objects = std::get_if<std::vector<std::uint64_t>>(&at->second);
  if (!objects || objects->empty()) return -1;
  // Compares against origin slots 0 to 2 of the root component only.
  const auto& origin = source.findComponent(source.root)->origin;
  for (int i = 0; i < 3; ++i)
    if (origin[static_cast<std::size_t>(i)] == objects->front()) return i;
  return -1;
}

core::Result<bool> takeSketches(const Design& source, const std::string& fileName, DerivedData& taken) {
  const DerivedData::Choice& chosen = taken.chosen;
  std::vector<std::string> found;
  for (const Feature& f : source.features) {
    // Only sketches of the root component that carry sketch data are considered.
    if (f.type != "sketch" || f.component != source.root || !f.sketch) continue;
    found.push_back(f.name);
    if (!chosen.allSketches && !isNamed(chosen.sketches, f.name)) continue;
    const int plane = rootOriginPlane(source, f);
    // With allSketches set, a sketch off the origin planes is skipped silently; asked for by name,
    // it refuses the derive.
    if (plane >= 0) {
      // The made id and the entity pairs stay empty here; applySketch fills them.
      taken.sketches.push_back(DerivedData::TakenSketch{f.name, plane, f.placement, f.sketch, FeatureId(), {}});
    } else if (!chosen.allSketches) {
      return core::refused(core::quoted(f.name) + " of " + fileName +
                           " lies on a face or a work plane: only a sketch on an origin plane can be derived");
    }
  }
  // A chosen name that is not a root sketch refuses, even when allSketches is set.
  for (const std::string& name : chosen.sketches)
    if (!isNamed(found, name)) return core::refused(fileName + " has no sketch " + core::quoted(name));
  return true;
}

// In core units whatever the other design shows, so that the text means the
// same value here.
std::string coreUnitText(const params::Quantity& value) {
  // Fixed units for every parameter, independent of the source's settings.
  params::DesignUnits units{params::millimetre(), params::degree(), params::kilogram(), params::second(), 12};
  return params::formatQuantity(value, units, params::FormatOptions{true, 12, true});
}

core::Result<bool> takeUserParameters(const Design& source, const std::string& fileName, DerivedData& taken) {
  const DerivedData::Choice& chosen = taken.chosen;
  for (const params::Parameter& p : source.parameters.parameters()) {
    // Only user parameters are taken.
    if (p.kind != params::Parameter::user) continue;
    if (!chosen.allParameters && !isNamed(chosen.parameters, p.name)) continue;
    // A made id of 0 means the parameter has not been made in this design yet.
    taken.parameters.push_back(DerivedData::TakenParameter{p.name, p.dimension, coreUnitText(p.value), 0});
  }
  for (const std::string& name : chosen.parameters) {
    // A chosen name of a parameter that exists but is not a user parameter is refused as well.
    const params::Parameter* p = source.parameters.findByName(name);
    if (!p || p->kind != params::Parameter::user)
      return core::refused(fileName + " has no user parameter " + core::quoted(name));
  }
  return true;
}

// The record of what the choice asks for; its link is left empty.
core::Result<DerivedData> takeFromDesign(const Design& source, const DerivedData::Choice& chosen,
                                         const std::string& fileName) {
  DerivedData taken;
  taken.chosen = chosen;
  // The three passes share one signature and run in this order; the first refusal stops the take
  // and is returned as it is.
  for (auto pass : {takeBodies, takeSketches, takeUserParameters}) {
    auto r = pass(source, fileName, taken);
    if (core::isError(r)) return core::errorOf(r);
  }
  return taken;
}

// Copies the taken sketch's entities into the made one as reference
// geometry. The pairs keep each copy's id across updates; copies of
// entities gone from the taken sketch are removed, entities the user drew
// are left alone.
SketchEdit copyEntities(const DerivedData::TakenSketch& r, std::vector<std::pair<std::uint64_t, std::uint64_t>>& pairs) {
  // The lambda holds r and pairs by reference, so it must run before they go out of scope;
  // applySketch passes it straight to editSketch.
  return [&r, &pairs](sketch::Sketch& target) -> core::Result<bool> {
    pairs.clear();
    for (const sketch::EntityRecord& e : r.geometry->entities) {
      std::uint64_t made = 0;
      // r.entities still holds the previous pairs here. Old pairs (5,20) with entity 20 still
      // present make taken entity 5 update 20; a new taken entity 6 is added, e.g. as 21, giving
      // pairs (5,20),(6,21).
      for (const auto& [from, to] : r.entities)
        if (from == e.id && target.findEntity(to)) made = to;
      if (made) {
        auto set = target.setGeometry(made, e.geometry);
        if (core::isError(set)) return core::errorOf(set);
      } else {
        auto added = target.addEntity(e.geometry, e.construction);
        if (core::isError(added)) return core::errorOf(added);
        made = core::valueOf(added);
      }
      // Every copy is marked as reference geometry, whether it was updated or newly added.
      target.setReference(made, true);
      pairs.emplace_back(e.id, made);
    }
    for (const auto& [from, to] : r.entities)
      if (!r.geometry->findEntity(from) && target.findEntity(to)) (void)target.removeEntity(to);
    return true;
  };
}

// A null id counts as no sketch.
bool sketchExists(const Design& design, FeatureId id) { return id && design.findSketch(id); }

core::Result<bool> applySketch(Design& design, ComponentId component, const std::string& labelStem,
                               DerivedData::TakenSketch& r, const DerivedData* previous) {
  // Takes over the made sketch and the entity pairs of the previous record's sketch of the same
  // name, as long as that sketch still exists; among several of one name, the last existing one
  // wins.
  if (previous)
    for (const DerivedData::TakenSketch& old : previous->sketches)
      if (old.name == r.name && sketchExists(design, old.made)) {
        r.made = old.made;
        r.entities = old.entities;
      }
  if (!sketchExists(design, r.made)) {
    // Lies on the origin plane of this component with the same index as in the source, and is
    // labelled e.g. "Profile (bracket)".
    const std::uint64_t plane = design.findComponent(component)->origin[static_cast<std::size_t>(r.plane)];
    auto added = design.addSketch(component, plane, r.name + " (" + labelStem + ")");
    if (core::isError(added)) return core::errorOf(added);
    r.made = core::valueOf(added);
    r.entities.clear();
  }
  // Placement is set before the entities are copied; on a failure r keeps its old pairs.
  auto placed = design.setSketchPlacement(r.made, r.placement);
  if (core::isError(placed)) return placed;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  auto edited = design.editSketch(r.made, copyEntities(r, pairs));
  if (core::isError(edited)) return edited;
  // The pairs replace r.entities only after the edit succeeded.
  r.entities = std::move(pairs);
  return true;
}

core::Result<bool> applyParameter(Design& design, const std::string& label, DerivedData::TakenParameter& p,
                                  const DerivedData* previous) {
  if (previous)
    for (const DerivedData::TakenParameter& old : previous->parameters)
      if (old.name == p.name && old.made && design.parameters.findById(old.made)) p.made = old.made;
  if (p.made) {
    // What the user typed into a derived parameter is replaced at every update.
    auto set = design.parameters.setExpression(p.made, p.value);
    if (core::isError(set)) return core::refused(core::quoted(p.name) + ": " + core::errorOf(set).message);
    return true;
  }
  // A parameter of the same name that this feature did not make blocks the take rather than being
  // overwritten.
  if (design.parameters.findByName(p.name))
    return core::refused("this design has a parameter " + core::quoted(p.name) + " already: the one of " + label +
                         " cannot be taken");
  // The description records its origin as "from " + label.
  auto added = design.parameters.add(params::Parameter::user, p.name, p.dimension, p.value, "from " + label);
  if (core::isError(added)) return core::refused(core::quoted(p.name) + ": " + core::errorOf(added).message);
  p.made = core::valueOf(added);
  return true;
}

// Makes the taken sketches and parameters part of the design and attaches
// the record to the feature.
core::Result<bool> applyTaken(Design& design, FeatureId id, DerivedData record, const DerivedData* previous) {
  const Feature* f = design.feature(id);
  if (!f) return core::refused("no such feature");
  const ComponentId component = f->component;
  const ExternalLink& link = record.link;
  // A resolved link uses the found path; otherwise the stored path text, read as UTF-8, names the
  // file.
  const fs::path source = link.found.empty() ? fs::path(std::u8string(link.path.begin(), link.path.end())) : link.found;
  const std::string label = link.found.empty() ? link.path : sourceFileName(link.found);
  const std::string labelStem = core::platform::pathText(source.stem());
  // Sketches are made before parameters; the first failure returns without attaching the record,
  // and whatever was made before it stays in the design.
  for (DerivedData::TakenSketch& r : record.sketches) {
    auto done = applySketch(design, component, labelStem, r, previous);
    if (core::isError(done)) return done;
  }
  for (DerivedData::TakenParameter& p : record.parameters) {
    auto done = applyParameter(design, label, p, previous);
    if (core::isError(done)) return done;
  }
  (void)design.setDerivedData(id, std::make_shared<const DerivedData>(std::move(record)));
  return true;
}

}  // namespace

core::Result<FeatureId> addDerive(Design& design, const fs::path& file, ComponentId component,
                                  const DeriveOptions& options) {
  const Component* c = design.findComponent(component);
  if (!c) return core::refused("Derive: no such component");
  // A component that is another design's file is not changed from here.
  if (c->external)
    return core::refused("Derive: " + core::quoted(c->name) + " is another design's file: it is changed there, not here");
  const std::string fileName = sourceFileName(file);
  const std::string quotedName = core::quoted(fileName);
  // The stamp is read first, so an unreadable file or a self-derive is refused before the full
  // load.
  auto stamp = readDesignStamp(file);
  if (core::isError(stamp)) return core::refused(quotedName + " cannot be derived from: " + core::errorOf(stamp).message);
  if (core::valueOf(stamp).design == design.identifier)
    return core::refused(quotedName + " is this design: a design cannot be derived from itself");
  // placesDesign gives the chain of placements through which the file places this design; an empty
  // chain means it places it directly.
  if (auto chain = placesDesign(file, design.identifier))
    return core::refused(quotedName + " places this design" + (chain->empty() ? "" : " (through " + *chain + ")") +
                         ": it cannot be derived from");
  // The scratch design shares this design's registry and is dropped when addDerive returns.
  Design scratch(*design.registry);
  auto loaded = loadLinkedDesign(scratch, file);
  if (core::isError(loaded)) return core::refused(quotedName + " cannot be derived from: " + core::errorOf(loaded).message);
  auto taken = takeFromDesign(scratch, options.chosen, fileName);
  if (core::isError(taken)) return core::errorOf(taken);
  DerivedData record = core::valueOf(std::move(taken));
  // The link is filled only after the take, from the file and its stamp.
  record.link = detail::placedLink(file, core::valueOf(stamp));
  const FeatureArguments inputs{{"mirror", options.mirror}, {"scale", options.scale}};
  // Without a given name, e.g. "bracket.x" becomes "Derived bracket".
  const std::string name = options.name.empty() ? "Derived " + core::platform::pathText(file.stem()) : options.name;
  // The feature is added before applyTaken, because the taken data is attached to its id.
  auto added = design.addFeature("derive", component, inputs, name);
  if (core::isError(added)) return added;
  const FeatureId id = core::valueOf(added);
  auto applied = applyTaken(design, id, std::move(record), nullptr);
  if (core::isError(applied)) return core::errorOf(applied);
  return id;
}

core::Result<bool> updateDerive(Design& design, FeatureId feature) {
  const Feature* f = design.feature(feature);
  // A feature without derived data is not a Derive feature.
  if (!f || !f->derived) return core::refused("only a Derive feature takes from another design");
  // This shared_ptr keeps the old record alive while applyTaken replaces the feature's record and
  // still reads it as previous.
  const std::shared_ptr<const DerivedData> old = f->derived;
  const std::string cannot = core::quoted(f->name) + " cannot be updated: ";
  const ExternalLink& link = old->link;
  // An unresolved link cannot be re-read.
  if (!link.resolved) return core::refused(cannot + "its file (" + link.path + ") was not found");
  auto stamp = readDesignStamp(link.found);
  if (core::isError(stamp)) return core::refused(cannot + core::errorOf(stamp).message);
  const std::string fileName = sourceFileName(link.found);
  // The file must still hold the same design that was derived, judged by its stamp's identifier.
  if (core::valueOf(stamp).design != link.design) return core::refused(cannot + fileName + " is another design now");
  if (placesDesign(link.found, design.identifier)) return core::refused(cannot + fileName + " places this design now");
  Design scratch(*design.registry);
  auto loaded = loadLinkedDesign(scratch, link.found);
  if (core::isError(loaded)) return core::refused(cannot + core::errorOf(loaded).message);
  // The stored choice is taken again, so names gone from the source refuse the update.
  auto taken = takeFromDesign(scratch, old->chosen, fileName);
  if (core::isError(taken)) return core::refused(cannot + core::errorOf(taken).message);
  DerivedData record = core::valueOf(std::move(taken));
  // The link is kept except for the new stamp and a cleared out-of-date flag.
  record.link = link;
  record.link.stamp = core::valueOf(stamp).stamp;
  record.link.outOfDate = false;
  return applyTaken(design, feature, std::move(record), old.get());
}

}  // namespace torv::kest::model
