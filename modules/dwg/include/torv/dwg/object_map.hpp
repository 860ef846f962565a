#pragma once

#include <cstdint>
#include <vector>

// The object map (the AcDb:Handles section): where each object's record
// starts. A run of pages, each a big-endian size (counting its own two
// bytes), entries of a handle delta (unsigned modular char) and an offset
// delta (signed modular char) against the page's previous entry, starting
// from 0 and 0 on every page, and a big-endian CRC-16 of the size and
// entries; a page of size 2 ends the map.
namespace kdraw::dwg {

struct ObjectMapEntry {
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;  // into the objects stream; a file offset for R2000
};

struct ObjectMap {
  bool ok = false;  // every page was whole with a matching CRC, and at least one entry was read
  std::vector<ObjectMapEntry> entries;  // in the order of the section, not sorted
};

// A page that does not fit or whose CRC does not match ends the map with ok
// false; the entries read before it stay in the result.
[[nodiscard]] ObjectMap readObjectMap(const std::uint8_t* bytes, std::uint64_t size);

}  // namespace kdraw::dwg
