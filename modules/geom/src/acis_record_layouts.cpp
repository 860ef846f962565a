/*
 * Implements RecordConverter's record layouts. record resets the position, then writes the header:
 * a pointer, an integer from version 700, and a second pointer from version 20800 except for
 * short-header types. fields then dispatches on the type name to the field kinds. Each kind takes
 * tokens, checks their kind and appends their tagged form to output. Tags used: 4 integer, 6
 * double, 7 or 18 string, 10/11 true/false, 12 pointer, 13 identifier, 19 point, 20 vector, 21
 * enumeration. Any mismatch, or any token left after the fields, throws ConvFail through fail.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "acis_record_converter.hpp"
#include "acis_sab_bytes.hpp"

namespace torv::geom::acis::detail {
namespace {

// The words written as a true logical. Not the SAT truth list of the
// parser: "F" and "true" are written false here.
bool writtenTrue(std::string_view word) noexcept {
  // Any word not in this list, an unknown one included, is written false.
  for (std::string_view t : {"on_xy", "is_planar", "no_z", "reversed", "reverse_v", "reversed_v", "double", "in",
                             "surf1", "cross", "smooth", "rotate", "reflect", "shear", "T", "TRUE"})
    if (word == t) return true;
  return false;
}

struct NamedValue {
  std::string_view name;
  std::int32_t value;
};

// The first matching name wins. "none" is 0 here but 2 as a form.
constexpr NamedValue kEnumerations[] = {
    {"full", 0},         {"summary", 1}, {"open", 0},       {"closed", 1},       {"periodic", 2}, {"none", 0},
    {"both", 3},         {"no_radius", -1}, {"given_twist", 3}, {"OPEN", 0},     {"CLOSED", 1},   {"PERIODIC", 2},
    {"UNEXTENDED", 0},   {"NON_SINGULAR", 0}, {"u", 1},     {"v", 2}};
constexpr NamedValue kForms[] = {{"full", 0}, {"summary", 1}, {"none", 2}};

// The file's double cut toward zero, when it fits 32 bits; checked before
// any cast, since a cast of NaN or of an out-of-range value is undefined.
bool cutToInt32(double v, std::int32_t& out) noexcept {
  // The negated comparison also rejects NaN. For example, -3.9 gives -3.
  const double t = std::trunc(v);
  if (!(t >= std::numeric_limits<std::int32_t>::min() && t <= std::numeric_limits<std::int32_t>::max())) return false;
  out = static_cast<std::int32_t>(t);
  return true;
}

bool isTypeEither(std::string_view type, std::string_view a, std::string_view b) noexcept {
  return type == a || type == b;
}

// Words after which eyeRefinement reads an integer instead of a double.
bool countsAsInteger(std::string_view word) noexcept {
  for (std::string_view t : {"grid", "tri", "surf", "adj", "grad", "postcheck", "calc", "conv", "mgrid", "ugrid",
                             "vgrid"})
    if (word == t) return true;
  return false;
}

}  // namespace

// Throwing means no caller continues past fail.
void RecordConverter::fail(std::string message) { throw ConvFail{std::move(message)}; }

const Token& RecordConverter::take() {
  if (!more()) fail("end of record");
  return tokens[position++];
}

void RecordConverter::pointer() {
  const Token& t = take();
  if (t.kind != TokenKind::Pointer) fail("expected a pointer");
  // Only the pointer's low 32 bits are kept, read as signed.
  putTagInt(output, 12, static_cast<std::int32_t>(static_cast<std::uint32_t>(t.pointer)));
}

std::int32_t RecordConverter::integer() {
  const Token& t = take();
  constexpr double most = std::numeric_limits<std::int32_t>::max();
  // Only whole numbers with magnitude up to INT32_MAX pass, so INT32_MIN is refused. NaN fails the
  // negated comparison.
  if (t.kind != TokenKind::Number || t.number != std::trunc(t.number) || !(std::fabs(t.number) <= most))
    fail("expected an integer");
  const auto value = static_cast<std::int32_t>(t.number);
  putTagInt(output, 4, value);
  return value;
}

void RecordConverter::number() {
  const Token& t = take();
  if (t.kind != TokenKind::Number) fail("expected a number");
  putTagDouble(output, 6, t.number);
}

void RecordConverter::numbers(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) number();
}

void RecordConverter::triple(std::uint8_t tag) {
  double v[3];
  for (double& x : v) {
    const Token& t = take();
    if (t.kind != TokenKind::Number) fail("expected a coordinate");
    x = t.number;
  }
  // The tag is written once, followed by three untagged doubles. All three are taken first, so a
  // failure writes nothing of the triple.
  output.push_back(tag);
  for (double x : v) putLeDouble(output, x);
}

void RecordConverter::point() { triple(19); }

void RecordConverter::vector() { triple(20); }

void RecordConverter::logical() {
  const Token& t = take();
  if (t.kind != TokenKind::Word) fail("expected a word");
  // The logical is written as a bare tag byte with no payload.
  output.push_back(writtenTrue(t.text) ? 10 : 11);
}

std::string RecordConverter::identifier() {
  const Token& t = take();
  if (t.kind != TokenKind::Word) fail("expected a word");
  // One length byte: a longer text would be written with a wrong length.
  if (t.text.size() > 255) fail("identifier too long");
  putTagShortText(output, 13, t.text);
  return t.text;
}

void RecordConverter::bound() {
  const Token& t = take();
  if (t.kind != TokenKind::Word) fail("expected a word");
  // "I" writes tag 11 alone; "F" writes tag 10 followed by a tagged double.
  if (t.text == "I") {
    output.push_back(11);
  } else if (t.text == "F") {
    output.push_back(10);
    number();
  } else {
    fail("expected a bound");
  }
}

void RecordConverter::bounds(int count) {
  for (int i = 0; i < count; ++i) bound();
}

std::int32_t RecordConverter::enumeration() {
  const Token& t = take();
  std::int32_t value = 0;
  if (t.kind == TokenKind::Number) {
    if (!cutToInt32(t.number, value)) fail("expected an enum");
  } else if (t.kind == TokenKind::Word) {
    const auto* found = std::find_if(std::begin(kEnumerations), std::end(kEnumerations),
                                     [&](const NamedValue& e) { return e.name == t.text; });
    if (found == std::end(kEnumerations)) fail("unknown enum " + t.text);
    value = found->value;
  } else {
    fail("expected an enum");
  }
  // A word's table value and a number cut to an integer are written the same way.
  putTagInt(output, 21, value);
  return value;
}

std::int32_t RecordConverter::form() {
  const Token& t = take();
  std::int32_t value = 0;
  if (t.kind == TokenKind::Number) {
    if (!cutToInt32(t.number, value)) fail("expected an enum");
  } else if (t.kind == TokenKind::Word) {
    const auto* found = std::find_if(std::begin(kForms), std::end(kForms),
                                     [&](const NamedValue& e) { return e.name == t.text; });
    if (found == std::end(kForms)) fail("unknown form " + t.text);
    value = found->value;
  } else {
    fail("expected an enum");
  }
  putTagInt(output, 21, value);
  return value;
}

// At a B-spline word nothing is taken or written, and the 0 result is only a signal.
std::int32_t RecordConverter::formPeek() {
  if (nextIs(TokenKind::Word)) {
    const std::string& w = tokens[position].text;
    if (w == "nubs" || w == "nurbs" || w == "nullbs") return 0;
  }
  return form();
}

void RecordConverter::writeString(std::string_view text) {
  // Texts under 256 bytes get tag 7 with one length byte. Longer texts get tag 18 with a 4-byte
  // little-endian length.
  if (text.size() < 256) {
    putTagShortText(output, 7, text);
    return;
  }
  output.push_back(18);
  putLe32(output, static_cast<std::uint32_t>(text.size()));
  output.insert(output.end(), text.begin(), text.end());
}

std::string RecordConverter::string() {
  std::string text;
  if (version < 700 && nextIs(TokenKind::Number)) {
    // Old files give a length and then the string's words as tokens.
    const double n = take().number;
    const double most = std::numeric_limits<std::uint32_t>::max();
    // The length is clamped to [0, UINT32_MAX]. Words are joined with single spaces until the text
    // reaches it; for example, 11 with "hello" "world" gives "hello world". Token kinds are not
    // checked here.
    const auto length = static_cast<std::size_t>(n > 0 ? std::min(std::trunc(n), most) : 0.0);
    for (bool first = true; text.size() < length; first = false) {
      const Token& t = take();
      if (!first) text += ' ';
      text += t.text;
    }
  } else {
    const Token& t = take();
    if (t.kind != TokenKind::String && t.kind != TokenKind::Word) fail("expected a string");
    text = t.text;
  }
  writeString(text);
  return text;
}

void RecordConverter::record(std::string_view type) {
  // position is reset, so one converter can serve record after record.
  position = 0;
  pointer();
  if (version >= 700) integer();
  // These types carry no second header pointer.
  const bool shortHeader = type == "transform" || type == "asmheader" || type == "eye_refinement" ||
                           type == "vertex_template";
  if (version >= 20800 && !shortHeader) pointer();
  fields(type);
  if (more()) fail("fields left in " + std::string(type));
}

void RecordConverter::fields(std::string_view type) {
  if (type == "asmheader") {
    string();
  } else if (type == "body" || type == "lump" || type == "loop") {
    for (int i = 0; i < 3; ++i) pointer();
  } else if (type == "shell") {
    for (int i = 0; i < 5; ++i) pointer();
  } else if (type == "face") {
    for (int i = 0; i < 5; ++i) pointer();
    logical();
    logical();
    // A face's third logical is optional.
    if (more()) logical();
  } else if (isTypeEither(type, "coedge", "tcoedge-coedge")) {
    for (int i = 0; i < 4; ++i) pointer();
    logical();
    pointer();
    // The integer between pointers is present only when a number comes next.
    if (nextIs(TokenKind::Number)) integer();
    pointer();
    // tcoedge adds two doubles and an optional pointer.
    if (type != "coedge") {
      number();
      number();
      if (more()) pointer();
    }
  } else if (isTypeEither(type, "edge", "tedge-edge")) {
    pointer();
    if (nextIs(TokenKind::Number)) number();
    pointer();
    if (nextIs(TokenKind::Number)) number();
    pointer();
    pointer();
    logical();
    // The edge's string is read only when the next token is not a number, and tedge ends with one
    // more double.
    if (more() && !nextIs(TokenKind::Number)) string();
    if (type != "edge") number();
  } else if (isTypeEither(type, "vertex", "tvertex-vertex")) {
    pointer();
    if (nextIs(TokenKind::Number)) integer();
    pointer();
    if (type != "vertex") number();
  } else if (type == "point") {
    point();
  } else if (type == "straight-curve") {
    point();
    vector();
    bounds(2);
  } else if (type == "ellipse-curve") {
    point();
    vector();
    vector();
    number();
    bounds(2);
  } else if (type == "intcurve-curve") {
    logical();
    subtypeBlock();
    bounds(2);
  } else if (type == "pcurve") {
    integer();
    if (nextIs(TokenKind::Pointer)) {
      pointer();
    } else {
      logical();
      subtypeBlock();
    }
    number();
    number();
  } else if (type == "plane-surface" || type == "cone-surface" || type == "sphere-surface" ||
             type == "torus-surface" || type == "spline-surface") {
    // The same fields as the embedded surface of that kind, without its name.
    const std::string_view kind = type.substr(0, type.find('-'));
    if (kind == "plane") {
      point();
      vector();
      vector();
      logical();
      bounds(4);
    } else if (kind == "cone") {
      point();
      vector();
      vector();
      number();
      bounds(2);
      numbers(3);
      logical();
      bounds(4);
    } else if (kind == "sphere") {
      point();
      number();
      vector();
      vector();
      logical();
      bounds(4);
    } else if (kind == "torus") {
      point();
      vector();
      number();
      number();
      vector();
      logical();
      bounds(4);
    } else {
      logical();
      subtypeBlock();
      bounds(4);
    }
  } else if (type == "transform") {
    for (int i = 0; i < 4; ++i) vector();
    number();
    for (int i = 0; i < 3; ++i) logical();
  } else if (type.size() > 7 && type.ends_with("-attrib")) {
    attribute(type);
  } else if (type == "vertex_template") {
    while (more()) integer();
  } else if (type == "eye_refinement") {
    eyeRefinement();
  } else {
    fail("record " + std::string(type));
  }
}

void RecordConverter::attribute(std::string_view type) {
  // Attributes chain with 3 pointers before version 20800 and with 2 from then on.
  const int chain = version < 20800 ? 3 : 2;
  for (int i = 0; i < chain; ++i) pointer();
  if (type == "ref_vt-eye-attrib") {
    pointer();
    pointer();
  } else if (type == "materialmapper-adesk-attrib") {
    for (int i = 0; i < 3; ++i) integer();
    numbers(16);
  } else {
    while (more()) integer();
  }
}

// Reads string and value pairs. A string with nothing after it ends the record.
void RecordConverter::eyeRefinement() {
  while (more()) {
    std::string s = string();
    if (!more()) return;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Trailing spaces are removed before the lookup, so "grid " counts as "grid".
    if (countsAsInteger(s))
      integer();
    else
      number();
  }
}

}  // namespace torv::geom::acis::detail
