/*
 * Exposes a feature's input references to Python as PyReference items and lets a script replace,
 * drop or break them. Each listing first calls f.feature() and discards the result. It then reads
 * the design through designOf and turns every described input into a reference that carries the
 * design handle, the feature id, the input key and the index. Every change goes through edited, so
 * it is one named step that runs a Design mutation and unwraps its result with valueOf.
 */
#include "feature_references.hpp"

#include <vector>

#include "edit_step.hpp"
#include "feature_inputs.hpp"
#include "torv/model/subshape_json.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Builds one PyReference per entry, in the order the design returned them. An empty entry list
// gives an empty Python list.
py::list referenceList(const PyFeature& f, const std::vector<model::InputDescription>& entries) {
  py::list references;
  for (const auto& entry : entries) references.append(PyReference{f.ref, f.id, entry.key, entry.index});
  return references;
}

// Shared by replaceReference and dropReference. The replacement is converted into an input value
// for this key of the feature's type before the edit step begins. The feature's current name
// titles the step, so a feature called Hole1 gives "Repair Hole1".
void repaired(const PyReference& r, const py::handle& replacement) {
  const auto argument = inputValueFrom(PyFeature{r.ref, r.feature}.featureType(), r.key, replacement);
  const auto* feature = designOf(r.ref).feature(r.feature);
  // Raises a script error when the design no longer holds the feature, before its name is read for
  // the step title.
  if (!feature) raiseScriptError("This feature is no longer in the design.");
  (void)edited(r.ref, "Repair " + feature->name, [&](model::Design& design) {
    // The reference's index picks which item of the input the replacement takes the place of.
    return script::valueOf(design.replaceReference(r.feature, r.key, r.index, &argument));
  });
}

}  // namespace

py::list featureReferences(const PyFeature& f) {
  (void)f.feature();
  return referenceList(f, designOf(f.ref).describeInputs(f.id));
}

py::list featureLostReferences(const PyFeature& f) {
  (void)f.feature();
  return referenceList(f, designOf(f.ref).lostReferences(f.id));
}

py::list featureCrossReferences(const PyFeature& f) {
  (void)f.feature();
  py::list references;
  // Each result is a dict holding the input, the index, a Component wrapper and a what field, with
  // one dict per component reference of this feature.
  for (const auto& reference : model::componentReferences(designOf(f.ref), f.id)) {
    py::dict entry;
    entry["input"] = reference.input;
    entry["index"] = reference.index;
    entry["component"] = PyComponent{f.ref, reference.component};
    entry["what"] = reference.what;
    references.append(entry);
  }
  return references;
}

void breakFeatureReference(const PyFeature& f, const std::string& input, std::int64_t index) {
  // Negative indices clamp to 0, so -1 breaks the first item rather than counting from the end.
  const auto at = static_cast<std::size_t>(index < 0 ? 0 : index);
  (void)edited(f.ref, "Break reference",
               [&](model::Design& design) { return script::valueOf(design.breakReference(f.id, input, at)); });
}

std::string referenceKind(const PyReference& r) {
  const auto entry = r.reference();
  // Object and profile references report fixed words. Anything else falls through to the kind key
  // of the sub-shape name, or to "subshape" when no name is held.
  switch (entry.kind) {
    case model::ReferenceKind::object: return "object";
    case model::ReferenceKind::profile: return "profile";
    default: break;
  }
  // A sub-shape says which kind it is.
  return entry.name ? std::string(model::subshapeKindKey(entry.name->kind)) : "subshape";
}

py::object referenceName(const PyReference& r) {
  const auto entry = r.reference();
  // Only a sub-shape reference with a stored name yields a Name. Object and profile references
  // give None.
  if (entry.kind != model::ReferenceKind::subshape || !entry.name) return py::none();
  return py::cast(PyName{r.ref, *entry.name});
}

void replaceReference(const PyReference& r, const py::object& replacement) { repaired(r, replacement); }

// Dropping is a repair whose replacement is an empty list.
void dropReference(const PyReference& r) { repaired(r, py::list()); }

std::string referenceRepr(const PyReference& r) {
  const auto entry = r.reference();
  // A reference with zero matches gets " (lost)" before the closing bracket. For example, key path
  // with index 2 reads "<Reference path[2] … (lost)>".
  return "<Reference " + r.key + "[" + std::to_string(r.index) + "] " + entry.text +
         (entry.matches != 0 ? ">" : " (lost)>");
}

}  // namespace torv::kest::script
