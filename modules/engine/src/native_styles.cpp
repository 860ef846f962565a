/*
 * Converts text styles, linetypes and hatch patterns between the drawing's tables and JSON. The
 * converters in the engine namespace handle one record each. The readers and writers in the native
 * namespace walk the tables and the root's members. Writers leave out what reading gives back
 * anyway: near-default factors, plain dash elements, the Continuous linetype, and hatch patterns
 * that match the built-in library unchanged. Readers fill absent members with defaults through
 * memberOr and add records to the drawing's tables.
 */
#include <cmath>

#include "native_tables.hpp"
#include "table_json.hpp"

namespace torv::engine {
namespace {

// A member that must be an array when present; empty when absent.
const Json* styleArrayMember(const Json& object, std::string_view key) {
  if (!object.is_object()) failNotObject(object);
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

// A null array gives an empty list. Each element goes through jsonAs, with member naming the list
// for its failure.
std::vector<double> styleNumberList(const Json* array, std::string_view member) {
  std::vector<double> numbers;
  if (!array) return numbers;
  for (const Json& number : *array) numbers.push_back(jsonAs<double>(number, member));
  return numbers;
}

// All eight fields are written, whatever their values.
Json linetypeElementToJson(const LinetypeElement& e) {
  return {{"flags", e.flags}, {"shape", e.shape}, {"style", e.style}, {"scale", e.scale},
          {"rotation", e.rotation}, {"x", e.x}, {"y", e.y}, {"text", e.text}};
}

// Every field has a default, so a partial object still reads: scale defaults to 1, and every other
// field to zero or empty.
LinetypeElement linetypeElementFromJson(const Json& object) {
  LinetypeElement e;
  e.flags = memberOr<std::int32_t>(object, "flags", 0);
  e.shape = memberOr<std::int32_t>(object, "shape", 0);
  e.style = memberOr<std::string>(object, "style", "");
  e.scale = memberOr<double>(object, "scale", 1.0);
  e.rotation = memberOr<double>(object, "rotation", 0.0);
  e.x = memberOr<double>(object, "x", 0.0);
  e.y = memberOr<double>(object, "y", 0.0);
  e.text = memberOr<std::string>(object, "text", "");
  return e;
}

void applyLinetypeJson(Linetype& linetype, const Json& object) {
  linetype.setDescription(memberOr<std::string>(object, "description", ""));
  // A non-array pattern has to fail here, because styleArrayMember would quietly turn it into an
  // empty pattern.
  if (object.contains("pattern") && !object["pattern"].is_array()) failJsonType(object["pattern"], "array");
  linetype.setPattern(styleNumberList(styleArrayMember(object, "pattern"), "pattern"));
  // Description and standard reset to their defaults when absent. Elements, however, are replaced
  // only when an "elements" array is present; otherwise the linetype keeps the elements it had.
  linetype.standard = memberOr<bool>(object, "standard", false);
  const Json* elements = styleArrayMember(object, "elements");
  if (!elements) return;
  std::vector<LinetypeElement> list;
  for (const Json& element : *elements) list.push_back(linetypeElementFromJson(element));
  linetype.setElements(std::move(list));
}

math::Vector2 hatchPairOrZero(const Json& line, std::string_view key) {
  // A missing origin or delta reads as (0, 0).
  return pointFromMember(line, key, math::Vector2{});
}

}  // namespace

Json textStyleToJson(const TextStyle& style) {
  // fontFile is always written, even when empty. Height is written only when positive, and reads
  // back as 0 when absent.
  Json object = {{"name", style.name}, {"fontFile", style.fontFile}};
  if (!style.bigFontFile.empty()) object["bigFontFile"] = style.bigFontFile;
  if (style.height > 0) object["height"] = style.height;
  // Factors this near their defaults are taken as the defaults.
  if (std::fabs(style.widthFactor - 1) > 0.001) object["widthFactor"] = style.widthFactor;
  // Example: an oblique angle of 0.0005 is not written and reads back as 0.
  if (std::fabs(style.obliqueAngle) > 0.001) object["obliqueAngle"] = style.obliqueAngle;
  if (style.backward) object["backward"] = true;
  if (style.upsideDown) object["upsideDown"] = true;
  if (style.vertical) object["vertical"] = true;
  return object;
}

void applyJson(TextStyle& style, const Json& object) {
  // A missing font file falls back to "txt.shx". Every other member except bigFontFile resets to
  // its default when absent, overwriting what the style held before.
  style.fontFile = memberOr<std::string>(object, "fontFile", "txt.shx");
  // Written whenever set, so it is read back too; otherwise every save and
  // load would lose the style's big font.
  style.bigFontFile = memberOr<std::string>(object, "bigFontFile", style.bigFontFile);
  style.height = memberOr<double>(object, "height", 0.0);
  style.widthFactor = memberOr<double>(object, "widthFactor", 1.0);
  style.obliqueAngle = memberOr<double>(object, "obliqueAngle", 0.0);
  style.backward = memberOr<bool>(object, "backward", false);
  style.upsideDown = memberOr<bool>(object, "upsideDown", false);
  style.vertical = memberOr<bool>(object, "vertical", false);
}

// Elements whose flags are all 0 are plain dashes and are not written.
Json linetypeToJson(const Linetype& linetype) {
  Json object = {{"name", linetype.name}, {"pattern", linetype.pattern}};
  if (!linetype.description.empty()) object["description"] = linetype.description;
  if (linetype.standard) object["standard"] = true;
  // If any one element has nonzero flags, every element is written. Example: two dashes and one
  // element with flags 2 give all three under "elements".
  bool complex = false;
  for (const LinetypeElement& element : linetype.elements) complex = complex || element.flags != 0;
  if (!complex) return object;
  Json elements = Json::array();
  for (const LinetypeElement& element : linetype.elements) elements.push_back(linetypeElementToJson(element));
  object["elements"] = std::move(elements);
  return object;
}

// Origin and delta are written as two-element arrays, which pointFromMember reads back.
Json hatchPatternToJson(const HatchPattern& pattern) {
  Json lines = Json::array();
  for (const HatchPatternLine& line : pattern.lines)
    lines.push_back({{"angle", line.angle},
                     {"origin", {line.origin.x, line.origin.y}},
                     {"delta", {line.delta.x, line.delta.y}},
                     {"dashes", line.dashes}});
  Json object = {{"name", pattern.name}, {"lines", std::move(lines)}};
  if (!pattern.description.empty()) object["description"] = pattern.description;
  return object;
}

HatchPattern hatchPatternFromJson(const Json& object) {
  HatchPattern pattern;
  pattern.name = memberOr<std::string>(object, "name", "");
  pattern.description = memberOr<std::string>(object, "description", "");
  const Json* lines = styleArrayMember(object, "lines");
  // Without a lines array the pattern has no lines, and readHatchPatterns then drops it.
  if (!lines) return pattern;
  for (const Json& record : *lines) {
    HatchPatternLine line;
    line.angle = memberOr<double>(record, "angle", 0.0);
    line.origin = hatchPairOrZero(record, "origin");
    line.delta = hatchPairOrZero(record, "delta");
    line.dashes = styleNumberList(styleArrayMember(record, "dashes"), "dashes");
    pattern.lines.push_back(std::move(line));
  }
  return pattern;
}

}  // namespace torv::engine

namespace torv::io::native {
namespace {

using engine::jsonAs;
using engine::memberOr;

// Left out when the built-in library holds the same pattern under its name.
bool isBuiltInAsIs(const engine::HatchPattern& pattern, const engine::HatchPatternTable& builtIn) {
  const engine::HatchPattern* original = builtIn.find(pattern.name);
  // A pattern counts as built-in only if its name is found and both the description and the lines
  // match. A change in either one gets the pattern written.
  return original && original->description == pattern.description && original->sameLines(pattern);
}

void writeTextStyles(const engine::Drawing& d, Json& root) {
  Json styles = Json::array();
  // The member and "currentTextStyle" are written even when the table is empty.
  for (const auto& [name, style] : d.textStyles.records) styles.push_back(engine::textStyleToJson(*style));
  root["textStyles"] = std::move(styles);
  root["currentTextStyle"] = d.textStyles.currentName;
}

void writeLinetypes(const engine::Drawing& d, Json& root) {
  Json linetypes = Json::array();
  for (const auto& [name, linetype] : d.linetypes.records)
    if (!engine::equalsCaseFree(name, "Continuous")) linetypes.push_back(engine::linetypeToJson(*linetype));
  root["linetypes"] = std::move(linetypes);
  root["currentLinetype"] = d.linetypes.currentName;
}

void writeHatchPatterns(const engine::Drawing& d, Json& root) {
  // A freshly built HatchPatternTable serves as the built-in library to compare against.
  const engine::HatchPatternTable builtIn;
  Json patterns = Json::array();
  for (const engine::HatchPattern& pattern : d.hatchPatterns.patterns)
    if (!isBuiltInAsIs(pattern, builtIn)) patterns.push_back(engine::hatchPatternToJson(pattern));
  // The member is left out entirely when every pattern matches the built-in one.
  if (!patterns.empty()) root["hatchPatterns"] = std::move(patterns);
}

}  // namespace

// An empty name or exactly "Standard" reads over the default style; any
// other name already taken (letter case ignored) is skipped.
void readTextStyles(const Json& value, LoadContext& c) {
  for (const Json& record : value) {
    const std::string name = memberOr<std::string>(record, "name", "");
    engine::TextStyle* style = name.empty() || name == "Standard" ? c.drawing.textStyles.findByName("Standard")
                                                                  : c.drawing.textStyles.add(name);
    // Records apply in order, so a later record named Standard or with no name overwrites values
    // an earlier one set on the default style.
    if (style) engine::applyJson(*style, record);
  }
}

void readCurrentTextStyle(const Json& value, LoadContext& c) {
  (void)c.drawing.textStyles.setCurrent(jsonAs<std::string>(value, "currentTextStyle"));
}

void readLinetypes(const Json& value, LoadContext& c) {
  for (const Json& record : value) {
    const std::string name = memberOr<std::string>(record, "name", "");
    // Records with no name, and the ByLayer and ByBlock names, are skipped.
    if (name.empty() || engine::isByLayerOrByBlock(name)) continue;
    engine::Linetype* linetype = c.drawing.linetypes.findByName(name);
    // An existing linetype of the same name is updated in place rather than added again.
    if (!linetype) linetype = c.drawing.linetypes.add(name);
    if (linetype) engine::applyLinetypeJson(*linetype, record);
  }
}

void readCurrentLinetype(const Json& value, LoadContext& c) {
  (void)c.drawing.linetypes.setCurrent(jsonAs<std::string>(value, "currentLinetype"));
}

void readHatchPatterns(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  for (const Json& record : value) {
    engine::HatchPattern pattern = engine::hatchPatternFromJson(record);
    // Patterns without a name or without lines are not added.
    if (!pattern.name.empty() && !pattern.lines.empty()) c.drawing.hatchPatterns.add(std::move(pattern));
  }
}

void writeTextAndLineStyles(const engine::Drawing& d, Json& root) {
  // Runs the text style, linetype and hatch pattern writers in that order, each adding its own
  // root members.
  writeTextStyles(d, root);
  writeLinetypes(d, root);
  writeHatchPatterns(d, root);
}

}  // namespace torv::io::native
