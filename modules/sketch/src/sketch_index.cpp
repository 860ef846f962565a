// Finding entities and constraints by id, and constraints by the relation
// they state, without scanning the lists. The edits keep the index in step;
// a list changed directly is noticed by its length or its ends and scanned
// until the next edit rebuilds the index.
#include <algorithm>

#include "constraint_refs.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

// Ids up to this many per entry (plus a margin) are kept in a table.
constexpr std::uint64_t kIndexTableIdsPerEntry = 8;
constexpr std::uint64_t kIndexTableMargin = 1024;

template <class List, class Positions>
bool indexedWhole(const List& list, const Positions& positions) noexcept {
  if (list.size() != positions.size()) return false;
  if (list.empty()) return true;
  const auto first = positions.find(list.front().id);
  const auto last = positions.find(list.back().id);
  return first == 0u && last == list.size() - 1;
}

// The position of the id in the list: from the index when it matches the
// list, else by a scan in stored order (the first record with the id).
template <class List, class Positions>
std::optional<std::size_t> positionIn(const List& list, const Positions& positions, std::uint64_t id) noexcept {
  if (indexedWhole(list, positions)) {
    const auto at = positions.find(id);
    if (!at) return std::nullopt;
    if (*at < list.size() && list[*at].id == id) return at;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> Sketch::IdPositions::find(std::uint64_t id) const noexcept {
  if (spilled_) {
    const auto it = hashed_.find(id);
    if (it == hashed_.end()) return std::nullopt;
    return it->second;
  }
  if (id >= table_.size() || table_[id] == 0) return std::nullopt;
  return table_[id] - 1;
}

void Sketch::IdPositions::add(std::uint64_t id, std::size_t position) {
  if (!spilled_ && id >= table_.size()) {
    // The limit keeps the table within a few entries per id stored.
    if (id < kIndexTableIdsPerEntry * (size_ + 1) + kIndexTableMargin) {
      table_.resize(std::max<std::size_t>(id + 1, 2 * table_.size()), 0);
    } else {
      spill();
    }
  }
  if (spilled_) {
    if (hashed_.emplace(id, position).second) ++size_;
    return;
  }
  if (table_[id] != 0) return;
  table_[id] = position + 1;
  ++size_;
}

void Sketch::IdPositions::spill() {
  hashed_.reserve(size_ + 1);
  for (std::size_t id = 0; id < table_.size(); ++id) {
    if (table_[id] != 0) hashed_.emplace(id, table_[id] - 1);
  }
  table_ = {};
  spilled_ = true;
}

void Sketch::IdPositions::clear() noexcept {
  table_.clear();
  hashed_.clear();
  spilled_ = false;
  size_ = 0;
}

// Fibonacci hashing takes the slot from the high bits of the product, which
// every bit of the hash reaches.
std::size_t Sketch::RelationPositions::home(std::uint64_t hash) const noexcept {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
}

void Sketch::RelationPositions::add(std::uint64_t hash, std::size_t position) {
  if (2 * (size_ + 1) > slots_.size()) grow();
  std::size_t at = home(hash);
  while (slots_[at].position != 0) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = {hash, position + 1};
  ++size_;
}

std::optional<std::size_t> Sketch::RelationPositions::next(std::uint64_t hash, std::size_t& cursor) const noexcept {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = (home(hash) + cursor) & mask; slots_[at].position != 0; at = (at + 1) & mask) {
    ++cursor;
    if (slots_[at].hash == hash) return slots_[at].position - 1;
  }
  return std::nullopt;
}

void Sketch::RelationPositions::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(64, 2 * old.size()), Slot{});
  size_ = 0;
  for (const Slot& s : old) {
    if (s.position != 0) add(s.hash, s.position - 1);
  }
}

void Sketch::RelationPositions::clear() noexcept {
  slots_.clear();
  size_ = 0;
}

bool Sketch::indexMatchesLists() const noexcept {
  return indexedWhole(entities, index_.entities) && indexedWhole(constraints, index_.constraints);
}

// Each list is judged alone, so that entities are still found by the index
// while an edit rewrites the constraint list.
std::optional<std::size_t> Sketch::entityPosition(std::uint64_t id) const noexcept {
  return positionIn(entities, index_.entities, id);
}

std::optional<std::size_t> Sketch::constraintPosition(std::uint64_t id) const noexcept {
  return positionIn(constraints, index_.constraints, id);
}

void Sketch::refreshIndex() {
  if (!indexMatchesLists()) rebuildIndex();
}

void Sketch::rebuildIndex() {
  index_.entities.clear();
  index_.constraints.clear();
  index_.relations.clear();
  for (std::size_t i = 0; i < entities.size(); ++i) index_.entities.add(entities[i].id, i);
  for (std::size_t i = 0; i < constraints.size(); ++i) {
    index_.constraints.add(constraints[i].id, i);
    index_.relations.add(detail::relationHash(constraints[i]), i);
  }
}

void Sketch::indexAppendedEntity() { index_.entities.add(entities.back().id, entities.size() - 1); }

void Sketch::indexAppendedConstraint() {
  const std::size_t at = constraints.size() - 1;
  index_.constraints.add(constraints[at].id, at);
  index_.relations.add(detail::relationHash(constraints[at]), at);
}

}  // namespace torv::kest::sketch
