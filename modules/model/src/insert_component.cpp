/*
 * Places another saved design as an external component inside a design. insertComponent refuses a
 * missing parent, a file that is this design, and a file that places this design. It then loads
 * the file into a separate Design sharing the same registry and copies the materials it uses.
 * addExternalComponent is handed a callback that builds one external body for each body of each
 * placed occurrence, with moved shapes and tags marked by the receiving component and occurrence
 * path. If any body failed to move, the new occurrence is removed again. Otherwise the other
 * design's root properties, material and BOM kind are copied onto the new component.
 */
#include "torv/model/insert_component.hpp"

#include <algorithm>
#include <set>

#include "torv/core/platform.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/regeneration.hpp"
#include "placed_link.hpp"

namespace torv::kest::model {
namespace {

// The three texts a placed occurrence's path gives its bodies.
struct PathTexts {
  std::string prefix;    // naming prefix: "x" + receiving id, then "-" + each occurrence id
  std::string keyStem;   // the occurrence ids joined by "-"
  std::string nameStem;  // each occurrence's name followed by "/"
};

// For a path of occurrences 3 then 7 named "A" and "B", prefix is externalTagPrefix(receiving) +
// "-3-7", keyStem is "3-7" and nameStem is "A/B/".
PathTexts pathTexts(const Design& other, const PlacedOccurrence& placed, ComponentId receiving) {
  PathTexts t{externalTagPrefix(receiving), {}, {}};
  for (std::size_t i = 0; i < placed.path.size(); ++i) {
    const std::string id = std::to_string(placed.path[i].value);
    t.prefix += "-" + id;
    t.keyStem += (i == 0 ? "" : "-") + id;
    const Occurrence* o = other.findOccurrence(placed.path[i]);
    // An occurrence that cannot be found still adds "/", so the stem keeps one segment per path
    // step.
    t.nameStem += (o ? o->name : std::string()) + "/";
  }
  return t;
}

// The face's tags marked as the other design's, and its pick point moved along.
FaceLook placedFaceLook(FaceLook look, const std::string& prefix, const math::Matrix4& transform) {
  for (TagList& tags : look.face.tags) tags = prefixedTags(tags, prefix);
  // Re-sorted because prefixing can change how the tag lists compare to each other.
  std::sort(look.face.tags.begin(), look.face.tags.end());
  // The optional pick point is carried into the receiving design's coordinates by the same
  // transform as the shape.
  if (look.face.near) look.face.near = transform.transformPoint(*look.face.near);
  return look;
}

Design::ExternalBody externalBodyOf(const Design& other, const DesignBody& b, const PlacedOccurrence& placed,
                                    const PathTexts& t, geom::Body shape) {
  Design::ExternalBody e;
  e.name = t.nameStem + b.name;
  e.shape = std::move(shape);
  Naming named = prefixedNaming(b.naming, t.prefix);
  e.faceTags = std::move(named.faces);
  e.rimTags = std::move(named.rims);
  // Shown only when both the body and the occurrence placing it are visible.
  e.visible = b.visible && placed.visible;
  e.appearance = b.look;
  for (const FaceLook& look : b.faceLooks) e.faceAppearances.push_back(placedFaceLook(look, t.prefix, placed.transform));
  e.material = other.materialOfBody(b.id);
  // A key unique per placed body: keyStem "3-7" and body 12 give "3-7/12".
  e.source = t.keyStem + "/" + std::to_string(b.id.value);
  e.sourceBody = b.id.value;
  e.transform = placed.transform;
  e.tagPrefix = t.prefix;
  return e;
}

// The material is only set when the root has one, so an empty root material leaves the new
// component's material as it was.
void takeRootRecord(Design& design, ComponentId made, const Design& other) {
  const Component& root = *other.findComponent(other.root);
  (void)design.setComponentProperties(made, root.properties);
  if (!root.material.empty()) (void)design.setComponentMaterial(made, root.material);
  (void)design.setBomKind(made, root.bom);
}

}  // namespace

namespace detail {

// Builds an already resolved link: the absolute, normalised path, plus its text with forward
// slashes only, and the design and stamp read from the file.
ExternalLink placedLink(const std::filesystem::path& file, const DesignStamp& stamp) {
  ExternalLink link;
  link.found = fullPath(file);
  const std::u8string text = link.found.generic_u8string();
  link.path.assign(text.begin(), text.end());
  std::replace(link.path.begin(), link.path.end(), '\\', '/');
  link.design = stamp.design;
  link.stamp = stamp.stamp;
  link.resolved = true;
  return link;
}

}  // namespace detail

// Only a load failure is reported: regeneration runs when needed, but its result is ignored.
core::Result<bool> loadLinkedDesign(Design& fresh, const std::filesystem::path& file) {
  auto loaded = loadDesign(fresh, file, ResolveOptions{});
  if (core::isError(loaded)) return core::errorOf(loaded);
  if (fresh.needsRegen()) (void)regenerate(fresh);
  return true;
}

// Collecting into a set copies each material once, and a material whose name the design already
// has is left as the design has it.
void copyUsedMaterials(Design& design, const Design& other) {
  std::set<std::string> used;
  for (const PlacedOccurrence& placed : other.placedOccurrences()) {
    const Component* c = other.findComponent(placed.component);
    if (!c) continue;
    for (BodyId b : c->bodies)
      if (std::string name = other.materialOfBody(b); !name.empty()) used.insert(std::move(name));
  }
  // The root's own material is included because takeRootRecord later sets it on the new component.
  if (const Component* root = other.findComponent(other.root); root && !root->material.empty())
    used.insert(root->material);
  for (const std::string& name : used) {
    const Material* m = other.findMaterial(name);
    if (m && !design.findMaterial(name)) (void)design.putMaterial(*m);
  }
}

// Missing components, missing bodies and empty shapes are skipped. A body that cannot be
// transformed is left out and its message is written to `failure`, a later failure overwriting an
// earlier one. The caller must check `failure` after the bodies are used.
std::vector<Design::ExternalBody> bodiesFrom(const Design& other, ComponentId receiving, std::string& failure) {
  std::vector<Design::ExternalBody> made;
  for (const PlacedOccurrence& placed : other.placedOccurrences()) {
    const Component* c = other.findComponent(placed.component);
    if (!c) continue;
    const PathTexts texts = pathTexts(other, placed, receiving);
    for (BodyId id : c->bodies) {
      const DesignBody* b = other.findBody(id);
      if (!b || b->shape.isEmpty()) continue;
      geom::Body shape = b->shape;
      if (!placed.transform.isIdentity()) {
        auto moved = b->shape.transformed(placed.transform);
        if (core::isError(moved)) {
          failure = core::quoted(b->name) + " could not be placed: " + core::errorOf(moved).message;
          continue;
        }
        shape = core::valueOf(std::move(moved));
      }
      made.push_back(externalBodyOf(other, *b, placed, texts, std::move(shape)));
    }
  }
  return made;
}

core::Result<OccurrenceId> insertComponent(Design& design, const std::filesystem::path& file, ComponentId parent,
                                           const math::Matrix4& placement, std::string_view name) {
  if (!design.findComponent(parent)) return core::refused("no such component to place it in");
  const std::string quotedName = core::quoted(core::platform::pathText(file.filename()));
  const std::string cannot = quotedName + " cannot be inserted: ";
  auto stamp = readDesignStamp(file);
  if (core::isError(stamp)) return core::refused(cannot + core::errorOf(stamp).message);
  // Comparing the stamp's identifier catches the same design under any path.
  if (core::valueOf(stamp).design == design.identifier)
    return core::refused(quotedName + " is this design: a design cannot be placed inside itself");
  // An empty chain means the file places this design directly, so no "(through ...)" is added.
  if (auto chain = placesDesign(file, design.identifier))
    return core::refused(quotedName + " places this design" + (chain->empty() ? "" : " (through " + *chain + ")") +
                         ": it would contain itself");
  Design other(*design.registry);
  auto loaded = loadLinkedDesign(other, file);
  if (core::isError(loaded)) return core::refused(cannot + core::errorOf(loaded).message);
  copyUsedMaterials(design, other);
  std::string failure;
  // Captures `other` and `failure` by reference, so both must outlive addExternalComponent. The id
  // passed to the callback becomes the receiving component in every tag prefix.
  const Design::ExternalBodies bodies = [&](ComponentId made) { return bodiesFrom(other, made, failure); };
  // An empty name falls back to the file name without its extension.
  const std::string componentName = name.empty() ? core::platform::pathText(file.stem()) : std::string(name);
  auto added = design.addExternalComponent(parent, componentName, detail::placedLink(file, core::valueOf(stamp)), bodies,
                                           placement);
  if (core::isError(added)) return core::refused(cannot + core::errorOf(added).message);
  const OccurrenceId occurrence = core::valueOf(added);
  // `failure` was set while the bodies were built, so an insert with a missing body is undone
  // rather than kept.
  if (!failure.empty()) {
    (void)design.removeOccurrence(occurrence);
    return core::refused(cannot + failure);
  }
  takeRootRecord(design, design.findOccurrence(occurrence)->component, other);
  return occurrence;
}

}  // namespace torv::kest::model
