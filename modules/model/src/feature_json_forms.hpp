#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/naming.hpp"
#include "torv/sketch/constraint.hpp"

// The value forms shared by the readers and writers of feature records,
// sketches, sub-shape names and profile references. Each reader of a form
// gives none when the value does not have it; the caller words the refusal.
namespace torv::kest::model::jsonform {

using Json = nlohmann::ordered_json;

// A fault met deep inside a reader, carried out to the public reader that
// turns it into its Error. It never leaves the reader.
struct Bad {
  std::string message;
};

// The member under exactly that name, or null when absent.
[[nodiscard]] const Json* member(const Json& object, std::string_view name);

// An integer token that is not negative, held signed or unsigned.
[[nodiscard]] std::optional<std::uint64_t> wholeNumber(const Json& value);
// A whole number above 0.
[[nodiscard]] std::optional<std::uint64_t> id(const Json& value);
// Any integer token that fits 64 signed bits.
[[nodiscard]] std::optional<std::int64_t> integer(const Json& value);
// Any finite number: an integer or a fraction.
[[nodiscard]] std::optional<double> number(const Json& value);
[[nodiscard]] std::optional<bool> flag(const Json& value);
// An array of exactly two or three numbers.
[[nodiscard]] std::optional<math::Vector2> twoNumbers(const Json& value);
[[nodiscard]] std::optional<math::Vector3> threeNumbers(const Json& value);
// One of the point role keys: "point", "start", "end", "center", "node".
[[nodiscard]] std::optional<sketch::PointRole> pointRole(const Json& value);
// An array of ids, in array order.
[[nodiscard]] std::optional<std::vector<std::uint64_t>> ids(const Json& value);
// An array of arrays of texts.
[[nodiscard]] std::optional<std::vector<TagList>> tagLists(const Json& value);

// Writers: ids as unsigned integers, vectors as arrays of doubles.
[[nodiscard]] Json idsJson(const std::vector<std::uint64_t>& ids);
[[nodiscard]] Json vectorJson(const math::Vector2& v);
[[nodiscard]] Json vectorJson(const math::Vector3& v);
[[nodiscard]] Json tagListsJson(const std::vector<TagList>& tags);

// How reading a sub-shape name went: the name, or the member that is
// neither "body", "near" nor a kind while no kind was met (empty for every
// other fault).
struct SubshapeRead {
  std::optional<SubshapeName> name;
  std::string strayMember;
};

// A sub-shape name: exactly one of "face", "edge" or "vertex" with its tag
// lists, an optional "body" (a whole number) and an optional "near" (three
// numbers), and no other member.
[[nodiscard]] SubshapeRead readSubshapeName(const Json& value);

}  // namespace torv::kest::model::jsonform
