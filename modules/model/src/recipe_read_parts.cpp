/*
 * Reads the components, occurrences, bodies and materials of an already parsed design.json into
 * the RecipeReading's content, and checks how they refer to one another. Any failure throws Bad
 * with a message that names the element by its name or id. readComponents fills the component list
 * and the componentAt index, which later readers reach through RecipeReading::component. So
 * components must be read first, and readRoot must run before readOccurrences, whose root check
 * compares against content.root. Every element also records its ids in content.kinds.
 * checkPlacement and checkContainment then look at the occurrence list as a whole.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/model/material_json.hpp"

// design.json's components, occurrences, bodies and materials, as read, and
// the checks that tie them together.
namespace torv::kest::model::file_detail {
namespace {

// A transform is a 4 by 4 matrix given row by row. transformOf reads entry 4 * row + column.
constexpr std::size_t kTransformSize = 16;
// Masks a colour down to its low 24 bits, so 0x1ABCDEF becomes 0xABCDEF.
constexpr std::uint32_t kColourBits = 0xFFFFFF;

// Gives an id as decimal text, both for messages and for the name of a body's "base/" entry.
std::string decimal(std::uint64_t id) { return core::integerText(static_cast<std::int64_t>(id)); }

// Both ends are included. NaN fails both comparisons and so is refused.
bool fromZeroToOne(double v) { return v >= 0 && v <= 1; }

// Only these four exact lowercase words are accepted. For any other word readComponent reports
// that it is not a BOM structure.
std::optional<BomKind> bomNamed(const std::string& word) {
  if (word == "normal") return BomKind::normal;
  if (word == "phantom") return BomKind::phantom;
  if (word == "reference") return BomKind::reference;
  if (word == "purchased") return BomKind::purchased;
  return std::nullopt;
}

// Needs exactly kOriginCount ids, and none may be zero. Each id is claimed before the zero check.
// Position i is kept in c.origin[i], and readComponent later gives that id the kind originKind(i).
void readOrigin(RecipeReading& r, const Json& element, Component& c, const std::string& place) {
  const Json& origin = listMember(element, "origin", place);
  if (origin.size() != kOriginCount) throw Bad(place + ": the origin must have seven ids");
  for (std::size_t i = 0; i < origin.size(); ++i) {
    const std::uint64_t id = idOf(origin[i], place + ": an origin id");
    r.claim(id, place);
    if (id == 0) throw Bad(place + ": an origin id is missing");
    c.origin[i] = id;
  }
}

// An absent member means no origin item is visible. A member that is present must be an array of
// exactly seven booleans.
std::array<bool, kOriginCount> readOriginVisible(const Json& element, const std::string& place) {
  std::array<bool, kOriginCount> flags{};
  const Json* list = findMember(element, "originVisible");
  if (!list) return flags;
  const std::string refusal = place + ": \"originVisible\" must be seven true or false";
  if (!list->is_array() || list->size() != kOriginCount) throw Bad(refusal);
  for (std::size_t i = 0; i < kOriginCount; ++i) {
    if (!(*list)[i].is_boolean()) throw Bad(refusal);
    flags[i] = (*list)[i].get<bool>();
  }
  return flags;
}

// Components must be read before anything that looks them up. The "bom" text is read first but
// checked only after originVisible has been read.
void readComponent(RecipeReading& r, const Json& element) {
  Component c;
  c.id = ComponentId(idMember(element, "id", "a component"));
  r.claim(c.id.value, "a component");
  c.name = textMember(element, "name", "a component");
  // An empty name is refused because every later message for this component names it by its name.
  if (c.name.empty()) throw Bad("a component has no name");
  const std::string place = "component " + core::quoted(c.name);
  readOrigin(r, element, c, place);
  c.material = textMember(element, "material", place);
  c.properties.partNumber = textMember(element, "partNumber", place);
  c.properties.description = textMember(element, "description", place);
  c.properties.custom = readCustom(element, place);
  const std::string& bom = textMember(element, "bom", place);
  c.originVisible = readOriginVisible(element, place);
  const auto kind = bomNamed(bom);
  if (!kind) throw Bad(place + ": " + core::quoted(bom) + " is not a BOM structure");
  c.bom = *kind;
  // The index stored here is the list's size before the push_back below, which is the new
  // component's position. For example, the third component read gets index 2.
  r.componentAt[c.id.value] = r.content.components.size();
  r.content.kinds[c.id.value] = ObjectKind::component;
  // The kind of each origin id follows from its position, the same position readOrigin kept.
  for (int i = 0; i < kOriginCount; ++i) r.content.kinds[c.origin[static_cast<std::size_t>(i)]] = originKind(i);
  r.content.components.push_back(std::move(c));
}

// An absent "inner" member gives an empty list. Each entry needs an occurrence id and exactly
// sixteen transform numbers. The occurrence id is not looked up here.
std::vector<InnerPlacement> readInner(const Json& element, const std::string& place) {
  std::vector<InnerPlacement> inner;
  if (!findMember(element, "inner")) return inner;
  for (const Json& entry : listMember(element, "inner", place)) {
    InnerPlacement p;
    p.occurrence = OccurrenceId(idMember(entry, "occurrence", place));
    const Json& list = listMember(entry, "transform", place);
    if (list.size() != kTransformSize) throw Bad(place + ": an inner place must have sixteen numbers");
    p.transform = transformOf(list, place + ": an inner place");
    inner.push_back(p);
  }
  return inner;
}

// An occurrence's "look": one object, one message for every value out of range.
Appearance readOccurrenceLook(const Json& element, const std::string& place) {
  Appearance look;
  const Json* object = findMember(element, "look");
  if (!object) return look;
  if (!object->is_object()) throw Bad(place + ": \"look\" must be an object");
  if (const Json* rgb = findMember(*object, "rgb"))
    look.rgb = static_cast<std::uint32_t>(idOf(*rgb, place + ": \"rgb\"") & kColourBits);
  if (const Json* v = findMember(*object, "opacity")) look.opacity = numberOf(*v, place + ": the opacity");
  if (const Json* v = findMember(*object, "metalness")) look.metalness = numberOf(*v, place + ": the metalness");
  if (const Json* v = findMember(*object, "roughness")) look.roughness = numberOf(*v, place + ": the roughness");
  // The range rule is checked once, after all three values are read, so any value out of range
  // gives the same message. The rule itself is in Appearance::isValid.
  if (!look.isValid()) throw Bad(place + ": the opacity, the metalness and the roughness must be from 0 to 1");
  if (findMember(*object, "appearance")) look.appearance = textMember(*object, "appearance", place);
  return look;
}

// The look of a body or a face, from members of the object itself.
Appearance readOwnLook(const Json& object, const std::string& place) {
  // Unlike the occurrence look, each value is checked as it is read. A bad opacity gets its own
  // message, while metalness and roughness share one.
  Appearance look;
  if (const Json* rgb = findMember(object, "rgb"))
    look.rgb = static_cast<std::uint32_t>(idOf(*rgb, place + ": \"rgb\"") & kColourBits);
  if (const Json* v = findMember(object, "opacity")) {
    look.opacity = numberOf(*v, place + ": the opacity");
    if (!fromZeroToOne(look.opacity)) throw Bad(place + ": the opacity must be from 0 to 1");
  }
  const std::string shading = place + ": the metalness and the roughness must be from 0 to 1";
  if (const Json* v = findMember(object, "metalness")) {
    look.metalness = numberOf(*v, place + ": the metalness");
    if (!fromZeroToOne(*look.metalness)) throw Bad(shading);
  }
  if (const Json* v = findMember(object, "roughness")) {
    look.roughness = numberOf(*v, place + ": the roughness");
    if (!fromZeroToOne(*look.roughness)) throw Bad(shading);
  }
  if (findMember(object, "appearance")) look.appearance = textMember(object, "appearance", place);
  return look;
}

// Both the parent and the component must already be in componentAt. The occurrence id is added to
// the parent component's occurrence list.
void readOccurrence(RecipeReading& r, const Json& element) {
  Occurrence o;
  o.id = OccurrenceId(idMember(element, "id", "an occurrence"));
  r.claim(o.id.value, "an occurrence");
  const std::string place = "occurrence " + decimal(o.id.value);
  o.parent = ComponentId(idMember(element, "parent", place));
  o.component = ComponentId(idMember(element, "component", place));
  if (!r.component(o.parent.value) || !r.component(o.component.value))
    throw Bad(place + " refers to a component that is not in the file");
  // Only catches the root being placed directly. Longer loops of placements are left to
  // checkContainment.
  if (o.component == r.content.root) throw Bad(place + " places the design inside itself");
  const Json& transform = listMember(element, "transform", place);
  if (transform.size() != kTransformSize) throw Bad(place + ": the transform must have sixteen numbers");
  o.transform = transformOf(transform, place + ": a transform entry");
  o.visible = flagMember(element, "visible", place);
  o.grounded = flagMember(element, "grounded", place);
  // An absent "flexible" member means false. Thanks to the short circuit, flagMember is never
  // called on a missing member.
  o.flexible = findMember(element, "flexible") && flagMember(element, "flexible", place);
  o.inner = readInner(element, place);
  o.look = readOccurrenceLook(element, place);
  // The pointer points into content.components. It stays usable here because nothing is added to
  // that list while an occurrence is read.
  r.component(o.parent.value)->occurrences.push_back(o.id);
  r.content.kinds[o.id.value] = ObjectKind::occurrence;
  r.content.occurrences.push_back(std::move(o));
}

// The occurrences of a component are numbered from 1 in file order.
void nameOccurrences(DesignState& content) {
  // Counts per component in file order. Two occurrences of a component named "Bolt" become
  // "Bolt:1" and "Bolt:2". Every component id is found in names because readOccurrence already
  // checked it.
  std::unordered_map<std::uint64_t, int> counts;
  std::unordered_map<std::uint64_t, const std::string*> names;
  for (const Component& c : content.components) names[c.id.value] = &c.name;
  for (Occurrence& o : content.occurrences)
    o.name = *names[o.component.value] + ":" + std::to_string(++counts[o.component.value]);
}

// An absent "faces" member leaves the body with no face looks. Each entry must be an object whose
// "face" lists one or more text tags. The entry may have a three-number "near" point, and its look
// comes from its own members.
void readFaceLooks(const Json& element, DesignBody& b, const std::string& place) {
  if (!findMember(element, "faces")) return;
  for (const Json& entry : listMember(element, "faces", place)) {
    const std::string at = place + ": a face's appearance";
    if (!entry.is_object()) throw Bad(at + " is not an object");
    TagList tags;
    for (const Json& tag : listMember(entry, "face", at)) {
      if (!tag.is_string()) throw Bad(at + ": a face is named by its tags, as text");
      tags.push_back(tag.get<std::string>());
    }
    if (tags.empty()) throw Bad(at + " names no face");
    FaceLook look;
    look.face.kind = 0;
    look.face.body = b.id;
    // The face is held as a single tag list, the only list that faceLookJson writes back out.
    look.face.tags = {std::move(tags)};
    if (const Json* near = findMember(entry, "near")) {
      // "near" must be an array of exactly three numbers, or it is refused.
      if (!near->is_array() || near->size() != 3 || !(*near)[0].is_number() || !(*near)[1].is_number() ||
          !(*near)[2].is_number())
        throw Bad(at + ": \"near\" is not a point");
      look.face.near = math::Vector3{(*near)[0].get<double>(), (*near)[1].get<double>(), (*near)[2].get<double>()};
    }
    look.look = readOwnLook(entry, at);
    b.faceLooks.push_back(std::move(look));
  }
}

// One list of texts per element; `count` lists when the member is present.
std::vector<TagList> readTagLists(const Json& element, const char* key, std::size_t count, const std::string& place) {
  // An absent member gives an empty result, and no count is checked. A member that is present must
  // hold exactly count lists of text. For a shape with 6 faces, "naming" must have 6 lists.
  std::vector<TagList> lists;
  if (!findMember(element, key)) return lists;
  const std::string refusal = place + ": " + core::quoted(key);
  for (const Json& entry : listMember(element, key, place)) {
    if (!entry.is_array()) throw Bad(refusal + " must be lists of tags");
    TagList tags;
    for (const Json& tag : entry) {
      if (!tag.is_string()) throw Bad(refusal + " must be lists of tags");
      tags.push_back(tag.get<std::string>());
    }
    lists.push_back(std::move(tags));
  }
  if (lists.size() != count) throw Bad(refusal + " does not fit its shape");
  return lists;
}

// A given body's shape from its "base/" entry. A shape that cannot be read
// leaves the body empty with a note, and the file's stored results unused.
void readGivenShape(RecipeReading& r, const Json& element, DesignBody& b, const std::string& place) {
  // The shape of body 42 is read from "base/42.brep". A missing entry, an entry that fails to load
  // and an empty body all lead to the note. In that case the body keeps no shape and no naming.
  auto bytes = r.zip.readEntry("base/" + decimal(b.id.value) + ".brep");
  std::optional<geom::Body> shape;
  if (bytes) {
    auto loaded = geom::loadBody(*bytes);
    if (!core::isError(loaded) && !core::valueOf(loaded).isEmpty()) shape = core::valueOf(loaded);
  }
  if (!shape) {
    // This flag is raised for the whole reading, not just for this body.
    r.shapesMissing = true;
    r.report.notes.push_back("The shape of " + place + " could not be read from the file; the body is empty.");
    return;
  }
  b.givenShape = *shape;
  b.shape = *shape;
  // The naming and rims lists are sized by the shape's face count and edge count, so they can only
  // be checked once a shape has loaded.
  b.givenNaming.faces = readTagLists(element, "naming", static_cast<std::size_t>(shape->faceCount()), place);
  b.givenNaming.rims = readTagLists(element, "rims", static_cast<std::size_t>(shape->edgeCount()), place);
  // namingOf runs after givenNaming is filled in, since it works from the body as it now stands.
  b.naming = namingOf(b);
}

// The body's component must already have been read. Material, source and createdBy are optional.
// Without createdBy, the body's shape is read from the file.
void readBody(RecipeReading& r, const Json& element) {
  DesignBody b;
  b.id = BodyId(idMember(element, "id", "a body"));
  r.claim(b.id.value, "a body");
  b.name = textMember(element, "name", "a body");
  if (b.name.empty()) throw Bad("a body has no name");
  const std::string place = "body " + core::quoted(b.name);
  b.component = ComponentId(idMember(element, "component", place));
  if (!r.component(b.component.value)) throw Bad(place + " belongs to a component that is not in the file");
  b.visible = flagMember(element, "visible", place);
  b.look = readOwnLook(element, place);
  readFaceLooks(element, b, place);
  if (findMember(element, "material")) b.material = textMember(element, "material", place);
  if (findMember(element, "source")) b.source = textMember(element, "source", place);
  if (findMember(element, "createdBy")) b.createdBy = FeatureId(idMember(element, "createdBy", place));
  // A made body's shape comes from the results cache or from regeneration.
  if (!b.createdBy) readGivenShape(r, element, b, place);
  // This adds the body to its component's list. The pointer is safe to use because no components
  // are added while bodies are read.
  r.component(b.component.value)->bodies.push_back(b.id);
  r.content.kinds[b.id.value] = ObjectKind::body;
  r.content.bodies.push_back(std::move(b));
}

// The strongly connected parts of the placement graph (an edge from each
// occurrence's parent to its component), found without recursion: a file
// may nest components as deep as it likes. Returns each component's part.
std::unordered_map<std::uint64_t, std::size_t> placementParts(const DesignState& content) {
  // This is Tarjan's algorithm run on an explicit stack of frames, where each frame holds the next
  // edge to try. Every component is used as a start, so components with no edges still get a part
  // of their own. If A places B and B places A, both end up in one part.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> edges;
  for (const Occurrence& o : content.occurrences) edges[o.parent.value].push_back(o.component.value);
  std::unordered_map<std::uint64_t, std::size_t> order, low, part;
  std::unordered_set<std::uint64_t> onStack;
  std::vector<std::uint64_t> stack;
  std::size_t counter = 0, parts = 0;
  struct Frame {
    std::uint64_t node;
    std::size_t next;
  };
  for (const Component& start : content.components) {
    if (order.count(start.id.value)) continue;
    std::vector<Frame> walk{{start.id.value, 0}};
    order[start.id.value] = low[start.id.value] = counter++;
    stack.push_back(start.id.value);
    onStack.insert(start.id.value);
    while (!walk.empty()) {
      // f is not used after walk.push_back, which may move the frames.
      Frame& f = walk.back();
      // Using operator[] gives a node with no outgoing edges an empty list.
      const std::vector<std::uint64_t>& out = edges[f.node];
      if (f.next < out.size()) {
        const std::uint64_t to = out[f.next++];
        if (!order.count(to)) {
          order[to] = low[to] = counter++;
          stack.push_back(to);
          onStack.insert(to);
          walk.push_back({to, 0});
        } else if (onStack.count(to)) {
          low[f.node] = std::min(low[f.node], order[to]);
        }
        continue;
      }
      // All edges of this node are done. Its low value is passed up to the frame that called it.
      const std::uint64_t node = f.node;
      walk.pop_back();
      if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[node]);
      // Only a node whose low value still equals its own order number starts a part. That part is
      // made of the stack entries down to and including the node.
      if (low[node] != order[node]) continue;
      for (std::uint64_t member = 0; member != node;) {
        member = stack.back();
        stack.pop_back();
        onStack.erase(member);
        part[member] = parts;
      }
      ++parts;
    }
  }
  return part;
}

}  // namespace

// The pointer lasts only until the next push_back onto content.components.
Component* RecipeReading::component(std::uint64_t id) {
  auto it = componentAt.find(id);
  return it == componentAt.end() ? nullptr : &content.components[it->second];
}

// The list must hold at least sixteen entries, and callers check this first. Row 1, column 2 comes
// from entry 6.
math::Matrix4 transformOf(const Json& list, std::string_view place) {
  math::Matrix4 m;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      m.at(row, column) = numberOf(list[static_cast<std::size_t>(4 * row + column)], place);
  return m;
}

void readComponents(RecipeReading& r) {
  for (const Json& element : listMember(r.document, "components", "design.json")) readComponent(r, element);
}

// The root id must name a component that has already been read.
void readRoot(RecipeReading& r) {
  const std::uint64_t root = idMember(r.document, "root", "design.json");
  if (!r.component(root)) throw Bad("the design has no root component");
  r.content.root = ComponentId(root);
}

// Names are given only after every occurrence has been read, so the numbering follows file order.
void readOccurrences(RecipeReading& r) {
  for (const Json& element : listMember(r.document, "occurrences", "design.json")) readOccurrence(r, element);
  nameOccurrences(r.content);
}

// Only the component side of an occurrence counts. Being the parent of an occurrence does not
// place a component. The root is the only component that needs no occurrence.
void checkPlacement(const RecipeReading& r) {
  std::unordered_set<std::uint64_t> placed;
  for (const Occurrence& o : r.content.occurrences) placed.insert(o.component.value);
  for (const Component& c : r.content.components)
    if (c.id != r.content.root && !placed.count(c.id.value))
      throw Bad("component " + core::quoted(c.name) + " is not placed anywhere");
}

// The "materials" member is optional. The first error from materialFromJson is passed on as it is.
// A repeated material name is refused.
void readMaterials(RecipeReading& r) {
  if (!findMember(r.document, "materials")) return;
  std::unordered_set<std::string> names;
  for (const Json& element : listMember(r.document, "materials", "design.json")) {
    auto material = materialFromJson(element);
    if (core::isError(material)) throw Bad(core::errorOf(material).message);
    const std::string& name = core::valueOf(material).name;
    if (!names.insert(name).second) throw Bad("material " + name + " is in the file twice");
    r.content.materials.push_back(std::move(core::valueOf(material)));
  }
}

void readBodies(RecipeReading& r) {
  for (const Json& element : listMember(r.document, "bodies", "design.json")) readBody(r, element);
}

// An occurrence whose parent is reachable from its component closes a loop
// of placements: its parent and its component lie in one strongly connected
// part. The first such occurrence in file order is named.
void checkContainment(RecipeReading& r) {
  const auto part = placementParts(r.content);
  for (const Occurrence& o : r.content.occurrences) {
    // An occurrence whose parent is its own component gives an edge from a node to itself, so both
    // ends are in one part and it is caught here as well.
    if (part.at(o.parent.value) != part.at(o.component.value)) continue;
    // The lookup cannot fail, because readOccurrence made sure the component exists.
    throw Bad("component " + core::quoted(r.component(o.component.value)->name) + " contains itself");
  }
}

}  // namespace torv::kest::model::file_detail
