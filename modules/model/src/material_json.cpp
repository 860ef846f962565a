/*
 * Converts one Material to and from an ordered JSON object. Reading finds each key by a linear
 * scan and checks types one key at a time. It stops at the first bad value with a message naming
 * the material, then hands the result to checkMaterial. Writing leaves out an empty category and
 * absent values but always writes the colour, metalness and roughness. Colours travel as "#RRGGBB"
 * text, built by colourText and read by colourFromText.
 */
#include "torv/model/material_json.hpp"

#include <nlohmann/json.hpp>

namespace torv::kest::model {
namespace {

using core::refused;
using MaterialJson = nlohmann::ordered_json;

// A linear scan over the members that returns null when the key is absent, so callers treat a
// missing key as not given.
const MaterialJson* materialMember(const MaterialJson& object, std::string_view key) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == key) return &it.value();
  return nullptr;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0xRRGGBB from "#RRGGBB" in either case; nothing for any other text.
std::optional<std::uint32_t> colourFromText(const std::string& text) {
  // The text must be exactly a '#' and six more characters; "#abc", or text without the '#', gives
  // nothing.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t colour = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return std::nullopt;
    // Each digit shifts the earlier ones up four bits, so "#0A0B0C" ends as 0x0A0B0C.
    colour = colour << 4 | static_cast<std::uint32_t>(digit);
  }
  return colour;
}

}  // namespace

core::Result<Material> materialFromJson(const MaterialJson& value) {
  if (!value.is_object()) return refused("A material must be an object with a name");
  const MaterialJson* name = materialMember(value, "name");
  // An empty name is refused just like a missing one, so every material that is read has a
  // non-empty name.
  if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
    return refused("A material needs a name");
  Material m;
  m.name = name->get<std::string>();
  // Every later message starts with this prefix, which names the material so the bad entry can be
  // found in a list.
  const std::string prefix = "Material " + core::quoted(m.name) + ": ";
  if (const MaterialJson* category = materialMember(value, "category")) {
    if (!category->is_string()) return refused(prefix + "the category must be text");
    m.category = category->get<std::string>();
  }
  for (const MaterialValue& row : materialValueTable) {
    const MaterialJson* figure = materialMember(value, row.key);
    // A null value counts as not given, so a field written as null stays empty. Metalness and
    // roughness below get no such allowance: null there is refused.
    if (!figure || figure->is_null()) continue;
    if (!figure->is_number()) return refused(prefix + "the " + std::string(row.label) + " must be a number");
    m.*row.field = figure->get<double>();
  }
  if (const MaterialJson* color = materialMember(value, "color")) {
    // A colour that is not a string and text in the wrong form both end in the same refusal.
    auto colour = color->is_string() ? colourFromText(color->get<std::string>()) : std::nullopt;
    if (!colour) return refused(prefix + "the colour must be written \"#RRGGBB\"");
    m.colour = *colour;
  }
  for (auto [key, field] : {std::pair{"metalness", &Material::metalness}, std::pair{"roughness", &Material::roughness}}) {
    const MaterialJson* figure = materialMember(value, key);
    if (!figure) continue;
    if (!figure->is_number()) return refused(prefix + "the " + key + " must be a number");
    m.*field = figure->get<double>();
  }
  // Any further rules on the finished material are left to checkMaterial, whose result, refusal or
  // material, is returned as it is.
  return checkMaterial(std::move(m));
}

MaterialJson materialToJson(const Material& m) {
  MaterialJson out = MaterialJson::object();
  out["name"] = m.name;
  if (!m.category.empty()) out["category"] = m.category;
  for (const MaterialValue& row : materialValueTable)
    if (const std::optional<double>& figure = m.*row.field) out[std::string(row.key)] = *figure;
  out["color"] = colourText(m.colour);
  out["metalness"] = m.metalness;
  out["roughness"] = m.roughness;
  return out;
}

std::string colourText(std::uint32_t colour) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  // Writes six digits, from bits 23 down to 0, four bits at a time and in upper case, so 0x00FF10
  // becomes "#00FF10". Bits above 23 are dropped.
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(colour >> shift) & 0xF];
  return text;
}

}  // namespace torv::kest::model
