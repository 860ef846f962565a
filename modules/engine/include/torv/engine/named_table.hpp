#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace torv::engine {

// Name order of the drawing's tables: byte-wise after lower-casing ASCII
// letters only, so "a" < "B" < "c" and "Layer0" names the same record as
// "LAYER0".
struct CaseFreeLess {
  using is_transparent = void;
  [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Equal under CaseFreeLess: same length, bytes equal after lower-casing.
[[nodiscard]] bool equalsCaseFree(std::string_view a, std::string_view b) noexcept;

// Records keyed by name without regard to letter case, owned by the table.
// A key keeps the spelling it was first inserted with, and the record's own
// `name` is that same text. Taken or missing names give null or false,
// never an error. The members are defined in the library and instantiated
// there for each record type of the drawing.
template <class Record>
class NamedTable {
 public:
  using Records = std::map<std::string, std::unique_ptr<Record>, CaseFreeLess>;

  Records records;
  // The name of the current record as stored; it may name nothing.
  std::string currentName;

  [[nodiscard]] Record* findByName(std::string_view name) noexcept;
  [[nodiscard]] const Record* findByName(std::string_view name) const noexcept;
  // The record named by `currentName`, or null.
  [[nodiscard]] Record* current() noexcept { return findByName(currentName); }
  [[nodiscard]] const Record* current() const noexcept { return findByName(currentName); }

  // A new record with its defaults; null when the name is taken.
  Record* add(std::string_view name);
  // A prepared record under its own name; false, destroying it, when taken.
  bool insert(std::unique_ptr<Record> record);
  // Stored as given, without a check.
  void setCurrentName(std::string name) { currentName = std::move(name); }
  // Makes an existing record current under the table's spelling; false and
  // no change when absent.
  bool setCurrent(std::string_view name);
  // Moves the record of `oldName` (any letter case) to `newName`, its own
  // name included, and the current name with it when that was exactly the
  // record's; false, changing nothing, when the old name is absent or the
  // new one is taken.
  bool rename(std::string_view oldName, const std::string& newName);
};

}  // namespace torv::engine
