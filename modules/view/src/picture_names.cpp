/*
 * Turns typed words into view settings: a camera from a named view or an "x,y,z" direction, a
 * visual style from a name, and a section plane from text such as "-xz@-3". View and style names
 * are matched against fixed tables after ASCII lower-casing. Numbers go through decimalNumber,
 * which strips leading blanks and a lone plus sign and then hands the text to core::parseNumber.
 * Each public function returns either the value or a refusal whose message lists what is accepted.
 */
#include "torv/view/picture_names.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"

namespace torv::kest::view {
namespace {

using core::refused;
using math::Vector3;

struct NamedView {
  std::string_view name;
  Vector3 eye;
  Vector3 up;
};

constexpr NamedView kNamedViews[] = {
    {"top", {0, 0, 1}, {0, 1, 0}},     {"bottom", {0, 0, -1}, {0, 1, 0}}, {"front", {0, -1, 0}, {0, 0, 1}},
    {"back", {0, 1, 0}, {0, 0, 1}},    {"left", {-1, 0, 0}, {0, 0, 1}},   {"right", {1, 0, 0}, {0, 0, 1}},
    {"iso", {1, -1, 1}, {0, 0, 1}},    {"swiso", {-1, -1, 1}, {0, 0, 1}}, {"seiso", {1, -1, 1}, {0, 0, 1}},
    {"neiso", {1, 1, 1}, {0, 0, 1}},   {"nwiso", {-1, 1, 1}, {0, 0, 1}},
};

struct NamedStyle {
  std::string_view name;
  Style style;
};

// Several spellings give the same style, e.g. "hidden" and "hidden_line" both give Style::hidden.
// Matching is exact after lower-casing, so blanks around a name make it fail.
constexpr NamedStyle kNamedStyles[] = {
    {"shaded", Style::shaded},
    {"shaded_edges", Style::shadedEdges},
    {"shaded with edges", Style::shadedEdges},
    {"hidden", Style::hidden},
    {"hidden_line", Style::hidden},
    {"wireframe", Style::wireframe},
    {"shaded_hidden_edges", Style::shadedHiddenEdges},
    {"wireframe_hidden_dashed", Style::wireframeHiddenDashed},
};

// Case-free matching is ASCII only, whatever the process's locale.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// White space as the C library's scanning skips it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number as the C library's conversion reads one: blanks before it
// and a plus sign are allowed; the rest must be the number exactly.
std::optional<double> decimalNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  // Only a plus followed by something other than a sign is stripped. "+2.5" becomes "2.5", while
  // "+-3" and a lone "+" reach parseNumber unchanged.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return core::parseNumber(text);
}

// Three finite numbers "x , y , z" with blanks around each; nothing else.
std::optional<Vector3> directionIn(std::string_view text) {
  double xyz[3];
  for (int i = 0; i < 3; ++i) {
    // The first two numbers end at the next comma and the third takes whatever is left. So "1, 0
    // ,2" splits into "1", " 0 " and "2" before trimming.
    const std::size_t comma = i < 2 ? text.find(',') : std::string_view::npos;
    if (i < 2 && comma == std::string_view::npos) return std::nullopt;
    const std::optional<double> read = decimalNumber(trimmed(text.substr(0, comma)));
    if (!read || !std::isfinite(*read)) return std::nullopt;
    xyz[i] = *read;
    if (i < 2) text.remove_prefix(comma + 1);
  }
  return Vector3{xyz[0], xyz[1], xyz[2]};
}

math::ViewCamera cameraLookingFrom(Vector3 eye, Vector3 up) {
  math::ViewCamera camera;
  camera.eye = eye;
  camera.up = up;
  return camera;
}

}  // namespace

core::Result<math::ViewCamera> cameraNamed(std::string_view text) {
  // Table names are compared lower-cased, so "Top" and "TOP" both match; the direction parse below
  // reads the untouched text.
  const std::string word = asciiLower(text);
  for (const NamedView& v : kNamedViews)
    if (word == v.name) return cameraLookingFrom(v.eye, v.up);
  if (const std::optional<Vector3> eye = directionIn(text)) {
    const double length = eye->length();
    // A zero or near-zero vector such as "0,0,0" is no direction and falls through to the refusal.
    if (length > 1e-9) {
      // Straight along z the picture's up is y; otherwise z stands up.
      const double small = length * 1e-9;
      const bool alongZ = std::fabs(eye->x) < small && std::fabs(eye->y) < small;
      return cameraLookingFrom(*eye, alongZ ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
    }
  }
  return refused("There is no view " + core::quoted(text) +
                 " (there are: top, bottom, front, back, left, right, iso, swiso, seiso, neiso, nwiso, or a "
                 "direction as \"x,y,z\").");
}

core::Result<Style> styleNamed(std::string_view text) {
  const std::string word = asciiLower(text);
  for (const NamedStyle& s : kNamedStyles)
    if (word == s.name) return s.style;
  return refused("There is no visual style " + core::quoted(text) +
                 " (there are: shaded, shaded_edges, shaded_hidden_edges, wireframe, wireframe_hidden_dashed, "
                 "hidden).");
}

core::Result<Section> sectionNamed(std::string_view text) {
  const auto notASection = [text] {
    return refused(core::quoted(text) +
                   " is not a section: write a plane (xy, xz or yz), then if wanted @ and its distance from the "
                   "origin in millimetres, with - before it all to cut away the other side: xy, yz@12.5, -xz@-3.");
  };
  std::string_view rest = text;
  // A leading minus flips only the side that is kept; the point on the plane is still built from
  // the unflipped normal.
  const bool flip = !rest.empty() && rest.front() == '-';
  if (flip) rest.remove_prefix(1);
  // At least two characters must follow the optional minus. The plane letters are case-sensitive
  // here, unlike view and style names.
  if (rest.size() <= 1) return notASection();
  Vector3 normal;
  const std::string_view plane = rest.substr(0, 2);
  if (plane == "xy") {
    normal = {0, 0, 1};
  } else if (plane == "xz") {
    normal = {0, 1, 0};
  } else if (plane == "yz") {
    normal = {1, 0, 0};
  } else {
    return notASection();
  }
  double distance = 0;
  if (rest.size() > 2) {
    // Anything after the plane name must be "@" followed by at least one more character, so "xy@"
    // and "xyz" are both refused.
    if (rest[2] != '@' || rest.size() < 4) return notASection();
    const std::optional<double> read = decimalNumber(rest.substr(3));
    if (!read || !std::isfinite(*read)) return notASection();
    distance = *read;
  }
  // The plane passes through normal times distance. "-xz@-3" gives the point (0,-3,0) and the
  // normal (0,-1,0), while a plain "xy" gives the origin and (0,0,1); every section made here is
  // capped.
  return Section{normal * distance, flip ? -normal : normal, true, 0xC8553D};
}

}  // namespace torv::kest::view
