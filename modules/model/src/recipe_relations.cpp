/*
 * Writes and reads the design's timeline marker, feature groups and named views, and calls the
 * writers and readers of the assembly relations in a fixed order. Only members that are not empty
 * or default are written, so the readers treat an absent member as empty. Each reader moves values
 * from r.document into r.design. A failure, including one reported by Design::restoreGroup or
 * Design::putView, becomes a Bad. The view readers share one set of names, which readViews keeps
 * so that a name can appear only once.
 */
#include <unordered_set>

#include "recipe_assembly.hpp"

// design.json's members after the timeline: the marker, the groups, the
// assembly relations and the named views, in the writer's order, and read
// with the joints first (motion links and positions refer to them) and the
// marker, groups and views last (they refer to features).
namespace torv::kest::model::file_detail {
namespace {

Json viewVectorJson(math::Vector3 v) { return Json::array({v.x, v.y, v.z}); }

// "collapsed" is written only when true, and the reader treats an absent member as false.
void writeGroups(const Design& design, Json& document) {
  if (design.groups.empty()) return;
  Json list = Json::array();
  for (const FeatureGroup& g : design.groups) {
    Json group = Json::object();
    group["id"] = g.id;
    group["name"] = g.name;
    Json features = Json::array();
    for (FeatureId f : g.features) features.push_back(f.value);
    group["features"] = std::move(features);
    if (g.collapsed) group["collapsed"] = true;
    list.push_back(std::move(group));
  }
  document["groups"] = std::move(list);
}

// "centre" is two numbers while eye, up and target are three. "perspective" appears only when
// true.
void writeViews(const Design& design, Json& document) {
  if (design.views.empty()) return;
  Json list = Json::array();
  for (const NamedView& v : design.views) {
    Json view = Json::object();
    view["name"] = v.name;
    view["eye"] = viewVectorJson(v.eye);
    view["up"] = viewVectorJson(v.up);
    view["target"] = viewVectorJson(v.target);
    view["centre"] = Json::array({v.centre.x, v.centre.y});
    view["height"] = v.height;
    if (v.perspective) view["perspective"] = true;
    list.push_back(std::move(view));
  }
  document["views"] = std::move(list);
}

// The marker must name a feature that has already been read, which is why it is read after the
// timeline.
void readMarker(RecipeReading& r) {
  const Json* marker = findMember(r.document, "marker");
  if (!marker) return;
  const FeatureId id(idOf(*marker, "\"marker\""));
  if (!r.design.feature(id)) throw Bad("the timeline's marker stands before a feature that is not in the file");
  r.design.marker = id;
}

// The group id is claimed like any other id. Whether the group is accepted, and its listed
// features, is decided by restoreGroup, whose message is prefixed with the group's place.
void readGroup(RecipeReading& r, const Json& element) {
  FeatureGroup g;
  g.id = idMember(element, "id", "a group");
  r.claim(g.id, "a group");
  g.name = textMember(element, "name", "a group");
  if (g.name.empty()) throw Bad("a group has no name");
  const std::string place = "group " + core::quoted(g.name);
  if (findMember(element, "collapsed")) g.collapsed = flagMember(element, "collapsed", place);
  for (const Json& entry : listMember(element, "features", place))
    g.features.emplace_back(idOf(entry, place + ": a feature"));
  auto restored = r.design.restoreGroup(std::move(g));
  if (core::isError(restored)) throw Bad(place + ": " + core::errorOf(restored).message);
}

// The member must be an array of exactly three numbers, and its message names the member.
math::Vector3 viewVector(const Json& view, std::string_view key, const std::string& place) {
  const Json& value = memberOf(view, key, place);
  const std::string where = memberPlace(place, key);
  if (!value.is_array() || value.size() != 3) throw Bad(where + " must be three numbers");
  return {numberOf(value[0], where), numberOf(value[1], where), numberOf(value[2], where)};
}

// Views are told apart by name, so a second view with the same name is refused before any of its
// fields are read.
void readView(RecipeReading& r, const Json& element, std::unordered_set<std::string>& names) {
  NamedView v;
  v.name = textMember(element, "name", "a view");
  const std::string place = "view " + core::quoted(v.name);
  if (!names.insert(v.name).second) throw Bad(place + " is in the file twice");
  v.eye = viewVector(element, "eye", place);
  v.up = viewVector(element, "up", place);
  v.target = viewVector(element, "target", place);
  const Json& centre = memberOf(element, "centre", place);
  const std::string atCentre = memberPlace(place, "centre");
  if (!centre.is_array() || centre.size() != 2) throw Bad(atCentre + " must be two numbers");
  v.centre = {numberOf(centre[0], atCentre), numberOf(centre[1], atCentre)};
  v.height = numberOf(memberOf(element, "height", place), memberPlace(place, "height"));
  if (findMember(element, "perspective")) v.perspective = flagMember(element, "perspective", place);
  auto put = r.design.putView(std::move(v));
  if (core::isError(put)) throw Bad(core::errorOf(put).message);
}

void readGroups(RecipeReading& r) { readEachRecord(r, "groups", readGroup); }

void readViews(RecipeReading& r) {
  std::unordered_set<std::string> names;
  readEachRecord(r, "views", [&](RecipeReading& rr, const Json& element) { readView(rr, element, names); });
}

}  // namespace

// The write order here is fixed, and readRelations reads the same members in a different order.
void writeRelations(const Design& d, Json& document) {
  if (d.marker) document["marker"] = d.marker.value;
  writeGroups(d, document);
  writeContactSet(d, document);
  writeRigidGroups(d, document);
  writeMotionLinks(d, document);
  writeComponentPatterns(d, document);
  writeExplodedViews(d, document);
  writePositions(d, document);
  writeJoints(d, document);
  writeViews(d, document);
}

// Joints come first because motion links and positions refer to them. The marker, groups and views
// come last, as they refer to features.
void readRelations(RecipeReading& r) {
  readJoints(r);
  readContactSet(r);
  readRigidGroups(r);
  readMotionLinks(r);
  readExplodedViews(r);
  readPositions(r);
  readComponentPatterns(r);
  readMarker(r);
  readGroups(r);
  readViews(r);
}

}  // namespace torv::kest::model::file_detail
