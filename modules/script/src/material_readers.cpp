/*
 * Converts between design records and Python dicts for mass properties, materials and appearances.
 * Outgoing values are divided by the design's length and mass factors and rounded to 15 digits.
 * Incoming dicts are applied key by key to a base record, and an unknown key raises.
 * materialValueTable drives both materialDict and materialFrom, so the physical keys are the same
 * in both directions.
 */
#include "material_readers.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "conversions.hpp"
#include "torv/model/appearance_presets.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

double massFactor(const model::Design& design) {
  const auto* unit = design.settings.units.mass;
  // toBase(1.0) is the base amount in one design mass unit; with no mass unit set, the factor is
  // 1.
  return unit ? unit->toBase(1.0) : 1.0;
}

namespace {

py::object optionalFloat(const std::optional<double>& value) {
  // An empty optional becomes None rather than 0.
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

// Each component is divided and then rounded. Principal axes pass a divisor of 1 because they are
// directions.
py::tuple rounded(const math::Vector3& v, double divisor) {
  return py::make_tuple(params::roundTo15Digits(v.x / divisor), params::roundTo15Digits(v.y / divisor),
                        params::roundTo15Digits(v.z / divisor));
}

// The nine values are read row by row, so row 1 is elements 3, 4 and 5.
py::tuple tensorTuple(const std::array<double, 9>& tensor, double divisor) {
  py::list rows;
  for (int r = 0; r < 3; ++r)
    rows.append(py::make_tuple(params::roundTo15Digits(tensor[3 * r] / divisor),
                               params::roundTo15Digits(tensor[3 * r + 1] / divisor),
                               params::roundTo15Digits(tensor[3 * r + 2] / divisor)));
  return py::tuple(rows);
}

void addMassKeys(py::dict& out, const model::Design& design, const std::optional<model::MassData>& massData) {
  static constexpr const char* keys[] = {"mass", "centre_of_mass", "inertia", "inertia_at_origin",
                                         "principal_moments", "principal_axes"};
  // Without mass data, all six keys are still present as None, so the dict has the same keys
  // either way.
  if (!massData) {
    for (const char* key : keys) out[key] = py::none();
    return;
  }
  const auto& m = *massData;
  const double M = massFactor(design);
  const double F = lengthFactor(design);
  // Inertia scales as mass times length squared. With M = 2 and F = 10, inertiaUnit is 200, so a
  // stored 4000 is reported as 20.
  const double inertiaUnit = M * F * F;
  out["mass"] = params::roundTo15Digits(m.mass / M);
  out["centre_of_mass"] = pointTuple(design, m.centreOfMass);
  out["inertia"] = tensorTuple(m.inertia, inertiaUnit);
  out["inertia_at_origin"] = tensorTuple(m.inertiaAtOrigin, inertiaUnit);
  out["principal_moments"] = py::make_tuple(params::roundTo15Digits(m.principalMoments[0] / inertiaUnit),
                                            params::roundTo15Digits(m.principalMoments[1] / inertiaUnit),
                                            params::roundTo15Digits(m.principalMoments[2] / inertiaUnit));
  out["principal_axes"] =
      py::make_tuple(rounded(m.principalAxes[0], 1), rounded(m.principalAxes[1], 1), rounded(m.principalAxes[2], 1));
}

// An int from 0 to 2^32 - 1; a float or anything out of range fails as the
// binding library's conversions do.
std::uint32_t colourArg(const py::handle& value) { return value.cast<std::uint32_t>(); }

bool fromZeroToOne(double x) { return x >= 0 && x <= 1; }  // false for NaN

}  // namespace

py::dict massPropertiesDict(const model::Design& design, const model::PhysicalProperties& properties) {
  const double F = lengthFactor(design);
  py::dict out;
  out["bodies"] = properties.bodies;
  // Volume divides by F cubed and area by F squared; with F = 10, a volume of 1000 reads as 1.
  out["volume"] = params::roundTo15Digits(properties.volume / (F * F * F));
  out["area"] = params::roundTo15Digits(properties.area / (F * F));
  out["centroid"] = pointTuple(design, properties.centroid);
  // Empty bounds give None; otherwise the result is a (min, max) pair of points.
  if (properties.bounds.isEmpty())
    out["bounds"] = py::none();
  else
    out["bounds"] = py::make_tuple(pointTuple(design, properties.bounds.min), pointTuple(design, properties.bounds.max));
  py::list without;
  // Bodies without a material are listed by name, and ids whose body can no longer be found are
  // skipped.
  for (auto id : properties.withoutMaterial)
    if (const auto* body = design.findBody(id)) without.append(body->name);
  out["without_material"] = without;
  addMassKeys(out, design, properties.massData);
  return out;
}

py::dict materialDict(const model::Material& material) {
  py::dict out;
  out["name"] = material.name;
  out["category"] = material.category;
  // One key per table row, read through its member pointer; an unset value gives None.
  for (const auto& value : model::materialValueTable)
    out[py::str(std::string(value.key))] = optionalFloat(material.*value.field);
  out["color"] = material.colour;
  out["metalness"] = material.metalness;
  out["roughness"] = material.roughness;
  return out;
}

model::Material materialFrom(const py::dict& values, model::Material base) {
  // The base is taken by value, so the caller's record is untouched. A raise on any key discards
  // the partly changed copy.
  for (auto [keyObject, value] : values) {
    const auto key = py::str(keyObject).cast<std::string>();
    bool physical = false;
    for (const auto& entry : model::materialValueTable) {
      if (entry.key != key) continue;
      physical = true;
      // None clears a physical value; anything else must cast to double, or pybind11's cast error
      // is raised.
      if (value.is_none())
        base.*entry.field = std::nullopt;
      else
        base.*entry.field = value.cast<double>();
    }
    if (physical) continue;
    // category takes str() of any value, so a number becomes its text.
    if (key == "category")
      base.category = py::str(value).cast<std::string>();
    else if (key == "color")
      base.colour = colourArg(value);
    else if (key == "metalness")
      base.metalness = value.cast<double>();
    else if (key == "roughness")
      base.roughness = value.cast<double>();
    else
      raiseScriptError("A material has no \"" + key +
                       "\" (it has: category, density, youngs_modulus, poissons_ratio, yield_strength, "
                       "ultimate_strength, thermal_expansion, thermal_conductivity, specific_heat, color, metalness, "
                       "roughness).");
  }
  return base;
}

py::dict appearanceDict(const model::Appearance& look) {
  py::dict out;
  out["color"] = look.rgb ? py::object(py::int_(*look.rgb)) : py::object(py::none());
  out["opacity"] = look.opacity;
  out["metalness"] = optionalFloat(look.metalness);
  out["roughness"] = optionalFloat(look.roughness);
  out["name"] = look.appearance.empty() ? py::object(py::none()) : py::object(py::str(look.appearance));
  return out;
}

namespace {

model::Appearance appearanceFromDict(const py::dict& values) {
  model::Appearance look;
  for (auto [keyObject, value] : values) {
    const auto key = py::str(keyObject).cast<std::string>();
    if (key == "color")
      look.rgb = value.is_none() ? std::nullopt : std::optional<std::uint32_t>(colourArg(value) & 0xFFFFFFu);
    else if (key == "opacity")
      look.opacity = value.cast<double>();
    else if (key == "metalness")
      look.metalness = value.is_none() ? std::nullopt : std::optional<double>(value.cast<double>());
    else if (key == "roughness")
      look.roughness = value.is_none() ? std::nullopt : std::optional<double>(value.cast<double>());
    else if (key == "name")
      look.appearance = value.is_none() ? std::string() : py::str(value).cast<std::string>();
    else
      raiseScriptError("An appearance has no \"" + key + "\" (it has: color, opacity, metalness, roughness, name).");
  }
  // The range is checked once, after every key has been read. An unset metalness or roughness
  // passes, while NaN fails.
  const bool inRange = fromZeroToOne(look.opacity) && (!look.metalness || fromZeroToOne(*look.metalness)) &&
                       (!look.roughness || fromZeroToOne(*look.roughness));
  if (!inRange) raiseScriptError("An appearance's opacity, metalness and roughness are from 0 to 1.");
  return look;
}

}  // namespace

model::Appearance appearanceFrom(const py::handle& value) {
  // None gives the default appearance.
  if (value.is_none()) return {};
  if (py::isinstance<py::str>(value)) {
    const auto name = value.cast<std::string>();
    // A string must name a preset exactly.
    if (auto preset = model::findAppearancePreset(name)) return *preset;
    raiseScriptError("There is no appearance \"" + name + "\" (quorvane.appearances() lists them).");
  }
  // A dict is read key by key; any other type raises with its repr in the message.
  if (py::isinstance<py::dict>(value)) return appearanceFromDict(py::reinterpret_borrow<py::dict>(value));
  raiseScriptError("An appearance is a name, a dict of color, opacity, metalness and roughness, or None - not " +
                   py::repr(value).cast<std::string>() + ".");
}

}  // namespace torv::kest::script
