/*
 * Reads and writes the drawing's view state: the active view, the sun, named views, annotation
 * scales, the user coordinate systems and their orthographic origins. Each reader takes one root
 * member and fills a default-built engine record through memberOr, so absent members keep the
 * record's defaults. writeViewsAndUcs writes all of them into the root. It leaves out the optional
 * parts (a missing active view or sun, no named views, default orientations, all-zero ortho
 * origins). It sorts the UCS list by name.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "native_tables.hpp"
#include "ucs_json.hpp"

namespace torv::io::native {
namespace {

using engine::Drawing;
using engine::jsonAs;
using engine::memberOr;

engine::ViewOrientation orientationFromJson(const Json& view) {
  // Starts from the default orientation, so absent members keep their defaults. This matches
  // savedViewToJson, which writes none of these members when the orientation is the default.
  engine::ViewOrientation o;
  engine::readVectorMember(view, "viewDirection", o.viewDirection);
  engine::readVectorMember(view, "target", o.target);
  engine::readVectorMember(view, "upHint", o.upHint);
  o.lensLength = memberOr<double>(view, "lensLength", o.lensLength);
  o.twist = memberOr<double>(view, "twist", o.twist);
  o.perspective = memberOr<bool>(view, "perspective", o.perspective);
  o.distance = memberOr<double>(view, "distance", o.distance);
  o.frontClipOn = memberOr<bool>(view, "frontClipOn", o.frontClipOn);
  o.backClipOn = memberOr<bool>(view, "backClipOn", o.backClipOn);
  o.frontClipAtEye = memberOr<bool>(view, "frontClipAtEye", o.frontClipAtEye);
  o.frontClip = memberOr<double>(view, "frontClip", o.frontClip);
  o.backClip = memberOr<double>(view, "backClip", o.backClip);
  return o;
}

Json activeViewToJson(const engine::ActiveView& v) {
  Json view = {{"height", v.height},
               {"aspect", v.aspect},
               {"centre", Json::array({v.centre.x, v.centre.y})},
               {"target", engine::vectorToJson(v.target)},
               {"direction", engine::vectorToJson(v.direction)},
               {"twist", v.twist},
               {"lensLength", v.lensLength},
               {"frontClip", v.frontClip},
               {"backClip", v.backClip},
               {"viewMode", v.viewMode},
               {"renderMode", v.renderMode}};
  // visualStyle is written only when non-empty; readActiveView reads its absence as an empty name.
  if (!v.visualStyle.empty()) view["visualStyle"] = v.visualStyle;
  return view;
}

Json sunToJson(const engine::Sun& s) {
  // Every field is written; colorIndex is stored under "aci".
  return {{"version", s.version},
          {"on", s.on},
          {"color", s.color},
          {"aci", s.colorIndex},
          {"intensity", s.intensity},
          {"shadows", s.shadows},
          {"julianDay", s.julianDay},
          {"milliseconds", s.milliseconds},
          {"daylightSaving", s.daylightSaving},
          {"shadowType", s.shadowType},
          {"shadowMapSize", s.shadowMapSize},
          {"shadowSoftness", s.shadowSoftness}};
}

// The orientation only when it is not the default one, and then whole.
Json savedViewToJson(const engine::SavedView& v) {
  Json view = {{"centerX", v.centerX}, {"centerY", v.centerY}, {"zoom", v.zoom}};
  // Width and height are written only when both are positive; readNamedViews reads them as 0 when
  // absent.
  if (v.width > 0 && v.height > 0) {
    view["width"] = v.width;
    view["height"] = v.height;
  }
  const engine::ViewOrientation& o = v.orientation;
  if (o == engine::ViewOrientation{}) return view;
  view["viewDirection"] = engine::vectorToJson(o.viewDirection);
  view["target"] = engine::vectorToJson(o.target);
  view["upHint"] = engine::vectorToJson(o.upHint);
  view["lensLength"] = o.lensLength;
  view["twist"] = o.twist;
  view["perspective"] = o.perspective;
  view["distance"] = o.distance;
  view["frontClipOn"] = o.frontClipOn;
  view["backClipOn"] = o.backClipOn;
  view["frontClipAtEye"] = o.frontClipAtEye;
  view["frontClip"] = o.frontClip;
  view["backClip"] = o.backClip;
  return view;
}

bool anyOrthoOrigin(const Drawing& d) {
  // Slot 0 is skipped. Only slots 1 to 6 count, which matches the writer's loop and
  // readUcsOrthoOrigins.
  return std::any_of(d.ucsOrthoOrigins.begin() + 1, d.ucsOrthoOrigins.end(), [](const math::Vector3& origin) {
    return origin.x != 0 || origin.y != 0 || origin.z != 0;
  });
}

}  // namespace

// Ignored unless an object; a height not above 0 leaves the drawing's view
// and the two view variables alone.
void readActiveView(const Json& value, LoadContext& c) {
  if (!value.is_object()) return;
  engine::ActiveView view;
  view.height = memberOr<double>(value, "height", view.height);
  view.aspect = memberOr<double>(value, "aspect", view.aspect);
  engine::readPointMember(value, "centre", view.centre);
  engine::readVectorMember(value, "target", view.target);
  engine::readVectorMember(value, "direction", view.direction);
  view.twist = memberOr<double>(value, "twist", view.twist);
  view.lensLength = memberOr<double>(value, "lensLength", view.lensLength);
  view.frontClip = memberOr<double>(value, "frontClip", view.frontClip);
  view.backClip = memberOr<double>(value, "backClip", view.backClip);
  view.viewMode = memberOr<std::int32_t>(value, "viewMode", view.viewMode);
  view.renderMode = memberOr<std::int32_t>(value, "renderMode", view.renderMode);
  view.visualStyle = memberOr<std::string>(value, "visualStyle", "");
  // The negated comparison also rejects a NaN height, returning before anything is stored.
  if (!(view.height > 0)) return;
  c.drawing.activeView = view;
  // PERSPECTIVE takes bit 0 of viewMode: a viewMode of 5 gives 1, and 4 gives 0.
  c.drawing.setIntVariable("PERSPECTIVE", view.viewMode & 1);
  c.drawing.setRealVariable("LENSLENGTH", view.lensLength);
}

void readSun(const Json& value, LoadContext& c) {
  if (!value.is_object()) return;
  // Starts from a default Sun, so absent members take Sun's defaults, not the values of the
  // drawing's current sun.
  engine::Sun sun;
  sun.version = memberOr<std::int32_t>(value, "version", sun.version);
  sun.on = memberOr<bool>(value, "on", sun.on);
  sun.color = memberOr<std::uint32_t>(value, "color", sun.color);
  sun.colorIndex = memberOr<std::int32_t>(value, "aci", sun.colorIndex);
  sun.intensity = memberOr<double>(value, "intensity", sun.intensity);
  sun.shadows = memberOr<bool>(value, "shadows", sun.shadows);
  sun.julianDay = memberOr<std::int32_t>(value, "julianDay", sun.julianDay);
  sun.milliseconds = memberOr<std::int32_t>(value, "milliseconds", sun.milliseconds);
  sun.daylightSaving = memberOr<bool>(value, "daylightSaving", sun.daylightSaving);
  sun.shadowType = memberOr<std::int32_t>(value, "shadowType", sun.shadowType);
  sun.shadowMapSize = memberOr<std::int32_t>(value, "shadowMapSize", sun.shadowMapSize);
  sun.shadowSoftness = memberOr<std::int32_t>(value, "shadowSoftness", sun.shadowSoftness);
  engine::Sun::assign(c.drawing.sun, sun);
}

// Any name, the empty one too; an unchanged view counts no modification.
void readNamedViews(const Json& value, LoadContext& c) {
  for (const auto& [name, view] : value.items()) {
    // Missing members read as centre (0, 0), zoom 1, and width and height 0.
    const math::Vector2 centre{memberOr<double>(view, "centerX", 0.0), memberOr<double>(view, "centerY", 0.0)};
    const double zoom = memberOr<double>(view, "zoom", 1.0);
    const engine::ViewOrientation orientation = orientationFromJson(view);
    const double height = memberOr<double>(view, "height", 0.0);
    const double width = memberOr<double>(view, "width", 0.0);
    c.drawing.setNamedView(name, centre, zoom, orientation, width, height);
  }
}

// Refused entries drop silently; a list left empty takes the defaults.
void readAnnotationScales(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  engine::AnnotationScaleList& scales = c.drawing.annotationScales;
  // Cleared first, so the file's list replaces the drawing's list instead of merging with it.
  scales.clear();
  for (const Json& element : value) {
    // A missing unit reads as 1, so an element without either member asks for a 1:1 scale.
    const double drawingUnits = memberOr<double>(element, "drawingUnits", 1.0);
    const double paperUnits = memberOr<double>(element, "paperUnits", 1.0);
    (void)scales.add(memberOr<std::string>(element, "name", ""), paperUnits, drawingUnits);
  }
  if (scales.empty()) scales.resetToDefaults();
}

// A later element of the same name replaces the whole record.
void readUcsList(const Json& value, LoadContext& c) {
  for (const Json& element : value) {
    engine::Ucs ucs = engine::ucsFromJson(element);
    if (ucs.name.empty()) continue;
    // The name is copied out first, so the map key never comes from the UCS that is moved into the
    // map.
    std::string name = ucs.name;
    c.drawing.ucsList[std::move(name)] = std::move(ucs);
  }
}

void readCurrentUcs(const Json& value, LoadContext& c) { c.drawing.setCurrentUcs(engine::ucsFromJson(value)); }

// The first six elements; one that is no array of three is skipped.
void readUcsOrthoOrigins(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  // At most six are read. Example: of eight elements, the first six go to slots 1 to 6, and
  // element i goes to slot i + 1.
  const std::size_t count = std::min<std::size_t>(value.size(), 6);
  for (std::size_t i = 0; i < count; ++i) {
    const Json& element = value[i];
    // An element that is not a three-element array leaves its slot unchanged.
    if (!element.is_array() || element.size() != 3) continue;
    const math::Vector3 origin{jsonAs<double>(element[0], "ucsOrthoOrigins"),
                               jsonAs<double>(element[1], "ucsOrthoOrigins"),
                               jsonAs<double>(element[2], "ucsOrthoOrigins")};
    c.drawing.setUcsOrthoOrigin(static_cast<int>(i) + 1, origin);
  }
}

// The named UCSs sorted by name: their table has no order of its own, and
// equal drawings should give equal files.
void writeViewsAndUcs(const Drawing& d, Json& root) {
  // The active view and the sun are optional and written only when set.
  if (d.activeView) root["activeView"] = activeViewToJson(*d.activeView);
  if (d.sun) root["sun"] = sunToJson(*d.sun);
  if (!d.namedViews.empty()) {
    Json views = Json::object();
    for (const auto& [name, view] : d.namedViews) views[name] = savedViewToJson(view);
    root["namedViews"] = std::move(views);
  }
  // Annotation scales are always written, even an empty list.
  Json scales = Json::array();
  for (const engine::AnnotationScale& s : d.annotationScales)
    scales.push_back({{"name", s.name}, {"paperUnits", s.paperUnits}, {"drawingUnits", s.drawingUnits}});
  root["annotationScales"] = std::move(scales);
  std::vector<const engine::Ucs*> named;
  for (const auto& [name, ucs] : d.ucsList) named.push_back(&ucs);
  // Pointers are sorted by name, so the written order does not depend on how ucsList iterates.
  std::sort(named.begin(), named.end(), [](const engine::Ucs* a, const engine::Ucs* b) { return a->name < b->name; });
  Json list = Json::array();
  for (const engine::Ucs* ucs : named) list.push_back(engine::ucsToJson(*ucs));
  root["ucsList"] = std::move(list);
  // currentUcs is always written.
  root["currentUcs"] = engine::ucsToJson(d.currentUcs());
  // Ortho origins are written only when at least one of slots 1 to 6 is nonzero, and then all six
  // are written.
  if (anyOrthoOrigin(d)) {
    Json origins = Json::array();
    for (std::size_t i = 1; i <= 6; ++i) origins.push_back(engine::vectorToJson(d.ucsOrthoOrigins[i]));
    root["ucsOrthoOrigins"] = std::move(origins);
  }
}

}  // namespace torv::io::native
