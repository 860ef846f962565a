/*
 * Tests the framing and decoding of object records: a body size (MS), a handle-bit count (MC), a
 * bit body holding the type, the object's own data, an optional string stream and the handle
 * stream, then a CRC-16. Records are either spelled bit by bit or built through ObjectWriter and
 * finishObjectRecord. They are serialized with serializeObjectRecord and decoded back with
 * decodeObjectRecord, and ObjectReader then walks the decoded streams. Spoilt sizes, bits, offsets
 * and buffers must all give the empty record that expectEmpty checks. The ObjectReader tests pin
 * down where the string stream is found, when the reader marks a record malformed and what
 * consumedExactly demands.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

using testing::bitsOf;
using testing::bitString;
using testing::bytesOf;

// The records that withCrc seals with this seed decode with crcOk set, so it is the seed the
// decoder checks against.
constexpr std::uint16_t kSeed = 0xC0C1;

// Appends the record CRC over everything so far, low byte first.
std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> bytes) {
  // The CRC covers the MS and MC header as well as the body, since it runs over every byte
  // appended so far.
  const std::uint16_t crc = crc16(bytes.data(), bytes.size(), kSeed);
  bytes.push_back(crc & 0xFF);
  bytes.push_back(crc >> 8);
  return bytes;
}

// Takes the first vector by value, so the bytes of b can be appended to it and the result returned
// without touching the caller's vector.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Decodes the record that starts at byte offset inside the whole buffer, so the decoder sees
// bytes.size() as the limit and not the record's own length.
ObjectRecord decode(const std::vector<std::uint8_t>& bytes, std::size_t offset = 0) {
  return decodeObjectRecord(bytes.data(), bytes.size(), offset);
}

// The empty record that every impossible frame must give: no valid CRC, type and type form 0, and
// no bits in either stream.
void expectEmpty(const ObjectRecord& r) {
  EXPECT_FALSE(r.crcOk);
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(r.typeForm, 0);
  EXPECT_EQ(r.data.bitCount, 0u);
  EXPECT_EQ(r.handles.bitCount, 0u);
}

// A record with a BS, a BL, a bit, one text and one handle, spelled bit by
// bit: 82 bits of body, padded with six 1-bits to 11 bytes.
std::vector<std::uint8_t> handBuiltRecord() {
  // Of the 88 body bits, the 10 type bits are not kept in record.data. The data stream holds 13
  // bits of own fields, the 26-bit string stream, the 16-bit size and the flag, which is 56 bits.
  // The handle stream holds 16 bits plus the 6 padding bits, which is 22.
  const BitWriter body = bitsOf({
      "01",                  // type form 1
      "00010000",            // type byte 0x10: type 0x1F0 + 0x10 = 0x200
      "01", "00000101",      // BS 5
      "10",                  // BL 0
      "1",                   // B
      "01", "00000001",      // string stream: TU count 1
      "01000001",            //   unit low byte 'A'
      "00000000",            //   unit high byte
      "00011010",            // string stream size 26 bits, low byte
      "00000000",            //   high byte, bit 15 clear: a 16-bit size
      "1",                   // a string stream is present
      "0011", "0001",        // handle stream: H code 3, one byte
      "00101010",            //   value 0x2A
      "111111",              // padding to a whole byte
  });
  // The handle stream is counted from the end of the body. Its 22 bits are the last 22 of the 88,
  // so they start at body bit 66, right after the string flag.
  return withCrc(concat(bytesOf({0x0B, 0x00,  // MS: 11 body bytes
                                 0x16}),       // MC: 22 handle bits with the padding
                        body.bytes));
}

// The first two results are fixed reference values for the nine-digit check string with seeds 0
// and kSeed. With zero length, the seed comes back unchanged.
TEST(Crc16, CheckValues) {
  const char* text = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  EXPECT_EQ(crc16(bytes, 9, 0), 0xBB3D);
  EXPECT_EQ(crc16(bytes, 9, 0xC0C1), 0x7E6C);
  EXPECT_EQ(crc16(bytes, 0, 0x1234), 0x1234);
}

TEST(ObjectRecord, HandBuiltRecordDecodesFieldByField) {
  const std::vector<std::uint8_t> bytes = handBuiltRecord();
  const ObjectRecord record = decode(bytes);
  // The 22 handle bits counted by MC include the 6 padding bits, so handles.bitCount is larger
  // than the 16 bits the handle itself takes.
  EXPECT_TRUE(record.crcOk);
  EXPECT_EQ(record.type, 0x200);
  EXPECT_EQ(record.typeForm, 1);
  EXPECT_EQ(record.data.bitCount, 13u + 26u + 17u);
  EXPECT_EQ(record.handles.bitCount, 22u);

  ObjectReader reader(record, true);
  // The reader finds the string stream from the tail of data: the flag is 1 and the size field
  // gives 26. The stream therefore spans bits 13 to 39, and own data ends at 13.
  EXPECT_EQ(reader.dataEnd, 13u);
  EXPECT_EQ(reader.stringEnd, 39u);
  EXPECT_EQ(reader.dataCursor.readBitShort(), 5);
  EXPECT_EQ(reader.dataCursor.readBitLong(), 0u);
  EXPECT_EQ(reader.dataCursor.readBit(), 1);
  std::vector<std::uint16_t> text;
  reader.readStringStreamText(text);
  EXPECT_EQ(text, std::vector<std::uint16_t>{'A'});
  EXPECT_FALSE(reader.consumedExactly());  // the handle is still unread
  const HandleRef handle = reader.readHandle();
  EXPECT_EQ(handle.code, 3);
  EXPECT_EQ(handle.value, 0x2Au);
  EXPECT_TRUE(reader.consumedExactly());
  // Serializing the decoded record reproduces the input byte for byte, CRC included, so decoding
  // loses neither the padding nor the type form.
  EXPECT_EQ(serializeObjectRecord(record), bytes);
}

// Each case pairs a type with the form that writes it: form 0 is one byte, form 1 is one byte
// holding type - 0x1F0, and form 2 is two bytes. For example, 751 - 0x1F0 = 255, the largest value
// form 1 can hold.
TEST(ObjectRecord, TypeFormsRoundTrip) {
  const struct {
    std::int32_t type;
    std::uint8_t form;
    const char* typeBits;
  } cases[] = {
      {0, 0, "00" "00000000"},
      {300, 2, "10" "00101100" "00000001"},  // two bytes, low first
      {496, 1, "01" "00000000"},             // type - 0x1F0
      {751, 1, "01" "11111111"},
      {1000, 2, "10" "11101000" "00000011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ObjectWriter writer;
    writer.data.writeBitShort(77);
    writer.handles.writeHandle(4, 0x1F4);
    const ObjectRecord finished = finishObjectRecord(writer, c.type, c.form, true);
    const std::vector<std::uint8_t> bytes = serializeObjectRecord(finished);
    BitWriter body;
    // Skipping exactly 3 header bytes and 5 bytes in total relies on these small records having a
    // one-word MS and a one-byte MC.
    body.appendBitRange(bytes.data(), 8 * 3, bytes.size() * 8 - 8 * 5);  // past MS and MC, before the CRC
    EXPECT_EQ(bitString(body).substr(0, std::strlen(c.typeBits)), c.typeBits);

    const ObjectRecord back = decode(bytes);
    EXPECT_TRUE(back.crcOk);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.typeForm, c.form);
    EXPECT_EQ(bitString(back.data), bitString(finished.data));
    // The decoded handle stream may carry padding up to a whole byte, so only its first
    // finished.handles.bitCount bits are compared.
    EXPECT_EQ(bitString(back.handles).substr(0, finished.handles.bitCount), bitString(finished.handles));
  }
}

TEST(ObjectRecord, AnyFlippedBitFailsTheCrc) {
  const std::vector<std::uint8_t> bytes = handBuiltRecord();
  // Starting at bit 24 skips the three header bytes, so each flip lands in the body or the CRC and
  // must be caught by the CRC alone.
  for (std::size_t bit = 3 * 8; bit < bytes.size() * 8; ++bit) {  // body and CRC
    std::vector<std::uint8_t> spoilt = bytes;
    // Bits are numbered from the most significant bit of each byte, matching the order bitString
    // shows.
    spoilt[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    const ObjectRecord record = decode(spoilt);
    EXPECT_FALSE(record.crcOk) << "bit " << bit;
  }
}

// A record whose body is exactly `size` bytes: a form-0 type, then data,
// then `handleBits` handle bits, so that no padding is needed.
ObjectRecord recordOfSize(std::uint64_t size, std::uint64_t handleBits) {
  // Form 0 takes 10 type bits, so data gets the rest of size * 8 bits. For example, size 40 with
  // 127 handle bits leaves 320 - 10 - 127 = 183 data bits. The size must cover 10 + handleBits, or
  // the unsigned subtraction wraps.
  ObjectRecord record;
  record.type = 1;
  record.data = testing::patternBits(size * 8 - 10 - handleBits);
  record.handles = bitsOf({std::string(handleBits, '1')});
  return record;
}

TEST(ObjectRecord, BodySizeTakesASecondWordFrom0x8000Bytes) {
  const std::vector<std::uint8_t> small = serializeObjectRecord(recordOfSize(0x7FFF, 0));
  // 0x7FFF fits one little-endian word, so the header is two MS bytes and the MC byte 0x00.
  EXPECT_EQ(std::vector<std::uint8_t>(small.begin(), small.begin() + 3), bytesOf({0xFF, 0x7F, 0x00}));
  EXPECT_EQ(small.size(), 3u + 0x7FFF + 2);
  const std::vector<std::uint8_t> large = serializeObjectRecord(recordOfSize(0x8000, 0));
  // 0x8000 needs two words. The first has bit 15 set and low bits 0, and the second holds 1,
  // giving 0 + (1 << 15) = 0x8000. The MC byte follows at index 4.
  EXPECT_EQ(std::vector<std::uint8_t>(large.begin(), large.begin() + 5), bytesOf({0x00, 0x80, 0x01, 0x00, 0x00}));
  EXPECT_EQ(large.size(), 5u + 0x8000 + 2);
  for (const auto* bytes : {&small, &large}) {
    const ObjectRecord back = decode(*bytes);
    EXPECT_TRUE(back.crcOk);
    EXPECT_EQ(back.type, 1);
  }
}

TEST(ObjectRecord, HandleSizeTakesASecondGroupFrom128Bits) {
  // The MC sits at index 2 because a 40-byte body needs only one MS word. 127 fits the seven low
  // bits of one byte.
  const std::vector<std::uint8_t> small = serializeObjectRecord(recordOfSize(40, 127));
  EXPECT_EQ(small[2], 0x7F);
  // 128 splits into 0x80 (low seven bits 0, continuation bit set) and 0x01, giving 0 + (1 << 7) =
  // 128.
  const std::vector<std::uint8_t> large = serializeObjectRecord(recordOfSize(40, 128));
  EXPECT_EQ(large[2], 0x80);
  EXPECT_EQ(large[3], 0x01);
  EXPECT_EQ(decode(small).handles.bitCount, 127u);
  EXPECT_EQ(decode(large).handles.bitCount, 128u);
  EXPECT_TRUE(decode(large).crcOk);
}

TEST(ObjectRecord, ImpossibleFramesGiveTheEmptyRecord) {
  // A valid body of 10 bytes to put behind the spoilt size fields.
  const std::vector<std::uint8_t> body = testing::patternBits(80).bytes;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"size 0", withCrc(bytesOf({0x00, 0x00, 0x00}))},
      {"size 2^40", withCrc(concat(bytesOf({0x00, 0x80, 0x00, 0x80, 0x00, 0x04, 0x00}), body))},
      // 2^32 + 10 bytes: a 32-bit sum would wrap to 10 and fit the body.
      {"size wrapping 32 bits", withCrc(concat(bytesOf({0x0A, 0x80, 0x00, 0x80, 0x04, 0x00, 0x00}), body))},
      {"size 2^31", withCrc(concat(bytesOf({0x00, 0x80, 0x00, 0x80, 0x02, 0x00, 0x00}), body))},
      // Five MC groups holding 0x7F << 28: more than 32 bits.
      {"handle size over 32 bits", withCrc(concat(bytesOf({0x0A, 0x00, 0x80, 0x80, 0x80, 0x80, 0x7F}), body))},
      {"handle size beyond the body", withCrc(concat(bytesOf({0x0A, 0x00, 0xD1, 0x00}), body))},  // 81 bits
      {"body and CRC do not fit", concat(bytesOf({0x0A, 0x00, 0x00}), body)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectEmpty(decode(c.bytes));
  }
  const std::vector<std::uint8_t> good = handBuiltRecord();
  // The same frame is also refused when the pointer is null, when the offset leaves no bytes, and
  // when one CRC byte is missing.
  expectEmpty(decodeObjectRecord(nullptr, good.size(), 0));
  expectEmpty(decodeObjectRecord(good.data(), good.size(), good.size()));
  expectEmpty(decodeObjectRecord(good.data(), good.size() - 1, 0));
}

TEST(ObjectRecord, HandleStreamOverlappingTheTypeKeepsOnlyTheType) {
  // The form-2 type takes 18 bits, and 6 padding bits fill the three bytes.
  const BitWriter body = bitsOf({
      "10", "11101000", "00000011",  // type form 2: 1000
      "111111",                      // the rest of three bytes
  });
  // Counted from the end of the 24-bit body, 12 handle bits would start at bit 12, inside the 18
  // type bits.
  const std::vector<std::uint8_t> bytes = withCrc(concat(bytesOf({0x03, 0x00,  // three body bytes
                                                                   0x0C}),      // 12 handle bits: into the type
                                                         body.bytes));
  const ObjectRecord record = decode(bytes);
  // The CRC bytes are correct here, so crcOk is false because of the overlapping layout and not
  // because of a checksum mismatch. The type is kept, but both streams are dropped.
  EXPECT_FALSE(record.crcOk);
  EXPECT_EQ(record.type, 1000);
  EXPECT_EQ(record.typeForm, 2);
  EXPECT_EQ(record.data.bitCount, 0u);
  EXPECT_EQ(record.handles.bitCount, 0u);
}

TEST(ObjectRecord, DecodesEachRecordOfAStreamAtItsOffset) {
  ObjectWriter first;
  first.data.writeBitLong(123456);
  first.handles.writeHandle(3, 7);
  ObjectWriter second;
  second.data.writeRawDouble(2.5);
  second.handles.writeHandle(5, 0xABCDEF);
  const std::vector<std::uint8_t> a = serializeObjectRecord(finishObjectRecord(first, 35, 0, true));
  const std::vector<std::uint8_t> b = serializeObjectRecord(finishObjectRecord(second, 600, 1, true));
  // Two junk bytes come first, so the records start at offsets 2 and 2 + a.size(). This checks
  // that decoding honours the offset and stops at the record's own end.
  const std::vector<std::uint8_t> stream = concat(concat(bytesOf({0xAA, 0xBB}), a), b);

  const ObjectRecord one = decode(stream, 2);
  const ObjectRecord two = decode(stream, 2 + a.size());
  ASSERT_TRUE(one.crcOk);
  ASSERT_TRUE(two.crcOk);
  EXPECT_EQ(one.type, 35);
  EXPECT_EQ(two.type, 600);
  ObjectReader reader(two, false);
  EXPECT_EQ(reader.dataCursor.readRawDouble(), 2.5);
  EXPECT_EQ(reader.readHandle().value, 0xABCDEFu);
  EXPECT_TRUE(reader.consumedExactly());
  // A record decoded from the middle of a stream serializes back to exactly its own bytes.
  EXPECT_EQ(serializeObjectRecord(two), b);
}

TEST(ObjectRecord, StringStreamSizeFieldsOf16And32Bits) {
  // 0x7FFF is the largest size a 16-bit field holds. 0x8000 forces the wider field.
  for (std::uint64_t stringBits : {std::uint64_t{0x7FFF}, std::uint64_t{0x8000}}) {
    SCOPED_TRACE(stringBits);
    ObjectWriter writer;
    writer.data.writeBitShort(9);  // 10 bits of own data
    writer.strings = testing::patternBits(stringBits);
    writer.stringsUsed = true;
    const ObjectRecord record = finishObjectRecord(writer, 77, 0, true);
    const std::uint64_t fieldBits = stringBits < 0x8000 ? 16 : 32;
    // For 0x8000, this is 10 + 32768 + 32 + 1 = 32811 bits. The trailing 1 is the flag saying a
    // string stream is present.
    EXPECT_EQ(record.data.bitCount, 10 + stringBits + fieldBits + 1);
    const std::string tail = bitString(record.data).substr(10 + stringBits);
    if (fieldBits == 16) {
      EXPECT_EQ(tail, "11111111" "01111111" "1");  // 0x7FFF, low byte first, flag
    } else {
      // W has bit 15 set, so the size is W's low 15 bits (0) plus V shifted up by 15 (1 << 15),
      // giving 0x8000.
      EXPECT_EQ(tail, "00000001" "00000000" "00000000" "10000000" "1");  // V = 1, W = 0x8000, flag
    }
    const ObjectRecord back = decode(serializeObjectRecord(record));
    ASSERT_TRUE(back.crcOk);
    const ObjectReader reader(back, false);
    EXPECT_EQ(reader.dataEnd, 10u);
    // The string stream begins right after the 10 bits of own data.
    EXPECT_EQ(reader.stringCursor.position, 10u);
    EXPECT_EQ(reader.stringEnd, 10 + stringBits);
  }
}

TEST(ObjectRecord, ObjectWithoutTextsEndsWithAZeroFlagBit) {
  ObjectWriter writer;
  writer.data.writeBitShort(256);  // "11"
  const ObjectRecord record = finishObjectRecord(writer, 1, 0, true);
  // With the last argument true, finishing appends a 0 flag bit after the two BS bits. Data and
  // string ends then coincide at 2.
  EXPECT_EQ(bitString(record.data), "110");
  ObjectReader reader(record, false);
  EXPECT_EQ(reader.dataEnd, 2u);
  EXPECT_EQ(reader.stringEnd, 2u);
  EXPECT_EQ(reader.dataCursor.readBitShort(), 256);
  EXPECT_TRUE(reader.consumedExactly());
  EXPECT_EQ(bitString(finishObjectRecord(writer, 1, 0, false).data), "11");  // no flag without the layout
}

// The data spells BS 5, a one-unit text, the size 26 and the flag. The handles spell code 3 with
// one byte, 0x2A, followed by the given padding.
TEST(ObjectReader, ConsumedExactlyNeedsEveryStreamReadToItsEnd) {
  // Data: BS 5 | text "A" | size 26 | flag. Handles: H 3.0x2A then padding.
  const auto makeRecord = [](const char* padding) {
    ObjectRecord record;
    record.data = bitsOf({"01", "00000101", "01", "00000001", "01000001", "00000000", "00011010", "00000000", "1"});
    record.handles = bitsOf({"0011", "0001", "00101010", padding});
    return record;
  };
  const struct {
    const char* what;
    const char* padding;
    bool readData, readText, readHandle;
    bool consumed;
  } cases[] = {
      {"everything read", "111", true, true, true, true},
      {"no padding", "", true, true, true, true},
      {"data left", "111", false, true, true, false},
      {"text left", "111", true, false, true, false},
      {"handle left", "111", true, true, false, false},
      {"padding with a zero bit", "101", true, true, true, false},
      {"a whole byte of padding", "11111111", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectReader reader(makeRecord(c.padding), false);
    if (c.readData) reader.dataCursor.readBitShort();
    if (c.readText) {
      std::vector<std::uint16_t> text;
      reader.readStringStreamText(text);
    }
    if (c.readHandle) reader.readHandle();
    EXPECT_EQ(reader.consumedExactly(), c.consumed);
  }
}

TEST(ObjectReader, SizeFieldLargerThanTheDataMeansNoStringStream) {
  ObjectRecord record;
  // The data is 10 BS bits, a 16-bit size field and the flag, 27 bits in all.
  record.data = bitsOf({"01", "00000101",               // BS 5
                        "11111111", "00000000", "1"});  // a size of 255 bits that is not there, flag
  ObjectReader reader(record, false);
  // A size of 255 cannot fit in the 10 bits before the field, so there is no string stream. Data
  // then runs up to the flag at bit 26, and the string cursor stays at 0.
  EXPECT_EQ(reader.dataEnd, 26u);
  EXPECT_EQ(reader.stringEnd, 26u);
  EXPECT_EQ(reader.stringCursor.position, 0u);
}

TEST(ObjectReader, LongHandleOrByteCountMarksTheRecordMalformed) {
  ObjectRecord longHandle;
  longHandle.data = bitsOf({"0"});
  // Code 4 with a count of 9 asks for more bytes than a 64-bit handle value holds, which sets
  // malformed.
  longHandle.handles = bitsOf({"0100", "1001", std::string(72, '0')});  // nine bytes
  ObjectReader first(longHandle, false);
  first.readHandle();
  EXPECT_TRUE(first.malformed);
  EXPECT_FALSE(first.consumedExactly());

  ObjectRecord record;
  record.data = bitsOf({"1", "10101010", "11001100", "0"});
  ObjectReader second(record, false);
  second.dataCursor.readBit();
  std::vector<std::uint8_t> bytes = bytesOf({1, 2, 3});
  // The 18 data bits fill 3 buffer bytes, so 23 bits remain after the first bit. The failed read
  // empties the vector rather than leaving its old contents.
  second.readBytes(bytes, 3);  // 24 bits asked, 23 left in the buffer
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(second.malformed);
  EXPECT_FALSE(second.consumedExactly());
}

TEST(ObjectReader, ReadBytesAtAnyAlignment) {
  ObjectRecord record;
  record.data = bitsOf({"101", "10101010", "11001100", "0"});
  ObjectReader reader(record, false);
  // Three bits are read first, so the two bytes start unaligned at bit 3. The trailing 0 is the
  // no-strings flag, and consumedExactly still holds with it unread.
  reader.dataCursor.readBitPair();
  reader.dataCursor.readBit();
  std::vector<std::uint8_t> bytes;
  reader.readBytes(bytes, 2);
  EXPECT_EQ(bytes, bytesOf({0xAA, 0xCC}));
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(ObjectReader, CopiesReadTheirOwnBytes) {
  const ObjectRecord record = decode(handBuiltRecord());
  // The original is heap-allocated so that destroying it frees the bytes it read from. Any copy
  // still pointing into them would then fail.
  auto original = std::make_unique<ObjectReader>(record, true);
  original->dataCursor.readBitShort();
  ObjectReader copy(*original);
  ObjectReader assigned;
  assigned = *original;
  original.reset();  // its bytes are gone
  // Both the copy and the assigned reader resume after the BS the original read, so copying keeps
  // the cursor positions but rebinds them to the copy's own bytes.
  for (ObjectReader* reader : {&copy, &assigned}) {
    EXPECT_EQ(reader->dataCursor.readBitLong(), 0u);
    EXPECT_EQ(reader->dataCursor.readBit(), 1);
    std::vector<std::uint16_t> text;
    reader->readStringStreamText(text);
    EXPECT_EQ(reader->readHandle().value, 0x2Au);
    EXPECT_TRUE(reader->consumedExactly());
  }
  ObjectReader moved(std::move(copy));
  EXPECT_TRUE(moved.consumedExactly());
  // After the move, the data cursor points into the moved reader's own buffer.
  EXPECT_EQ(moved.dataCursor.data, moved.data.bytes.data());
}

}  // namespace
}  // namespace kdraw::dwg
