/*
 * Small readers and writers for the JSON value forms used by feature records, built on nlohmann's
 * ordered_json. Each reader checks the token's JSON type before converting and returns none on any
 * mismatch, leaving the wording to the caller. readSubshapeName is the one composite reader; it
 * also reports a stray member so its caller can name it.
 */
#include "feature_json_forms.hpp"

#include <cmath>
#include <limits>

namespace torv::kest::model::jsonform {

const Json* member(const Json& object, std::string_view name) {
  auto it = object.find(name);
  // The pointer points into object, so it is valid only while object lives unchanged.
  return it == object.end() ? nullptr : &*it;
}

// JSON text gives a token without a minus sign as unsigned, but JSON built
// in code holds small whole numbers as signed: both count.
std::optional<std::uint64_t> wholeNumber(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_number_integer()) return std::nullopt;
  const auto signedValue = value.get<std::int64_t>();
  if (signedValue < 0) return std::nullopt;
  return static_cast<std::uint64_t>(signedValue);
}

std::optional<std::uint64_t> id(const Json& value) {
  auto whole = wholeNumber(value);
  // 0 is refused, so an id is always at least 1.
  if (!whole || *whole == 0) return std::nullopt;
  return whole;
}

std::optional<std::int64_t> integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // An unsigned token above the int64 maximum, such as 9223372036854775808, does not fit and
    // gives none.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<std::int64_t>();
}

// A number beyond the double range reads as infinite, and JSON built in
// code may hold NaN: neither can place geometry.
std::optional<double> number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<bool> flag(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

std::optional<math::Vector2> twoNumbers(const Json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto x = number(value[0]), y = number(value[1]);
  if (!x || !y) return std::nullopt;
  return math::Vector2{*x, *y};
}

std::optional<math::Vector3> threeNumbers(const Json& value) {
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  auto x = number(value[0]), y = number(value[1]), z = number(value[2]);
  if (!x || !y || !z) return std::nullopt;
  return math::Vector3{*x, *y, *z};
}

std::optional<sketch::PointRole> pointRole(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& key = value.get_ref<const std::string&>();
  // Tries each role numbered from 0 up to node and returns the first whose key matches the text
  // exactly.
  for (int r = 0; r <= static_cast<int>(sketch::PointRole::node); ++r)
    if (sketch::pointRoleKey(static_cast<sketch::PointRole>(r)) == key) return static_cast<sketch::PointRole>(r);
  return std::nullopt;
}

std::optional<std::vector<std::uint64_t>> ids(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::uint64_t> out;
  out.reserve(value.size());
  for (const Json& element : value) {
    auto one = id(element);
    if (!one) return std::nullopt;
    out.push_back(*one);
  }
  return out;
}

std::optional<std::vector<TagList>> tagLists(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<TagList> out;
  out.reserve(value.size());
  // Each inner list must be an array of strings; empty inner lists and an empty outer list are
  // read as given.
  for (const Json& list : value) {
    if (!list.is_array()) return std::nullopt;
    TagList& tags = out.emplace_back();
    tags.reserve(list.size());
    for (const Json& tag : list) {
      if (!tag.is_string()) return std::nullopt;
      tags.push_back(tag.get<std::string>());
    }
  }
  return out;
}

Json idsJson(const std::vector<std::uint64_t>& ids) {
  Json out = Json::array();
  for (std::uint64_t one : ids) out.push_back(one);
  return out;
}

Json vectorJson(const math::Vector2& v) { return Json::array({v.x, v.y}); }

Json vectorJson(const math::Vector3& v) { return Json::array({v.x, v.y, v.z}); }

Json tagListsJson(const std::vector<TagList>& tags) {
  Json out = Json::array();
  for (const TagList& list : tags) {
    Json texts = Json::array();
    for (const std::string& tag : list) texts.push_back(tag);
    out.push_back(std::move(texts));
  }
  return out;
}

namespace {
// Kind codes are face 0, edge 1, vertex 2; the projection reader uses the same 1 and 2 for edge
// and vertex.
std::optional<std::int32_t> kindOfKey(std::string_view key) {
  if (key == "face") return 0;
  if (key == "edge") return 1;
  if (key == "vertex") return 2;
  return std::nullopt;
}
}  // namespace

SubshapeRead readSubshapeName(const Json& value) {
  SubshapeRead read;
  if (!value.is_object()) return read;
  SubshapeName name;
  bool kindMet = false;
  // Members are taken in their stored order, so which fault ends the read depends on that order.
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    if (key == "body") {
      auto body = wholeNumber(it.value());
      if (!body) return read;
      name.body = BodyId(*body);
    } else if (key == "near") {
      auto near = threeNumbers(it.value());
      if (!near) return read;
      name.near = *near;
    } else {
      // Any member other than body and near after a kind has been met ends the read with no name
      // and no stray member, whether it is a second kind or an unknown key: {"edge": [["e"]],
      // "face": []} gives neither.
      if (kindMet) return read;
      auto kind = kindOfKey(key);
      // An unknown key met before any kind is reported as the stray member.
      if (!kind) {
        read.strayMember = key;
        return read;
      }
      auto tags = tagLists(it.value());
      if (!tags) return read;
      name.kind = *kind;
      name.tags = std::move(*tags);
      kindMet = true;
    }
  }
  // Without a kind member no name is given, even if body and near were read.
  if (kindMet) read.name = std::move(name);
  return read;
}

}  // namespace torv::kest::model::jsonform
