/*
 * Turns a run_command line into a new feature in the design. The line is split into words, and the
 * first word is lower-cased and looked up in the design's feature registry. Each later key=value
 * word sets the feature's name, its component, or one typed input, which argumentFor converts by
 * the input's kind. Face and edge inputs must be handles the session already holds, and profile
 * inputs name sketch regions. The feature is added, regenerated and settled in one transaction,
 * and the answer gives the new feature's health followed by the design info.
 */
#include "torv/mcp/command_line_features.hpp"

#include <nlohmann/json.hpp>

#include <limits>

#include "torv/core/error.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/subshape_query.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

// Only these six ASCII blanks count; every other byte, including bytes above 127, is kept as part
// of a word.
bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Only ASCII letters are lowered, so "Extrude" finds the "extrude" type; all other bytes stay as
// they are.
std::string commandLowered(std::string_view word) {
  std::string out(word);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string joinedKeys(const model::FeatureType& type) {
  std::string out;
  // Joins the input keys with ", " for the error about an unknown key, as in "profile, distance".
  for (const model::FeatureInput& input : type.inputs) out += (out.empty() ? "" : ", ") + input.key;
  return out;
}

// Every component is scanned, so when names repeat the last match wins. An id that still tests
// false afterwards means no name matched.
model::ComponentId componentNamed(const model::Design& design, const std::string& name) {
  model::ComponentId found;
  for (model::ComponentId id : design.componentIds()) {
    const model::Component* c = design.findComponent(id);
    if (c && c->name == name) found = id;
  }
  if (!found) throw ToolError("There is no component " + core::quoted(name) + ".");
  return found;
}

// Only these exact lower-case words are accepted; "True" or "on" is refused with an error naming
// the key.
bool flagOf(const std::string& key, const std::string& value) {
  if (value == "true" || value == "yes" || value == "1") return true;
  if (value == "false" || value == "no" || value == "0") return false;
  throw ToolError(key + " is true or false.");
}

// Unwraps a result, and turns its error message into the ToolError text the client reads.
template <class T>
const T& commandOk(const core::Result<T>& r) {
  if (core::isError(r)) throw ToolError(core::errorOf(r).message);
  return std::get<0>(r);
}

// "Sketch1" gives every closed region of the sketch, "Sketch1#2" the third.
void appendProfiles(const model::Design& design, const std::string& item, std::vector<model::ProfileRef>& out) {
  // Without a '#', substr(0, npos) takes the whole item as the sketch name, so "Sketch1#2" splits
  // into "Sketch1" and "2".
  const std::size_t hash = item.find('#');
  const std::string sketchName = item.substr(0, hash);
  const model::FeatureId sketch = featureIdByName(design, sketchName);
  if (!sketch || !design.findSketch(sketch)) throw ToolError("There is no sketch " + core::quoted(sketchName) + ".");
  // The region count matters only for a whole sketch; a numbered region is not compared with it
  // here, and profileRefOf's result decides.
  const std::size_t regions = commandOk(design.sketchProfiles(sketch)).regions.size();
  std::vector<std::size_t> numbers;
  if (hash == std::string::npos) {
    if (regions == 0) throw ToolError("The sketch " + core::quoted(sketchName) + " has no closed region.");
    for (std::size_t i = 0; i < regions; ++i) numbers.push_back(i);
  } else {
    const auto number = regionNumber(std::string_view(item).substr(hash + 1));
    if (!number) throw ToolError(core::quoted(item) + ": a region is Sketch#number.");
    numbers.push_back(*number);
  }
  for (std::size_t n : numbers) out.push_back(commandOk(design.profileRefOf(sketch, n)));
}

// Converts one value text to the input's kind. Objects resolve through the session's targets,
// subshapes must be existing handles, flags go through flagOf, and profiles expand sketch items.
// Value and choice inputs keep the text unchanged.
model::FeatureInputArgument argumentFor(const McpSession& session, const model::Design& design,
                                        const model::FeatureInput& input, const std::string& value) {
  switch (input.kind) {
    case model::FeatureInputKind::object: {
      std::vector<std::uint64_t> ids;
      for (const std::string& item : splitList(value)) {
        const model::MeasureTarget target = session.resolveTarget(design, item);
        // A target that carries a subshape name is a face or edge rather than a whole object, so
        // it is refused for this kind.
        if (target.name)
          throw ToolError(input.key +
                          " takes an object (a sketch, a work feature, an origin element), not a face or an edge.");
        ids.push_back(target.object);
      }
      return ids;
    }
    case model::FeatureInputKind::subshape: {
      std::vector<model::SubshapeName> names;
      for (const std::string& item : splitList(value)) {
        const auto it = session.handles.find(item);
        if (it == session.handles.end())
          throw ToolError(core::quoted(item) + " is no handle: find faces and edges with query_subshapes first.");
        names.push_back(it->second);
      }
      return names;
    }
    case model::FeatureInputKind::flag:
      return flagOf(input.key, value);
    case model::FeatureInputKind::profile: {
      std::vector<model::ProfileRef> profiles;
      for (const std::string& item : splitList(value)) appendProfiles(design, item, profiles);
      return profiles;
    }
    case model::FeatureInputKind::value:
    case model::FeatureInputKind::choice:
      break;
  }
  return value;
}

}  // namespace

// Splits on commas and drops every blank byte, even inside an item, so " a, b c ,,d" gives "a",
// "bc", "d". Empty items are skipped, and an all-blank text gives an empty list.
std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  for (const char c : text) {
    if (c == ',') {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else if (!isBlankByte(c)) {
      item.push_back(c);
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

// Reads optional blanks, an optional '+', then decimal digits, and stops at the first non-digit,
// so "2x" gives 2. The bound is checked after each digit, so the 64-bit value never overflows.
// "4294967296" exceeds the 32-bit maximum on its last digit and gives nothing.
std::optional<std::uint32_t> regionNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlankByte(text[i])) ++i;
  // A minus sign would wrap to a huge number and name some other region.
  if (i < text.size() && text[i] == '+') ++i;
  std::uint64_t value = 0;
  const std::size_t firstDigit = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // No digits at all, as in "" or "+", is not a number.
  if (i == firstDigit) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

nlohmann::ordered_json McpSession::runCommand(model::Design& design, const std::string& line) {
  const std::vector<std::string> words = splitCommandLine(line);
  if (words.empty())
    throw ToolError("The line is empty: give a feature type and its inputs, as " +
                    core::quoted("extrude profile=Sketch1 distance=20") + ".");
  const model::FeatureType* found = design.registry->find(commandLowered(words.front()));
  if (!found) throw ToolError(core::quoted(words.front()) + " is no feature type (feature_types lists them).");
  const model::FeatureType type = *found;

  std::string name;
  // Features go into the root component unless component= names another. A later name= or
  // component= word replaces an earlier one, and a repeated input key keeps its last value.
  model::ComponentId component = design.root;
  model::FeatureArguments inputs;
  for (std::size_t w = 1; w < words.size(); ++w) {
    const std::string& word = words[w];
    const std::size_t equals = word.find('=');
    // Words without '=' or with an empty key, such as "=5", are refused; an empty value, as in
    // "distance=", is passed on as empty text.
    if (equals == std::string::npos || equals == 0) throw ToolError(core::quoted(word) + " is not key=value.");
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    if (key == "name") {
      name = value;
    } else if (key == "component") {
      component = componentNamed(design, value);
    } else {
      const model::FeatureInput* input = type.input(key);
      if (!input)
        throw ToolError(type.label + " has no input " + core::quoted(key) + ": its inputs are " + joinedKeys(type) +
                        ".");
      inputs[key] = argumentFor(*this, design, *input, value);
    }
  }

  // Adding, regenerating and settling the assembly form one undo step, so
  // that undo also returns what the settling moved.
  model::Design::Transaction step = design.beginTransaction(type.label);
  // An addFeature error throws here, before regeneration and before commit.
  const model::FeatureId id = commandOk(design.addFeature(type.key, component, inputs, name));
  regenerateIfNeeded(design);
  settleAssembly(design);
  step.commit();

  const model::Feature* made = design.feature(id);
  // If the new id no longer finds a feature, the result counts as an error and the requested name
  // is reported instead.
  const model::FeatureHealth health = made ? made->health : model::FeatureHealth::error;
  std::string first = "Made " + (made ? made->name : name) + " (" + type.label + "), " +
                      std::string(model::healthWord(health));
  if (made && !made->message.empty()) first += ": " + made->message;
  // The answer is marked as an error only for error health; a feature that is made but unhealthy
  // in some milder way still succeeds.
  return toolResult(first + "\n" + jsonText(designInfo()), health == model::FeatureHealth::error);
}

}  // namespace torv::kest::headless
