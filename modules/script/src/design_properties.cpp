#include <utility>

#include "conversions.hpp"
#include "design_edits.hpp"
#include "edit_step.hpp"
#include "torv/model/compat.hpp"
#include "torv/script/script_error.hpp"

// Design's part number, description and author, its units, and freezing a
// feature that this program cannot compute: each change one undo step.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The properties record with one field replaced; the record goes back whole.
template <class Field>
void setPropertiesField(const PyDesign& d, Field field, const std::string& text) {
  (void)edited(d.ref, "Edit properties", [&](model::Design& design) {
    auto properties = design.properties;
    properties.*field = text;
    design.setProperties(std::move(properties));
    return true;
  });
}

}  // namespace

std::string designAuthor(const PyDesign& d) { return designOf(d.ref).author; }

void setDesignAuthor(const PyDesign& d, const std::string& author) {
  (void)edited(d.ref, "Edit properties", [&](model::Design& design) {
    design.author = author;
    return true;
  });
}

std::string designPartNumber(const PyDesign& d) { return designOf(d.ref).properties.partNumber; }

void setDesignPartNumber(const PyDesign& d, const std::string& partNumber) {
  setPropertiesField(d, &model::Properties::partNumber, partNumber);
}

std::string designDescription(const PyDesign& d) { return designOf(d.ref).properties.description; }

void setDesignDescription(const PyDesign& d, const std::string& description) {
  setPropertiesField(d, &model::Properties::description, description);
}

void setDesignUnits(const PyDesign& d, const py::object& length, const py::object& angle, const py::object& mass,
                    const py::object& time, const py::object& precision) {
  auto settings = designOf(d.ref).settings;
  auto& units = settings.units;
  // A unit of the wrong kind is left to the design's own check of the whole.
  auto take = [](const py::object& symbol, const params::Unit*& slot) {
    if (!symbol.is_none()) slot = &unitArg(symbol.cast<std::string>());
  };
  take(length, units.length);
  take(angle, units.angle);
  take(mass, units.mass);
  take(time, units.time);
  if (!precision.is_none()) units.precision = precision.cast<int>();
  (void)edited(d.ref, "Change units",
               [&](model::Design& design) { return script::valueOf(design.setUnits(settings)); });
}

void freezeFeature(const PyDesign& d, const PyFeature& feature) {
  (void)designOf(d.ref);
  if (feature.ref != d.ref) raiseScriptError("That feature is another design's.");
  const auto name = feature.feature().name;
  const auto& report = d.ref->loadReport;
  (void)edited(d.ref, "Freeze " + name,
               [&](model::Design& design) { return script::valueOf(model::freezeFromFile(design, report, feature.id)); });
}

}  // namespace torv::kest::script
