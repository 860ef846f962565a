/*
 * Reads Python arguments into the ids the design works with. A sketch entity argument is checked
 * to belong to this sketch in this opening of the design, whether it is given alone or in a
 * sequence. Any design object wrapper, or a positive integer, reads as an object id. Refusals
 * raise the module's script error and quote the argument's repr.
 */
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The message is what was expected followed by the argument's repr, for example "A line, not 3.".
[[noreturn]] void refuseArg(const std::string& what, const py::handle& arg) {
  raiseScriptError(what + ", not " + py::repr(arg).cast<std::string>() + ".");
}

}  // namespace

std::uint64_t PySketch::entityArg(const py::handle& arg, const std::string& what) const {
  if (!py::isinstance<PyEntity>(arg)) refuseArg(what, arg);
  const auto& entity = arg.cast<const PyEntity&>();
  // Another holder is another opening of the design, even with equal ids.
  if (entity.ref != ref || entity.sketch != id) raiseScriptError("That entity is of another sketch.");
  return entity.entity().id;
}

std::vector<std::uint64_t> PySketch::entityListArg(const py::handle& arg, const std::string& what) const {
  if (py::isinstance<PyEntity>(arg)) return {entityArg(arg, what)};
  // Strings and bytes are sequences to Python but never lists of entities. In a list, the first
  // item that is not an entity of this sketch raises.
  if (!py::isinstance<py::sequence>(arg) || py::isinstance<py::str>(arg) || py::isinstance<py::bytes>(arg))
    refuseArg(what, arg);
  std::vector<std::uint64_t> ids;
  for (const auto& item : py::reinterpret_borrow<py::sequence>(arg)) ids.push_back(entityArg(item, what));
  return ids;
}

py::list entityList(const PySketch& sketch, const std::vector<std::uint64_t>& ids) {
  py::list entities;
  for (auto id : ids) entities.append(py::cast(PyEntity{sketch.ref, sketch.id, id}));
  return entities;
}

namespace {

// A positive Python integer that fits an id; bools are integers to Python
// but never ids.
std::optional<std::uint64_t> positiveInteger(const py::handle& arg) {
  if (!PyLong_Check(arg.ptr()) || PyBool_Check(arg.ptr())) return std::nullopt;
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow(arg.ptr(), &overflow);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  // A value too big for a long long sets overflow, so 2**70 gives no id; 0 and negative values
  // give none either.
  if (overflow != 0 || value <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

// Wrappers are tried in a fixed order and the first match gives its id. A plain integer is the
// last resort.
std::uint64_t objectIdArg(const py::handle& arg) {
  if (py::isinstance<PyBody>(arg)) return arg.cast<const PyBody&>().id.value;
  if (py::isinstance<PyFeature>(arg)) return arg.cast<const PyFeature&>().id.value;
  if (py::isinstance<PyComponent>(arg)) return arg.cast<const PyComponent&>().id.value;
  if (py::isinstance<PyOccurrence>(arg)) return arg.cast<const PyOccurrence&>().id.value;
  if (py::isinstance<PyParameter>(arg)) return arg.cast<const PyParameter&>().id;
  if (py::isinstance<PySketch>(arg)) return arg.cast<const PySketch&>().id.value;
  if (py::isinstance<PyEntity>(arg)) return arg.cast<const PyEntity&>().id;
  if (auto id = positiveInteger(arg)) return *id;
  raiseScriptError(py::repr(arg).cast<std::string>() + " is not an object of the design.");
}

// Gives a message of the form "<kind phrase> has no <what>.", with the phrase taken from the
// entity's geometry.
void raiseNoSuch(const sketch::EntityRecord& entity, const std::string& what) {
  raiseScriptError(std::string(sketch::kindPhrase(sketch::kindOf(entity.geometry))) + " has no " + what + ".");
}

}  // namespace torv::kest::script
