#include "design_edits.hpp"
#include "edit_step.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"

// The views kept with a design: their names, and forgetting one.
namespace torv::kest::script {

std::vector<std::string> viewNames(const PyDesign& d) {
  std::vector<std::string> names;
  for (const auto& view : designOf(d.ref).views) names.push_back(view.name);
  return names;
}

void removeView(const PyDesign& d, const std::string& name) {
  // Checked before the step, so an unknown name opens no step at all.
  if (!designOf(d.ref).findView(name)) raiseScriptError("The design has no view " + core::quoted(name) + ".");
  (void)edited(d.ref, "Delete view", [&](model::Design& design) { return design.removeView(name); });
}

}  // namespace torv::kest::script
