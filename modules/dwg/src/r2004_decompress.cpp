/*
 * Expands an LZ77-style compressed stream into a buffer whose size the caller fixes.
 * decompressR2004 copies an optional opening literal run and then hands each opcode to Lz77::step.
 * step decodes a copy length, a back offset and a trailing literal count, copies the
 * back-reference and then the literals. Every helper shares the indices s and d and tests them
 * before it touches a byte. The call returns true only when the destination has been filled
 * exactly.
 */
#include <cstring>

#include "torv/dwg/r2004_container.hpp"

namespace kdraw::dwg {
namespace {

// Go keeps decoding, and Filled means the destination is full. Failed covers a source that runs
// out, an opcode below 0x10, or a reference reaching before the first byte written.
enum class Step { Go, Filled, Failed };

// Decoding state: every byte taken or written is bound-tested first.
struct Lz77 {
  const std::uint8_t* source;
  std::uint64_t sourceLength;
  std::uint8_t* destination;
  std::uint64_t destinationLength;
  std::uint64_t s = 0;  // next source byte
  std::uint64_t d = 0;  // next destination byte

  bool sourceLeft() const { return s < sourceLength; }
  bool full() const { return d == destinationLength; }

  bool takeByte(std::uint64_t& byte) {
    if (!sourceLeft()) return false;
    byte = source[s++];
    return true;
  }

  // 255 for each zero byte, plus the first non-zero byte.
  bool extendedCount(std::uint64_t& count) {
    count = 0;
    std::uint64_t byte = 0;
    // The bytes 00 00 07 give 255 + 255 + 7 = 517, and a source that ends before a non-zero byte
    // fails.
    for (;;) {
      if (!takeByte(byte)) return false;
      if (byte != 0) break;
      count += 255;
    }
    count += byte;
    return true;
  }

  // A literal length byte below 0x10 (already known to be there), consumed.
  bool literalLength(std::uint64_t& count) {
    std::uint64_t first = 0;
    takeByte(first);
    // A non-zero byte b gives b + 3 literals, so 0x05 gives 8. A zero byte switches to an extended
    // count plus 0x12, so 00 07 gives 7 + 18 = 25.
    if (first != 0) {
      count = first + 3;
      return true;
    }
    if (!extendedCount(count)) return false;
    count += 0x0F + 3;
    return true;
  }

  Step copyLiterals(std::uint64_t count) {
    const std::uint64_t room = destinationLength - d;
    const std::uint64_t available = sourceLength - s;
    const std::uint64_t n = count < room ? count : room;
    if (n > available) return Step::Failed;
    std::memcpy(destination + d, source + s, n);
    d += n;
    s += n;
    if (count > n) return Step::Filled;  // the destination filled up first
    return Step::Go;
  }

  // Copies from `offset` + 1 bytes back, repeating bytes when the ranges overlap.
  void copyBack(std::uint64_t offset, std::uint64_t length) {
    const std::uint64_t room = destinationLength - d;
    if (length > room) length = room;
    const std::uint64_t distance = offset + 1;
    std::uint8_t* out = destination + d;
    const std::uint8_t* from = out - distance;
    // When the distance is at least the length, the two ranges cannot overlap. Otherwise a
    // byte-by-byte copy repeats the last distance bytes, so distance 1 with length 5 writes the
    // previous byte five times.
    if (distance >= length) {
      std::memcpy(out, from, length);
    } else {
      for (std::uint64_t i = 0; i < length; ++i) out[i] = from[i];
    }
    d += length;
  }

  // The opcode's copy length, back offset and literal count.
  bool operands(std::uint64_t opcode, std::uint64_t& length, std::uint64_t& offset, std::uint64_t& literals) {
    std::uint64_t b1 = 0, b2 = 0;
    if (opcode >= 0x40) {
      if (!takeByte(b1)) return false;
      // For example, 0x5A followed by 0x10 gives length 5 - 1 = 4, offset 2 + 0x40 = 66 (a
      // distance of 67) and 2 literals.
      length = (opcode >> 4) - 1;
      offset = ((opcode >> 2) & 3) + (b1 << 2);
      literals = opcode & 3;
      return true;
    }
    if (opcode >= 0x20) {
      // Opcode 0x20 takes an extended count plus 0x21, while 0x21 to 0x3F give lengths 3 to 33.
      if (opcode == 0x20) {
        if (!extendedCount(length)) return false;
        length += 0x21;
      } else {
        length = opcode - 0x1E;
      }
      if (!takeByte(b1) || !takeByte(b2)) return false;
      offset = (b1 >> 2) + (b2 << 6);
      literals = b1 & 3;
      return true;
    }
    // Opcode 0x10 takes an extended count plus 9, and 0x12 to 0x1F give lengths 4 to 17. Every
    // offset in this range is raised by 0x3FFF. Opcode 0x11 never gets here, because step ends on
    // it.
    if (opcode == 0x10) {
      if (!extendedCount(length)) return false;
      length += 9;
    } else {
      length = (opcode & 0x0F) + 2;
    }
    if (!takeByte(b1) || !takeByte(b2)) return false;
    offset = (b1 >> 2) + (b2 << 6) + 0x3FFF;
    literals = b1 & 3;
    return true;
  }

  Step step() {
    std::uint64_t opcode = 0;
    if (!takeByte(opcode)) return Step::Failed;
    if (opcode == 0x11) return full() ? Step::Filled : Step::Failed;
    if (opcode < 0x10) return Step::Failed;
    std::uint64_t length = 0, offset = 0, literals = 0;
    if (!operands(opcode, length, offset, literals)) return Step::Failed;
    // When the opcode carries no literal count, a following byte below 0x10 is read as a
    // literal-length byte. Otherwise there are no literals.
    if (literals == 0 && sourceLeft() && source[s] < 0x10 && !literalLength(literals)) return Step::Failed;
    // offset + 1 is the distance back, so it may not exceed the bytes already written, and
    // copyBack depends on this test.
    if (offset + 1 > d) return Step::Failed;  // reaches before the first byte written
    copyBack(offset, length);
    if (full()) return Step::Filled;  // literals that no longer fit are not looked at
    const Step copied = copyLiterals(literals);
    if (copied != Step::Go) return copied;
    return full() ? Step::Filled : Step::Go;
  }
};

}  // namespace

bool decompressR2004(const std::uint8_t* source, std::uint64_t sourceLength, std::uint8_t* destination,
                     std::uint64_t destinationLength) {
  if (source == nullptr || destination == nullptr) return false;
  if (destinationLength == 0) return true;
  Lz77 lz{source, sourceLength, destination, destinationLength};
  // A first byte below 0x10 opens the stream with a literal run. Any other first byte goes
  // straight to the opcode loop.
  if (sourceLength > 0 && source[0] < 0x10) {
    std::uint64_t count = 0;
    if (!lz.literalLength(count)) return false;
    const Step copied = lz.copyLiterals(count);
    if (copied != Step::Go) return copied == Step::Filled;
  }
  if (lz.full()) return true;
  for (;;) {
    const Step next = lz.step();
    if (next != Step::Go) return next == Step::Filled;
  }
}

}  // namespace kdraw::dwg
