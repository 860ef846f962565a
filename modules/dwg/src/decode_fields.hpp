#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/object_reader.hpp"

// Field readers and count bounds shared by the object decoders.
namespace kdraw::dwg::detail {

// The file keeps radians; the database keeps the angles of arcs, text-like
// entities, shapes and block references in degrees.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// BD: 00 a raw double, 01 one, 10 and 11 zero.
inline double bitDoubleOf(BitReader& cursor) {
  switch (cursor.readBitPair()) {
    case 0: return cursor.readRawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

inline std::int64_t signedLongOf(BitReader& cursor) { return static_cast<std::int32_t>(cursor.readBitLong()); }
inline std::int64_t signedShortOf(BitReader& cursor) { return static_cast<std::int16_t>(cursor.readBitShort()); }

inline std::uint64_t bitsLeftBefore(const BitReader& cursor, std::uint64_t end) {
  return cursor.position < end ? end - cursor.position : 0;
}

inline std::uint64_t dataBitsLeft(const ObjectReader& reader) { return bitsLeftBefore(reader.dataCursor, reader.dataEnd); }
inline std::uint64_t handleBitsLeft(const ObjectReader& reader) {
  return bitsLeftBefore(reader.handleCursor, reader.handleBits);
}

// Bounds a count from the file by what its stream still holds, every element
// taking at least `leastBits`: a count that cannot be there marks the reader
// malformed, so that nothing is sized for it.
inline bool countFitsStream(ObjectReader& reader, std::int64_t count, std::uint64_t bitsLeft, unsigned leastBits) {
  if (count < 0 || static_cast<std::uint64_t>(count) > bitsLeft / leastBits) {
    reader.malformed = true;
    return false;
  }
  return true;
}

// Runs a decoder over a fresh reader of the record and says whether it
// consumed the record exactly. The list bounds keep sizes within what the
// record holds, but a large record can still ask for more memory than there
// is: that record is refused like any other that does not decode.
template <typename Decoder>
bool decodeWholeRecord(const ObjectRecord& record, bool isR2013OrLater, Decoder&& decoder) {
  try {
    ObjectReader reader(record, isR2013OrLater);
    decoder(reader);
    return reader.consumedExactly();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace kdraw::dwg::detail
