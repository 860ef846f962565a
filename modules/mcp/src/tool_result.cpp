/*
 * Builds the JSON replies that tools send back, and reads typed arguments out of a tool's JSON
 * object. A reply is a content array holding one text item, and it carries an isError flag only
 * when it reports a failure. The argument readers treat a missing member as absent. A member of
 * the wrong kind makes them throw ToolError with a message naming it. Lengths and vectors come in
 * as design units and are multiplied by lengthFactor into millimetres; pointJson divides by the
 * same factor on the way back out. splitCommandLine breaks a command string into words and honours
 * double quotes.
 */
#include "torv/mcp/tool_result.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "torv/core/error.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::headless {
namespace {

// A design without that unit gives an empty symbol instead of dereferencing null.
std::string symbolOf(const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); }

// Returns a pointer into args, so it is valid only while args lives unchanged. If args is not an
// object (array, null, number), it counts as having no members, so every reader sees the argument
// as absent.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() ? nullptr : &*it;
}

// Integer, unsigned or floating: the kinds that count as a number.
bool isNumber(const nlohmann::ordered_json& value) { return value.is_number(); }

}  // namespace

nlohmann::ordered_json textContent(const std::string& text) {
  return nlohmann::ordered_json{{"type", "text"}, {"text", text}};
}

nlohmann::ordered_json toolResult(const std::string& text, bool isError) {
  nlohmann::ordered_json result{{"content", nlohmann::ordered_json::array({textContent(text)})}};
  if (isError) result["isError"] = true;
  return result;
}

nlohmann::ordered_json unitsJson(const model::Design& design) {
  const params::DesignUnits& u = design.settings.units;
  return nlohmann::ordered_json{{"length", symbolOf(u.length)},
                                {"angle", symbolOf(u.angle)},
                                {"mass", symbolOf(u.mass)},
                                {"time", symbolOf(u.time)}};
}

// Millimetres per design length unit, e.g. 25.4 in an inch design. With no length unit set the
// factor is 1 and values pass through unscaled.
double lengthFactor(const model::Design& design) {
  const params::Unit* length = design.settings.units.length;
  return length ? length->toBase(1.0) : 1.0;
}

// Divides millimetres by the factor and passes each coordinate through snapTo15Digits. In an inch
// design, {25.4, 0, 0} dumps as [1.0,0.0,0.0].
nlohmann::ordered_json pointJson(const model::Design& design, const math::Vector3& point) {
  const double f = lengthFactor(design);
  return nlohmann::ordered_json::array(
      {params::snapTo15Digits(point.x / f), params::snapTo15Digits(point.y / f), params::snapTo15Digits(point.z / f)});
}

// An absent member and an explicit null both give the fallback. Any other non-string, such as
// 640.0, throws with the name in quotes.
std::string textArgument(const nlohmann::ordered_json& args, std::string_view name, const std::string& fallback) {
  const auto* value = member(args, name);
  if (!value || value->is_null()) return fallback;
  if (!value->is_string()) throw ToolError(core::quoted(name) + " must be text.");
  return value->get<std::string>();
}

// Unlike textArgument, null is not taken as absent: a JSON null is refused like any other
// non-boolean. Here the name appears unquoted.
std::optional<bool> boolArgument(const nlohmann::ordered_json& args, std::string_view name) {
  const auto* value = member(args, name);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throw ToolError(std::string(name) + " is true or false.");
  return value->get<bool>();
}

// Only a missing member gives nullopt. Null, text and every other non-number are refused, and the
// returned value is in millimetres.
std::optional<double> lengthArgument(const nlohmann::ordered_json& args, std::string_view name,
                                     const model::Design& design) {
  const auto* value = member(args, name);
  if (!value) return std::nullopt;
  // A value that only overflows once it is in millimetres is refused too:
  // nothing downstream can use an infinite length.
  const double mm = isNumber(*value) ? value->get<double>() * lengthFactor(design) : NAN;
  if (!std::isfinite(mm)) throw ToolError(std::string(name) + " is a number.");
  return mm;
}

// Accepts only JSON integers that fit int32. Floats, even whole-valued ones like 640.0, as well as
// booleans and text, are refused; absent or null gives the fallback.
std::int32_t wholeNumberArgument(const nlohmann::ordered_json& args, std::string_view name, std::int32_t fallback) {
  const auto* value = member(args, name);
  if (!value || value->is_null()) return fallback;
  const std::string says = core::quoted(name) + " must be a whole number.";
  using Limits = std::numeric_limits<std::int32_t>;
  // nlohmann stores parsed non-negative integers as unsigned, so they land here and need only an
  // upper bound. For example, 4294967360 is above 2147483647 and is refused.
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(Limits::max())) throw ToolError(says);
    return static_cast<std::int32_t>(n);
  }
  // Negative integers arrive on this path. -2147483649 is below the int32 minimum and is refused.
  if (value->is_number_integer()) {
    const auto n = value->get<std::int64_t>();
    if (n < Limits::min() || n > Limits::max()) throw ToolError(says);
    return static_cast<std::int32_t>(n);
  }
  throw ToolError(says);
}

// Requires exactly three elements. Each one is scaled to millimetres, and a single non-number or
// non-finite product rejects the whole vector with one message.
std::optional<math::Vector3> vectorArgument(const nlohmann::ordered_json& args, std::string_view name,
                                            const model::Design& design) {
  const auto* value = member(args, name);
  if (!value) return std::nullopt;
  const std::string says = std::string(name) + " is three numbers, [x, y, z].";
  if (!value->is_array() || value->size() != 3) throw ToolError(says);
  const double f = lengthFactor(design);
  double xyz[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& item = (*value)[i];
    xyz[i] = item.is_number() ? item.get<double>() * f : NAN;
    if (!std::isfinite(xyz[i])) throw ToolError(says);
  }
  return math::Vector3{xyz[0], xyz[1], xyz[2]};
}

// Splits on ASCII whitespace outside double quotes and drops the quotes themselves. Quotes may
// open and close mid-word, so a"b c"d gives one word, "ab cd". Runs of whitespace produce no empty
// words.
std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, started = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Marks the word as begun even when nothing is appended, which is how a bare "" pair yields
      // an empty word.
      started = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')) {
      if (started) words.push_back(word);
      word.clear();
      started = false;
    } else {
      word.push_back(c);
      started = true;
    }
  }
  // A quote still open at the end of the line is refused rather than closed implicitly.
  if (quoted) throw ToolError("A quotation mark is not closed.");
  if (started) words.push_back(std::move(word));
  return words;
}

}  // namespace torv::kest::headless
