/*
 * Converts Python arguments into model values and model values back into Python tuples, applying
 * the design's length unit. Readers of lengths multiply by lengthFactor, the base amount of one
 * display unit. Writers divide by it and snap to 15 digits. Wrong input is refused with a script
 * error that names the expected form. numbersOf accepts any non-text iterable, while vectorArg and
 * sheetPointArg require a list or tuple (or any sequence) of an exact size. PySketch's
 * point-reference readers accept only points or point entities of the same sketch.
 */
#include "conversions.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

namespace py = pybind11;

// With no length unit set, the factor is 1 and lengths pass through as base values. With a unit
// whose toBase(1.0) is 10, a 2 read from a script becomes 20.
double lengthFactor(const model::Design& design) {
  const auto* unit = design.settings.units.length;
  return unit ? unit->toBase(1.0) : 1.0;
}

namespace {

// No reader takes more than sixteen numbers; reading one past that is enough
// to refuse, and an endless iterator (itertools.count()) cannot hang us.
constexpr std::size_t kMostNumbers = 17;

// The numbers of any iterable but a text, each a float, an int or what
// converts to a float; nullopt when something does not convert.
std::optional<std::vector<double>> numbersOf(const py::handle& value) {
  // Text is refused up front even though it is iterable; otherwise b"ab" would read as [97, 98].
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) || !py::isinstance<py::iterable>(value))
    return std::nullopt;
  std::vector<double> numbers;
  try {
    for (auto item : py::reinterpret_borrow<py::iterable>(value)) {
      py::detail::make_caster<double> number;
      // With convert set to true, ints and objects that convert to float are accepted as well as
      // floats.
      if (!number.load(item, true)) return std::nullopt;
      numbers.push_back(py::detail::cast_op<double>(number));
      // Reading stops at 17, so a 20-item list yields 17 numbers. That matches neither 3 nor 16,
      // so callers still refuse it.
      if (numbers.size() == kMostNumbers) break;
    }
  } catch (const py::error_already_set&) {
    return std::nullopt;  // the iterator itself raised
  }
  return numbers;
}

// As numbersOf, but a value that does not convert fails as the binding
// library's own conversions do.
std::vector<double> numbersOrCastError(const py::handle& value) {
  if (auto numbers = numbersOf(value)) return *numbers;
  // The message copies the form of pybind11's own cast failures, naming the Python type it
  // received.
  throw py::cast_error("Unable to cast Python instance of type " + std::string(py::str(py::type::of(value))) +
                       " to C++ type 'std::vector<double>'");
}

bool allFinite(const std::vector<double>& numbers) {
  for (double x : numbers)
    if (!std::isfinite(x)) return false;
  return true;
}

std::string reprOf(const py::handle& value) { return py::repr(value).cast<std::string>(); }

double finiteItem(const py::handle& item, const std::string& refusal) {
  // A value that is not a number throws pybind11's cast error here. Only non-finite numbers get
  // the script refusal.
  double x = item.cast<double>();
  if (!std::isfinite(x)) raiseScriptError(refusal);
  return x;
}

}  // namespace

math::Vector2 pointArg(const model::Design& design, const py::handle& value, const std::string& what) {
  // A non-iterable or unconvertible value becomes an empty list and fails the size check below.
  auto numbers = numbersOf(value).value_or(std::vector<double>{});
  const double f = lengthFactor(design);
  math::Vector2 point;
  // Scaling happens only when there are exactly two numbers. The finiteness check then also
  // catches overflow from scaling.
  if (numbers.size() == 2) point = {numbers[0] * f, numbers[1] * f};
  if (numbers.size() != 2 || !std::isfinite(point.x) || !std::isfinite(point.y))
    raiseScriptError(what + " is (x, y), not " + reprOf(value) + ".");
  return point;
}

py::tuple pointTuple(const model::Design& design, const math::Vector3& point) {
  const double f = lengthFactor(design);
  // This is the inverse of the readers: for example, 20 in base with a factor of 10 gives 2.
  return py::make_tuple(params::snapTo15Digits(point.x / f), params::snapTo15Digits(point.y / f),
                        params::snapTo15Digits(point.z / f));
}

py::tuple sketchPointTuple(const model::Design& design, const math::Vector2& point) {
  const double f = lengthFactor(design);
  return py::make_tuple(params::snapTo15Digits(point.x / f), params::snapTo15Digits(point.y / f));
}

std::array<double, 3> vectorArg(const py::handle& value, const std::string& what) {
  const std::string refusal = what + " is three numbers: (x, y, z).";
  // Only an actual list or tuple is accepted; other iterables are refused even if they hold three
  // numbers.
  if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) raiseScriptError(refusal);
  Py_ssize_t size = PySequence_Size(value.ptr());
  // A negative size means Python has set an error, which is rethrown as is.
  if (size < 0) throw py::error_already_set();
  if (size != 3) raiseScriptError(refusal);
  py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  return {finiteItem(items[0], refusal), finiteItem(items[1], refusal), finiteItem(items[2], refusal)};
}

std::array<double, 3> positionArg(const py::handle& value) {
  // None means the origin. The numbers are returned as given, with no length factor applied.
  if (value.is_none()) return {0, 0, 0};
  auto numbers = numbersOrCastError(value);
  if (numbers.size() != 3 || !allFinite(numbers)) raiseScriptError("A position is (x, y, z).");
  return {numbers[0], numbers[1], numbers[2]};
}

math::Matrix4 placementArg(const model::Design& design, const py::handle& value) {
  static const std::string refusal = "A placement is (x, y, z) or sixteen numbers, row by row.";
  if (value.is_none()) return math::Matrix4::identity();
  auto numbers = numbersOrCastError(value);
  if ((numbers.size() != 3 && numbers.size() != 16) || !allFinite(numbers)) raiseScriptError(refusal);
  const double f = lengthFactor(design);
  math::Matrix4 placement;
  if (numbers.size() == 3) {
    // With three numbers, only the top three entries of the last column are set, each scaled to
    // base length.
    for (int r = 0; r < 3; ++r) placement.at(r, 3) = numbers[r] * f;
  } else {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) placement.at(r, c) = numbers[4 * r + c] * (c == 3 && r < 3 ? f : 1.0);
  }
  // This is checked again after scaling, since a finite input such as 1e308 times a factor of 10
  // overflows to infinity.
  for (double x : placement.m)
    if (!std::isfinite(x)) raiseScriptError(refusal);
  return placement;
}

math::Vector2 sheetPointArg(const py::handle& value, const std::string& what) {
  const std::string refusal = what + " is two numbers: (x, y) on the sheet, in mm.";
  // Any sequence is accepted here, not only a list or tuple, but the size must be exactly 2.
  if (!PySequence_Check(value.ptr())) raiseScriptError(refusal);
  Py_ssize_t size = PySequence_Size(value.ptr());
  if (size < 0) throw py::error_already_set();
  if (size != 2) raiseScriptError(refusal);
  py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  return {finiteItem(items[0], refusal), finiteItem(items[1], refusal)};
}

const params::Unit& unitArg(const std::string& symbol) {
  const auto* unit = params::unitBySymbol(symbol);
  if (!unit) raiseScriptError(core::quoted(symbol) + " is not a unit.");
  return *unit;
}

std::optional<sketch::PointRef> PySketch::pointRefArg(const py::handle& value) const {
  // A point must come from the same design reference and the same sketch. position() is read and
  // discarded before the reference is returned.
  if (py::isinstance<PyPoint>(value)) {
    const auto& point = value.cast<const PyPoint&>();
    if (point.ref != ref || point.sketch != id) raiseScriptError("That point is of another sketch.");
    (void)point.position();
    return point.point;
  }
  if (py::isinstance<PyEntity>(value)) {
    const auto& entity = value.cast<const PyEntity&>();
    if (entity.ref != ref || entity.sketch != id) raiseScriptError("That entity is of another sketch.");
    // An entity that is not a point gives nullopt rather than an error, leaving the refusal to the
    // caller.
    if (sketch::kindOf(entity.entity().geometry) != sketch::EntityKind::point) return std::nullopt;
    return sketch::PointRef{.entity = entity.id, .role = sketch::PointRole::point};
  }
  return std::nullopt;
}

sketch::PointRef PySketch::requiredPointRefArg(const py::handle& value, const std::string& what) const {
  // Callers supply `what` as the expected form; the refusal appends the repr of what was given.
  if (auto point = pointRefArg(value)) return *point;
  raiseScriptError(what + ", not " + reprOf(value) + ".");
}

}  // namespace torv::kest::script
