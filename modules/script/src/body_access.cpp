/*
 * Implements Body's reading and editing members, Name's queries and the loose Shape makers for the
 * Python layer. Readers look the body up through b.body() or b.shapedBody(), measure its current
 * shape with massProperties, then convert with the design's length or mass factor and round to 15
 * digits. Changes go through edited with a label and a lambda over model::Design. Look changes
 * share setLook, which starts from the body's current look. applyBodyMaterial and
 * applyFaceAppearance are the lambdas' bodies for edits bound elsewhere, and they run on the
 * design being edited.
 */
#include "body_access.hpp"

#include <limits>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "material_readers.hpp"
#include "shape_filters.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/material_library.hpp"
#include "torv/model/physical_properties.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

using params::roundTo15Digits;

// Measures the body's current shape; volume, area and centroid each call it again, so every read
// computes the mass properties afresh.
geom::MassProperties measuredShape(const PyBody& b) { return script::valueOf(geom::massProperties(b.shapedBody().shape)); }

// Shared by setBodyColor and setBodyAppearance; label names the edit step.
void setLook(const PyBody& b, const std::string& label, const model::Appearance& look) {
  // A look out of range or a body gone meanwhile changes nothing.
  (void)edited(b.ref, label, [&](model::Design& design) { return design.setBodyAppearance(b.id, look); });
}

geom::Frame frameAt(const py::object& at) {
  const auto p = positionArg(at);
  // A zero X is completed along +X for this Z.
  return geom::Frame{math::Vector3{p[0], p[1], p[2]}, math::Vector3{0, 0, 1}, math::Vector3{0, 0, 0}};
}

}  // namespace

void renameBody(const PyBody& b, const std::string& name) {
  (void)edited(b.ref, "Rename body",
               [&](model::Design& design) { return script::valueOf(design.renameBody(b.id, name)); });
}

void setBodyVisible(const PyBody& b, bool visible) {
  (void)edited(b.ref, "Show or hide body", [&](model::Design& design) { return design.setBodyVisible(b.id, visible); });
}

py::object bodyColor(const PyBody& b) {
  const auto& look = b.body().look;
  if (!look.rgb) return py::none();
  return py::int_(*look.rgb);
}

void setBodyColor(const PyBody& b, const py::object& color) {
  // Starts from the current look, so only rgb changes and the other fields are kept.
  auto look = b.body().look;
  if (color.is_none())
    look.rgb.reset();
  else
    look.rgb = static_cast<std::uint32_t>(color.cast<std::uint64_t>() & 0xFFFFFFu);
  setLook(b, "Set colour", look);
}

py::dict bodyAppearance(const PyBody& b) { return appearanceDict(b.body().look); }

void setBodyAppearance(const PyBody& b, const py::object& look) { setLook(b, "Set appearance", appearanceFrom(look)); }

py::object bodyMass(const PyBody& b) {
  const auto& design = designOf(b.ref);
  const auto density = model::densityOf(design, b.id);
  if (!density) return py::none();
  // Mass is the density times the internal volume, divided by massFactor: a density of 0.002, a
  // volume of 1000 and a factor of 1 give 2.
  return py::float_(roundTo15Digits(*density * measuredShape(b).volume / massFactor(design)));
}

py::dict bodyMassProperties(const PyBody& b) {
  const auto& design = designOf(b.ref);
  return massPropertiesDict(design, script::valueOf(model::propertiesOf(design, b.id)));
}

double bodyVolume(const PyBody& b) {
  const auto volume = measuredShape(b).volume;
  const double u = lengthFactor(designOf(b.ref));
  // Divided by u cubed: with u = 10, an internal volume of 5000 reads as 5.
  return roundTo15Digits(volume / (u * u * u));
}

double bodyArea(const PyBody& b) {
  const auto area = measuredShape(b).area;
  const double u = lengthFactor(designOf(b.ref));
  // Divided by u squared: with u = 10, an internal area of 300 reads as 3.
  return roundTo15Digits(area / (u * u));
}

py::tuple bodyCentroid(const PyBody& b) { return pointTuple(designOf(b.ref), measuredShape(b).centroid); }

std::string bodyKind(const PyBody& b) {
  using Kind = geom::Body::Kind;
  // Any kind not named in the cases, solid among them, reads as "solid".
  switch (b.shapedBody().shape.kind()) {
    case Kind::empty: return "empty";
    case Kind::surface: return "surface";
    case Kind::wire: return "wire";
    case Kind::mixed: return "mixed";
    default: return "solid";
  }
}

PyName bodySubshape(const PyBody& b, std::int32_t kind, std::int64_t index) {
  // An index past what a count can hold is as far out as -1.
  const bool fits = index >= 0 && index <= std::numeric_limits<std::int32_t>::max();
  // Negative and oversized indices both reach nameSubshape as -1; for example, 2^40 becomes -1.
  const auto at = fits ? static_cast<std::int32_t>(index) : -1;
  return PyName{b.ref, script::valueOf(designOf(b.ref).nameSubshape(b.id, kind, at))};
}

py::list bodyFaces(const PyBody& b, const py::kwargs& filters) {
  const auto& design = designOf(b.ref);
  // The filters are parsed before the body's shape is read, so a bad filter is reported first.
  const auto query = faceFilterFrom(design, filters);
  (void)b.shapedBody();
  return nameList(b.ref, design.findFaces(b.id, query));
}

py::list bodyEdges(const PyBody& b, const py::kwargs& filters) {
  const auto& design = designOf(b.ref);
  const auto query = edgeFilterFrom(design, b.id, filters);
  (void)b.shapedBody();
  return nameList(b.ref, design.findEdges(b.id, query));
}

void removeBody(const PyBody& b) {
  (void)edited(b.ref, "Delete body", [&](model::Design& design) { return script::valueOf(design.removeBody(b.id)); });
}

bool applyBodyMaterial(model::Design& design, model::BodyId body, const std::optional<std::string>& material) {
  // Only a given name is fetched from the libraries. The value returned is dropped, and a failure
  // there stops the edit before setBodyMaterial runs.
  if (material) (void)script::valueOf(model::useMaterial(design, *material, model::materialLibraries()));
  return design.setBodyMaterial(body, material);
}

bool applyFaceAppearance(model::Design& design, const model::SubshapeName& face,
                         const std::optional<model::Appearance>& look) {
  return script::valueOf(design.setFaceAppearance(face, look));
}

py::object nameAt(const PyName& n) {
  // A name stored without a position gives None.
  if (!n.name.near) return py::none();
  return pointTuple(designOf(n.ref), *n.name.near);
}

py::list nameTangentChain(const PyName& n) {
  // Only an edge name is accepted; face and vertex names raise.
  if (n.name.kind != geom::SubshapeRef::edge) raiseScriptError("tangent_chain is asked of an edge.");
  return nameList(n.ref, designOf(n.ref).edgeChain(n.name));
}

py::list nameLoop(const PyName& n, const PyName& face) {
  if (n.name.kind != geom::SubshapeRef::edge || face.name.kind != geom::SubshapeRef::face)
    raiseScriptError("loop is asked of an edge, with the face whose boundary is meant.");
  return nameList(n.ref, designOf(n.ref).edgeLoop(face.name, n.name));
}

std::int64_t nameCount(const PyName& n) {
  // Counts what the name finds on the bodies as they are now, by the length of findSubshapes'
  // result.
  return static_cast<std::int64_t>(designOf(n.ref).findSubshapes(n.name).size());
}

std::string nameRepr(const PyName& n) { return "<Name " + designOf(n.ref).describeSubshape(n.name) + ">"; }

// dx, dy, dz and the at point are used as given, with no length factor applied.
PyShape shapeBox(double dx, double dy, double dz, const py::object& at) {
  return PyShape{script::valueOf(geom::makeBox(frameAt(at), dx, dy, dz))};
}

PyShape shapeCylinder(double radius, double height, const py::object& at) {
  return PyShape{script::valueOf(geom::makeCylinder(frameAt(at), radius, height))};
}

PyShape shapeSphere(double radius, const py::object& at) {
  return PyShape{script::valueOf(geom::makeSphere(frameAt(at), radius))};
}

}  // namespace torv::kest::script
