#include "recipe_internal.hpp"

// The writer of design.json. Members go in a fixed order: the recipe hash
// and the design stamp are taken over the text, so the order is the format.
namespace torv::kest::model {
namespace {

using file_detail::kFormat;

std::string symbolOf(const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); }

Json settingsJson(const DesignSettings& s) {
  Json out = Json::object();
  out["length"] = symbolOf(s.units.length);
  out["angle"] = symbolOf(s.units.angle);
  out["mass"] = symbolOf(s.units.mass);
  out["time"] = symbolOf(s.units.time);
  out["precision"] = s.units.precision;
  out["materialLibrary"] = s.materialLibrary;
  out["drawingStandard"] = s.drawingStandard == DrawingStandard::asme ? "asme" : "iso";
  return out;
}

Json customJson(const std::map<std::string, std::string>& custom) {
  Json out = Json::object();
  for (const auto& [name, text] : custom) out[name] = text;  // the map's order: sorted by name
  return out;
}

Json propertiesJson(const Design& d) {
  Json out = Json::object();
  out["author"] = d.author;
  out["partNumber"] = d.properties.partNumber;
  out["description"] = d.properties.description;
  out["custom"] = customJson(d.properties.custom);
  return out;
}

Json dimensionJson(params::Dimension dimension) {
  Json out = Json::object();
  const std::pair<const char*, std::int8_t> powers[] = {
      {"length", dimension.length}, {"angle", dimension.angle}, {"mass", dimension.mass}, {"time", dimension.time}};
  for (const auto& [name, power] : powers)
    if (power != 0) out[name] = static_cast<int>(power);
  return out;
}

Json parameterJson(const params::Parameter& p) {
  Json out = Json::object();
  out["id"] = p.id;
  out["name"] = p.name;
  out["kind"] = p.kind == params::Parameter::user ? "user" : "model";
  out["dimension"] = dimensionJson(p.dimension);
  // The text as the user wrote it, also when it could not be read.
  out["expression"] = p.unreadText.empty() ? p.expression.text() : p.unreadText;
  if (p.unit) out["unit"] = std::string(p.unit->symbol);
  if (!p.comment.empty()) out["comment"] = p.comment;
  if (p.favourite) out["favourite"] = true;
  return out;
}

std::string dumpRecipe(const Json& document, Json::error_handler_t handler) {
  return document.dump(2, ' ', false, handler) + "\n";
}

}  // namespace

Json recipeJson(const Design& design) {
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["nextId"] = design.ids.value;
  doc["root"] = design.root.value;
  doc["settings"] = settingsJson(design.settings);
  doc["properties"] = propertiesJson(design);
  Json parameters = Json::array();
  for (const params::Parameter& p : design.parameters.parameters()) parameters.push_back(parameterJson(p));
  doc["parameters"] = std::move(parameters);
  file_detail::writeComponents(design, doc);
  file_detail::writeOccurrences(design, doc);
  file_detail::writeBodies(design, doc);
  file_detail::writeMaterials(design, doc);
  file_detail::writeFeatures(design, doc);
  file_detail::writeRelations(design, doc);
  return doc;
}

std::string file_detail::strictRecipeText(const Design& design) {
  return dumpRecipe(recipeJson(design), Json::error_handler_t::strict);
}

// A text of the design that is not UTF-8 cannot be written strictly; packing
// refuses it, and the text used only for comparing and stamping shows the
// bad bytes as U+FFFD instead of failing.
std::string recipeText(const Design& design) {
  Json doc = recipeJson(design);
  try {
    return dumpRecipe(doc, Json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return dumpRecipe(doc, Json::error_handler_t::replace);
  }
}

std::string recipeTextWithoutNextId(const Design& design) {
  std::string text = recipeText(design);
  if (text.size() < 8) return text;
  const std::size_t start = text.find("\"nextId\"");
  if (start == std::string::npos) return text;
  const std::size_t comma = text.find(',', start);
  if (comma == std::string::npos) return text;
  text.erase(start, comma - start);
  return text;
}

std::string textHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
  return out;
}

}  // namespace torv::kest::model
