/*
 * Reads typed members out of parsed JSON and throws Bad with a readable location whenever a member
 * is missing or has the wrong form. Each reader takes a place text that says where the value sits.
 * memberPlace extends that text with a member name, so nested readers build messages such as
 * place: "name" must be a list. Numbers, ids and dimension powers are range-checked here so later
 * code need not repeat the checks. keptText checks nesting depth before turning a value back into
 * text.
 */
#include "field_readers.hpp"

#include <cmath>
#include <utility>

#include "torv/core/number_text.hpp"

namespace torv::kest::model {
namespace {

constexpr double kLargestNumber = 1e300;
constexpr std::int64_t kLargestPower = 100;
// The JSON library writes text recursively: a record nested deeper than any
// this program writes could exhaust the stack there.
constexpr std::size_t kDeepestKeptRecord = 64;

std::string withEnding(std::string_view place, std::string_view ending) {
  std::string out(place);
  out += ending;
  return out;
}

}  // namespace

std::string memberPlace(std::string_view place, std::string_view name) {
  std::string out(place);
  out += ": \"";
  out += name;
  out += '"';
  return out;
}

// A non-object gives null rather than an error. Members are scanned in order, and the first one
// with the name wins.
const Json* findMember(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == name) return &it.value();
  return nullptr;
}

const Json& memberOf(const Json& object, std::string_view name, std::string_view place) {
  if (const Json* member = findMember(object, name)) return *member;
  throw Bad(withEnding(place, " has no \"" + std::string(name) + "\""));
}

std::uint64_t idOf(const Json& value, std::string_view place) {
  std::uint64_t id = 0;
  // Floats are never ids, even whole ones such as 3.0, because a parsed float answers false to
  // is_number_integer.
  if (value.is_number_unsigned())
    id = value.get<std::uint64_t>();
  else if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    id = static_cast<std::uint64_t>(value.get<std::int64_t>());
  else
    throw Bad(withEnding(place, " must be an id"));
  // Ids at or above kFirstTemporaryId are refused along with negative ones.
  if (id >= kFirstTemporaryId)
    throw Bad(withEnding(place, " must be an id below " + core::integerText(static_cast<std::int64_t>(kFirstTemporaryId))));
  return id;
}

std::uint64_t idMember(const Json& object, std::string_view name, std::string_view place) {
  const Json& value = memberOf(object, name, place);
  const std::string where = memberPlace(place, name);
  const std::uint64_t id = idOf(value, where);
  // idOf accepts 0, but a named id member does not.
  if (id == 0) throw Bad(where + " must be an id");
  return id;
}

const Json& listMember(const Json& object, std::string_view name, std::string_view place) {
  const Json& value = memberOf(object, name, place);
  if (!value.is_array()) throw Bad(memberPlace(place, name) + " must be a list");
  return value;
}

const std::string& textMember(const Json& object, std::string_view name, std::string_view place) {
  const Json& value = memberOf(object, name, place);
  if (!value.is_string()) throw Bad(memberPlace(place, name) + " must be text");
  return value.get_ref<const std::string&>();
}

bool flagMember(const Json& object, std::string_view name, std::string_view place) {
  const Json& value = memberOf(object, name, place);
  if (!value.is_boolean()) throw Bad(memberPlace(place, name) + " must be true or false");
  return value.get<bool>();
}

double numberOf(const Json& value, std::string_view place) {
  if (!value.is_number()) throw Bad(withEnding(place, " must be a number"));
  const double v = value.get<double>();
  // Infinities fail the size test too, since their magnitude exceeds 1e300.
  if (std::isnan(v) || v > kLargestNumber || v < -kLargestNumber) throw Bad(withEnding(place, " must be a finite number"));
  return v;
}

const params::Unit* unitMember(const Json& object, std::string_view name, params::Dimension dimension,
                               std::string_view place) {
  const std::string& symbol = textMember(object, name, place);
  const params::Unit* unit = params::unitBySymbol(symbol);
  // The symbol must be known and must measure exactly the requested dimension, so a unit of any
  // other dimension is refused.
  if (!unit || !(unit->dimension == dimension))
    throw Bad(withEnding(place, ": \"" + symbol + "\" is not a unit of " + std::string(name)));
  return unit;
}

std::int8_t dimensionPower(const Json& object, std::string_view name) {
  const Json* value = findMember(object, name);
  // An absent power counts as 0. A present power must be an integer from -100 to 100, which fits
  // the int8 result.
  if (!value) return 0;
  bool small = false;
  if (value->is_number_unsigned())
    small = value->get<std::uint64_t>() <= static_cast<std::uint64_t>(kLargestPower);
  else if (value->is_number_integer())
    small = value->get<std::int64_t>() >= -kLargestPower && value->get<std::int64_t>() <= kLargestPower;
  if (!small) throw Bad("a dimension's powers must be small whole numbers");
  // The unsigned branch admits only values up to 100, so reading the value as int64 keeps it
  // unchanged.
  return static_cast<std::int8_t>(value->get<std::int64_t>());
}

std::vector<std::vector<std::string>> tagListsMember(const Json& object, std::string_view name,
                                                    std::string_view place) {
  std::vector<std::vector<std::string>> lists;
  for (const Json& entry : listMember(object, name, place)) {
    if (!entry.is_array()) throw Bad(withEnding(place, ": names must be lists of tags"));
    // Every entry becomes one list, even an empty one, so the result has as many lists as the JSON
    // has entries.
    std::vector<std::string>& tags = lists.emplace_back();
    for (const Json& tag : entry) {
      if (!tag.is_string()) throw Bad(withEnding(place, ": names must be lists of tags"));
      tags.push_back(tag.get<std::string>());
    }
  }
  return lists;
}

std::vector<std::string> textListMember(const Json& object, std::string_view name, std::string_view place) {
  std::vector<std::string> texts;
  for (const Json& entry : listMember(object, name, place)) {
    if (!entry.is_string()) throw Bad(withEnding(place, ": what is chosen is named by text"));
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

std::string keptText(const Json& value, std::string_view place) {
  // The walk uses an explicit stack of (value, depth) pairs, so the check itself cannot recurse
  // deeply. The top value is depth 1, and the first container deeper than 64 throws; for example,
  // 65 nested arrays fail. Scalars are skipped at any depth.
  std::vector<std::pair<const Json*, std::size_t>> open{{&value, 1}};
  while (!open.empty()) {
    auto [at, depth] = open.back();
    open.pop_back();
    if (!at->is_structured()) continue;
    if (depth > kDeepestKeptRecord) throw Bad(withEnding(place, " is nested too deeply"));
    for (const Json& inner : *at) open.emplace_back(&inner, depth + 1);
  }
  // With the strict handler, text that is not valid UTF-8 makes dump throw instead of being
  // replaced.
  return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

}  // namespace torv::kest::model
