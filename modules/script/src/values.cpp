/*
 * Converts between Python values and the design's ids and expressions for the script bindings.
 * expressionArg turns a str, or a finite int or float that is not a bool, into expression text.
 * objectToPython maps an id to the wrapper for its object kind and falls back to a plain int.
 * forEachItem lets an argument be one value or a list or tuple of them. The two wrapper methods
 * resolve their record and raise a script error when the feature type is unknown or the body has
 * no shape.
 */
#include "values.hpp"

#include <cmath>

#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

std::string expressionArg(const py::handle& value, const std::string& name) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Python's bool is a subclass of int, so it is excluded by name; without this check True would
  // become the expression "1".
  const bool number = !PyBool_Check(value.ptr()) && (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()));
  if (number) {
    double x = value.cast<double>();
    // NaN and the infinities fall through to the refusal below, as do None and any other type.
    if (std::isfinite(x)) return params::numberText(x);
  }
  raiseScriptError(name + " takes an expression (text) or a number, not " + py::repr(value).cast<std::string>() +
                   ".");
}

py::list nameList(const Ref& ref, const std::vector<model::SubshapeName>& names) {
  py::list wrappers;
  for (const auto& name : names) wrappers.append(py::cast(PyName{ref, name}));
  return wrappers;
}

namespace {

// A sketch entity or constraint with the sketch that holds it; the bare id
// when no sketch does.
template <class Record>
py::object sketchOwned(const Ref& ref, std::uint64_t id) {
  auto sketch = ref->design->sketchHolding(id);
  // When no sketch holds the id, the caller gets the bare int rather than an entity or constraint
  // it could not resolve.
  if (!sketch) return py::int_(id);
  return py::cast(Record{ref, *sketch, id});
}

}  // namespace

py::object objectToPython(const Ref& ref, std::uint64_t id) {
  using Kind = model::ObjectKind;
  // The four feature kinds all share PyFeature, and any kind without a case comes back as a plain
  // int.
  switch (designOf(ref).kindOf(id)) {
    case Kind::component: return py::cast(PyComponent{ref, model::ComponentId(id)});
    case Kind::occurrence: return py::cast(PyOccurrence{ref, model::OccurrenceId(id)});
    case Kind::body: return py::cast(PyBody{ref, model::BodyId(id)});
    case Kind::parameter: return py::cast(PyParameter{ref, id});
    case Kind::feature:
    case Kind::planeFeature:
    case Kind::axisFeature:
    case Kind::pointFeature: return py::cast(PyFeature{ref, model::FeatureId(id)});
    case Kind::sketchEntity: return sketchOwned<PyEntity>(ref, id);
    case Kind::sketchConstraint: return sketchOwned<PyConstraint>(ref, id);
    default: return py::int_(id);
  }
}

void forEachItem(const py::handle& value, const std::function<void(const py::handle&)>& read) {
  // Only a list or a tuple is split. Any other iterable, including a str or a range, is passed to
  // read as one value.
  if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) {
    read(value);
    return;
  }
  for (auto item : py::reinterpret_borrow<py::iterable>(value)) read(item);
}

const model::FeatureType& PyFeature::featureType() const {
  // The registered type is looked up by id, and the record is only read on failure to name the
  // feature and its type text.
  if (const auto* type = designOf(ref).featureTypeOf(id)) return *type;
  const auto& record = feature();
  raiseScriptError(core::quoted(record.name) + " is of a feature type this program does not have (" + record.type +
                   ").");
}

model::DesignBody& PyBody::shapedBody() const {
  auto& record = body();
  // A suppressed feature, a feature in error, or a body used up leaves an empty shape, and this is
  // refused before any measure is taken.
  if (record.shape.isEmpty())
    raiseScriptError(core::quoted(record.name) +
                     " has no shape at present (its feature is suppressed or in error, or it was used up).");
  return record;
}

}  // namespace torv::kest::script
