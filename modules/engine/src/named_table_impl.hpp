/*
 * Member definitions of NamedTable, which owns each record through a unique_ptr in records, keyed
 * by the record's name, and remembers the current record by name in currentName. add and insert
 * refuse a name already present. rename re-keys a record and moves currentName with it, so a
 * record's name and its key stay equal.
 */
#pragma once

// The members of NamedTable, included only by the source files that
// instantiate the table for their record type.

#include "torv/engine/named_table.hpp"

namespace torv::engine {

template <class Record>
Record* NamedTable<Record>::findByName(std::string_view name) noexcept {
  auto found = records.find(name);
  return found == records.end() ? nullptr : found->second.get();
}

template <class Record>
const Record* NamedTable<Record>::findByName(std::string_view name) const noexcept {
  auto found = records.find(name);
  return found == records.end() ? nullptr : found->second.get();
}

template <class Record>
Record* NamedTable<Record>::add(std::string_view name) {
  // A taken name gives nullptr and leaves the table unchanged. The returned pointer targets the
  // heap record, which moving the unique_ptr into the map does not relocate.
  if (records.find(name) != records.end()) return nullptr;
  auto record = std::make_unique<Record>();
  record->name = std::string(name);
  Record* added = record.get();
  records.emplace(std::string(name), std::move(record));
  return added;
}

template <class Record>
bool NamedTable<Record>::insert(std::unique_ptr<Record> record) {
  if (!record || records.find(record->name) != records.end()) return false;
  // The key is copied out before the pointer is moved into the map.
  std::string key = record->name;
  records.emplace(std::move(key), std::move(record));
  return true;
}

template <class Record>
bool NamedTable<Record>::setCurrent(std::string_view name) {
  auto found = records.find(name);
  if (found == records.end()) return false;
  // Stores the table's own key, not the argument, so currentName carries the stored spelling.
  currentName = found->first;
  return true;
}

template <class Record>
bool NamedTable<Record>::rename(std::string_view oldName, const std::string& newName) {
  auto found = records.find(oldName);
  // Both checks come before anything is erased, so a failed rename leaves the table as it was.
  if (found == records.end() || records.find(newName) != records.end()) return false;
  std::unique_ptr<Record> record = std::move(found->second);
  records.erase(found);
  // Compared before the name changes, with plain equality rather than the table's comparator.
  const bool wasCurrent = currentName == record->name;
  record->name = newName;
  records.emplace(newName, std::move(record));
  if (wasCurrent) currentName = newName;
  return true;
}

}  // namespace torv::engine
