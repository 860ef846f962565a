// A symbol's description: its kind's name, the geometric characteristics
// and the JSON its record keeps.

#include <nlohmann/json.hpp>

#include "torv/drawing/symbols.hpp"

namespace torv::kest::drawing {
namespace {

// Written as the array [x, y].
nlohmann::ordered_json pairJson(math::Vector2 v) { return nlohmann::ordered_json::array({v.x, v.y}); }

math::Vector2 pairOf(const nlohmann::json& value) {
  // Anything but an array of exactly two numbers reads as (0,0).
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return {0, 0};
  return {value[0].get<double>(), value[1].get<double>()};
}

// Unknown names, and "note", give a note.
SymbolKind kindNamed(const std::string& name) {
  if (name == "tolerance") return SymbolKind::tolerance;
  if (name == "datum") return SymbolKind::datum;
  if (name == "surface_texture") return SymbolKind::surfaceTexture;
  return SymbolKind::note;
}

// A missing role defaults to "on" in the parser, but an unrecognised one gives end.
Anchor::Role symbolRoleNamed(const std::string& name) {
  if (name == "center") return Anchor::Role::center;
  if (name == "curve") return Anchor::Role::curve;
  if (name == "on") return Anchor::Role::on;
  return Anchor::Role::end;
}

}  // namespace

std::string symbolKindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::tolerance: return "tolerance";
    case SymbolKind::datum: return "datum";
    case SymbolKind::surfaceTexture: return "surface_texture";
    default: return "note";
  }
}

// The order is significant: a name's index is the code stored in tolerance rows.
const std::vector<std::string>& characteristicNames() {
  static const std::vector<std::string> names{
      "position",    "concentricity", "symmetry",        "parallelism",  "perpendicularity",
      "angularity",  "cylindricity",  "flatness",        "circularity",  "straightness",
      "profile_surface", "profile_line", "circular_runout", "total_runout"};
  return names;
}

std::string symbolSpecToJson(const SymbolSpec& description) {
  // Ordered JSON keeps insertion order, so the dump always begins with kind then place.
  nlohmann::ordered_json out;
  out["kind"] = symbolKindName(description.kind);
  out["place"] = pairJson(description.place);
  if (description.anchor) {
    nlohmann::ordered_json anchor;
    anchor["view"] = description.anchor->view;
    anchor["curve"] = description.anchor->curve;
    anchor["role"] = roleKey(description.anchor->role);
    anchor["at"] = pairJson(description.anchor->at);
    out["anchor"] = std::move(anchor);
  }
  // Empty sheet and text are left out, and the parser reads missing ones back as empty.
  if (!description.sheet.empty()) out["sheet"] = description.sheet;
  if (!description.text.empty()) out["text"] = description.text;
  // Frame settings are written only for tolerance symbols, and removal only for surface texture.
  if (description.kind == SymbolKind::tolerance) {
    nlohmann::ordered_json frame;
    frame["characteristic"] = description.characteristic;
    frame["tolerance"] = description.tolerance;
    frame["diameter"] = description.diameter;
    frame["modifier"] = description.modifier;
    frame["datums"] = description.datums;
    out["frame"] = std::move(frame);
  }
  if (description.kind == SymbolKind::surfaceTexture) out["removal"] = description.removal;
  return out.dump();
}

std::optional<SymbolSpec> symbolSpecFromJson(const std::string& text) {
  // Parsing without exceptions: bad text yields a non-object, which gives no description.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  SymbolSpec description;
  // value() throws the library's type error for a member of the wrong type.
  description.kind = kindNamed(json.value("kind", std::string("note")));
  description.place = pairOf(json.value("place", nlohmann::json()));
  if (const auto it = json.find("anchor"); it != json.end()) {
    const nlohmann::json& object = *it;
    Anchor anchor;
    anchor.view = object.value("view", std::string());
    anchor.curve = object.value("curve", std::string());
    anchor.role = symbolRoleNamed(object.value("role", std::string("on")));
    anchor.at = pairOf(object.value("at", nlohmann::json()));
    description.anchor = std::move(anchor);
  }
  description.sheet = json.value("sheet", std::string());
  description.text = json.value("text", std::string());
  if (const auto it = json.find("frame"); it != json.end()) {
    const nlohmann::json& frame = *it;
    description.characteristic = frame.value("characteristic", std::string());
    description.tolerance = frame.value("tolerance", std::string());
    description.diameter = frame.value("diameter", false);
    description.modifier = frame.value("modifier", std::string());
    if (const auto datums = frame.find("datums"); datums != frame.end()) {
      // Throws the library's error unless datums is an array of strings.
      description.datums = datums->get<std::vector<std::string>>();
    }
  }
  // A missing removal reads as "required", whatever the kind.
  description.removal = json.value("removal", std::string("required"));
  return description;
}

}  // namespace torv::kest::drawing
