/*
 * Defines linetypes and their table. A linetype stores its dash list and patternLength, the sum of
 * the dash magnitudes. A new table holds Continuous and the standard set, with ByLayer current.
 * ByLayer and ByBlock can be current without being records. define replaces a record of the same
 * name and keeps it current if it was.
 */
#include "torv/engine/linetype.hpp"

#include <cmath>

#include "named_table_impl.hpp"

namespace torv::engine {

template class NamedTable<Linetype>;

// Magnitudes are summed, so {0.5, -0.25, 0, -0.25} gives 1.0; a 0 entry adds nothing.
void Linetype::setPattern(std::vector<double> dashes) {
  pattern = std::move(dashes);
  patternLength = 0;
  for (double dash : pattern) patternLength += std::fabs(dash);
}

bool isByLayerOrByBlock(std::string_view name) noexcept {
  return equalsCaseFree(name, "ByLayer") || equalsCaseFree(name, "ByBlock");
}

// Continuous is added before the standard set and is not marked standard.
LinetypeTable::LinetypeTable() {
  add("Continuous")->description = "Solid line";
  addStandardLinetypes(*this);
  setCurrentName("ByLayer");
}

Linetype* LinetypeTable::define(std::string_view name, std::string description, const std::vector<double>& dashes,
                                std::vector<LinetypeElement>&& elements) {
  // An existing record is erased and added again, so its old description, elements and standard
  // mark are not kept. If it was current, currentName takes the new spelling so that it still
  // names the record.
  if (auto found = records.find(name); found != records.end()) {
    const bool wasCurrent = equalsCaseFree(found->first, currentName);
    records.erase(found);
    if (wasCurrent) currentName = std::string(name);
  }
  Linetype* linetype = add(name);
  linetype->description = std::move(description);
  linetype->setPattern(dashes);
  linetype->elements = std::move(elements);
  return linetype;
}

// Gives null and changes nothing when add yields no record.
Linetype* LinetypeTable::addStandard(std::string_view name, std::string description, std::vector<double> dashes) {
  Linetype* linetype = add(name);
  if (!linetype) return nullptr;
  linetype->standard = true;
  linetype->description = std::move(description);
  linetype->setPattern(std::move(dashes));
  return linetype;
}

// ByLayer and ByBlock are accepted without a record and stored in their canonical spelling. Every
// other name goes to NamedTable's check.
bool LinetypeTable::setCurrent(std::string_view name) {
  for (const char* inherited : {"ByLayer", "ByBlock"}) {
    if (equalsCaseFree(name, inherited)) {
      currentName = inherited;
      return true;
    }
  }
  return NamedTable<Linetype>::setCurrent(name);
}

void addStandardLinetypes(LinetypeTable& table) {
  struct Definition {
    const char* name;
    const char* description;
    std::vector<double> dashes;
  };
  const Definition standard[] = {
      {"Center", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
      {"Center2", "Center (.5x) __ _ __ _ __", {0.625, -0.125, 0.125, -0.125}},
      {"CenterX2", "Center (2x) ________ __ ________", {2.5, -0.5, 0.5, -0.5}},
      {"Dashed", "Dashed __ __ __ __ __ __", {0.5, -0.25}},
      {"Dashed2", "Dashed (.5x) _ _ _ _ _ _", {0.25, -0.125}},
      {"DashedX2", "Dashed (2x) ____ ____ ____", {1.0, -0.5}},
      {"Hidden", "Hidden __ __ __ __ __ __", {0.25, -0.125}},
      {"Hidden2", "Hidden (.5x) _ _ _ _ _ _", {0.125, -0.0625}},
      {"HiddenX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
      {"Phantom", "Phantom _____ _ _ _____", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
      {"Phantom2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
      {"PhantomX2", "Phantom (2x) __________ __ __ __________", {2.5, -0.5, 0.5, -0.5, 0.5, -0.5}},
      {"Dot", "Dot . . . . . . . .", {0, -0.25}},
      {"Dot2", "Dot (.5x) ........", {0, -0.125}},
      {"DotX2", "Dot (2x) .  .  .  .", {0, -0.5}},
      {"DashDot", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}},
      {"DashDot2", "Dash dot (.5x) _ . _ . _ .", {0.25, -0.125, 0, -0.125}},
      {"DashDotX2", "Dash dot (2x) ____ . ____ . ____", {1.0, -0.5, 0, -0.5}},
      {"Divide", "Divide ____ . . ____ . . ____", {0.5, -0.25, 0, -0.25, 0, -0.25}},
      {"Divide2", "Divide (.5x) __ . . __ . .", {0.25, -0.125, 0, -0.125, 0, -0.125}},
      {"DivideX2", "Divide (2x) ________ . . ________", {1.0, -0.5, 0, -0.5, 0, -0.5}},
      {"Border", "Border __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}},
      {"Border2", "Border (.5x) _ _ . _ _ .", {0.25, -0.125, 0.25, -0.125, 0, -0.125}},
      {"BorderX2", "Border (2x) ____ ____ . ____", {1.0, -0.5, 1.0, -0.5, 0, -0.5}},
  };
  for (const Definition& d : standard) table.addStandard(d.name, d.description, d.dashes);
}

}  // namespace torv::engine
