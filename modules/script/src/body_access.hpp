#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "wrappers.hpp"

// Body's names, looks and measures in the design's units, the names of its
// faces, edges and corners, and the edit steps that change it; Name's and
// Shape's own members.
namespace torv::kest::script {

void renameBody(const PyBody& b, const std::string& name);
void setBodyVisible(const PyBody& b, bool visible);
[[nodiscard]] pybind11::object bodyColor(const PyBody& b);
// None for the material's colour; an int's low 24 bits as 0xRRGGBB.
void setBodyColor(const PyBody& b, const pybind11::object& color);
[[nodiscard]] pybind11::dict bodyAppearance(const PyBody& b);
void setBodyAppearance(const PyBody& b, const pybind11::object& look);
// None without a density; the shape is not looked at then.
[[nodiscard]] pybind11::object bodyMass(const PyBody& b);
[[nodiscard]] pybind11::dict bodyMassProperties(const PyBody& b);
[[nodiscard]] double bodyVolume(const PyBody& b);
[[nodiscard]] double bodyArea(const PyBody& b);
[[nodiscard]] pybind11::tuple bodyCentroid(const PyBody& b);
[[nodiscard]] std::string bodyKind(const PyBody& b);
// kind 0 face, 1 edge, 2 vertex; index from 0 on the body as it is now.
[[nodiscard]] PyName bodySubshape(const PyBody& b, std::int32_t kind, std::int64_t index);
[[nodiscard]] pybind11::list bodyFaces(const PyBody& b, const pybind11::kwargs& filters);
[[nodiscard]] pybind11::list bodyEdges(const PyBody& b, const pybind11::kwargs& filters);
void removeBody(const PyBody& b);

// The edits behind Body.material and Body.set_face_appearance, run inside
// an edit step: a material the design lacks is first taken from the
// libraries (refused when they lack it too); none clears the body's own.
bool applyBodyMaterial(model::Design& design, model::BodyId body, const std::optional<std::string>& material);
bool applyFaceAppearance(model::Design& design, const model::SubshapeName& face,
                         const std::optional<model::Appearance>& look);

[[nodiscard]] pybind11::object nameAt(const PyName& n);
[[nodiscard]] pybind11::list nameTangentChain(const PyName& n);
[[nodiscard]] pybind11::list nameLoop(const PyName& n, const PyName& face);
[[nodiscard]] std::int64_t nameCount(const PyName& n);
[[nodiscard]] std::string nameRepr(const PyName& n);

// Loose solids in millimetres; `at` is None or (x, y, z).
[[nodiscard]] PyShape shapeBox(double dx, double dy, double dz, const pybind11::object& at);
[[nodiscard]] PyShape shapeCylinder(double radius, double height, const pybind11::object& at);
[[nodiscard]] PyShape shapeSphere(double radius, const pybind11::object& at);

}  // namespace torv::kest::script
