/*
 * Builds a Design and keeps its identity and object ids. The constructor sets default units, lets
 * the parameter table draw its ids from the design's own counter, makes the root component and
 * gives the design a random identifier. allocateId records each new id's kind, kindOf answers from
 * that record first and falls back to parameters and sketch contents, and the find functions scan
 * their lists by id.
 */
#include "torv/model/design.hpp"

#include <random>

#include "torv/core/platform.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::model {
namespace {

params::DesignUnits defaultUnits() {
  params::DesignUnits units;
  units.length = params::millimetre();
  units.angle = params::degree();
  units.mass = params::kilogram();
  units.time = params::second();
  units.precision = 3;
  return units;
}

// Four 32-bit draws, each written as eight digits from its lowest four bits up.
std::string randomIdentifier() {
  // Four draws of eight digits each give 32 digits, as reserved; a draw of 0x1234abcd is written
  // "dcba4321".
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string text;
  text.reserve(32);
  for (int draw = 0; draw < 4; ++draw) {
    std::uint32_t bits = static_cast<std::uint32_t>(source());
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) text += kDigits[bits & 0xF];
  }
  return text;
}

template <class Record, class IdType>
Record* findIn(std::vector<Record>& records, IdType id) {
  for (Record& r : records)
    if (r.id == id) return &r;
  return nullptr;
}

template <class Record, class IdType>
const Record* findIn(const std::vector<Record>& records, IdType id) {
  for (const Record& r : records)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

// The parameter table starts with empty units and gets the default units from the settings right
// after; it shares the ids counter, so parameter ids never clash with object ids.
Design::Design(const FeatureRegistry& registry)
    : parameters(params::DesignUnits{}), registry(&registry) {
  settings.units = defaultUnits();
  parameters.setUnits(settings.units);
  parameters.setIdSource(&ids);
  root = newComponent("Design");
  identifier = randomIdentifier();
}

Design& Design::operator=(const Design& other) {
  // The state and the id counter are copied even when assigning a design to itself; only the
  // identifier is guarded by the self-check.
  restoreState(other.state());
  ids.value = other.ids.value;
  if (this != &other) identifier = other.identifier;
  return *this;
}

std::uint64_t Design::allocateId(ObjectKind kind) {
  std::uint64_t id = ids.nextId();
  // Every id handed out here is recorded with its kind for kindOf.
  kinds.emplace(id, kind);
  return id;
}

void Design::forgetId(std::uint64_t id) { kinds.erase(id); }

ObjectKind Design::kindOf(std::uint64_t id) const {
  if (auto it = kinds.find(id); it != kinds.end()) {
    // A feature's kind is refined by its registered type when the type is known.
    if (it->second == ObjectKind::feature)
      if (const FeatureType* type = featureTypeOf(FeatureId(id))) return type->objectKind;
    return it->second;
  }
  // Id 0 is never an object.
  if (id == 0) return ObjectKind::none;
  if (parameters.findById(id)) return ObjectKind::parameter;
  // Ids not recorded in kinds may belong to the parameter table or to a sketch; a sketch id that
  // is not an entity is taken to be a constraint.
  if (auto holder = sketchHolding(id)) {
    const Feature* f = feature(*holder);
    return f->sketch->findEntity(id) ? ObjectKind::sketchEntity : ObjectKind::sketchConstraint;
  }
  return ObjectKind::none;
}

std::optional<OriginRef> Design::originOwner(std::uint64_t id) const {
  ObjectKind kind = kindOf(id);
  // Only origin planes, axes and points are searched for.
  if (kind != ObjectKind::originPlane && kind != ObjectKind::originAxis && kind != ObjectKind::originPoint)
    return std::nullopt;
  for (const Component& c : components)
    for (std::int32_t i = 0; i < kOriginCount; ++i)
      if (c.origin[i] == id) return OriginRef{c.id, i};
  return std::nullopt;
}

Component* Design::findComponent(ComponentId id) { return findIn(components, id); }
const Component* Design::findComponent(ComponentId id) const { return findIn(components, id); }
DesignBody* Design::findBody(BodyId id) { return findIn(bodies, id); }
const DesignBody* Design::findBody(BodyId id) const { return findIn(bodies, id); }
Occurrence* Design::findOccurrence(OccurrenceId id) { return findIn(occurrences, id); }
const Occurrence* Design::findOccurrence(OccurrenceId id) const { return findIn(occurrences, id); }

const Material* Design::findMaterial(std::string_view name) const {
  for (const Material& m : materials)
    if (m.name == name) return &m;
  return nullptr;
}

std::vector<ComponentId> Design::componentIds() const {
  std::vector<ComponentId> list;
  list.reserve(components.size());
  for (const Component& c : components) list.push_back(c.id);
  return list;
}

void Design::setProperties(Properties p) { properties = std::move(p); }

std::optional<std::string> editableComponent(const Design& design, ComponentId id) {
  const Component* c = design.findComponent(id);
  // Returns nothing for a missing component as well as for one of this design; only an external
  // component gets the objection text.
  if (!c || !c->external) return std::nullopt;
  const ExternalLink& link = *c->external;
  std::string file = link.found.empty() ? link.path : core::platform::pathText(link.found.filename());
  return core::quoted(c->name) + " is another design's file (" + file + "): it is changed there, not here";
}

}  // namespace torv::kest::model
