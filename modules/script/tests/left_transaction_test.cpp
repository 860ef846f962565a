/*
 * Tests that a script run which leaves transactions open is failed and its transactions are
 * cancelled, while a transaction the caller opened before the run is left alone. An embedded probe
 * module lets a script open transactions straight on the current design. Each handle goes into a
 * static list and is also counted on the design ref, which is what the host checks when the run
 * ends.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/model/design.hpp"
#include "torv/script/design_ref.hpp"
#include "wrappers.hpp"

namespace {

// Handles of transactions a test script opened and left open; they must not
// outlive the test's design.
std::vector<torv::kest::model::Design::Transaction>& leftOpen() {
  // The handles are static so they outlive the probe call; each test clears the list before its
  // design goes away.
  static std::vector<torv::kest::model::Design::Transaction> handles;
  return handles;
}

}  // namespace

// Opens an undo transaction on the current design, as a script's
// `with design.transaction(...)` block does on entry.
PYBIND11_EMBEDDED_MODULE(quorvane_transaction_probe, m) {
  // Each call opens a "Script" transaction, keeps its handle and raises the ref's openTransactions
  // count.
  m.def("enter", [] {
    const auto& holder = torv::kest::script::currentDesignRef();
    auto& design = torv::kest::script::designOf(holder);
    leftOpen().push_back(design.beginTransaction("Script"));
    ++holder->openTransactions;
  });
}

namespace torv::kest::script {
namespace {

using testing::startedHost;

TEST(LeftTransaction, IsCancelledAndFailsTheRun) {
  model::Design lent(*scriptRegistry());
  // The design is made current before the run, so the probe's currentDesignRef finds it.
  setCurrentDesign(&lent, {});
  auto& host = startedHost();
  // Two transactions are left open. The printed output is still kept, but the run fails.
  auto r = host.run("import quorvane_transaction_probe as t\nt.enter()\nt.enter()\nprint('done')\n", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "The script left a transaction open.");
  EXPECT_EQ(r.output, "done\n");
  EXPECT_FALSE(lent.inTransaction());
  EXPECT_EQ(currentDesignRef()->openTransactions, 0);

  // When the script raises while a transaction is open, the error that comes back starts with the
  // script's own exception.
  auto failed = host.run("import quorvane_transaction_probe as t\nt.enter()\nraise ValueError('first')\n", "s.py", {});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error.rfind("ValueError: first", 0), 0u) << failed.error;
  EXPECT_FALSE(lent.inTransaction());

  // A later clean run succeeds, so nothing from the failed runs lingers.
  auto clean = host.run("print(1)\n", "s.py", {});
  EXPECT_TRUE(clean.ok) << clean.error;
  // The handles are dropped before lent is destroyed.
  leftOpen().clear();
  setCurrentDesign(nullptr, {});
}

TEST(LeftTransaction, OnesOpenBeforeTheRunAreTheCallers) {
  model::Design lent(*scriptRegistry());
  // This transaction is opened before the design is handed to the host, so the run leaves it open
  // and the caller commits it.
  auto callers = lent.beginTransaction("Caller");
  setCurrentDesign(&lent, {});
  auto r = startedHost().run("print(1)\n", "s.py", {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(lent.inTransaction());
  callers.commit();
  setCurrentDesign(nullptr, {});
}

}  // namespace
}  // namespace torv::kest::script
