#pragma once

#include <cstdint>
#include <string>

#include "torv/dwg/entity_references.hpp"

// The map from handle to table and record name with which the object pass
// names the 1005 items of the entities' extended data.
namespace kdraw {

// Adds every (handle, name) of `names` under the table name; a handle
// already present keeps its first entry.
void addTableNames(HandleTableNames& map, const std::string& table, const HandleNames& names);

// The value of a 1005 item's text as the dimension-style step reads it:
// each character a hexadecimal digit by a fixed rule, none refused, the
// value wrapping past 64 bits.
[[nodiscard]] std::uint64_t dimStyleXdataHandle(const std::string& text) noexcept;

}  // namespace kdraw
