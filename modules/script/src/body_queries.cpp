/*
 * Holds the Body members that body_members binds by address: reading and setting the material,
 * face looks, the creating feature, bounds, vertex queries and repr. Most start with b.body(), so
 * the body is looked up before anything else. The two edits run through edited with
 * applyBodyMaterial or applyFaceAppearance from body_access.
 */
#include "design_core.hpp"

#include "body_access.hpp"
#include "conversions.hpp"
#include "edit_step.hpp"
#include "material_readers.hpp"
#include "shape_filters.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

std::string bodyMaterial(const PyBody& b) {
  (void)b.body();
  return designOf(b.ref).materialOfBody(b.id);
}

void setBodyMaterial(const PyBody& b, const py::object& material) {
  (void)b.body();
  std::optional<std::string> name;
  // None leaves name empty, which clears the body's own material.
  if (!material.is_none()) name = material.cast<std::string>();
  (void)edited(b.ref, "Set material",
               [&](model::Design& design) { return applyBodyMaterial(design, b.id, name); });
}

void setFaceAppearance(const PyBody& b, const PyName& face, const py::object& look) {
  (void)b.body();
  auto name = face.name;
  // A name on body 0 is taken as this body's; a name on any other body is refused. Either way, the
  // body is then set to b.id.
  if (name.body.value != 0 && name.body != b.id) raiseScriptError("That face is of another body.");
  name.body = b.id;
  std::optional<model::Appearance> appearance;
  // None leaves appearance empty, which clears the face's own look.
  if (!look.is_none()) appearance = appearanceFrom(look);
  (void)edited(b.ref, "Set face appearance",
               [&](model::Design& design) { return applyFaceAppearance(design, name, appearance); });
}

py::list bodyFaceAppearances(const PyBody& b) {
  py::list out;
  for (const auto& look : b.body().faceLooks)
    out.append(py::make_tuple(PyName{b.ref, look.face}, appearanceDict(look.look)));
  return out;
}

py::object bodyCreatedBy(const PyBody& b) {
  const auto maker = b.body().createdBy;
  // A createdBy of 0 means no feature made the body.
  if (maker.value == 0) return py::none();
  return py::cast(PyFeature{b.ref, maker});
}

py::tuple bodyBounds(const PyBody& b) {
  const auto box = b.shapedBody().shape.bounds();
  const auto& design = designOf(b.ref);
  return py::make_tuple(pointTuple(design, box.min), pointTuple(design, box.max));
}

py::list bodyVertices(const PyBody& b, const py::kwargs& filters) {
  const auto& design = designOf(b.ref);
  model::VertexQuery query;
  // Filters set to None are skipped. The value of on fills both the face and the edge index lists.
  for (auto [item, value] : filters) {
    if (value.is_none()) continue;
    const auto key = py::str(item).cast<std::string>();
    if (key == "on") {
      for (auto i : subshapeIndicesArg(design, b.id, value, key, static_cast<std::int32_t>(model::SubshapeKind::face)))
        query.faces.push_back(i);
      for (auto i : subshapeIndicesArg(design, b.id, value, key, static_cast<std::int32_t>(model::SubshapeKind::edge)))
        query.edges.push_back(i);
    } else if (key == "nearest") {
      const auto p = vectorArg(value, "A point");
      const double f = lengthFactor(design);
      // The point is scaled up to internal units: (1, 2, 3) at f = 10 goes in as (10, 20, 30).
      query.nearest = math::Vector3{p[0] * f, p[1] * f, p[2] * f};
    } else {
      // Any other key raises and names the filters that exist.
      raiseScriptError("vertices() has no filter \"" + key + "\" (it has: on, nearest).");
    }
  }
  (void)b.shapedBody();
  return nameList(b.ref, design.findVertices(b.id, query));
}

// Reads the name through b.body(), so it looks the body up.
std::string bodyRepr(const PyBody& b) { return "<Body " + b.body().name + ">"; }

}  // namespace torv::kest::script
