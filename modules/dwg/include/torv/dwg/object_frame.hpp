#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// One object record of the objects stream as every decoder meets it: the
// head that says where its data, string stream and handle stream lie, the
// common object data, and the protocol by which a decoder recognises its
// object and proves that it read the object exactly. All bit positions are
// absolute bit indices into the objects buffer; nothing here copies it.
namespace kdraw::dwg {

struct DwgClasses;

struct ObjectFrame {
  bool ok = false;              // the head was read and is consistent
  std::uint32_t size = 0;       // bytes from the end of the size fields up to the CRC
  std::uint32_t handleBits = 0;  // size of the handle stream
  std::uint32_t type = 0;       // below 500 fixed, from 500 custom classes
  std::uint32_t recordLength = 0;  // from the object's offset to the byte after its CRC
  std::uint64_t bodyBit = 0;   // from the object's first bit to its own handle
  std::uint64_t sizedBit = 0;  // from the object's first bit to where `size` starts counting
  bool hasStringStream = false;  // R2007 and later
};

// Where the string stream of an R2007-and-later object lies; absolute bits,
// the end exclusive.
struct StringStreamRange {
  bool present = false;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct CommonObjectData {
  std::uint64_t handle = 0;
  std::int32_t reactorCount = 0;
  bool xdictionaryMissing = false;  // always false before R2004
  std::vector<DwgEed> eed;          // in file order, at most 256
};

struct TableEntryHeader {
  bool ok = false;  // the name is not empty
  std::string name;
  std::uint64_t handle = 0;
  std::int32_t reactorCount = 0;
  bool xdictionaryMissing = false;
  std::vector<DwgEed> eed;
};

// Where an object's texts are read: TV in the data stream at their place
// before R2007, TU from the string stream from R2007 on.
struct TextSource {
  bool inDataStream = true;
  BitReader* data = nullptr;
  BitReader* strings = nullptr;  // null when the object has no string stream
};

// A text of the object through its source; empty, reading nothing, when it
// belongs in a string stream that the object lacks.
[[nodiscard]] std::string readObjectText(const TextSource& source);

// Never fails: an unreadable head comes back with ok false. A null buffer or
// an offset at or past its end gives the empty frame.
[[nodiscard]] ObjectFrame readObjectFrame(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                          DwgVersion version);

[[nodiscard]] StringStreamRange locateStringStream(const std::uint8_t* buffer, std::uint64_t size,
                                                   std::uint64_t offset, const ObjectFrame& frame);

// A reference made absolute against the handle of the object that holds
// it: code 6 base + 1, 8 base - 1, 10 base + value, 12 base - value, any
// other code the value itself (unsigned, wrapping).
[[nodiscard]] std::uint64_t absoluteHandle(const HandleRef& ref, std::uint64_t base);

// Every reference of the handle stream in stream order, each made absolute
// against the own handle: the `value` of each element is the absolute
// handle. A last reference cut by the end of the stream is left out.
[[nodiscard]] std::vector<HandleRef> readHandleList(const std::uint8_t* buffer, std::uint64_t size,
                                                    std::uint64_t offset, const ObjectFrame& frame,
                                                    std::uint64_t ownHandle);

// A cursor on the object's own handle whose reads end where the handle
// stream begins (zeros beyond), so that no field reaches the next object.
// Only for an ok frame.
[[nodiscard]] BitReader objectDataReader(const std::uint8_t* buffer, std::uint64_t offset, const ObjectFrame& frame);

// The absolute bit at which the data cursor of a correctly read object stands.
[[nodiscard]] std::uint64_t expectedDataEnd(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                            const ObjectFrame& frame);

// Each starts on the own handle and leaves the cursor on the object's first
// field of its own.
[[nodiscard]] CommonObjectData readCommonObjectData(BitReader& data, DwgVersion version);
std::uint64_t readObjectHandleKeepEed(BitReader& data, DwgVersion version, std::vector<DwgEed>& eed);
std::uint64_t readObjectHandleSkipEed(BitReader& data, DwgVersion version);

// The flags after a symbol-table record's name; read and dropped.
void skipTableEntryFlags(BitReader& data, DwgVersion version);

// Common object data, the name and the table-entry flags. From R2007 an
// object without a string stream has no name: ok false.
[[nodiscard]] TableEntryHeader readTableEntryHeader(BitReader& data, BitReader& strings, DwgVersion version,
                                                    bool hasStringStream);

// Extended-data blocks (BS size, H application, the bytes), at most 256;
// appended to `eed` when it is given. A block whose bytes run past the
// cursor's end keeps the bytes that are there.
void readEedBlocks(BitReader& data, std::vector<DwgEed>* eed);

// ---- The decoder protocol ----

// The objects buffer and one object in it, as the building step hands them out.
struct ObjectSource {
  const std::uint8_t* bytes = nullptr;
  std::uint64_t size = 0;  // in bytes
  std::uint64_t offset = 0;
  DwgVersion version = DwgVersion::Unknown;
  const DwgClasses* classes = nullptr;
};

// What a decoder decodes: a fixed type number, or a custom class by its DXF
// name (exact, case included).
struct ObjectClass {
  std::uint32_t type = 0;
  std::string_view dxfName;  // not empty: a custom class
  bool readsTexts = false;   // from R2007 an object without a string stream is refused
};

// An object whose head was read and whose class was recognised. The data
// cursor starts on the own handle; both cursors end where the handle stream
// begins, so that no read reaches the next object (bits beyond read zero).
struct ObjectCursors {
  ObjectSource source;
  ObjectFrame frame;
  StringStreamRange stringRange;
  BitReader data;
  BitReader strings;  // at the string stream's start when there is one
  std::uint64_t ownHandle = 0;  // set by readCommon and readEntryHeader

  [[nodiscard]] TextSource texts();
  CommonObjectData readCommon();
  TableEntryHeader readEntryHeader();
};

// The protocol's first steps: frame, class, cursors. False when the object
// is not of the class or its head is not sound.
[[nodiscard]] bool openObject(const ObjectSource& source, const ObjectClass& wanted, ObjectCursors& cursors);

// The end check, then the handle list against the own handle.
[[nodiscard]] std::optional<std::vector<HandleRef>> closeObject(const ObjectCursors& cursors);

// The whole protocol: `readFields(cursors)` reads the common data (through
// readCommon or readEntryHeader) and the class's fields and returns false to
// refuse. The handle list comes back when the object decoded exactly.
template <class ReadFields>
[[nodiscard]] std::optional<std::vector<HandleRef>> decodeObject(const ObjectSource& source,
                                                                 const ObjectClass& wanted, ReadFields&& readFields) {
  ObjectCursors cursors;
  if (!openObject(source, wanted, cursors)) return std::nullopt;
  if (!readFields(cursors)) return std::nullopt;
  return closeObject(cursors);
}

}  // namespace kdraw::dwg
