/*
 * Registers the Python members of Body, Name and Shape on their pybind11 classes, mostly by
 * binding functions from body_access and body_queries and giving each a docstring.
 * defineBodyMembers runs three helpers, for identity and look, measures and sub-shapes, and then
 * adds equality, hashing and repr. defineNameMembers and defineShapeMembers do the same for
 * persistent names and loose solids. Lambdas cover the members simple enough to read straight off
 * the wrapper or the body.
 */
#include <pybind11/stl.h>

#include "body_access.hpp"
#include "design_core.hpp"
#include "member_stubs.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/model/subshape_json.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

// Body: a body of a component; Name: the persistent name of a face, an edge
// or a vertex; Shape: a loose solid in millimetres.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;
using namespace member_types;

namespace {

void defineIdentityAndLook(Class<PyBody>& c) {
  // id goes through b.body(), unlike __eq__ and __hash__ below, which read the wrapper's own id.
  c.def_property_readonly("id", [](const PyBody& b) { return b.body().id.value; },
      "Its id in the design (kept for as long as the body is).");
  // The setter is renameBody, which runs the rename as an edit.
  c.def_property("name", [](const PyBody& b) { return b.body().name; }, &renameBody, "Its name; set it to rename the body (one undo step).");
  c.def_property_readonly("component", [](const PyBody& b) { return PyComponent{b.ref, b.body().component}; },
      "The component it is in (whose coordinates it is in).");
  // Tests the stored shape for emptiness and does not go through b.shapedBody().
  c.def_property_readonly("exists", [](const PyBody& b) { return !b.body().shape.isEmpty(); },
      "False while its feature is suppressed or in error, or after it was used up.");
  c.def_property("visible", [](const PyBody& b) { return b.body().visible; }, &setBodyVisible,
      "Whether it is shown; set it to show or hide the body (design state: saved and undone).");
  // The getter and setter live in body_queries; the setter runs applyBodyMaterial inside an edit.
  c.def_property("material", &bodyMaterial,
      &setBodyMaterial,
      "Its own, else its component's. Set None for the component's. A name the design does not have yet is "
      "taken from the material libraries.");
  c.def_property_readonly("mass", &bodyMass,
      "In the design's mass unit; None while its material is not set or has no density.");
  c.def_property_readonly("mass_properties", &bodyMassProperties,
      "Volume, area, centroid, bounds, mass, centre_of_mass, inertia (about the centre of mass), "
      "inertia_at_origin, principal_moments, principal_axes, without_material \u2014 in the design's units.");
  c.def_property("color", &bodyColor, &setBodyColor, "0xRRGGBB, or None for the material's.");
  c.def_property("appearance", &bodyAppearance, &setBodyAppearance,
      "How the body looks, apart from its material: {color, opacity, metalness, roughness, name}. Set it to the "
      "name of one of quorvane.appearances() (\"Aluminium - Anodised Blue\"), to a dict of any of those figures, "
      "or to None for the material's look.");
  c.def("set_face_appearance", &setFaceAppearance,
      "face"_a, "appearance"_a,
      "A face's own look (a name, a dict, as for appearance), or None for the body's again. The face is kept by "
      "name: it is the same face after the model changes.");
  c.def_property_readonly("face_appearances", &bodyFaceAppearances,
      "The faces with a look of their own: (face name, appearance) each.");
  c.def_property_readonly("created_by", &bodyCreatedBy,
      "The feature that makes it; None for a body given as a shape.");
}

void defineMeasures(Class<PyBody>& c) {
  c.def_property_readonly("volume", &bodyVolume,
      "Its volume, in the design's length unit cubed (0 for a surface).");
  c.def_property_readonly("area", &bodyArea,
      "Its surface area, in the design's length unit squared.");
  c.def_property_readonly("centroid", &bodyCentroid,
      "The centre of its volume (of its area for a surface), (x, y, z) in its component's coordinates.");
  c.def_property_readonly("bounds", &bodyBounds,
      "((x, y, z) lowest, (x, y, z) highest).");
  c.def_property_readonly("kind", &bodyKind,
      "\"solid\", or \"surface\": faces with no inside (Extrude Surface, Patch; Stitch and Thicken make solids "
      "of them).");
  // The three counts read b.shapedBody(), so they describe the body's current shape.
  c.def_property_readonly("face_count", [](const PyBody& b) { return b.shapedBody().shape.faceCount(); },
      "How many faces it has now.");
  c.def_property_readonly("edge_count", [](const PyBody& b) { return b.shapedBody().shape.edgeCount(); },
      "How many edges it has now (seams included).");
  c.def_property_readonly("vertex_count", [](const PyBody& b) { return b.shapedBody().shape.vertexCount(); },
      "How many corners it has now.");
}

void defineSubshapes(Class<PyBody>& c) {
  // The three index methods differ only in the kind number handed to bodySubshape.
  c.def("face", [](const PyBody& b, Int index) { return bodySubshape(b, 0, index); },
      "The name of face number `index` as the body is now.");
  c.def("edge", [](const PyBody& b, Int index) { return bodySubshape(b, 1, index); },
      "The name of edge number `index` as the body is now.");
  c.def("vertex", [](const PyBody& b, Int index) { return bodySubshape(b, 2, index); },
      "The name of corner number `index` as the body is now.");
  c.def("faces", &bodyFaces,
      "Its faces as Names, all or those that pass every filter given: surface=\"plane\" | \"cylinder\" | \"cone\" "
      "| \"sphere\" | \"torus\", normal=(x, y, z) (flat faces facing that way), axis=(x, y, z) (cylinders and "
      "cones along it), radius=, inward=True (a hole's wall), made_by=feature with role=\"end\" | \"start\" | "
      "\"side\" | ... and of=a sketch entity, nearest=(x, y, z) (only the nearest of those).");
  c.def("edges", &bodyEdges,
      "Its edges as Names, all or those that pass every filter given: curve=\"line\" | \"circle\" | \"ellipse\", "
      "direction=(x, y, z) (a line's, or a circle's axis; either way), radius=, length=, closed=, "
      "convexity=\"convex\" | \"concave\" | \"smooth\", on=a face or faces (edges on all of them), between=(face, "
      "face), made_by=feature (one of the edge's faces is its; with role= and of=), nearest=(x, y, z).");
  c.def("vertices", &bodyVertices,
      "Its corners as Names: all, those on=every one of some faces and edges, or the nearest=(x, y, z).");
  // removeBody runs one edit through design.removeBody.
  c.def("remove", &removeBody,
      "A body given as a shape only; a feature's body goes with its feature.");
}

}  // namespace

void defineBodyMembers(Class<PyBody>& c) {
  defineIdentityAndLook(c);
  defineMeasures(c);
  defineSubshapes(c);
  // Another class is not equal rather than an error (see Design.__eq__).
  // Neither looks the body up: a wrapper of a removed body still compares.
  c.def("__eq__", [](const PyBody& a, const PyBody& b) { return a.id == b.id && a.ref == b.ref; },
      py::is_operator());
  // The hash is the id alone, so bodies of two designs with the same id hash alike; __eq__ then
  // tells them apart by ref.
  c.def("__hash__", [](const PyBody& b) { return b.id.value; });
  c.def("__repr__", &bodyRepr);
}

void defineNameMembers(Class<PyName>& c) {
  // Kind and equality read the wrapper alone, so they work after the design
  // was closed.
  c.def_property_readonly("kind", [](const PyName& n) { return std::string(model::subshapeKindKey(n.name.kind)); },
      "\"face\", \"edge\" or \"vertex\".");
  // Unlike kind, body calls designOf and drops the result, so it reads through the design. A body
  // id of 0 gives None; any other id is wrapped by objectToPython.
  c.def_property_readonly("body",
      [](const PyName& n) -> py::object {
        (void)designOf(n.ref);
        if (n.name.body.value == 0) return py::none();
        return objectToPython(n.ref, n.name.body.value);
      },
      "The body it was named on, or None (a name may still find its sub-shape on another body).");
  c.def_property_readonly("at", &nameAt,
      "Where it was when it was named: a face's centre of area, an edge's middle, a vertex \u2014 (x, y, z). For "
      "choosing among a body's faces and edges.");
  c.def_property_readonly("tangent_chain", &nameTangentChain,
      "An edge: the edges that run on smoothly from it, at either end and on from those (itself among them).");
  c.def("loop", &nameLoop, "face"_a,
      "An edge: the edges of that face's boundary joined end to end with it (the outline, or one hole's rim).");
  c.def_property_readonly("count", &nameCount,
      "How many faces, edges or vertices it means on the bodies as they are now: 1; more if what it named was "
      "split; 0 if it is gone.");
  // Adds the Name members defined elsewhere.
  defineNameGeometry(c);
  // No hash: a name is not a key. Another class is not equal rather than an
  // error (see Design.__eq__).
  c.def("__eq__",
      [](const PyName& a, const PyName& b) { return a.ref == b.ref && a.name == b.name; },
      py::is_operator());
  c.def("__repr__", &nameRepr);
}

void defineShapeMembers(Class<PyShape>& c) {
  // Static factories: at defaults to None, which frameAt takes through positionArg.
  c.def_static("box", &shapeBox, "dx"_a, "dy"_a, "dz"_a,
      "at"_a = py::none(), "A box with a corner at `at`.");
  c.def_static("cylinder", &shapeCylinder, "radius"_a, "height"_a,
      "at"_a = py::none(), "A cylinder along Z with its base centre at `at`.");
  c.def_static("sphere", &shapeSphere, "radius"_a, "at"_a = py::none(),
      "A sphere centred at `at`.");
  // Measures the loose shape directly, with no length factor, and rounds to 15 digits.
  c.def_property_readonly("volume",
      [](const PyShape& s) { return params::roundTo15Digits(script::valueOf(geom::massProperties(s.body)).volume); },
      "In mm^3.");
}

}  // namespace torv::kest::script
