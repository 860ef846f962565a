/*
 * Manages the bodies, face appearances, materials and units of a Design. Edits to bodies of a
 * component that is another design's file are refused through editableComponent. Adding or
 * removing a body marks it stale, and a body made by a feature can only go with its feature.
 * Materials are kept by name and cannot be removed while a component or body uses them.
 */
#include <algorithm>

#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/subshape_name.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// An empty name, or one of only spaces and tabs, is blank.
bool blankName(std::string_view name) { return name.find_first_not_of(" \t") == std::string_view::npos; }

// Picks the lowest free "BodyN" within the component: with Body1 and Body3 there, Body2 is given.
// Names in other components do not count.
std::string freeBodyName(const Design& design, ComponentId component) {
  for (int n = 1;; ++n) {
    std::string candidate = std::string("Body").append(std::to_string(n));
    if (std::none_of(design.bodies.begin(), design.bodies.end(),
                     [&](const DesignBody& b) { return b.component == component && b.name == candidate; }))
      return candidate;
  }
}

template <class List, class Value>
void eraseValue(List& list, const Value& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

core::Result<BodyId> Design::addBody(ComponentId component, geom::Body shape, std::string_view name) {
  if (!findComponent(component)) return refused("no such component");
  if (auto objection = editableComponent(*this, component)) return refused(*objection);
  if (shape.isEmpty()) return refused("a body needs a shape");
  DesignBody b;
  b.name = name.empty() ? freeBodyName(*this, component) : std::string(name);
  b.id = BodyId(allocateId(ObjectKind::body));
  b.component = component;
  // Both the given and the current shape start as the same shape.
  b.givenShape = shape;
  b.shape = std::move(shape);
  // Faces are named by index under the body's id, e.g. stem "b42" for body 42.
  b.naming = namingByIndex(std::string("b").append(std::to_string(b.id.value)), b.shape);
  const BodyId id = b.id;
  bodies.push_back(std::move(b));
  findComponent(component)->bodies.push_back(id);
  markStale({id});
  return id;
}

core::Result<bool> Design::removeBody(BodyId id) {
  const DesignBody* b = findBody(id);
  if (!b) return refused("no such body");
  if (auto objection = editableComponent(*this, b->component)) return refused(*objection);
  // A body made by a feature is refused; only bodies added directly can be removed.
  if (b->createdBy) {
    const Feature* maker = feature(b->createdBy);
    return refused(core::quoted(b->name) + " is made by " + (maker ? core::quoted(maker->name) : "a feature") +
                   "; delete the feature to remove it");
  }
  // Marked stale while the body still exists, then dropped from its component, its id forgotten
  // and the record erased.
  markStale({id});
  if (Component* c = findComponent(b->component)) eraseValue(c->bodies, id);
  forgetId(id.value);
  bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](const DesignBody& x) { return x.id == id; }));
  return true;
}

core::Result<bool> Design::renameBody(BodyId id, std::string_view name) {
  DesignBody* b = findBody(id);
  if (!b) return refused("no such body");
  if (auto objection = editableComponent(*this, b->component)) return refused(*objection);
  // Names are stored as given, leading or trailing spaces included.
  if (blankName(name)) return refused("a body needs a name");
  b->name = std::string(name);
  return true;
}

bool Design::setBodyVisible(BodyId id, bool visible) {
  DesignBody* b = findBody(id);
  if (b) b->visible = visible;
  return b != nullptr;
}

bool Design::setBodyAppearance(BodyId id, const Appearance& look) {
  DesignBody* b = findBody(id);
  // An invalid appearance is rejected and the old one kept.
  if (!b || !look.isValid()) return false;
  b->look = look;
  return true;
}

bool Design::setBodyMaterial(BodyId id, std::optional<std::string> material) {
  DesignBody* b = findBody(id);
  if (b) b->material = std::move(material);
  return b != nullptr;
}

core::Result<bool> Design::setFaceAppearance(const SubshapeName& face, const std::optional<Appearance>& look) {
  if (face.kind != geom::SubshapeRef::face || face.isUnnamed())
    return refused("An appearance is given to a face: this names an edge or a corner.");
  DesignBody* b = findBody(face.body);
  if (!b) return refused("The face is of no body of this design.");
  if (look && !look->isValid())
    return refused("An appearance's opacity, metalness and roughness are from 0 to 1.");
  // Any earlier look under the same face name is removed first; no look or the default look only
  // clears it.
  std::erase_if(b->faceLooks, [&](const FaceLook& f) { return f.face == face; });
  if (look && !look->isDefault()) b->faceLooks.push_back({face, *look});
  return true;
}

std::vector<FaceAppearance> Design::faceAppearances(BodyId id) const {
  const DesignBody* b = findBody(id);
  if (!b || b->shape.isEmpty()) return {};
  std::vector<FaceAppearance> found;
  for (const FaceLook& entry : b->faceLooks)
    for (std::int32_t face : matchSubshapes(b->shape, b->naming, entry.face)) {
      auto at = std::find_if(found.begin(), found.end(), [&](const FaceAppearance& f) { return f.face == face; });
      if (at != found.end())
        at->look = entry.look;
      else
        found.push_back({face, entry.look});
    }
  return found;
}

std::string Design::materialOfBody(BodyId id) const {
  const DesignBody* b = findBody(id);
  const Component* c = b ? findComponent(b->component) : nullptr;
  if (!c) return {};
  // The body's own material overrides the component's.
  return b->material ? *b->material : c->material;
}

core::Result<bool> Design::putMaterial(Material material) {
  auto checked = checkMaterial(std::move(material));
  if (core::isError(checked)) return core::errorOf(checked);
  Material& m = core::valueOf(checked);
  auto same = std::find_if(materials.begin(), materials.end(), [&](const Material& x) { return x.name == m.name; });
  // A material of the same name is replaced in place.
  if (same != materials.end())
    *same = std::move(m);
  else
    materials.push_back(std::move(m));
  return true;
}

core::Result<bool> Design::removeMaterial(std::string_view name) {
  auto at = std::find_if(materials.begin(), materials.end(), [&](const Material& m) { return m.name == name; });
  if (at == materials.end()) return core::notFound("The design has no material " + core::quoted(name));
  const std::string inUse = core::quoted(name) + " is the material of ";
  // A material used by any component or body is refused, naming the first user found.
  for (const Component& c : components)
    if (c.material == name) return refused(inUse + core::quoted(c.name));
  for (const DesignBody& b : bodies)
    if (b.material && *b.material == name) return refused(inUse + core::quoted(b.name));
  materials.erase(at);
  return true;
}

core::Result<bool> Design::setUnits(DesignSettings s) {
  // The new units are validated before anything is stored, then given to the parameter table.
  auto units = params::validated(s.units);
  if (core::isError(units)) return core::errorOf(units);
  settings = std::move(s);
  parameters.setUnits(settings.units);
  return true;
}

core::Result<bool> useMaterial(Design& design, std::string_view name, const MaterialCatalog& catalog) {
  // An empty name or a material the design already has does nothing and returns false.
  if (name.empty() || design.findMaterial(name)) return false;
  const Material* found = findMaterial(catalog, name, "");
  if (!found)
    return core::notFound("There is no material " + core::quoted(name) + " in the design or in the material libraries");
  return design.putMaterial(*found);
}

}  // namespace torv::kest::model
