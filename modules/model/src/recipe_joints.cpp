/*
 * Writes and reads design.json's joints, the contact set, rigid groups and motion links. Writers
 * turn each record into an object and leave optional members out when they hold their plain value:
 * point, frame, flip, suppressed and motions. Readers check each member's shape, claim the
 * record's id against the whole file's ids, and pass the record to the design's adopt operation. A
 * refusal from that operation becomes a thrown Bad through adopted. Rigid frames are twelve
 * numbers: a fixed joint origin's frame is reordered on the way out and back through
 * kFixedFrameOrder, while rigid-group frames keep their memory order.
 */
#include <array>

#include "recipe_assembly.hpp"
#include "torv/model/subshape_json.hpp"

// design.json's joints with their origins and motions, the contact set,
// rigid groups and motion links.
namespace torv::kest::model::file_detail {
namespace {

// frameOf refuses a list of any other length.
constexpr std::size_t kFrameNumbers = 12;
// A joint holds exactly this many value ids.
constexpr std::size_t kJointValues = 4;

Json idList(const std::vector<OccurrenceId>& ids) {
  Json list = Json::array();
  for (OccurrenceId id : ids) list.push_back(id.value);
  return list;
}

// Memory order, unlike fixedFrameJson; used for rigid groups' relative places.
Json frameJson(const RigidFrame& frame) {
  Json list = Json::array();
  for (double v : frame) list.push_back(v);
  return list;
}

// A fixed origin's frame is written origin first, then the X, Y and Z axes;
// in memory it is row by row, each row ending with the origin's coordinate.
// kFixedFrameOrder[i] is the place in memory of the i-th number written.
constexpr std::array<std::size_t, 12> kFixedFrameOrder{3, 7, 11, 0, 4, 8, 1, 5, 9, 2, 6, 10};

// Written place 0 takes memory place 3, which is the origin's x at the end of row 0. Written
// places 3 to 5 take memory places 0, 4 and 8, which is the X axis down column 0.
Json fixedFrameJson(const RigidFrame& frame) {
  Json list = Json::array();
  for (std::size_t at : kFixedFrameOrder) list.push_back(frame[at]);
  return list;
}

// Puts written[i] back at memory place kFixedFrameOrder[i]. The table holds each of 0 to 11
// exactly once, so every place is filled and a frame written then read comes back unchanged.
RigidFrame fixedFrameOf(const RigidFrame& written) {
  RigidFrame frame{};
  for (std::size_t i = 0; i < kFixedFrameOrder.size(); ++i) frame[kFixedFrameOrder[i]] = written[i];
  return frame;
}

Json jointOriginJson(const JointOrigin& o) {
  Json out = Json::object();
  out["path"] = idList(o.path);
  // Snap and type are written by name and read back through the matching Named lookup, which
  // refuses text it does not know.
  out["snap"] = std::string(jointOriginKindName(o.snap));
  Json geometry = Json::array();
  for (const SubshapeName& name : o.geometry) geometry.push_back(subshapeNameToJson(name));
  out["geometry"] = std::move(geometry);
  // The point is written only when nonzero, and the frame only when the origin has one.
  if (o.point != 0) out["point"] = o.point;
  if (o.frame) out["frame"] = fixedFrameJson(*o.frame);
  return out;
}

// Drive, minimum, maximum and rest are always written, even when 0; the reader takes them through
// optionalIdMember, so 0 survives the round trip.
Json motionJson(const JointMotion& m) {
  Json out = Json::object();
  out["key"] = m.key;
  out["drive"] = m.drive;
  out["locked"] = m.locked;
  out["minimum"] = m.minimum;
  out["maximum"] = m.maximum;
  out["rest"] = m.rest;
  return out;
}

Json jointJson(const Joint& j) {
  Json out = Json::object();
  out["id"] = j.id;
  out["name"] = j.name;
  out["component"] = j.component.value;
  out["type"] = std::string(jointTypeName(j.type));
  out["one"] = jointOriginJson(j.one);
  out["two"] = jointOriginJson(j.two);
  Json values = Json::array();
  for (std::uint64_t v : j.values) values.push_back(v);
  out["values"] = std::move(values);
  if (j.flip) out["flip"] = true;
  if (j.suppressed) out["suppressed"] = true;
  // Motions are left out when there are none; readJoint accepts their absence.
  if (!j.motions.empty()) {
    Json motions = Json::array();
    for (const JointMotion& m : j.motions) motions.push_back(motionJson(m));
    out["motions"] = std::move(motions);
  }
  return out;
}

Json rigidGroupJson(const RigidGroup& g) {
  Json out = Json::object();
  out["id"] = g.id;
  out["name"] = g.name;
  out["component"] = g.component.value;
  out["members"] = idList(g.members);
  Json relative = Json::array();
  for (const RigidFrame& f : g.relative) relative.push_back(frameJson(f));
  out["relative"] = std::move(relative);
  return out;
}

Json motionLinkJson(const MotionLink& l) {
  Json out = Json::object();
  out["id"] = l.id;
  out["name"] = l.name;
  out["component"] = l.component.value;
  out["first"] = l.first;
  out["firstKey"] = l.firstKey;
  out["second"] = l.second;
  out["secondKey"] = l.secondKey;
  out["ratio"] = l.ratio;
  out["offset"] = l.offset;
  if (l.suppressed) out["suppressed"] = true;
  return out;
}

// A required member read as an id that may be 0.
std::uint64_t optionalIdMember(const Json& object, std::string_view name, const std::string& place) {
  return idOf(memberOf(object, name, place), memberPlace(place, name));
}

// Each entry is read with idOf under the same place. The list's order is kept, and an empty list
// gives an empty vector.
std::vector<OccurrenceId> occurrenceList(const Json& list, const std::string& place) {
  std::vector<OccurrenceId> ids;
  for (const Json& entry : list) ids.emplace_back(idOf(entry, place));
  return ids;
}

// Twelve numbers, else `wrongCount`; each read with `place`.
RigidFrame frameOf(const Json& list, const std::string& wrongCount, const std::string& place) {
  // A non-list or a list of any other length throws wrongCount; each number then goes through
  // numberOf, which reports with place.
  if (!list.is_array() || list.size() != kFrameNumbers) throw Bad(wrongCount);
  RigidFrame frame{};
  for (std::size_t i = 0; i < kFrameNumbers; ++i) frame[i] = numberOf(list[i], place);
  return frame;
}

JointOrigin readJointOrigin(const Json& value, const std::string& place) {
  JointOrigin o;
  o.path = occurrenceList(listMember(value, "path", place), place + ": a path");
  const std::string& snap = textMember(value, "snap", place);
  const auto kind = jointOriginKindNamed(snap);
  // An unknown snap name stops the load, quoting the text.
  if (!kind) throw Bad(place + ": " + core::quoted(snap) + " is not a joint origin");
  o.snap = *kind;
  for (const Json& entry : listMember(value, "geometry", place)) {
    auto name = subshapeNameFromJson(entry);
    // A geometry entry that subshapeNameFromJson refuses ends the load with its message, prefixed
    // by place.
    if (core::isError(name)) throw Bad(place + ": " + core::errorOf(name).message);
    o.geometry.push_back(std::move(core::valueOf(name)));
  }
  if (const Json* point = findMember(value, "point")) o.point = idOf(*point, place + ": its point");
  // The frame is read in written order and then put into memory order by fixedFrameOf; a wrong
  // length throws the twelve-numbers message.
  if (findMember(value, "frame"))
    o.frame = fixedFrameOf(frameOf(listMember(value, "frame", place), place + ": a fixed frame is twelve numbers",
                                   place + ": a fixed frame"));
  return o;
}

JointMotion readMotion(const Json& value, const std::string& place) {
  JointMotion m;
  m.key = textMember(value, "key", place);
  m.drive = optionalIdMember(value, "drive", place);
  m.locked = flagMember(value, "locked", place);
  m.minimum = optionalIdMember(value, "minimum", place);
  m.maximum = optionalIdMember(value, "maximum", place);
  m.rest = optionalIdMember(value, "rest", place);
  return m;
}

void readJoint(RecipeReading& r, const Json& element) {
  Joint j;
  j.id = idMember(element, "id", "a joint");
  r.claim(j.id, "a joint");
  j.name = textMember(element, "name", "a joint");
  const std::string place = "joint " + core::quoted(j.name);
  j.component = ComponentId(idMember(element, "component", place));
  const std::string& type = textMember(element, "type", place);
  const auto named = jointTypeNamed(type);
  if (!named) throw Bad(place + ": " + core::quoted(type) + " is not a joint type");
  j.type = *named;
  j.one = readJointOrigin(memberOf(element, "one", place), place);
  j.two = readJointOrigin(memberOf(element, "two", place), place);
  const Json& values = listMember(element, "values", place);
  // Exactly four entries are required, so three ids throw. Each is read with idOf, so 0 passes
  // here as it does in optionalIdMember.
  if (values.size() != kJointValues) throw Bad(place + ": \"values\" must be four parameter ids");
  for (std::size_t i = 0; i < kJointValues; ++i) j.values[i] = idOf(values[i], memberPlace(place, "values"));
  if (findMember(element, "flip")) j.flip = flagMember(element, "flip", place);
  if (findMember(element, "motions"))
    for (const Json& m : listMember(element, "motions", place)) j.motions.push_back(readMotion(m, place));
  if (findMember(element, "suppressed")) j.suppressed = flagMember(element, "suppressed", place);
  // The design may refuse the joint; adopted then throws with the design's message.
  adopted(r.design.adoptJoint(std::move(j)));
}

void readRigidGroup(RecipeReading& r, const Json& element) {
  RigidGroup g;
  g.id = idMember(element, "id", "a rigid group");
  r.claim(g.id, "a rigid group");
  g.name = textMember(element, "name", "a rigid group");
  const std::string place = "rigid group " + core::quoted(g.name);
  g.component = ComponentId(idMember(element, "component", place));
  g.members = occurrenceList(listMember(element, "members", place), memberPlace(place, "members"));
  // Each relative place is read in memory order, as frameJson writes it, not through
  // kFixedFrameOrder.
  for (const Json& entry : listMember(element, "relative", place))
    g.relative.push_back(frameOf(entry, place + ": a relative place is twelve numbers", place + ": a relative place"));
  adopted(r.design.adoptRigidGroup(std::move(g)));
}

void readMotionLink(RecipeReading& r, const Json& element) {
  MotionLink l;
  l.id = idMember(element, "id", "a motion link");
  r.claim(l.id, "a motion link");
  l.name = textMember(element, "name", "a motion link");
  const std::string place = "motion link " + core::quoted(l.name);
  l.component = ComponentId(idMember(element, "component", place));
  l.first = idMember(element, "first", place);
  l.firstKey = textMember(element, "firstKey", place);
  l.second = idMember(element, "second", place);
  l.secondKey = textMember(element, "secondKey", place);
  // Ratio and offset may be 0, while first and second go through idMember.
  l.ratio = optionalIdMember(element, "ratio", place);
  l.offset = optionalIdMember(element, "offset", place);
  if (findMember(element, "suppressed")) l.suppressed = flagMember(element, "suppressed", place);
  adopted(r.design.adoptMotionLink(std::move(l)));
}

}  // namespace

// Only an error matters; a value of true or false is ignored.
void adopted(const core::Result<bool>& result) {
  if (core::isError(result)) throw Bad(core::errorOf(result).message);
}

void writeContactSet(const Design& design, Json& document) {
  // Written only when not empty, so an empty set and a missing member read back the same.
  if (!design.contactSet.empty()) document["contactSet"] = idList(design.contactSet);
}

void writeRigidGroups(const Design& design, Json& document) {
  writeRecordList(document, "rigidGroups", design.rigidGroups, [](const RigidGroup& g) { return rigidGroupJson(g); });
}

void writeMotionLinks(const Design& design, Json& document) {
  writeRecordList(document, "motionLinks", design.motionLinks, [](const MotionLink& l) { return motionLinkJson(l); });
}

void writeJoints(const Design& design, Json& document) {
  writeRecordList(document, "joints", design.joints, [](const Joint& j) { return jointJson(j); });
}

void readJoints(RecipeReading& r) { readEachRecord(r, "joints", readJoint); }

// When the member is present, its list replaces the design's contact set through setContactSet; no
// ids are claimed for these entries.
void readContactSet(RecipeReading& r) {
  if (!findMember(r.document, "contactSet")) return;
  r.design.setContactSet(occurrenceList(listMember(r.document, "contactSet", "design.json"), "the contact set"));
}

void readRigidGroups(RecipeReading& r) { readEachRecord(r, "rigidGroups", readRigidGroup); }

void readMotionLinks(RecipeReading& r) { readEachRecord(r, "motionLinks", readMotionLink); }

}  // namespace torv::kest::model::file_detail
