#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/dwg/bit_writer.hpp"
#include "torv/dwg/field_writers.hpp"
#include "torv/dwg/object_record.hpp"

// Writers of the parts that every object record shares, for tests that
// build records field by field.
namespace kdraw::dwg::testing {

// The data-stream part of the common part: own handle, no extended data,
// the reactor count and whether an extension dictionary is missing; R2013
// and later add the DS-data bit.
inline void writeObjectStart(ObjectWriter& w, std::uint64_t handle, std::uint32_t reactorCount = 0,
                             bool xdictionaryMissing = true) {
  w.data.writeHandle(0, handle);  // own handle
  w.data.writeBitShort(0);        // no extended data
  w.data.writeBitLong(reactorCount);
  w.data.writeBit(xdictionaryMissing);
  if (w.isR2013OrLater) w.data.writeBit(false);  // no DS data
}

// The handle-stream part: owner, the reactors and, when given, the
// extension dictionary.
inline void writeObjectLinks(ObjectWriter& w, std::uint64_t owner, const std::vector<std::uint64_t>& reactors = {},
                             std::uint64_t xdictionary = 0) {
  w.handles.writeHandle(4, owner);
  for (std::uint64_t reactor : reactors) w.handles.writeHandle(4, reactor);
  if (xdictionary != 0) w.handles.writeHandle(3, xdictionary);
}

inline void writeRawChar(BitWriter& out, std::uint8_t value) { out.writeBits(value, 8); }

inline std::vector<std::uint16_t> unitsOf(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

inline ObjectRecord finishedRecord(const ObjectWriter& w, std::int32_t type = 500) {
  return finishObjectRecord(w, type, type >= 0x1F0 ? 1 : 0, true);
}

}  // namespace kdraw::dwg::testing
