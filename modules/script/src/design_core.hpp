#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// The bodies of the members that treat the design as one thing (its file,
// units, listings, views and text form), of the parameter table's lookups
// and edits, of a body's material, looks, maker and corners, and of the
// materials, physical properties and measuring.
namespace torv::kest::script {

// The design as a document and its listings.
[[nodiscard]] pybind11::object designPath(const PyDesign& d);
[[nodiscard]] pybind11::list designFreezable(const PyDesign& d);
[[nodiscard]] pybind11::dict designUnits(const PyDesign& d);
[[nodiscard]] pybind11::list designComponents(const PyDesign& d);
[[nodiscard]] pybind11::list designBodies(const PyDesign& d);
[[nodiscard]] pybind11::list designFeatures(const PyDesign& d);
[[nodiscard]] pybind11::list designErrors(const PyDesign& d);
[[nodiscard]] pybind11::list designCrossReferences(const PyDesign& d);
[[nodiscard]] pybind11::object designMarker(const PyDesign& d);
[[nodiscard]] pybind11::object designFeatureTypes(const PyDesign& d);
[[nodiscard]] pybind11::list designJoints(const PyDesign& d);
[[nodiscard]] std::string designRepr(const PyDesign& d);

// Views kept with the design, and writing its file.
[[nodiscard]] pybind11::dict designView(const PyDesign& d, const std::string& name);
void saveDesignView(const PyDesign& d, const std::string& name, const pybind11::object& eye,
                    const pybind11::object& up, const pybind11::object& target, const pybind11::object& centre,
                    double height, bool perspective);
void saveDesignFile(const PyDesign& d, const pybind11::object& path);

// The parameter table, and the text forms of a parameter and a sketch.
[[nodiscard]] pybind11::iterator parameterIterator(const PyParameters& table);
[[nodiscard]] pybind11::object parameterOrNone(const PyParameters& table, const std::string& name);
[[nodiscard]] PyParameter addParameter(const PyParameters& table, const std::string& name,
                                       const pybind11::object& expression, const std::string& measures,
                                       const std::string& comment);
void removeParameter(const PyParameters& table, const std::string& name);
[[nodiscard]] std::string parameterRepr(const PyParameter& p);
[[nodiscard]] std::string sketchRepr(const PySketch& s);

// A body's material, face looks, maker, box and corners.
[[nodiscard]] std::string bodyMaterial(const PyBody& b);
void setBodyMaterial(const PyBody& b, const pybind11::object& material);
void setFaceAppearance(const PyBody& b, const PyName& face, const pybind11::object& look);
[[nodiscard]] pybind11::list bodyFaceAppearances(const PyBody& b);
[[nodiscard]] pybind11::object bodyCreatedBy(const PyBody& b);
[[nodiscard]] pybind11::tuple bodyBounds(const PyBody& b);
[[nodiscard]] pybind11::list bodyVertices(const PyBody& b, const pybind11::kwargs& filters);
[[nodiscard]] std::string bodyRepr(const PyBody& b);

// Materials of the libraries and of the design, physical properties and
// measuring.
[[nodiscard]] pybind11::list libraryMaterials(const pybind11::object& library);
[[nodiscard]] std::string loadMaterialLibraryFile(const std::string& path);
[[nodiscard]] pybind11::dict defineMaterial(const PyDesign& d, const std::string& name, const pybind11::kwargs& figures);
[[nodiscard]] pybind11::dict designMassProperties(const PyDesign& d, const pybind11::object& bodies);
[[nodiscard]] pybind11::dict designMeasure(const PyDesign& d, const pybind11::object& a, const pybind11::object& b,
                                           const pybind11::object& aIn, const pybind11::object& bIn);

}  // namespace torv::kest::script
