/*
 * Measures the physical properties of the root component, or of the one named by --component,
 * after regenerating the design if it needs it. propertiesOf gives lengths in millimetres and mass
 * in kilograms. These values are divided by MasspropsScales, taken from the design's units, before
 * text or JSON output, with volume and area divided by the cube and square of the length scale.
 * Mass is shown only when massData is present. Otherwise the text says how many bodies lack a
 * density and the JSON writes null.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/report_commands.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/model/design.hpp"
#include "torv/model/physical_properties.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/params/literal.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::headless {
namespace {

using MasspropsJson = nlohmann::ordered_json;

constexpr const char* kMasspropsUsage = "Usage: quorvane-cli massprops <design> [--component <name>] [--json]";

// A design always names its units; these stand in should a file not.
const params::Unit& masspropsLengthUnit(const model::Design& design) {
  return design.settings.units.length ? *design.settings.units.length : *params::millimetre();
}

const params::Unit& masspropsMassUnit(const model::Design& design) {
  return design.settings.units.mass ? *design.settings.units.mass : *params::kilogram();
}

// Among equal names the later component wins.
const model::Component& masspropsComponent(const model::Design& design, const Options& options, const std::string& word) {
  // Without --component the root component is measured.
  if (!options.component) return *design.findComponent(design.root);
  const model::Component* chosen = nullptr;
  // The loop does not stop at a match, which is how the last component with that name ends up
  // chosen.
  for (const model::Component& c : design.components)
    if (c.name == *options.component) chosen = &c;
  // The message names the design word as it was typed.
  if (!chosen) throw Failure("There is no component \"" + *options.component + "\" in " + word + ".");
  return *chosen;
}

struct MasspropsScales {
  double length;  // mm in one length unit
  double mass;    // kg in one mass unit
};

void writeMasspropsText(std::ostream& out, const model::Design& design, const std::string& name,
               const model::PhysicalProperties& p, MasspropsScales s) {
  const params::Unit& length = masspropsLengthUnit(design);
  const std::string unit(length.name);
  out << "Component: " << name << "\n"
      << "Bodies:    " << p.bodies << "\n"
      << "Volume:    " << displayNumber(p.volume / (s.length * s.length * s.length)) << " " << unit << "^3\n"
      << "Area:      " << displayNumber(p.area / (s.length * s.length)) << " " << unit << "^2\n"
      << "Centroid:  " << pointText(p.centroid, length) << "\n";
  // An empty bounding box prints no Bounds line; the JSON form likewise leaves out the key.
  if (!p.bounds.isEmpty())
    out << "Bounds:    " << pointText(p.bounds.min, length) << " to " << pointText(p.bounds.max, length) << "\n";
  if (!p.massData) {
    // Counts the bodies that have no material, with the verb agreeing with the count.
    out << "Mass:      unknown (" << counted(p.withoutMaterial.size(), "body has", "bodies have") << " no density)\n";
    return;
  }
  out << "Mass:      " << displayNumber(p.massData->mass / s.mass) << " " << masspropsMassUnit(design).name << "\n";
}

MasspropsJson masspropsPointJson(const math::Vector3& point, double length) {
  // Each coordinate is divided by the length scale and then passed through roundTo15Digits.
  return MasspropsJson::array({params::roundTo15Digits(point.x / length), params::roundTo15Digits(point.y / length),
                      params::roundTo15Digits(point.z / length)});
}

MasspropsJson propertiesJson(const model::Design& design, const std::string& name, const model::PhysicalProperties& p,
                    MasspropsScales s) {
  MasspropsJson doc{{"component", name},
           {"bodies", p.bodies},
           {"volume", params::roundTo15Digits(p.volume / (s.length * s.length * s.length))},
           {"area", params::roundTo15Digits(p.area / (s.length * s.length))},
           {"centroid", masspropsPointJson(p.centroid, s.length)},
           {"units", MasspropsJson{{"length", std::string(masspropsLengthUnit(design).name)},
                          {"mass", std::string(masspropsMassUnit(design).name)}}}};
  if (!p.bounds.isEmpty())
    doc["bounds"] = MasspropsJson{{"min", masspropsPointJson(p.bounds.min, s.length)}, {"max", masspropsPointJson(p.bounds.max, s.length)}};
  // The mass key is always present: a number in the design's mass unit, or null when the mass is
  // unknown.
  doc["mass"] = p.massData ? MasspropsJson(params::roundTo15Digits(p.massData->mass / s.mass)) : MasspropsJson(nullptr);
  return doc;
}

}  // namespace

int masspropsCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& word = designWord(options, kMasspropsUsage);
  model::Design design(model::featureRegistry());
  (void)openDesign(design, word, err);
  // Regenerates only when needsRegen says so, so a design that is already current is measured as
  // loaded.
  if (design.needsRegen()) (void)model::regenerate(design, model::RegenOptions{});
  const model::Component& component = masspropsComponent(design, options, word);
  auto measured = model::propertiesOf(design, component.id, true);
  if (core::isError(measured)) throw Failure(core::errorOf(measured).message);
  const model::PhysicalProperties& p = core::valueOf(measured);
  // toBase(1.0) gives millimetres per length unit and kilograms per mass unit, for example 10 for
  // centimetres and 0.001 for grams.
  const MasspropsScales scales{masspropsLengthUnit(design).toBase(1.0), masspropsMassUnit(design).toBase(1.0)};
  if (options.json)
    writeJson(out, propertiesJson(design, component.name, p, scales));
  else
    writeMasspropsText(out, design, component.name, p, scales);
  // Returns 0 even when the mass is unknown.
  return 0;
}

}  // namespace torv::kest::headless
