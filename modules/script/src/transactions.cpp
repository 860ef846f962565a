#include <algorithm>
#include <exception>
#include <memory>

#include "edit_step.hpp"
#include "member_stubs.hpp"
#include "torv/script/script_error.hpp"

// The script's `with design.transaction("name"):` block: one model
// transaction from __enter__ to __exit__, settled and committed by the exit
// that closes the outermost block on the design.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

PyTransaction entered(PyTransaction& self) {
  auto& design = designOf(self.ref);
  // A second entry would keep the count above 0 for good and cancel the
  // first block when its holder goes.
  if (self.open && !self.open->ended) raiseScriptError("This transaction is open already.");
  auto open = std::make_shared<ScriptTransaction>();
  open->handle = design.beginTransaction(self.name);
  auto& kept = self.ref->scriptTransactions;
  std::erase_if(kept, [](const auto& weak) { return weak.expired(); });
  kept.push_back(open);
  self.open = open;
  ++self.ref->openTransactions;
  return PyTransaction{self.ref, self.name, open};
}

// Commits the block, settling the design first when it is the outermost; a
// failure while settling cancels it whole.
void committed(model::Design& design, ScriptTransaction& open, bool outermost) {
  try {
    if (outermost) settleAfterEdit(design);
  } catch (...) {
    open.handle.cancel();
    throw;
  }
  open.handle.commit();
}

bool exited(PyTransaction& self, const py::object& excType) {
  auto open = std::move(self.open);
  self.open.reset();
  if (!open || open->ended) return false;
  open->ended = true;
  auto& ref = *self.ref;
  ref.openTransactions = std::max<std::int64_t>(ref.openTransactions - 1, 0);
  // A closed design cancelled its blocks while it was still there.
  if (!ref.design) return false;
  if (!excType.is_none()) {
    open->handle.cancel();
    return false;
  }
  // The count tells the outermost exit. A block whose objects all went
  // without an exit cancelled itself but left the count too high; then the
  // design's own stack, holding this transaction alone, tells instead.
  const bool outermost = ref.openTransactions == 0 || ref.design->openTransactions.size() == 1;
  committed(*ref.design, *open, outermost);
  return false;
}

}  // namespace

void defineTransactionMembers(Class<PyTransaction>& c) {
  c.def("__enter__", &entered);
  c.def("__exit__",
      [](PyTransaction& self, const py::object& excType, const py::object&, const py::object&) {
        return exited(self, excType);
      });
}

}  // namespace torv::kest::script
