/*
 * Turns a model feature into an ordered JSON record: its identity fields, its inputs in the order
 * its type declares them, then either its sketch or its work-geometry frame, and last its output
 * ids. featureToJson is the entry point. It reads the feature type only for the input list and for
 * the object kind that decides how a frame is written. Sketch features reuse sketchToJson and add
 * their face plane, projections and patterns to that sketch record. Empty projection and pattern
 * lists are left out, not written as [].
 */
#include <nlohmann/json.hpp>

#include "feature_json_forms.hpp"
#include "torv/model/feature_json.hpp"
#include "torv/model/sketch_json.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::model {
namespace {
namespace featurewrite {

using jsonform::Json;

// By what the feature holds; a list emptied by an edit is written as [].
Json inputJson(const FeatureInputValue& value) {
  // The variant index picks the form. Index 1 is a parameter id, wrapped as {"parameter": id}.
  // Index 2 is a list of ids. Indexes 3 and 6 are lists built one element at a time, and 4 and 5
  // are converted directly. Any other index, including 0, writes null.
  switch (value.index()) {
    case 1: {
      Json out = Json::object();
      out["parameter"] = std::get<1>(value);
      return out;
    }
    case 2: return jsonform::idsJson(std::get<2>(value));
    case 3: {
      Json out = Json::array();
      for (const SubshapeName& name : std::get<3>(value)) out.push_back(subshapeNameToJson(name));
      return out;
    }
    case 4: return std::get<4>(value);
    case 5: return std::get<5>(value);
    case 6: {
      Json out = Json::array();
      for (const ProfileRef& ref : std::get<6>(value)) out.push_back(profileRefToJson(ref));
      return out;
    }
    default: return nullptr;
  }
}

Json inputsJson(const Feature& feature, const FeatureType& type) {
  Json out = Json::object();
  for (const FeatureInput& input : type.inputs) {
    const FeatureInputValue* value = feature.inputValue(input.key);
    // Every declared key appears even when the feature holds no value for it, as null, so a reader
    // sees the type's full input set.
    out[input.key] = value ? inputJson(*value) : Json(nullptr);
  }
  return out;
}

Json planeJson(const FacePlane& plane) {
  Json out = Json::object();
  out["origin"] = jsonform::vectorJson(plane.origin);
  out["normal"] = jsonform::vectorJson(plane.normal);
  out["x"] = jsonform::vectorJson(plane.x);
  return out;
}

Json projectionJson(const SketchProjection& p) {
  Json out = Json::object();
  switch (p.kind) {
    case ProjectionKind::section: out["section"] = p.body.value; break;
    case ProjectionKind::entity: out["entity"] = p.entity; break;
    default:
      // Any kind other than section or entity is treated as a named subshape. The member's key is
      // the subshape kind's key and holds the tag lists; body and near are added only when set.
      out[std::string(subshapeKindKey(p.name.kind))] = jsonform::tagListsJson(p.name.tags);
      if (p.name.body) out["body"] = p.name.body.value;
      if (p.name.near) out["near"] = jsonform::vectorJson(*p.name.near);
      break;
  }
  out["made"] = jsonform::idsJson(p.made);
  return out;
}

Json aboutJson(const sketch::PointRef& about) {
  Json out = Json::array({about.entity, std::string(sketch::pointRoleKey(about.role))});
  // Only a node reference carries a third element, its index, so a reference is two or three
  // elements long.
  if (about.role == sketch::PointRole::node) out.push_back(static_cast<std::int64_t>(about.index));
  return out;
}

Json patternJson(const SketchPattern& p) {
  Json out = Json::object();
  const bool circular = p.kind == 1;
  out["kind"] = circular ? "circular" : "rectangular";
  out["sources"] = jsonform::idsJson(p.sources);
  out["count"] = p.count;
  if (circular) {
    out["about"] = aboutJson(p.about);
    out["angle"] = p.angle;
  } else {
    out["spacing"] = p.spacing;
    out["direction"] = jsonform::vectorJson(p.direction);
    // Counts, spacings and the angle are parameter ids, which inputFingerprint reads as such. A
    // count2 of 0 leaves out all three second-direction members.
    if (p.count2 != 0) {
      out["count2"] = p.count2;
      out["spacing2"] = p.spacing2;
      out["direction2"] = jsonform::vectorJson(p.direction2);
    }
  }
  Json made = Json::array();
  // made holds one id list per pattern instance, so it is written as a list of lists.
  for (const auto& instance : p.made) made.push_back(jsonform::idsJson(instance));
  out["made"] = std::move(made);
  return out;
}

Json featureSketchJson(const Feature& feature) {
  Json out = sketchToJson(*feature.sketch, feature.placement);
  if (feature.frame) out["face_plane"] = planeJson(*feature.frame);
  if (!feature.projections.empty()) {
    Json projections = Json::array();
    for (const SketchProjection& p : feature.projections) projections.push_back(projectionJson(p));
    out["projections"] = std::move(projections);
  }
  if (!feature.patterns.empty()) {
    Json patterns = Json::array();
    for (const SketchPattern& p : feature.patterns) patterns.push_back(patternJson(p));
    out["patterns"] = std::move(patterns);
  }
  return out;
}

// Work geometry keeps its axis in the frame's origin and normal, and its
// point in the origin.
void putWorkFrame(Json& out, const FacePlane& frame, ObjectKind kind) {
  if (kind == ObjectKind::axisFeature) {
    Json axis = Json::object();
    axis["origin"] = jsonform::vectorJson(frame.origin);
    axis["direction"] = jsonform::vectorJson(frame.normal);
    out["axis"] = std::move(axis);
  } else if (kind == ObjectKind::pointFeature) {
    out["point"] = jsonform::vectorJson(frame.origin);
  } else {
    out["plane"] = planeJson(frame);
  }
}

}  // namespace featurewrite
}  // namespace

nlohmann::ordered_json featureToJson(const Feature& feature, const FeatureType& type) {
  using featurewrite::Json;
  Json out = Json::object();
  out["id"] = feature.id.value;
  out["type"] = feature.type;
  out["name"] = feature.name;
  out["component"] = feature.component.value;
  out["suppressed"] = feature.suppressed;
  if (!feature.visible) out["visible"] = false;
  if (!feature.skipped.empty()) out["skipped"] = feature.skipped;
  out["inputs"] = featurewrite::inputsJson(feature, type);
  // A sketch takes precedence. A feature with both a sketch and a frame writes the frame as the
  // sketch's face_plane, never as axis, point or plane.
  if (feature.sketch)
    out["sketch"] = featurewrite::featureSketchJson(feature);
  else if (feature.frame)
    featurewrite::putWorkFrame(out, *feature.frame, type.objectKind);
  out["outputs"] = jsonform::idsJson(feature.outputs);
  return out;
}

}  // namespace torv::kest::model
