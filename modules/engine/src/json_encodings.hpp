#pragma once

// The shared forms of the native drawing file: typed member readers, the
// colour object, points and vectors as arrays, and group lists. Private to
// the engine: the JSON library stays out of its public headers.

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

using Json = nlohmann::json;

// A real read into an integer field that no 64-bit integer holds; the
// loader reports it as a load error naming the member.
class NumberOutOfRange : public std::runtime_error {
 public:
  explicit NumberOutOfRange(std::string_view member);
};

// The JSON library's own type errors, so that every type failure reads
// alike: "type must be <wanted>, but is <type>", and for a member read from
// a value that is no object "cannot use value() with <type>".
[[noreturn]] void failJsonType(const Json& value, std::string_view wanted);
[[noreturn]] void failNotObject(const Json& value);

// A real cut toward zero and checked: NaN or beyond the target's 64-bit
// range throws NumberOutOfRange.
[[nodiscard]] std::int64_t truncatedSigned(double value, std::string_view member);
[[nodiscard]] std::uint64_t truncatedUnsigned(double value, std::string_view member);

// A value converted to a field's type: bool only from true/false, text only
// from a string, a real from any number, an integer from any number (a
// real truncated) and, for fields of 32 bits or fewer, from a boolean. A
// narrower integer keeps the low-order bits. Anything else throws.
template <class T>
[[nodiscard]] T jsonAs(const Json& value, std::string_view member) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) failJsonType(value, "boolean");
    return value.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) failJsonType(value, "string");
    return value.get<std::string>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) failJsonType(value, "number");
    return value.get<T>();
  } else {
    static_assert(std::is_integral_v<T>);
    if (value.is_boolean() && sizeof(T) <= 4) return static_cast<T>(value.get<bool>() ? 1 : 0);
    if (value.is_number_unsigned()) return static_cast<T>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<T>(value.get<std::int64_t>());
    if (!value.is_number_float()) failJsonType(value, "number");
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      return truncatedUnsigned(value.get<double>(), member);
    } else {
      return static_cast<T>(truncatedSigned(value.get<double>(), member));
    }
  }
}

// Whether the object holds the member; false for a value that is no object.
[[nodiscard]] bool hasMember(const Json& object, std::string_view key);

// The member converted to the default's type, or the default when absent.
// The holder must be an object.
template <class T>
[[nodiscard]] T memberOr(const Json& object, std::string_view key, T fallback) {
  if (!object.is_object()) failNotObject(object);
  const auto found = object.find(key);
  return found == object.end() ? fallback : jsonAs<T>(*found, key);
}

[[nodiscard]] Json colorToJson(const Color& color);
[[nodiscard]] Color colorFromJson(const Json& value);

// Points from an array of at least 2 elements, vectors from exactly 3.
[[nodiscard]] math::Vector2 pointFromMember(const Json& object, std::string_view key, math::Vector2 fallback);
// Only from an array of exactly 2 elements.
void readPointMember(const Json& object, std::string_view key, math::Vector2& point);
// (0, 0) unless an array of at least 2 elements.
[[nodiscard]] math::Vector2 pointFromJson(const Json& value);
[[nodiscard]] math::Vector3 vectorFromMember(const Json& object, std::string_view key, math::Vector3 fallback);
void readVectorMember(const Json& object, std::string_view key, math::Vector3& vector);
// Skips elements that are not arrays of at least 2 elements.
[[nodiscard]] std::vector<math::Vector2> pointListFromJson(const Json& value);
[[nodiscard]] Json vectorToJson(const math::Vector3& vector);
[[nodiscard]] Json pointListToJson(const std::vector<math::Vector2>& points);

// Takes [integer code, "text"] pairs and skips every other element.
[[nodiscard]] std::vector<RawGroup> groupsFromJson(const Json& value);
[[nodiscard]] Json groupsToJson(const std::vector<GroupValue>& groups);
[[nodiscard]] Json rawGroupsToJson(const std::vector<std::pair<std::int64_t, std::string>>& groups);

}  // namespace torv::engine
