/*
 * Applies HEADER values gathered during the read, once the tables exist, and reads drawing
 * properties from OBJECTS. applyHeaderSettings sets the current table entries first, then the
 * dimension variables, then the current UCS. This order matters because the dimension step checks
 * the current dimension style's name to decide whether header values become overrides.
 * readDrawingPropertiesObject maps group codes to title, subject, author and keywords, depending
 * on which object type carries them.
 */
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "dxf_finishing.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"

// The HEADER values that name table entries, applied once the tables are
// read, and the drawing properties of the OBJECTS section.
namespace torv::io::dxf {
namespace {

// With DIMSCALE, the header values that a file of this program (it
// registers "TORV_DIM" and has no $ACADMAINTVER) meant for every style.
constexpr std::array<std::string_view, 11> dimOverrideAllStyleNames = {
    "DIMDLE", "DIMCEN", "DIMTSZ", "DIMATFIT", "DIMTMOVE", "DIMLUNIT", "DIMFRAC", "DIMAUNIT", "DIMADEC", "DIMTOH", "DIMTOFL",
};

// Matches DIMSCALE plus the eleven listed names, exactly and case-sensitively.
bool appliesToEveryStyle(std::string_view name) {
  if (name == "DIMSCALE") return true;
  for (const std::string_view listed : dimOverrideAllStyleNames) {
    if (name == listed) return true;
  }
  return false;
}

void applyCurrentEntries(engine::Drawing& drawing, const DxfReadState& state) {
  if (!state.currentLayerName.empty()) drawing.layers.setCurrent(state.currentLayerName);
  if (!state.currentTextStyleName.empty()) drawing.textStyles.setCurrent(state.currentTextStyleName);
  if (!state.currentLinetypeName.empty()) drawing.linetypes.setCurrent(state.currentLinetypeName);
  if (!state.currentDimStyleName.empty()) drawing.dimStyles.setCurrent(state.currentDimStyleName);
}

// Takes the every-style values out of the list and applies them to every
// style.
void applyValuesToEveryStyle(engine::Drawing& drawing, DxfReadState& state) {
  engine::DimValueMap values;
  std::vector<std::pair<std::string, double>> rest;
  // Entries that do not apply to every style keep their order in `rest`. For a name repeated in
  // the list, the later value wins in the map.
  for (auto& entry : state.headerDimValues) {
    if (appliesToEveryStyle(entry.first)) {
      values[entry.first] = entry.second;
    } else {
      rest.push_back(std::move(entry));
    }
  }
  state.headerDimValues = std::move(rest);
  if (values.empty()) return;
  for (auto& [name, style] : drawing.dimStyles.records) *style = engine::withValueOverrides(*style, values);
}

bool isListedName(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

void applyDimensionVariables(engine::Drawing& drawing, DxfReadState& state) {
  // The every-style values are taken out only for a file that registered "TORV_DIM" and had no
  // $ACADMAINTVER.
  if (state.dimAppIdSeen && !state.maintenanceVersionSeen) applyValuesToEveryStyle(drawing, state);
  for (const auto& [name, value] : state.headerDimValues) {
    if (isListedName(state.headerDimIntNames, name)) {
      // Integer variables truncate toward zero, so 2.7 becomes 2, and NaN or infinity becomes 0.
      drawing.setIntVariable(name, std::isfinite(value) ? static_cast<std::int32_t>(std::trunc(value)) : 0);
    } else {
      drawing.setRealVariable(name, value);
    }
  }
  for (const auto& [name, text] : state.headerDimTexts) drawing.setStringVariable(name, text);
  // A style the file did not define holds the header's values as its own;
  // a style it defined keeps them as overrides.
  if (!state.dimStyleNamesRead.contains(core::asciiLower(drawing.dimStyles.currentName))) {
    drawing.dimStyles.applyOverrides();
  }
}

std::optional<math::Vector3> unitAxis(const std::optional<math::Vector3>& axis) {
  // A missing, near-zero or NaN axis gives none, so the UCS keeps its current axis.
  if (!axis || !(axis->length() > 1e-12)) return std::nullopt;
  return axis->normalized();
}

void applyCurrentUcs(engine::Drawing& drawing, const DxfReadState& state) {
  // Nothing changes unless the header gave an origin or an axis. A name is matched ignoring case
  // and takes the spelling in ucsList. An ortho view from 1 to 6 then replaces that name.
  if (!state.ucsOrigin && !state.ucsXAxis && !state.ucsYAxis) return;
  engine::Ucs ucs = drawing.currentUcs();
  if (!state.ucsName.empty()) {
    for (const auto& [name, record] : drawing.ucsList) {
      if (core::sameIgnoringAsciiCase(name, state.ucsName)) {
        ucs.name = name;
        break;
      }
    }
  }
  if (state.ucsOrigin) ucs.origin = *state.ucsOrigin;
  if (const auto x = unitAxis(state.ucsXAxis)) ucs.xAxis = *x;
  if (const auto y = unitAxis(state.ucsYAxis)) ucs.yAxis = *y;
  if (state.ucsOrthoView >= 1 && state.ucsOrthoView <= 6) {
    ucs.baseType = state.ucsOrthoView;
    ucs.name = orthoViewName(state.ucsOrthoView);
  }
  drawing.setCurrentUcs(ucs);
}

void setDrawingProperty(engine::Drawing& drawing, int field, const std::string& text) {
  if (field == 0) drawing.setTitle(text);
  if (field == 1) drawing.setSubject(text);
  if (field == 2) drawing.setAuthor(text);
  if (field == 3) drawing.setKeywords(text);
}

// The field each code sets: 0 title, 1 subject, 2 author, 3 keywords.
int propertyField(const std::array<std::int32_t, 4>& codes, std::int32_t code) {
  for (int field = 0; field < 4; ++field) {
    if (codes[static_cast<std::size_t>(field)] == code) return field;
  }
  return -1;
}

bool isPropertiesCookie(const std::vector<engine::RawGroup>& pairs) {
  for (const engine::RawGroup& pair : pairs) {
    // Needs a group with code 1 whose value is exactly "DWGPROPS COOKIE".
    if (pair.code == 1 && pair.value == "DWGPROPS COOKIE") return true;
  }
  return false;
}

}  // namespace

void applyHeaderSettings(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  applyCurrentEntries(drawing, state);
  applyDimensionVariables(drawing, state);
  applyCurrentUcs(drawing, state);
}

void readDrawingPropertiesObject(std::string_view type, const std::vector<engine::RawGroup>& pairs,
                                 engine::Drawing& drawing) {
  std::array<std::int32_t, 4> codes{};
  // The cookie maps code 2 to title, 3 to subject, 4 to author and 7 to keywords. SUMMARYINFO maps
  // codes 1 to 4 in that order. A code that appears more than once keeps its last value.
  if (type == "XRECORD" && isPropertiesCookie(pairs)) {
    codes = {2, 3, 4, 7};
  } else if (type == "SUMMARYINFO") {
    codes = {1, 2, 3, 4};
  } else {
    return;
  }
  for (const engine::RawGroup& pair : pairs) {
    const int field = propertyField(codes, pair.code);
    if (field >= 0) setDrawingProperty(drawing, field, pair.value);
  }
}

}  // namespace torv::io::dxf
