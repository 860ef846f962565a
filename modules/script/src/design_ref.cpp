#include "torv/script/design_ref.hpp"

#include <pybind11/pybind11.h>

#include "torv/features/work_geometry.hpp"

namespace torv::kest::script {

void cancelScriptTransactions(DesignRef& holder) {
  // Innermost first: each cancel restores the state its block began with.
  auto& open = holder.scriptTransactions;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    auto transaction = it->lock();
    if (!transaction || transaction->ended) continue;
    transaction->ended = true;
    transaction->handle.cancel();
  }
  open.clear();
  holder.openTransactions = 0;
}

std::shared_ptr<DesignRef>& currentDesignRef() {
  static std::shared_ptr<DesignRef> current;
  return current;
}

void setCurrentDesign(model::Design* design, const std::filesystem::path& path) {
  // Script threads can outlive a run; taking the interpreter lock here means
  // such a thread finds the old holder closed, never a freed design.
  std::optional<pybind11::gil_scoped_acquire> lock;
  if (Py_IsInitialized()) lock.emplace();
  auto& current = currentDesignRef();
  if (current) {
    if (current->design) cancelScriptTransactions(*current);
    current->design = nullptr;
    current.reset();
  }
  if (!design) return;
  current = std::make_shared<DesignRef>();
  current->design = design;
  current->path = path;
}

model::FeatureRegistry* scriptRegistry() {
  // A function-local static runs its initialiser exactly once, even when the
  // first calls race.
  static model::FeatureRegistry* const registry = [] {
    auto& shared = model::featureRegistry();
    features::registerFeatures(shared);
    return &shared;
  }();
  return registry;
}

std::string versionText() { return "Quorvane 1.0.1"; }

}  // namespace torv::kest::script
