/*
 * Undo and redo for a design, built on whole-state snapshots. beginTransaction saves a snapshot
 * and returns a Transaction; transactions nest, only the outermost commit becomes an undo step and
 * clears redo, and cancelling at any depth restores that depth's snapshot. The depth and serial a
 * Transaction holds let a stale handle end nothing. History is bounded by a step count and by an
 * estimated size; over the size limit, snapshots drop their shapes one at a time, undo steps
 * before redo steps.
 */
#include <unordered_set>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

// Shapes are told apart by the shared shape they hold, never by content.
using ShapeSet = std::unordered_set<const void*>;

// Two bodies that share an implementation count as one shape.
const void* identityOf(const geom::Body& body) { return body.impl().get(); }

template <class Visit>
void eachShape(const std::vector<DesignBody>& bodies, const ResultMap& cache, Visit visit) {
  for (const DesignBody& b : bodies) {
    visit(b.shape);
    visit(b.givenShape);
  }
  for (const auto& [id, result] : cache)
    for (const MadeBody& m : result.writes) visit(m.shape);
}

// A formula over the shape's counts, not a measurement of memory.
std::uint64_t estimatedBytes(const geom::Body& body) {
  auto count = [](int n) { return static_cast<std::uint64_t>(n < 0 ? 0 : n); };
  // Negative counts count as zero; for example 6 faces, 12 edges and 8 vertices give 18000 + 18000
  // + 1600 + 4096 = 41696.
  return count(body.faceCount()) * 3000 + count(body.edgeCount()) * 1500 + count(body.vertexCount()) * 200 + 4096;
}

// Drops what regeneration can make again; the records stay, so the step can
// still be undone at the cost of one regeneration.
void stripShapes(DesignState& s) {
  // Each snapshot is stripped at most once; the flag also lets trimHistory pass over it.
  if (s.stripped) return;
  s.stripped = true;
  for (auto& [id, result] : s.cache) {
    result.computed = false;
    result.writes.clear();
    result.reads.clear();
    result.readsAllIn.clear();
    result.fingerprint.clear();
  }
  for (Feature& f : s.features) {
    f.health = FeatureHealth::notComputed;
    f.message.clear();
  }
  for (DesignBody& b : s.bodies) {
    // Bodies made by a feature lose their shape and naming; given bodies go back to their given
    // shape and its naming.
    if (b.createdBy) {
      b.shape = geom::Body();
      b.naming = Naming();
    } else {
      b.shape = b.givenShape;
      b.naming = namingOf(b);
    }
  }
}

std::vector<std::string> labelsNewestFirst(const std::vector<Design::UndoStep>& steps) {
  std::vector<std::string> names;
  names.reserve(steps.size());
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) names.push_back(it->label);
  return names;
}

}  // namespace

Design::Transaction::Transaction(Transaction&& other) noexcept
    : design_(other.design_), depth_(other.depth_), serial_(other.serial_) {
  // The moved-from handle ends nothing when it is destroyed.
  other.design_ = nullptr;
}

Design::Transaction& Design::Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    // The transaction held by the handle being overwritten is cancelled first.
    cancel();
    design_ = other.design_;
    depth_ = other.depth_;
    serial_ = other.serial_;
    other.design_ = nullptr;
  }
  return *this;
}

// A handle dropped without commit cancels its transaction.
Design::Transaction::~Transaction() { cancel(); }

void Design::Transaction::commit() { end(true); }

void Design::Transaction::cancel() { end(false); }

void Design::Transaction::end(bool keep) {
  if (!design_) return;
  Design* design = design_;
  // Cleared before ending, so a second commit or cancel does nothing.
  design_ = nullptr;
  design->endOpenTransaction(depth_, serial_, keep);
}

Design::Transaction Design::beginTransaction(std::string label) {
  std::uint64_t serial = ++lastSerial_;
  openTransactions.push_back(UndoStep{std::move(label), state(), serial});
  return Transaction(this, openTransactions.size(), serial);
}

void Design::endOpenTransaction(std::size_t depth, std::uint64_t serial, bool keep) {
  // A handle whose transaction has already ended, or whose slot now holds another transaction,
  // changes nothing.
  if (depth == 0 || depth > openTransactions.size() || openTransactions[depth - 1].serial != serial) return;
  endTransaction(depth, keep);
}

void Design::endTransaction(std::size_t depth, bool keep) {
  if (depth == 0 || depth > openTransactions.size()) return;
  if (!keep) {
    // Cancelling restores the snapshot taken at this depth and drops it along with every deeper
    // transaction.
    restoreState(std::move(openTransactions[depth - 1].state));
    openTransactions.resize(depth - 1);
    return;
  }
  // Committing an inner transaction only closes it and any deeper ones; its changes are covered by
  // the outer snapshot.
  if (depth > 1) {
    openTransactions.resize(depth - 1);
    return;
  }
  UndoStep step = std::move(openTransactions.front());
  openTransactions.clear();
  step.serial = 0;
  undoList.push_back(std::move(step));
  redoList.clear();
  trimHistory();
}

bool Design::undo() {
  if (inTransaction() || undoList.empty()) return false;
  UndoStep step = std::move(undoList.back());
  undoList.pop_back();
  // The current state goes to redo under the same label before the older state is restored.
  redoList.push_back(UndoStep{step.label, state(), 0});
  restoreState(std::move(step.state));
  trimHistory();
  return true;
}

bool Design::redo() {
  if (inTransaction() || redoList.empty()) return false;
  UndoStep step = std::move(redoList.back());
  redoList.pop_back();
  undoList.push_back(UndoStep{step.label, state(), 0});
  restoreState(std::move(step.state));
  trimHistory();
  return true;
}

std::vector<std::string> Design::undoNames() const { return labelsNewestFirst(undoList); }

std::vector<std::string> Design::redoNames() const { return labelsNewestFirst(redoList); }

void Design::clearHistory() {
  undoList.clear();
  redoList.clear();
}

void Design::trimHistory() {
  // For example, 105 steps with maxUndoSteps 100 drops the five oldest.
  if (undoList.size() > maxUndoSteps)
    undoList.erase(undoList.begin(), undoList.begin() + static_cast<std::ptrdiff_t>(undoList.size() - maxUndoSteps));
  // Each pass strips the oldest unstripped snapshot, undo steps first; the loop stops once all are
  // stripped, even if still over the limit.
  while (historyBytes() > maxHistoryBytes) {
    DesignState* victim = nullptr;
    for (UndoStep& s : undoList)
      if (!victim && !s.state.stripped) victim = &s.state;
    for (UndoStep& s : redoList)
      if (!victim && !s.state.stripped) victim = &s.state;
    if (!victim) return;
    stripShapes(*victim);
  }
}

std::uint64_t Design::historyBytes() const {
  // Shapes the live design uses are not counted against history, and a shape shared between
  // snapshots is counted once.
  ShapeSet inUse;
  eachShape(bodies, cache, [&](const geom::Body& b) {
    if (!b.isEmpty()) inUse.insert(identityOf(b));
  });
  ShapeSet counted;
  std::uint64_t total = 0;
  auto count = [&](const geom::Body& b) {
    if (b.isEmpty() || inUse.count(identityOf(b)) || !counted.insert(identityOf(b)).second) return;
    total += estimatedBytes(b);
  };
  for (const UndoStep& s : undoList) eachShape(s.state.bodies, s.state.cache, count);
  for (const UndoStep& s : redoList) eachShape(s.state.bodies, s.state.cache, count);
  return total;
}

}  // namespace torv::kest::model
