/*
 * Locates the parts of one object record inside a section buffer and opens cursors over them.
 * readObjectFrame parses the record head (size, a handle-stream bit count or data-bit count, and
 * the type) into an ObjectFrame whose ok flag says the sizes fit the buffer. positionsOf turns
 * that frame into absolute bit positions for the body and the handle stream. openObject checks the
 * frame and class, finds the string stream for R2007 and later, and sets the data and string
 * cursors. The caller then reads the common prefix and its fields, and closeObject checks that the
 * data cursor stopped exactly at its expected end before decoding the handle list against the own
 * handle recorded by readCommon or readEntryHeader.
 */
#include "torv/dwg/object_frame.hpp"

#include <limits>

#include "bit_access.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/text_fields.hpp"

namespace kdraw::dwg {
namespace {

// Frame fields are 32-bit, so any size or bit count above this is rejected rather than truncated.
constexpr std::uint64_t kMaxFrameValue = std::numeric_limits<std::uint32_t>::max();
// Bounds the block loop in readEedBlocks.
constexpr unsigned kMaxEedBlocks = 256;

bool isR2007OrLater(DwgVersion version) { return version >= DwgVersion::R2007; }

// The type takes one of three forms. Bit pair 0 gives one raw byte; 1 gives one byte plus 0x1F0,
// so byte 0x10 gives 0x200; 2 or 3 give two bytes, low first.
std::uint64_t readObjectType(BitReader& cursor) {
  switch (cursor.readBitPair()) {
    case 0: return cursor.readRawChar();
    case 1: return cursor.readRawChar() + 0x1F0u;
    default: {
      const unsigned low = cursor.readRawChar();
      return low + 256u * cursor.readRawChar();
    }
  }
}

// recordLength = size + the head bytes + the CRC; false when it is too long
// to be a record or the record does not fit the buffer.
bool recordFits(ObjectFrame& frame, std::uint64_t size, std::uint64_t bufferSize, std::uint64_t offset) {
  // sizedBit / 8 counts the whole head bytes before the sized part. For example, size 100 with
  // sizedBit 16 gives 100 + 2 + 2 = 104 bytes.
  const std::uint64_t length = size + frame.sizedBit / 8 + 2;
  if (size > kMaxFrameValue || length > kMaxFrameValue) return false;
  frame.size = static_cast<std::uint32_t>(size);
  frame.recordLength = static_cast<std::uint32_t>(length);
  return length <= bufferSize - offset;  // offset < bufferSize holds
}

// In R2010 and later heads, the size and the handle stream's bit count both come before the sized
// part, and the type sits inside it. ok needs a record that fits, a nonzero size and a handle
// stream no longer than size * 8 bits. An oversized handle count returns before ok is set.
void readLaterFrame(ObjectFrame& frame, BitReader& cursor, std::uint64_t objectBit, std::uint64_t bufferSize,
                    std::uint64_t offset) {
  const std::uint64_t size = detail::readModularShortWide(cursor);
  const std::uint64_t handleBits = detail::readModularCharWide(cursor);
  frame.sizedBit = cursor.position - objectBit;
  frame.type = static_cast<std::uint32_t>(readObjectType(cursor));
  frame.bodyBit = cursor.position - objectBit;
  if (handleBits > kMaxFrameValue) return;
  frame.handleBits = static_cast<std::uint32_t>(handleBits);
  const bool fits = recordFits(frame, size, bufferSize, offset);
  frame.ok = fits && size != 0 && size * 8 >= handleBits;
}

// In heads up to R2007, the size is followed by the type and a raw long counting the data bits
// from the start of the sized part; the handle stream is the rest, size * 8 - dataBits. For
// example, size 20 (160 bits) with dataBits 120 leaves 40 handle bits.
void readEarlierFrame(ObjectFrame& frame, BitReader& cursor, std::uint64_t objectBit, std::uint64_t bufferSize,
                      std::uint64_t offset) {
  const std::uint64_t size = detail::readModularShortWide(cursor);
  frame.sizedBit = cursor.position - objectBit;
  frame.type = cursor.readBitShort();
  const std::uint64_t dataBits = cursor.readRawLong();
  frame.bodyBit = cursor.position - objectBit;
  const bool fits = recordFits(frame, size, bufferSize, offset);
  if (!fits) return;  // size may not fit 32 bits; with it, neither may the handle stream
  // After recordFits, size is at most 32 bits wide, so size * 8 cannot wrap.
  if (dataBits <= size * 8) {
    if (size * 8 - dataBits > kMaxFrameValue) return;
    frame.handleBits = static_cast<std::uint32_t>(size * 8 - dataBits);
  }
  // dataBits must at least cover the type and raw-long fields just read, or the data would end
  // inside the head.
  frame.ok = size != 0 && dataBits <= size * 8 && dataBits >= frame.bodyBit - frame.sizedBit;
}

// Absolute bit positions, in the buffer, of one record's parts.
struct FramePositions {
  std::uint64_t objectBit = 0;
  std::uint64_t bodyStart = 0;
  std::uint64_t handleStart = 0;
  std::uint64_t handleEnd = 0;
};

// Only for an ok frame, which fits the buffer: none of these can wrap.
FramePositions positionsOf(std::uint64_t offset, const ObjectFrame& frame) {
  FramePositions at;
  at.objectBit = offset * 8;
  at.bodyStart = at.objectBit + frame.bodyBit;
  const std::uint64_t dataStart = at.objectBit + frame.sizedBit;
  // The sized part ends size bytes after the head, and the handle stream takes the last handleBits
  // of it.
  at.handleEnd = dataStart + std::uint64_t{frame.size} * 8;
  at.handleStart = at.handleEnd - frame.handleBits;
  return at;
}

// Reads a raw short, low byte first, starting at any bit position.
std::uint32_t frameRawShortAt(const std::uint8_t* buffer, std::uint64_t sizeBits, std::uint64_t bit) {
  BitReader cursor(buffer, sizeBits);
  cursor.position = bit;
  const unsigned first = cursor.readRawChar();
  return first + 256u * cursor.readRawChar();
}

// Bits are numbered from the high bit of each byte.
bool frameBitAt(const std::uint8_t* buffer, std::uint64_t bit) { return (buffer[bit >> 3] >> (7 - (bit & 7))) & 1; }

// A class without a DXF name is matched by its fixed type number. Otherwise types from 500 index
// the class list, so type 503 is matched against the DXF name of classes[3]; an absent or failed
// class list matches nothing.
bool isOfClass(const ObjectFrame& frame, const ObjectClass& wanted, const DwgClasses* classes) {
  if (wanted.dxfName.empty()) return frame.type == wanted.type;
  if (frame.type < 500 || classes == nullptr || !classes->ok) return false;
  const std::uint64_t index = frame.type - 500;
  return index < classes->classes.size() && classes->classes[index].dxfName == wanted.dxfName;
}

}  // namespace

// Reads from whichever cursor the source names; a missing cursor yields an empty string.
std::string readObjectText(const TextSource& source) {
  if (source.inDataStream) return source.data ? readText(*source.data) : std::string();
  return source.strings ? readUnicodeText(*source.strings) : std::string();
}

ObjectFrame readObjectFrame(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                            DwgVersion version) {
  ObjectFrame frame;
  // Returns a default frame for a null buffer, an offset at or past the end, or a size whose bit
  // count would overflow.
  if (buffer == nullptr || offset >= size || size > std::numeric_limits<std::uint64_t>::max() / 8) return frame;
  BitReader cursor(buffer, size * 8);
  cursor.position = offset * 8;
  switch (version) {
    case DwgVersion::R2010:
    case DwgVersion::R2013:
    case DwgVersion::R2018: readLaterFrame(frame, cursor, offset * 8, size, offset); break;
    case DwgVersion::R2000:
    case DwgVersion::R2004:
    case DwgVersion::R2007: readEarlierFrame(frame, cursor, offset * 8, size, offset); break;
    default: return ObjectFrame{};
  }
  // R2007 uses the earlier head yet has a string stream, so this follows the version rather than
  // the head layout.
  frame.hasStringStream = isR2007OrLater(version);
  return frame;
}

StringStreamRange locateStringStream(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                     const ObjectFrame& frame) {
  StringStreamRange range;
  if (!frame.ok || !frame.hasStringStream || buffer == nullptr) return range;
  // Counts the data bits after the type fields and before the handle stream; the string stream,
  // its size and the flag must all fit inside them.
  const auto dataBits = static_cast<std::int64_t>(std::uint64_t{frame.size} * 8) -
                        static_cast<std::int64_t>(frame.handleBits) -
                        static_cast<std::int64_t>(frame.bodyBit - frame.sizedBit);
  if (dataBits <= 0) return range;
  const FramePositions at = positionsOf(offset, frame);
  const std::uint64_t bodyStart = at.bodyStart;
  if (at.handleStart == 0) return range;
  // The bit just before the handle stream says whether a string stream exists, and its length sits
  // in the 16 bits before that flag.
  const std::uint64_t flagBit = at.handleStart - 1;
  if (flagBit >= size * 8 || !frameBitAt(buffer, flagBit) || flagBit < bodyStart + 16) return range;
  std::uint64_t length = frameRawShortAt(buffer, size * 8, at.handleStart - 17);
  std::uint64_t wordBits = 16;
  // A set high bit means a second 16-bit word comes before the first and carries the high part.
  // For example, low 0x8005 with high 2 gives (2 << 15) | 5 = 65541 bits and a 32-bit size field.
  if (length & 0x8000) {
    if (flagBit < bodyStart + 32) return range;
    const std::uint64_t high = frameRawShortAt(buffer, size * 8, at.handleStart - 33);
    length = (high << 15) | (length & 0x7FFF);
    wordBits = 32;
  }
  if (static_cast<std::uint64_t>(dataBits) < wordBits + 1 + length) return range;
  range.present = true;
  // The string stream ends where its size field begins and runs length bits back from there.
  range.end = flagBit - wordBits;
  range.start = range.end - length;
  return range;
}

std::vector<HandleRef> readHandleList(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                      const ObjectFrame& frame, std::uint64_t ownHandle) {
  std::vector<HandleRef> list;
  // Needs an ok frame with room for at least one 8-bit reference.
  if (!frame.ok || buffer == nullptr || frame.handleBits < 8) return list;
  if (std::uint64_t{frame.size} * 8 < (frame.bodyBit - frame.sizedBit) + frame.handleBits) return list;
  const FramePositions at = positionsOf(offset, frame);
  if (at.handleEnd > size * 8) return list;
  BitReader cursor(buffer, size * 8);
  cursor.position = at.handleStart;
  // Each reference takes at least 8 bits, so the list grows to at most
  // handleBits / 8 elements.
  while (cursor.position + 8 <= at.handleEnd) {
    HandleRef ref = cursor.readHandle();
    // A reference that ran past the handle stream's end is dropped.
    if (cursor.position > at.handleEnd) break;
    // Codes 6, 8, 10 and 12 are offsets from the object's own handle, which the caller passes in.
    ref.value = absoluteHandle(ref, ownHandle);
    list.push_back(ref);
  }
  return list;
}

// The cursor's size is an absolute bit limit, so data reads cannot run into the handle stream.
// Reading starts at the body, after the type.
BitReader objectDataReader(const std::uint8_t* buffer, std::uint64_t offset, const ObjectFrame& frame) {
  const FramePositions at = positionsOf(offset, frame);
  // A handle stream that claims the type's bits leaves the data no room.
  BitReader data(buffer, at.handleStart > at.bodyStart ? at.handleStart : at.bodyStart);
  data.position = at.bodyStart;
  return data;
}

// This is where the data cursor must stop. Without a string stream it is the handle stream's
// start; with one it is the string stream's start when that was found, and otherwise the flag bit
// just before the handle stream.
std::uint64_t expectedDataEnd(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                              const ObjectFrame& frame) {
  const std::uint64_t handleStart = positionsOf(offset, frame).handleStart;
  if (!frame.hasStringStream) return handleStart;
  const StringStreamRange strings = locateStringStream(buffer, size, offset, frame);
  if (strings.present) return strings.start;
  return handleStart == 0 ? 0 : handleStart - 1;
}

// For example, with base 0x40, code 6 gives 0x41, code 10 with value 3 gives 0x43, and code 4 with
// value 3 gives 3.
std::uint64_t absoluteHandle(const HandleRef& ref, std::uint64_t base) {
  switch (ref.code) {
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + ref.value;
    case 12: return base - ref.value;
    default: return ref.value;
  }
}

// Reads EED blocks until a size that is not positive, or until 256 blocks. When eed is null the
// bytes are skipped instead of stored. A block claiming more bytes than remain keeps only those
// that remain and moves the cursor to its end.
void readEedBlocks(BitReader& data, std::vector<DwgEed>* eed) {
  auto size = static_cast<std::int16_t>(data.readBitShort());
  for (unsigned blocks = 0; size > 0 && blocks < kMaxEedBlocks; ++blocks) {
    DwgEed block;
    const HandleRef app = data.readHandle();
    block.appCode = app.code;
    block.appHandle = app.value;
    // Bytes past the cursor's end would read as zeros: keep what is there.
    const std::uint64_t left = data.position < data.size ? (data.size - data.position) / 8 : 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), left));
    if (eed) {
      block.bytes.resize(count);
      for (std::uint8_t& byte : block.bytes) byte = data.readRawChar();
      eed->push_back(std::move(block));
    } else {
      data.position += std::uint64_t{count} * 8;
    }
    if (count < static_cast<std::size_t>(size)) data.position = data.size;
    size = static_cast<std::int16_t>(data.readBitShort());
  }
}

// Both this and readObjectHandleSkipEed read the shared object prefix: the handle, EED, the
// reactor count and, by version, the xdictionary and data-store bits. They return the own handle's
// raw value and differ only in keeping or skipping the EED.
std::uint64_t readObjectHandleKeepEed(BitReader& data, DwgVersion version, std::vector<DwgEed>& eed) {
  const std::uint64_t handle = data.readHandle().value;
  readEedBlocks(data, &eed);
  data.readBitLong();  // reactor count
  if (version >= DwgVersion::R2004) data.readBit();
  if (version >= DwgVersion::R2013) data.readBit();
  return handle;
}

std::uint64_t readObjectHandleSkipEed(BitReader& data, DwgVersion version) {
  const std::uint64_t handle = data.readHandle().value;
  readEedBlocks(data, nullptr);
  data.readBitLong();
  if (version >= DwgVersion::R2004) data.readBit();
  if (version >= DwgVersion::R2013) data.readBit();
  return handle;
}

CommonObjectData readCommonObjectData(BitReader& data, DwgVersion version) {
  CommonObjectData common;
  common.handle = data.readHandle().value;
  readEedBlocks(data, &common.eed);
  common.reactorCount = static_cast<std::int32_t>(data.readBitLong());
  if (version >= DwgVersion::R2004) common.xdictionaryMissing = data.readBit() != 0;
  if (version >= DwgVersion::R2013) data.readBit();  // the object has data in the data store
  return common;
}

// Skips the table-entry flags after the name; the xref index short exists only before R2007.
void skipTableEntryFlags(BitReader& data, DwgVersion version) {
  data.readBit();  // 64-flag
  if (!isR2007OrLater(version)) data.readBitShort();  // xref index + 1
  data.readBit();  // xref dependent
}

// Before R2007 the name is in the data stream. From R2007 it is in the string stream, and without
// one the header is returned before the flags are skipped. ok is derived from a non-empty name
// only on the path that reads the flags.
TableEntryHeader readTableEntryHeader(BitReader& data, BitReader& strings, DwgVersion version, bool hasStringStream) {
  TableEntryHeader header;
  CommonObjectData common = readCommonObjectData(data, version);
  header.handle = common.handle;
  header.reactorCount = common.reactorCount;
  header.xdictionaryMissing = common.xdictionaryMissing;
  header.eed = std::move(common.eed);
  if (!isR2007OrLater(version)) {
    header.name = readText(data);
  } else {
    if (!hasStringStream) return header;
    header.name = readUnicodeText(strings);
  }
  skipTableEntryFlags(data, version);
  header.ok = !header.name.empty();
  return header;
}

// Text lives in the data stream only when the frame has no string stream, and the string cursor is
// offered only when its range was found.
TextSource ObjectCursors::texts() {
  return {!frame.hasStringStream, &data, stringRange.present ? &strings : nullptr};
}

// Records the own handle in ownHandle, as readEntryHeader also does, because closeObject resolves
// relative handle references against it. One of the two must run before closeObject.
CommonObjectData ObjectCursors::readCommon() {
  CommonObjectData common = readCommonObjectData(data, source.version);
  ownHandle = common.handle;
  return common;
}

TableEntryHeader ObjectCursors::readEntryHeader() {
  TableEntryHeader header = readTableEntryHeader(data, strings, source.version, stringRange.present);
  ownHandle = header.handle;
  return header;
}

// Returns false for a frame that is not ok, a type of another class, or a missing string stream
// when the class reads texts. On success the data and string cursors are ready to read.
bool openObject(const ObjectSource& source, const ObjectClass& wanted, ObjectCursors& cursors) {
  cursors.source = source;
  cursors.frame = readObjectFrame(source.bytes, source.size, source.offset, source.version);
  if (!cursors.frame.ok || !isOfClass(cursors.frame, wanted, source.classes)) return false;
  if (cursors.frame.hasStringStream)
    cursors.stringRange = locateStringStream(source.bytes, source.size, source.offset, cursors.frame);
  if (wanted.readsTexts && cursors.frame.hasStringStream && !cursors.stringRange.present) return false;
  cursors.data = objectDataReader(source.bytes, source.offset, cursors.frame);
  // Before R2007 the data must end on the first bit of the handle stream,
  // where a cursor that ran out would also stop: one bit of room past it
  // lets such an overrun fail the end check. The bit lies inside the record.
  if (!cursors.frame.hasStringStream) cursors.data.size += 1;
  // The string cursor shares the data cursor's limit and starts at the string range, or at that
  // limit when there is none.
  cursors.strings = BitReader(source.bytes, cursors.data.size);
  cursors.strings.position = cursors.stringRange.present ? cursors.stringRange.start : cursors.data.size;
  return true;
}

std::optional<std::vector<HandleRef>> closeObject(const ObjectCursors& cursors) {
  const ObjectSource& s = cursors.source;
  // Data left unread, or read too far, fails the object; only after this check is the handle
  // stream decoded.
  if (cursors.data.position != expectedDataEnd(s.bytes, s.size, s.offset, cursors.frame)) return std::nullopt;
  return readHandleList(s.bytes, s.size, s.offset, cursors.frame, cursors.ownHandle);
}

}  // namespace kdraw::dwg
