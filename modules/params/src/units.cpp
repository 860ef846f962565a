/*
 * Holds a fixed table of units with rational factors to base units, in which 1 mm, 1 rad, 1 kg and
 * 1 s are the base and 1 N is 1000 base force units, as kForce is mm·kg/s². It converts between
 * units and base values, finds units by exact or ASCII case-folded symbol, and checks a design's
 * unit set. The second part parses literal text such as "12.5 mm" or 5' 6" into a number and unit,
 * turns it into a base quantity, bare numbers taking the design units, and formats base quantities
 * back into design units with a unit label and one of three notations.
 */
#include "torv/params/units.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "number_scan.hpp"
#include "torv/core/number_text.hpp"
#include "torv/params/literal.hpp"
#include "unit_search.hpp"

namespace torv::kest::params {
namespace {

using core::refused;

// Exponents are length 1, angle 0, mass 1, time -2.
constexpr Dimension kForce{1, 0, 1, -2};

// The order is part of the contract: a search finds the first row, and the
// "did you mean" suggestion names the first row that matches.
constexpr std::array<Unit, 20> kUnits{{
    {"mm", "millimetre", kLength, 1, 1, false},
    {"cm", "centimetre", kLength, 10, 1, false},
    {"m", "metre", kLength, 1000, 1, false},
    {"um", "micrometre", kLength, 1, 1000, false},
    {"in", "inch", kLength, 127, 5, false},
    {"ft", "foot", kLength, 1524, 5, false},
    {"yd", "yard", kLength, 4572, 5, false},
    {"mil", "thousandth of an inch", kLength, 127, 5000, false},
    {"deg", "degree", kAngle, 1, 180, true},
    {"rad", "radian", kAngle, 1, 1, false},
    {"kg", "kilogram", kMass, 1, 1, false},
    {"g", "gram", kMass, 1, 1000, false},
    {"lb", "pound", kMass, 45359237, 100000000, false},
    {"oz", "ounce", kMass, 45359237, 1600000000, false},
    {"s", "second", kTime, 1, 1, false},
    {"min", "minute", kTime, 60, 1, false},
    {"N", "newton", kForce, 1000, 1, false},
    {"kN", "kilonewton", kForce, 1000000, 1, false},
    {"lbf", "pound-force", kForce, 44482216152605, 10000000000, false},
    {"h", "hour", kTime, 3600, 1, false},
}};

// Only ASCII capitals change; every other byte compares as it is.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lengths must match first; "KN" then equals "kN".
bool equalFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Empty means the unit is present and of the right dimension; otherwise the text names the first
// problem.
std::string unitProblem(const Unit* unit, Dimension base, const char* word) {
  if (!unit) return std::string("the design has no ") + word + " unit";
  if (unit->dimension == base) return {};
  return std::string(unit->symbol) + " is not a unit of " + word;
}

}  // namespace

// 90 degrees gives 90 * 1 / 180 * pi = pi / 2 radians; an inch gives 127 / 5 = 25.4 mm.
double Unit::toBase(double x) const {
  const double v = x * numerator / denominator;
  return timesPi ? v * std::numbers::pi : v;
}

// The inverse of toBase, dividing by pi first for rows with timesPi.
double Unit::fromBase(double x) const {
  if (timesPi) return x / std::numbers::pi * denominator / numerator;
  return denominator * x / numerator;
}

Quantity Unit::quantity(double x) const { return Quantity{toBase(x), dimension}; }

// Only the four base dimensions have a design unit; any derived dimension gets nullptr.
const Unit* DesignUnits::unitFor(Dimension d) const {
  if (d == kLength) return length;
  if (d == kAngle) return angle;
  if (d == kMass) return mass;
  if (d == kTime) return time;
  return nullptr;
}

std::span<const Unit> units() { return kUnits; }
// These indices follow the rows of kUnits, so reordering the table must update them.
const Unit* millimetre() { return &kUnits[0]; }
const Unit* inch() { return &kUnits[4]; }
const Unit* degree() { return &kUnits[8]; }
const Unit* kilogram() { return &kUnits[10]; }
const Unit* second() { return &kUnits[14]; }

// Case-sensitive; with equal symbols the first row would win.
const Unit* unitBySymbol(std::string_view symbol) {
  for (const Unit& u : kUnits)
    if (u.symbol == symbol) return &u;
  return nullptr;
}

const Unit* unitByFoldedSymbol(std::string_view text) {
  for (const Unit& u : kUnits)
    if (equalFolded(u.symbol, text)) return &u;
  return nullptr;
}

// Checks run length, angle, mass, time, and the first problem found is the one reported.
core::Result<DesignUnits> validated(const DesignUnits& u) {
  const std::string problems[4] = {
      unitProblem(u.length, kLength, "length"),
      unitProblem(u.angle, kAngle, "angle"),
      unitProblem(u.mass, kMass, "mass"),
      unitProblem(u.time, kTime, "time"),
  };
  for (const std::string& p : problems)
    if (!p.empty()) return refused(p);
  if (u.precision < 0 || u.precision > 12) return refused("the display precision must be from 0 to 12 decimals");
  return u;
}

}  // namespace torv::kest::params

// ---------------------------------------------------------------------------
// Literals and number text

namespace torv::kest::params {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t skipBlanks(std::string_view s, std::size_t pos) {
  while (pos < s.size() && isBlank(s[pos])) ++pos;
  return pos;
}

double factorOf(const Unit& u) {
  const double f = u.numerator / u.denominator;
  return u.timesPi ? f * std::numbers::pi : f;
}

// The unit's factor to base units raised to e, squared by multiplication so
// that an area in inches is exactly 25.4 * 25.4.
double factorPower(const Unit& u, int e) {
  const double f = factorOf(u);
  return e == 2 ? f * f : std::pow(f, e);
}

// Same order as unitExponentAt, so one index picks both the unit and its exponent.
const Unit* designUnitAt(const DesignUnits& units, int i) {
  const Unit* rows[4] = {units.length, units.angle, units.mass, units.time};
  return rows[i];
}

int unitExponentAt(Dimension d, int i) {
  const std::int8_t e[4] = {d.length, d.angle, d.mass, d.time};
  return e[i];
}

constexpr std::string_view kInchesExample = "(as in 5' 6\")";

// `pos` is at the apostrophe. "5'" alone gives 60 inches; "5' 6\"" gives 66. The literal's leading
// sign is applied later by parseLiteral, so "-5' 6\"" becomes -66.
core::Result<Literal> feetAndInches(std::string_view lit, std::size_t pos, double feet) {
  pos = skipBlanks(lit, pos + 1);
  if (pos == lit.size()) return Literal{feet * 12, inch()};
  // scanNumber reads no sign, so a minus is taken here only to refuse negative inches with its own
  // message.
  const bool negative = lit[pos] == '-';
  std::size_t end = 0;
  auto inches = scanNumber(lit, negative ? pos + 1 : pos, end);
  if (!inches) return badLiteral(lit, "inches are expected after the feet " + std::string(kInchesExample));
  pos = skipBlanks(lit, end);
  if (pos + 1 != lit.size() || lit[pos] != '"')
    return badLiteral(lit, "the inches must end with \" " + std::string(kInchesExample));
  const double value = negative ? -*inches : *inches;
  if (value < 0) return badLiteral(lit, "the inches after the feet cannot be negative");
  return Literal{feet * 12 + value, inch()};
}

core::Result<Literal> unitAfterNumber(std::string_view lit, std::string_view rest, double number) {
  if (const Unit* u = unitBySymbol(rest)) return Literal{number, u};
  std::string reason = "unknown unit " + core::quoted(rest);
  // "KG" is refused as an unknown unit with the suggestion kg.
  if (const Unit* near = unitByFoldedSymbol(rest)) reason += " (did you mean " + std::string(near->symbol) + "?)";
  return badLiteral(lit, reason);
}

// The caller has trimmed and checked that `lit` is not empty. A leading sign is skipped here and
// applied in parseLiteral; blanks may follow it, as in "- 5", but a second sign is refused.
core::Result<Literal> literalBody(std::string_view lit) {
  std::size_t pos = 0;
  if (lit[0] == '-' || lit[0] == '+') {
    pos = skipBlanks(lit, 1);
    if (pos == lit.size() || lit[pos] == '-' || lit[pos] == '+')
      return badLiteral(lit, "a number is expected after the sign");
  }
  std::size_t end = 0;
  auto number = scanNumber(lit, pos, end);
  if (!number) return badLiteral(lit, "this is not a number");
  pos = skipBlanks(lit, end);
  const std::string_view rest = lit.substr(pos);
  if (rest.empty()) return Literal{*number, nullptr};
  if (rest[0] == ',') return badLiteral(lit, "write the decimal separator as a period (12.5, not 12,5)");
  if (rest[0] == '\'') return feetAndInches(lit, pos, *number);
  // A lone double quote after the number means inches.
  if (rest == "\"") return Literal{*number, inch()};
  return unitAfterNumber(lit, rest, *number);
}

// A finite number can overflow on its way into base units ("1e308 m").
core::Result<Quantity> quantityInBaseUnits(double value, Dimension d) {
  if (!std::isfinite(value)) return refused("the value is too large");
  return Quantity{value, d};
}

// Bare numbers for derived dimensions take each base factor of the design to
// its exponent; a base dimension without a design unit contributes nothing.
core::Result<Quantity> bareInDesignUnits(double number, Dimension needed, const DesignUnits& units) {
  if (needed.isNumber()) return Quantity{number, needed};
  // A single base dimension uses the design unit's exact ratio; other dimensions fall through to
  // the factor loop.
  if (const Unit* u = units.unitFor(needed)) return quantityInBaseUnits(u->toBase(number), needed);
  double v = number;
  for (int i = 0; i < 4; ++i) {
    const int e = unitExponentAt(needed, i);
    const Unit* u = designUnitAt(units, i);
    if (e != 0 && u) v *= factorPower(*u, e);
  }
  return quantityInBaseUnits(v, needed);
}

// First powers use the unit's own ratio, the inverse of toBase; other nonzero exponents divide by
// the factor raised to them.
double toDesignUnits(const Quantity& q, const DesignUnits& units) {
  double v = q.value;
  for (int i = 0; i < 4; ++i) {
    const int e = unitExponentAt(q.dimension, i);
    const Unit* u = designUnitAt(units, i);
    if (e == 0 || !u) continue;
    if (e == 1)
      v = (u->timesPi ? v / std::numbers::pi : v) * u->denominator / u->numerator;
    else
      v /= factorPower(*u, e);
  }
  return v;
}

// Without a unit of its own, every base factor divides out, the first power too.
double toDesignUnitsAll(const Quantity& q, const DesignUnits& units) {
  double v = q.value;
  for (int i = 0; i < 4; ++i) {
    const int e = unitExponentAt(q.dimension, i);
    const Unit* u = designUnitAt(units, i);
    if (e != 0 && u) v /= factorPower(*u, e);
  }
  return v;
}

// printf's "%.2e": one digit, a point, two digits, an exponent of at least two
// digits. Written with to_chars so that no locale can change the point.
std::string twoDigitExponentText(double v) {
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 2);
  // On a to_chars failure the text is empty.
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Zeros are stripped only after a decimal point: "12.500" becomes "12.5", "3.000" becomes "3", and
// "1200" stays as it is.
std::string trimmedZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A negative zero in any notation shows without its sign.
std::string withoutNegativeZero(std::string text) {
  // "-0.00" loses its sign, while "-0.01" keeps it because of the 1.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// Parts are joined with "*" and no blanks, which makes them shorter than dimensionName's wording.
void appendLabelPart(std::string& side, const Unit& u, int e) {
  if (!side.empty()) side += "*";
  side += u.symbol;
  if (std::abs(e) != 1) side += "^" + core::integerText(std::abs(e));
}

}  // namespace

// At least one digit is needed on either side of the point: ".5" and "5." pass, "." does not. An
// exponent is taken only with digits after it, so "2e" stops before the e. On failure `end` may be
// left unset.
std::optional<double> scanNumber(std::string_view text, std::size_t pos, std::size_t& end) {
  std::size_t i = pos;
  std::size_t digits = 0;
  while (i < text.size() && isDecimalDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDecimalDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDecimalDigit(text[j])) {
      while (j < text.size() && isDecimalDigit(text[j])) ++j;
      i = j;
    }
  }
  end = i;
  auto value = core::parseNumber(text.substr(pos, i - pos));
  // "1e400" parses past the double range and is refused here as not finite.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

core::Error badLiteral(std::string_view literal, std::string_view reason) {
  return refused(core::quoted(literal) + ": " + std::string(reason));
}

core::Result<Literal> parseLiteral(std::string_view text) {
  const std::string_view lit = trimmed(text);
  if (lit.empty()) return refused("a value is needed");
  auto body = literalBody(lit);
  if (core::isError(body)) return body;
  Literal l = core::valueOf(body);
  // Feet times 12 (plus inches) can overflow a number that was finite as written.
  if (!std::isfinite(l.value)) return refused("the value is too large");
  // The sign is applied after the finiteness check, and a '+' leaves the value as it is.
  if (lit[0] == '-') l.value = -l.value;
  return l;
}

core::Result<Quantity> parseQuantity(std::string_view text, Dimension needed, const DesignUnits& units) {
  auto parsed = parseLiteral(text);
  if (core::isError(parsed)) return core::errorOf(parsed);
  const Literal& l = core::valueOf(parsed);
  // A literal without a unit takes the design's units.
  if (!l.unit) return bareInDesignUnits(l.value, needed, units);
  // With a unit, the dimensions must be exactly equal: "3 kg" where a length is needed is refused.
  if (l.unit->dimension != needed)
    return refused(core::quoted(trimmed(text)) + " is " + dimensionName(l.unit->dimension) + ", but " +
                   dimensionName(needed) + " is needed");
  return quantityInBaseUnits(l.unit->toBase(l.value), needed);
}

std::string formatQuantity(const Quantity& q, const DesignUnits& units, const FormatOptions& options) {
  const double v = toDesignUnits(q, units);
  const int d = options.decimals < 0 ? units.precision : options.decimals;
  std::string text;
  // With d = 2, 0.004 is below 0.005 and would show as 0.00, so it is written "4.00e-03"; values
  // from 1e15 up use 12 significant digits.
  if (v != 0 && std::fabs(v) < 0.5 * std::pow(10.0, -d))
    text = twoDigitExponentText(v);
  else if (std::fabs(v) >= 1e15)
    text = core::generalText(v, 12);
  else
    text = options.trimZeros ? trimmedZeros(core::fixedText(v, d)) : core::fixedText(v, d);
  text = withoutNegativeZero(std::move(text));
  if (options.withUnit) {
    const std::string label = unitLabel(q.dimension, units);
    if (!label.empty()) text += " " + label;
  }
  return text;
}

// Base dimensions without a design unit are skipped. With mm and s, {1, 0, 0, -1} gives "mm/s" and
// {0, 0, 0, -1} gives "1/s".
std::string unitLabel(Dimension d, const DesignUnits& units) {
  std::string numerator, denominator;
  for (int i = 0; i < 4; ++i) {
    const int e = unitExponentAt(d, i);
    const Unit* u = designUnitAt(units, i);
    if (e == 0 || !u) continue;
    appendLabelPart(e > 0 ? numerator : denominator, *u, e);
  }
  if (denominator.empty()) return numerator;
  return (numerator.empty() ? std::string("1") : numerator) + "/" + denominator;
}

std::string numberText(double value) {
  // Negative zero also compares equal to 0 and prints "0"; a NaN keeps its sign.
  if (value == 0) return "0";
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return core::numberText(value);
}

double Quantity::valueIn(const DesignUnits& units, const Unit* unit) const {
  // Without a unit, even first powers divide by the factor, unlike toDesignUnits; both results are
  // rounded to 15 digits.
  if (!unit) return roundTo15Digits(toDesignUnitsAll(*this, units));
  const double v = (unit->timesPi ? value / std::numbers::pi : value) * unit->denominator / unit->numerator;
  return roundTo15Digits(v);
}

double roundTo15Digits(double value) {
  if (value == 0) return 0.0;
  if (!std::isfinite(value)) return value;
  // Round-trips through 15 significant digits; if the text does not parse back, the value is
  // returned unchanged.
  auto back = core::parseNumber(core::generalText(value, 15));
  return back ? *back : value;
}

// Rounds to 12 decimals first, then to 15 significant digits, so 0.30000000000000004 becomes 0.3.
double snapTo15Digits(double value) {
  if (!std::isfinite(value)) return value;
  const double scaled = value * 1e12;
  // Beyond about 1e296 the scaling overflows; such a value has no fraction
  // to snap, so it goes straight to the 15-digit rounding.
  if (std::isfinite(scaled)) value = std::round(scaled) / 1e12;
  if (value == 0) return 0.0;
  return roundTo15Digits(value);
}

}  // namespace torv::kest::params
