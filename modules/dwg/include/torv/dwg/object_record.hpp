#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/dwg/bit_writer.hpp"

// The framing of one object record in the objects stream of an R2010, R2013
// or R2018 file: size (MS), handle-stream size in bits (MC), the body (type,
// data, handle stream) and a CRC over all of it.
namespace kdraw::dwg {

// One record split into its parts.
struct ObjectRecord {
  bool crcOk = false;  // decoded: the stored CRC matched; finished by a writer: true
  std::int32_t type = 0;
  std::uint8_t typeForm = 0;  // how the type is stored: 0 one byte, 1 one byte + 0x1F0, 2 two bytes
  // From the end of the type to the handle stream; in the R2007 layout this
  // includes the string stream, its size and the flag bit.
  BitWriter data;
  BitWriter handles;  // the handle stream with its padding bits
};

// The three streams of one object while an encoder writes it.
struct ObjectWriter {
  BitWriter data;
  BitWriter strings;
  BitWriter handles;
  bool isR2013OrLater = false;  // set by the writer for R2013 and R2018
  bool stringsUsed = false;     // set by writeText: the record gets a string stream
};

// The record that starts at byte `offset`. Never fails: a record that does
// not fit, has no body or an impossible size comes back empty; one whose
// handle stream would overlap its type has only its type; a CRC mismatch
// splits the bits as usual. crcOk is false for all of these.
[[nodiscard]] ObjectRecord decodeObjectRecord(const std::uint8_t* bytes, std::size_t length, std::size_t offset);

// CRC-16/ARC with a chosen start value; records use the seed 0xC0C1.
[[nodiscard]] std::uint16_t crc16(const std::uint8_t* bytes, std::size_t length, std::uint16_t seed) noexcept;

// The record's bytes for the objects stream, with the handle stream padded
// by 1-bits to a whole byte and the CRC appended.
[[nodiscard]] std::vector<std::uint8_t> serializeObjectRecord(const ObjectRecord& record);

// Joins an encoder's streams into a record. With the R2007 layout the data
// ends with the string stream and its size when texts were written, and
// always with the flag bit telling whether they were.
[[nodiscard]] ObjectRecord finishObjectRecord(const ObjectWriter& writer, std::int32_t type, std::uint8_t typeForm,
                                              bool r2007Layout);

}  // namespace kdraw::dwg
