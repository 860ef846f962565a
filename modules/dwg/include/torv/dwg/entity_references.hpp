#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/entity.hpp"

// The small steps of the object pass that turn an entity's handle
// references into names and put it where it belongs, and the lookups the
// building step makes in what it collected.
namespace kdraw {

struct Database;
struct DwgReadResult;
struct SymbolNames;

namespace dwg {
struct DecodedEntity;
struct DwgClasses;
struct DwgEed;
}  // namespace dwg

using HandleNames = std::map<std::uint64_t, std::string>;
// Handle to (table name, record name): "STYLE", "BLOCK_RECORD", "LTYPE", "LAYER".
using HandleTableNames = std::map<std::uint64_t, std::pair<std::string, std::string>>;

// One entry of a dictionary: its name and the handle of the object it names.
struct DictionaryEntry {
  std::string name;
  std::uint64_t item = 0;
};
using DictionaryEntries = std::vector<DictionaryEntry>;  // in stored order
using Dictionaries = std::map<std::uint64_t, DictionaryEntries>;

// Layer, linetype, material and the kind's style or block name from the
// entity's references; counts the named layers in `result`. A reference
// that names nothing leaves the field as it was.
void nameEntityReferences(Entity& entity, const dwg::DecodedEntity& decoded, const SymbolNames& names,
                          DwgReadResult& result);

// Looks at the six references from `start` on: the first that `map` names
// sets `out`, and its position comes back; else the list's size.
std::size_t firstNamedReference(const std::vector<dwg::HandleRef>& refs, std::size_t start, const HandleNames& map,
                                std::string& out);

// Moves the entity out of `decoded` into paper space (entity mode 1), model
// space (2, 3) or, for mode 0, the space or block that owns it; an unknown
// owner gives model space. Returns the placed entity, or null when
// `decoded` held none.
Entity* placeEntity(Database& database, const SymbolNames& names, dwg::DecodedEntity& decoded);

// R2000 keeps true colours in the "ACAD" application's extended data: a
// 1071 item whose highest byte is 0xC2 gives red, green and blue.
void trueColorFromAcadEed(Entity& entity, const std::vector<dwg::DwgEed>& eed, std::uint64_t acadApp);

// Table and record names for the 1005 items of every entity of model space,
// paper space and the blocks (in block order); nothing when `map` is empty.
void nameXdataHandles(Database& database, const HandleTableNames& map);
void nameXdataHandlesIn(const HandleTableNames& map, std::vector<std::unique_ptr<Entity>>& entities);

// The name stored for the handle, or the empty text.
[[nodiscard]] std::string nameOfHandle(const HandleNames& map, std::uint64_t handle);

// The item of the dictionary's first entry named `name` (ASCII case aside);
// 0 when the dictionary or the entry is missing.
[[nodiscard]] std::uint64_t dictionaryEntryHandle(const Dictionaries& dictionaries, std::uint64_t dictionary,
                                                  const char* name);

// The entries of the dictionary that an entry `name` of a top-level
// dictionary (one that no entry points at) names; null when none does.
[[nodiscard]] const DictionaryEntries* findRootDictionary(const Dictionaries& dictionaries,
                                                          const std::set<std::uint64_t>& pointed, const char* name);

// Byte by byte after lowering ASCII letters; the C text ends at its zero.
[[nodiscard]] bool equalsIgnoreCase(std::string_view text, const char* other) noexcept;

// Scale-list entries in the order of their keys, names breaking ties.
[[nodiscard]] DictionaryEntries sortScaleEntries(DictionaryEntries entries);
// A letter and digits: A0 to Z9 first (0 to 259), then numbers above 9 by
// number (+ 250); any other name, also one whose digits pass 64 bits, 2^40.
[[nodiscard]] std::uint64_t scaleEntryKey(const DictionaryEntry& entry);

// The name under which an entity object that did not decode is counted: a
// few fixed types and custom entity classes; none for other objects.
[[nodiscard]] std::optional<std::string> unsupportedTypeName(std::int32_t type, const dwg::DwgClasses* classes);

}  // namespace kdraw
