/*
 * Converts engine values to and from the JSON forms of the native drawing file: colours as objects
 * with a method member, points and vectors as number arrays, and group lists as [code, text]
 * pairs. Readers go through jsonAs and memberOr. A member of the wrong type raises the library's
 * type_error, and a real that no 64-bit integer holds raises NumberOutOfRange. Point and vector
 * readers fall back to a default, or leave the target as it was, when the member is missing or the
 * array has the wrong length.
 */
#include "json_encodings.hpp"

#include "torv/core/number_text.hpp"

namespace torv::engine {
namespace {

// 2^63 and 2^64 are exact doubles; a truncated real below them fits.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// The component goes through jsonAs into a uint8_t, so an integer keeps only its low byte (300
// gives 44), a real is truncated first, and true gives 1.
std::uint8_t colorByte(const Json& object, std::string_view key, std::uint8_t fallback) {
  return memberOr<std::uint8_t>(object, key, fallback);
}

double jsonReal(const Json& value, std::string_view member) { return jsonAs<double>(value, member); }

math::Vector2 pointOf(const Json& array, std::string_view member) {
  return {jsonReal(array[0], member), jsonReal(array[1], member)};
}

math::Vector3 vectorOf(const Json& array, std::string_view member) {
  return {jsonReal(array[0], member), jsonReal(array[1], member), jsonReal(array[2], member)};
}

// Null when the holder is no object, the key is absent or the member is no array, so each of these
// cases reaches the caller's fallback.
const Json* arrayMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

// Integers go through integerText and reals through generalText at 17 digits; any other kind
// writes its stored text.
std::string groupText(const GroupValue& group) {
  switch (group.kind) {
    case GroupValue::Kind::Integer:
      return core::integerText(group.integer);
    case GroupValue::Kind::Real:
      return core::generalText(group.real, 17);
    default:
      return group.text;
  }
}

}  // namespace

NumberOutOfRange::NumberOutOfRange(std::string_view member)
    : std::runtime_error("\"" + std::string(member) + "\" holds a number out of range") {}

void failNotObject(const Json& value) {
  throw Json::type_error::create(306, "cannot use value() with " + std::string(value.type_name()), &value);
}

void failJsonType(const Json& value, std::string_view wanted) {
  throw Json::type_error::create(302, "type must be " + std::string(wanted) + ", but is " + value.type_name(), &value);
}

// Truncation comes before the check, so 9.9 gives 9 and -9.9 gives -9. The test is negated so that
// NaN, which fails both comparisons, also throws.
std::int64_t truncatedSigned(double value, std::string_view member) {
  const double whole = std::trunc(value);
  if (!(whole >= -kTwoTo63 && whole < kTwoTo63)) throw NumberOutOfRange(member);
  return static_cast<std::int64_t>(whole);
}

// The accepted range is [-2^63, 2^64). For example, -1.5 truncates to -1 and comes back as
// 0xFFFFFFFFFFFFFFFF, while 1.8e19 is converted directly.
std::uint64_t truncatedUnsigned(double value, std::string_view member) {
  const double whole = std::trunc(value);
  if (!(whole >= -kTwoTo63 && whole < kTwoTo64)) throw NumberOutOfRange(member);
  // A negative one keeps its two's-complement bits, as an integer would.
  return whole < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)) : static_cast<std::uint64_t>(whole);
}

bool hasMember(const Json& object, std::string_view key) { return object.is_object() && object.contains(key); }

Json colorToJson(const Color& color) {
  switch (color.method) {
    case ColorMethod::ByLayer:
      return {{"method", "ByLayer"}};
    case ColorMethod::ByBlock:
      return {{"method", "ByBlock"}};
    case ColorMethod::Aci:
      return {{"method", "ACI"}, {"aci", static_cast<unsigned>(color.index)}};
    case ColorMethod::Rgb:
      return {{"method", "RGB"},
              {"r", static_cast<unsigned>(color.red)},
              {"g", static_cast<unsigned>(color.green)},
              {"b", static_cast<unsigned>(color.blue)}};
  }
  // A method byte of none of the four would be written as null, which no
  // reader takes back; it is written as what it reads as.
  return {{"method", "ByLayer"}};
}

// A missing or unknown method reads as ByLayer, and missing components fall back to 7 or 255. A
// holder that is no object, a non-string method or a non-number component throws through memberOr.
Color colorFromJson(const Json& value) {
  const std::string method = memberOr<std::string>(value, "method", "ByLayer");
  if (method == "ByBlock") return Color::byBlock();
  if (method == "ACI") return Color::fromIndex(colorByte(value, "aci", 7));
  if (method == "RGB")
    return Color::fromRgb(colorByte(value, "r", 255), colorByte(value, "g", 255), colorByte(value, "b", 255));
  return Color::byLayer();
}

// For example, [1, 2, 3] gives (1, 2) here, while readPointMember leaves the point unchanged for
// the same array.
math::Vector2 pointFromMember(const Json& object, std::string_view key, math::Vector2 fallback) {
  const Json* array = arrayMember(object, key);
  return array && array->size() >= 2 ? pointOf(*array, key) : fallback;
}

void readPointMember(const Json& object, std::string_view key, math::Vector2& point) {
  const Json* array = arrayMember(object, key);
  if (array && array->size() == 2) point = pointOf(*array, key);
}

math::Vector2 pointFromJson(const Json& value) {
  return value.is_array() && value.size() >= 2 ? pointOf(value, "point") : math::Vector2{};
}

math::Vector3 vectorFromMember(const Json& object, std::string_view key, math::Vector3 fallback) {
  const Json* array = arrayMember(object, key);
  return array && array->size() == 3 ? vectorOf(*array, key) : fallback;
}

// The current vector is passed as the fallback, so it changes only for an array of exactly three
// elements.
void readVectorMember(const Json& object, std::string_view key, math::Vector3& vector) {
  vector = vectorFromMember(object, key, vector);
}

// A non-array gives an empty list, and dropped elements shift the rest, so result indices need not
// match input indices.
std::vector<math::Vector2> pointListFromJson(const Json& value) {
  std::vector<math::Vector2> points;
  if (!value.is_array()) return points;
  for (const Json& element : value)
    if (element.is_array() && element.size() >= 2) points.push_back(pointOf(element, "point"));
  return points;
}

Json vectorToJson(const math::Vector3& vector) { return Json::array({vector.x, vector.y, vector.z}); }

Json pointListToJson(const std::vector<math::Vector2>& points) {
  Json list = Json::array();
  for (const math::Vector2& point : points) list.push_back(Json::array({point.x, point.y}));
  return list;
}

// Codes must be JSON integers, so a real such as 10.0 skips the pair. Both signed and unsigned
// codes then narrow to int32 keeping the low bits; for example, 4294967306 becomes 10. Pairs keep
// input order, duplicates included.
std::vector<RawGroup> groupsFromJson(const Json& value) {
  std::vector<RawGroup> groups;
  if (!value.is_array()) return groups;
  for (const Json& element : value) {
    if (!element.is_array() || element.size() != 2) continue;
    if (!element[0].is_number_integer() || !element[1].is_string()) continue;
    const std::int64_t code = element[0].is_number_unsigned()
                                  ? static_cast<std::int64_t>(element[0].get<std::uint64_t>())
                                  : element[0].get<std::int64_t>();
    groups.push_back({static_cast<std::int32_t>(code), element[1].get<std::string>()});
  }
  return groups;
}

// The value is always written as a string, which is the only form groupsFromJson accepts back.
Json groupsToJson(const std::vector<GroupValue>& groups) {
  Json list = Json::array();
  for (const GroupValue& group : groups) list.push_back(Json::array({group.code, groupText(group)}));
  return list;
}

Json rawGroupsToJson(const std::vector<std::pair<std::int64_t, std::string>>& groups) {
  Json list = Json::array();
  for (const auto& [code, text] : groups) list.push_back(Json::array({code, text}));
  return list;
}

}  // namespace torv::engine
