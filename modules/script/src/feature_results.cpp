/*
 * Reads what a computed feature produced and hands it to Python in the design's units. Thread and
 * cosmetic lengths are divided by lengthFactor and rounded to 15 digits. Points go through
 * pointTuple, while directions are only rounded because they carry no length. The plane, axis and
 * point readers share workFrame and answer None for the wrong kind of feature or a missing frame.
 * Edges are gathered body by body across every component, with the caller's filters copied and
 * made_by set to this feature.
 */
#include "feature_results.hpp"

#include "conversions.hpp"
#include "shape_filters.hpp"
#include "torv/features/thread_table.hpp"
#include "torv/params/literal.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

using params::roundTo15Digits;

// Direction components are unit-free, so they get rounding only and are not divided by the length
// factor.
py::tuple workDirection(const math::Vector3& v) {
  return py::make_tuple(roundTo15Digits(v.x), roundTo15Digits(v.y), roundTo15Digits(v.z));
}

// The computed frame of a work feature of the kind asked for; null for any
// other feature and before the feature has been computed.
const model::FacePlane* workFrame(const PyFeature& f, model::ObjectKind kind) {
  const auto& feature = f.feature();
  // The kind is looked up by the feature's id value. For example, asking for a plane on an axis
  // feature gives null.
  if (designOf(f.ref).kindOf(feature.id.value) != kind || !feature.frame) return nullptr;
  return &*feature.frame;
}

}  // namespace

py::list featureSideFaces(const PyFeature& f, const py::object& of) {
  py::dict filters;
  // of is passed on only when given, so None leaves the filter dict empty.
  if (!of.is_none()) filters["of"] = of;
  return f.faces("side", filters);
}

py::list featureEdges(const PyFeature& f, const py::kwargs& filters) {
  (void)f.feature();
  const auto& design = designOf(f.ref);
  py::list edges;
  for (auto componentId : design.componentIds()) {
    const auto* component = design.findComponent(componentId);
    for (auto bodyId : component->bodies) {
      const auto* body = design.findBody(bodyId);
      if (!body || body->shape.isEmpty()) continue;
      // A fresh dict is built for each body, so setting made_by never changes the caller's kwargs
      // and every body starts from the same filters.
      py::dict own;
      for (auto [key, value] : filters) own[key] = value;
      own["made_by"] = py::cast(f);
      const auto query = edgeFilterFrom(design, bodyId, own);
      for (const auto& name : design.findEdges(bodyId, query)) edges.append(py::cast(PyName{f.ref, name}));
    }
  }
  return edges;
}

py::list featureBodies(const PyFeature& f) {
  const auto& feature = f.feature();
  const auto& design = designOf(f.ref);
  // Only outputs whose kind is body become Body wrappers, and they keep the order of
  // feature.outputs.
  py::list bodies;
  for (auto id : feature.outputs)
    if (design.kindOf(id) == model::ObjectKind::body) bodies.append(PyBody{f.ref, model::BodyId(id)});
  return bodies;
}

py::object featurePlane(const PyFeature& f) {
  const auto* frame = workFrame(f, model::ObjectKind::planeFeature);
  if (!frame) return py::none();
  const auto& design = designOf(f.ref);
  py::dict plane;
  plane["origin"] = pointTuple(design, frame->origin);
  plane["normal"] = workDirection(frame->normal);
  plane["x"] = workDirection(frame->x);
  return plane;
}

py::object featureAxis(const PyFeature& f) {
  const auto* frame = workFrame(f, model::ObjectKind::axisFeature);
  if (!frame) return py::none();
  const auto& design = designOf(f.ref);
  py::dict axis;
  axis["origin"] = pointTuple(design, frame->origin);
  // An axis frame keeps its direction in the normal field, and its x field is not reported.
  axis["direction"] = workDirection(frame->normal);
  return axis;
}

py::object featurePoint(const PyFeature& f) {
  const auto* frame = workFrame(f, model::ObjectKind::pointFeature);
  if (!frame) return py::none();
  return pointTuple(designOf(f.ref), frame->origin);
}

py::object featureSketch(const PyFeature& f) {
  const auto& feature = f.feature();
  // Gives None when the feature carries no sketch. The Sketch wrapper is keyed by the feature's
  // own id.
  if (!feature.sketch) return py::none();
  return py::cast(PySketch{f.ref, feature.id});
}

py::object featureThread(const PyFeature& f) {
  (void)f.feature();
  const auto& design = designOf(f.ref);
  const auto thread = features::holeThread(design, f.id);
  if (!thread) return py::none();
  // u divides every stored length. If u were 10, a stored major of 60 would read as 6.
  const double u = lengthFactor(design);
  py::dict out;
  out["key"] = thread->size.key;
  out["label"] = thread->size.name;
  out["tapped"] = thread->tapped;
  out["taper"] = thread->size.tapered;
  out["major"] = roundTo15Digits(thread->size.major / u);
  out["pitch"] = roundTo15Digits(thread->size.pitch / u);
  out["tap_drill"] = roundTo15Digits(thread->size.tapDrill / u);
  // A thread depth of zero or less reads as None rather than 0.
  out["depth"] = thread->threadDepth > 0 ? py::object(py::float_(roundTo15Digits(thread->threadDepth / u))) : py::none();
  return out;
}

py::list featureCosmetics(const PyFeature& f) {
  const auto& design = designOf(f.ref);
  const double u = lengthFactor(design);
  (void)f.feature();
  py::list cosmetics;
  for (const auto& cosmetic : design.cosmeticsOf(f.id)) {
    py::dict out;
    // Every cosmetic is reported with kind "thread".
    out["kind"] = "thread";
    out["label"] = cosmetic.label;
    out["pitch"] = roundTo15Digits(cosmetic.pitch / u);
    out["length"] = roundTo15Digits(cosmetic.length / u);
    // The stored radius becomes a diameter. Radius 3 with u equal to 1 gives 6.
    out["diameter"] = roundTo15Digits(2 * cosmetic.radius / u);
    out["internal"] = cosmetic.internal;
    out["left_hand"] = cosmetic.leftHand;
    out["origin"] = pointTuple(design, cosmetic.origin);
    out["axis"] = workDirection(cosmetic.axis);
    cosmetics.append(out);
  }
  return cosmetics;
}

}  // namespace torv::kest::script
