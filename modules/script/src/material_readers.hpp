#pragma once

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "torv/model/design_records.hpp"
#include "torv/model/material.hpp"
#include "torv/model/physical_properties.hpp"

// Physical properties, materials and looks as plain Python dicts, in the
// design's units, and dicts given by scripts read back into the records.
namespace torv::kest::script {

// Kilograms in one mass unit of the design, read anew at every call.
[[nodiscard]] double massFactor(const model::Design& design);
// The mass keys stay present, as None, when the properties have no mass.
[[nodiscard]] pybind11::dict massPropertiesDict(const model::Design& design, const model::PhysicalProperties& properties);
[[nodiscard]] pybind11::dict materialDict(const model::Material& material);
// The base with the dict's keys applied in the dict's order. No range is
// checked here: the design checks a material when it is stored.
[[nodiscard]] model::Material materialFrom(const pybind11::dict& values, model::Material base);
[[nodiscard]] pybind11::dict appearanceDict(const model::Appearance& look);
// None, a preset's name (any letter case) or a dict of the look's keys.
[[nodiscard]] model::Appearance appearanceFrom(const pybind11::handle& value);

}  // namespace torv::kest::script
