/*
 * Routes system variables by name. Process-wide ones go to the shared process store, and LIMCHECK,
 * CECOLOR, LUNITS and LUPREC go to drawing fields. Dimension variables and dimension-style
 * references become overrides on the current dimension style, and the rest live in the drawing's
 * int, real and string maps. The constructor fills the maps with defaults, then hands each
 * process-wide entry to the shared store and erases it locally. Setters count a modification when
 * the value differs, except for view-only names.
 */
#include "torv/engine/drawing.hpp"

#include <algorithm>
#include <cmath>

#include "rounding.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/system_variables.hpp"

namespace torv::engine {
namespace {

// Names served by drawing fields rather than the maps, which hasVariable therefore reports as
// present.
bool isFieldVariable(std::string_view name) {
  return name == "LIMCHECK" || name == "CECOLOR" || name == "LUNITS" || name == "LUPREC";
}

bool isUnitsVariable(std::string_view name) { return name == "LUNITS" || name == "LUPREC"; }

bool isDimVariable(std::string_view name) { return dimVariableField(name) != nullptr; }

// LUNITS numbers scientific 1 and decimal 2; the drawing keeps the two the
// other way round. The swap is its own inverse.
std::int32_t swapDecimalAndScientific(std::int32_t format) {
  // Other values pass through unchanged: 3 stays 3, while 1 becomes 2.
  return format == 1 ? 2 : format == 2 ? 1 : format;
}

// NaN on either side differs.
bool differs(double a, double b) { return !(a == b); }

struct IntDefault {
  const char* name;
  std::int32_t value;
};

// Kept in the drawing, then the process-wide ones that the constructor
// hands over to the shared store.
constexpr IntDefault kIntDefaults[] = {
    {"ANNOALLVISIBLE", 1}, {"ANNOAUTOSCALE", 0}, {"VIEWUPDATEAUTO", 1}, {"SOLIDHIST", 0},
    {"SURFACEMODELINGMODE", 0}, {"SURFACEASSOCIATIVITY", 1}, {"DEFAULTGIZMO", 0}, {"TILEMODE", 1},
    {"UCSVP", 1}, {"UCSFOLLOW", 0}, {"PERSPECTIVE", 0}, {"3DOSMODE", 11}, {"ATTMODE", 1}, {"SURFTAB1", 6},
    {"SURFTAB2", 6}, {"SMOOTHMESHCONVERT", 0}, {"MESHTYPE", 1}, {"MAXACTVP", 64}, {"SPLINETYPE", 6},
    {"ISOLINES", 4}, {"SPLINESEGS", 8}, {"TEXTQLTY", 50}, {"VISRETAIN", 1}, {"PROXYGRAPHICS", 1},
    {"SORTENTS", 127}, {"FILLMODE", 1}, {"VIEWRES", 1000}, {"IMAGEFRAME", 1}, {"GRIDMAJOR", 5},
    {"PSLTSCALE", 1}, {"MSLTSCALE", 1},
    {"DIVMESHBOXLENGTH", 3}, {"DIVMESHBOXWIDTH", 3}, {"DIVMESHBOXHEIGHT", 3}, {"DIVMESHCONEAXIS", 8},
    {"DIVMESHCONEHEIGHT", 3}, {"DIVMESHCONEBASE", 3}, {"DIVMESHCYLAXIS", 8}, {"DIVMESHCYLHEIGHT", 3},
    {"DIVMESHCYLBASE", 3}, {"DIVMESHPYRBASE", 3}, {"DIVMESHPYRHEIGHT", 3}, {"DIVMESHPYRLENGTH", 3},
    {"DIVMESHSPHEREAXIS", 12}, {"DIVMESHSPHEREHEIGHT", 6}, {"DIVMESHTORUSPATH", 8}, {"DIVMESHTORUSSECTION", 8},
    {"DIVMESHWEDGEBASE", 3}, {"DIVMESHWEDGEHEIGHT", 3}, {"DIVMESHWEDGELENGTH", 4}, {"DIVMESHWEDGESLOPE", 3},
    {"DIVMESHWEDGEWIDTH", 3}, {"SMOOTHMESHMAXLEV", 4}, {"SMOOTHMESHGRID", 3}, {"SMOOTHMESHMAXFACE", 1000000},
    {"FACETERSMOOTHLEV", 1},
    {"ISAVEBAK", 1}, {"SAVETIME", 10}, {"SCROLLBAR", 1}, {"UCSORTHO", 1}, {"NAVVCUBEDISPLAY", 3}, {"NAVBAR", 1},
    {"GRIPS", 1}, {"HIGHLIGHT", 1}, {"PICKADD", 2}, {"AUTOSNAP", 63}, {"ZOOMFACTOR", 60}, {"SELECTIONAREA", 1},
    {"SELECTIONAREAOPACITY", 25}, {"WINDOWAREACOLOR", 150}, {"CROSSINGAREACOLOR", 100}, {"DYNMODE", 3},
    {"APERTURE", 10}, {"GRIPSIZE", 5}, {"GRIPOBJLIMIT", 100}, {"CURSORSIZE", 5}, {"MBUTTONPAN", 1},
    {"DBLCLKEDIT", 1},
};

}  // namespace

void Drawing::fillDefaultVariables() {
  // emplace keeps any value already in a map, so defaults only fill gaps.
  for (const IntDefault& d : kIntDefaults) intVariables.emplace(d.name, d.value);
  for (const auto& [name, value] : {std::pair{"LENSLENGTH", 50.0}, {"FACETRES", 0.5}, {"LTSCALE", 1.0},
                                    {"CELTSCALE", 1.0}, {"UCSAXISANG", 90.0}, {"POLARANG", 90.0}})
    realVariables.emplace(name, value);
  stringVariables.emplace("CANNOSCALE", "1:1");
}

void Drawing::adoptProcessDefaults() {
  ProcessVariables& store = processVariables();
  // Each process-wide entry is passed to the store and then erased, so only drawing-local names
  // stay in the maps.
  std::erase_if(intVariables, [&store](const auto& entry) {
    if (!isProcessVariable(entry.first)) return false;
    store.adoptInt(entry.first, entry.second);
    return true;
  });
  std::erase_if(realVariables, [&store](const auto& entry) {
    if (!isProcessVariable(entry.first)) return false;
    store.adoptReal(entry.first, entry.second);
    return true;
  });
  std::erase_if(stringVariables, [&store](const auto& entry) {
    if (!isProcessVariable(entry.first)) return false;
    store.adoptString(entry.first, entry.second);
    return true;
  });
}

void Drawing::noteVariableChanged(std::string_view name, bool changed) {
  // View-only names never count, even when their value changed.
  if (changed && !isViewOnlyVariable(name)) ++modificationCount;
}

bool Drawing::hasVariable(std::string_view name) const {
  // For process-wide names, presence is judged by the store's int value alone.
  if (isProcessVariable(name)) return processVariables().intValue(name).has_value();
  if (isFieldVariable(name) || isDimVariable(name)) return true;
  return intVariables.contains(std::string(name));
}

std::int32_t Drawing::intVariable(std::string_view name) const {
  if (isProcessVariable(name)) return processVariables().intValue(name).value_or(0);
  if (name == "LIMCHECK") return limitsCheck ? 1 : 0;
  if (name == "CECOLOR") {
    // ByLayer reads as 256 and ByBlock as 0. Every other method, RGB included, returns the stored
    // index.
    if (currentColor.method == ColorMethod::ByLayer) return 256;
    if (currentColor.method == ColorMethod::ByBlock) return 0;
    return currentColor.index;
  }
  if (name == "LUNITS") return swapDecimalAndScientific(linearUnits);
  if (name == "LUPREC") return linearPrecision;
  // The dimension value is rounded. A value roundedInt refuses reads as 0.
  if (isDimVariable(name)) return roundedInt(dimVariableValue(name)).value_or(0);
  const auto found = intVariables.find(std::string(name));
  return found == intVariables.end() ? 0 : found->second;
}

void Drawing::setIntVariable(std::string_view name, std::int32_t value) {
  if (isProcessVariable(name)) {
    processVariables().setInt(name, value);
    return;
  }
  // Counted before the value is checked: a refused CECOLOR or LUNITS that
  // differs still counts.
  noteVariableChanged(name, !hasVariable(name) || intVariable(name) != value);
  if (name == "LIMCHECK") {
    limitsCheck = value != 0;
  } else if (name == "CECOLOR") {
    // Values outside 0 to 256 leave the colour unchanged.
    if (value == 0) currentColor = Color::byBlock();
    else if (value == 256) currentColor = Color::byLayer();
    else if (value >= 1 && value <= 255) currentColor = Color::fromIndex(static_cast<std::uint8_t>(value));
  } else if (isUnitsVariable(name)) {
    setUnitsVariable(name, value);
  } else if (isDimVariable(name)) {
    setDimVariable(name, value);
  } else {
    // Any other name is stored, and created if new.
    intVariables[std::string(name)] = value;
  }
}

void Drawing::setUnitsVariable(std::string_view name, std::int32_t value) {
  if (name == "LUPREC") {
    // LUPREC is clamped: 12 stores 8, and -1 stores 0.
    linearPrecision = static_cast<std::uint8_t>(std::clamp(value, 0, 8));
  } else if (value >= 1 && value <= 5) {
    linearUnits = static_cast<std::uint8_t>(swapDecimalAndScientific(value));
  }
}

double Drawing::realVariable(std::string_view name) const {
  if (isProcessVariable(name)) return processVariables().realValue(name).value_or(0.0);
  // Units names read as their int values, so LUNITS comes back in its unswapped numbering.
  if (isUnitsVariable(name)) return intVariable(name);
  if (isDimVariable(name)) return dimVariableValue(name);
  if (name == "MLEADERSCALE") {
    const MLeaderStyle* style = mleaderStyles.current();
    // With no current multileader style the scale reads as 1.
    return style ? style->scaleFactor : 1.0;
  }
  const auto found = realVariables.find(std::string(name));
  return found == realVariables.end() ? 0.0 : found->second;
}

void Drawing::setRealVariable(std::string_view name, double value) {
  if (isProcessVariable(name)) {
    processVariables().setReal(name, value);
    return;
  }
  // For routed names the old value is read through realVariable. For map names an absent entry
  // always counts as a change.
  const bool routed = isUnitsVariable(name) || isDimVariable(name) || name == "MLEADERSCALE";
  const auto stored = realVariables.find(std::string(name));
  noteVariableChanged(name, routed ? differs(realVariable(name), value)
                                   : stored == realVariables.end() || differs(stored->second, value));
  if (isUnitsVariable(name)) {
    // A value roundedInt refuses leaves the units unchanged, although the change was already
    // counted.
    if (auto rounded = roundedInt(value)) setUnitsVariable(name, *rounded);
  } else if (isDimVariable(name)) {
    setDimVariable(name, value);
  } else if (name == "MLEADERSCALE") {
    // With no current multileader style the value is dropped.
    if (MLeaderStyle* style = mleaderStyles.current()) style->scaleFactor = value;
  } else {
    realVariables[std::string(name)] = value;
  }
}

std::string Drawing::stringVariable(std::string_view name) const {
  if (isProcessVariable(name)) return processVariables().stringValue(name).value_or(std::string());
  if (isDimStyleReferenceVariable(name))
    return dimStyles.current() ? dimStyles.effectiveCurrent().referenceValue(name) : "";
  const auto found = stringVariables.find(std::string(name));
  return found == stringVariables.end() ? std::string() : found->second;
}

void Drawing::setStringVariable(std::string_view name, std::string text) {
  if (isProcessVariable(name)) {
    processVariables().setString(name, std::move(text));
    return;
  }
  const bool reference = isDimStyleReferenceVariable(name);
  // Reference names are never treated as absent; they compare against the style's current text.
  const bool absent = !reference && !stringVariables.contains(std::string(name));
  noteVariableChanged(name, absent || stringVariable(name) != text);
  if (!reference) {
    stringVariables[std::string(name)] = std::move(text);
    return;
  }
  const DimStyle* style = dimStyles.current();
  if (!style) return;
  // When the reference does not resolve, the style and its overrides stay as they were.
  std::optional<std::string> resolved = resolveDimStyleReference(*this, name, text);
  if (!resolved) return;
  DimStyle effective = dimStyles.effectiveCurrent();
  effective.setText(name, std::move(*resolved));
  // The text overrides are replaced as a whole by what textOverridesBetween derives from the
  // stored style and the edited copy.
  dimStyles.setTextOverrides(textOverridesBetween(*style, effective));
}

bool Drawing::hasRealVariable(std::string_view name) const {
  if (isProcessVariable(name)) return processVariables().realValue(name).has_value();
  // Dimension variables and MLEADERSCALE always count as present, even with no current style.
  if (isDimVariable(name) || name == "MLEADERSCALE") return true;
  return realVariables.contains(std::string(name));
}

double Drawing::dimVariableValue(std::string_view name) const {
  // With no current dimension style, every dimension variable reads 0.
  return dimStyles.current() ? dimStyles.effectiveCurrent().value(name) : 0.0;
}

void Drawing::setDimVariable(std::string_view name, double value) {
  const DimStyle* style = dimStyles.current();
  if (!style) return;
  DimStyle effective = dimStyles.effectiveCurrent();
  effective.setValue(name, value);
  // The value overrides are replaced as a whole by valueDifferences of the stored style and the
  // edited copy. With no current style, the set is ignored.
  dimStyles.setValueOverrides(valueDifferences(*style, effective));
}

}  // namespace torv::engine
