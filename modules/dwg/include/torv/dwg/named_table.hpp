#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kdraw {

// Orders names byte by byte after lowering ASCII letters, so that names
// differing only in the case of A to Z are the same key. Bytes from 0x80 up
// compare as unsigned values; a prefix orders before the longer name.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// A drawing's named table: the records by name, and the names in the order
// they were first inserted, which readers and writers walk to keep a
// drawing's table order. Records are taken by value so that move-only
// records can be stored.
template <class T>
struct NamedTable {
  std::map<std::string, T, CaseInsensitiveLess> items;
  std::vector<std::string> order;  // spelled as first inserted

  // A name already present (in any case) keeps its key and place in `order`
  // and gets the new record. The flag tells whether the name was new.
  std::pair<T&, bool> insert(std::string name, T record) {
    auto found = items.find(name);
    if (found != items.end()) {
      found->second = std::move(record);
      return {found->second, false};
    }
    order.push_back(name);
    auto placed = items.emplace(std::move(name), std::move(record)).first;
    return {placed->second, true};
  }

  // Inserts under the record's own name.
  T& put(T record) {
    std::string name = record.name;
    return insert(std::move(name), std::move(record)).first;
  }

  T* find(std::string_view name) {
    auto found = items.find(name);
    return found == items.end() ? nullptr : &found->second;
  }
  const T* find(std::string_view name) const {
    auto found = items.find(name);
    return found == items.end() ? nullptr : &found->second;
  }

  // False when no record has the name.
  bool erase(std::string_view name) {
    auto found = items.find(name);
    if (found == items.end()) return false;
    const CaseInsensitiveLess less;
    std::erase_if(order, [&](const std::string& kept) { return !less(kept, name) && !less(name, kept); });
    items.erase(found);
    return true;
  }

  // Visits the records in table order; names whose record is gone are skipped.
  template <class Visit>
  void forEach(Visit&& visit) {
    for (const std::string& name : order)
      if (T* record = find(name)) visit(*record);
  }
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const std::string& name : order)
      if (const T* record = find(name)) visit(*record);
  }
};

}  // namespace kdraw
