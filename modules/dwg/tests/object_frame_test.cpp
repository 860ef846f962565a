/*
 * Tests the framing of whole object records across releases. readObjectFrame finds the type, the
 * record length, and the bit positions of the size, body and handle stream for a record at an
 * absolute byte offset in a buffer. locateStringStream and expectedDataEnd mark where texts and
 * data end from R2007 on. decodeObject and openObject run a callback over ObjectCursors and return
 * the handle list only if the callback succeeds and the data is read to its end. Edge cases cover
 * readHandleList, readCommonObjectData, custom-class lookup and table-entry names. Records come
 * from testing::recordBytes, built from an ObjectWriter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/color_values.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace frame_test {

using testing::Bytes;

constexpr std::uint64_t kLead = 3;  // bytes before the record, so that positions are absolute

// A buffer with the record after a few bytes of something else and before
// a few more.
Bytes placed(const Bytes& record) {
  // Exactly kLead bytes, so the record starts at byte 3.
  Bytes out = {0xEE, 0xEE, 0xEE};
  out.insert(out.end(), record.begin(), record.end());
  // The trailing bytes make the buffer longer than the record, so recordLength must come from the
  // size field and not from the buffer size.
  out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  return out;
}

// An object with the common object data, a BL and a text, and references.
ObjectWriter sampleObject(DwgVersion version, const std::string& text = "Walls") {
  ObjectWriter w = testing::writerFor(version);
  // Object handle 0x50; the 0x02 reappears as the first entry of the decoded handle list.
  testing::writeCommonObject(w, 0x50, version, 0x02);
  w.data.writeBitLong(1234);
  testing::writeObjectText(w, version, text);
  // Codes 8, 6, 10 and 12 give handles relative to 0x50, traced in the framing test below.
  w.handles.writeHandle(8, 0);
  w.handles.writeHandle(4, 0x77);
  w.handles.writeHandle(6, 0);
  w.handles.writeHandle(10, 3);
  w.handles.writeHandle(12, 3);
  return w;
}

// Reads the sample's fields through the protocol; false for a refusal.
bool readSample(ObjectCursors& c, std::uint32_t& number, std::string& text) {
  // readCommon must run first so the data cursor is past the common object data; texts() then
  // gives the text source for the release, the string stream from R2007 on.
  c.readCommon();
  number = c.data.readBitLong();
  text = readObjectText(c.texts());
  return true;
}

TEST(ObjectFrame, EachFramingGivesTheRecordsPositions) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007, DwgVersion::R2010,
                                   DwgVersion::R2013, DwgVersion::R2018}) {
    SCOPED_TRACE(versionName(version));
    const Bytes record = testing::recordBytes(sampleObject(version), 79, version);
    const Bytes buffer = placed(record);
    const ObjectFrame frame = readObjectFrame(buffer.data(), buffer.size(), kLead, version);
    ASSERT_TRUE(frame.ok);
    EXPECT_EQ(frame.type, 79u);
    EXPECT_EQ(frame.recordLength, record.size());
    // The string stream exists only from R2007.
    EXPECT_EQ(frame.hasStringStream, version >= DwgVersion::R2007);
    EXPECT_EQ(frame.sizedBit, version >= DwgVersion::R2010 ? 24u : 16u);  // MS, and the MC from R2010
    // The type 79 takes 10 bits, a BS code and one byte; before R2010 a 32-bit data size follows
    // it, as withDataBits below writes.
    EXPECT_EQ(frame.bodyBit, frame.sizedBit + (version >= DwgVersion::R2010 ? 10u : 10u + 32u));

    // The source carries no class table, and the request asks for type 79 with texts read.
    const auto handles = decodeObject({buffer.data(), buffer.size(), kLead, version, nullptr}, {79, {}, true},
                                      [](ObjectCursors& c) {
                                        std::uint32_t number = 0;
                                        std::string text;
                                        readSample(c, number, text);
                                        return number == 1234 && text == "Walls";
                                      });
    ASSERT_TRUE(handles.has_value());
    std::vector<std::uint64_t> values;
    for (const HandleRef& ref : *handles) values.push_back(ref.value);
    // 0x02 comes from the common data; then code 8 gives 0x50 − 1 = 0x4F, code 4 the absolute
    // 0x77, code 6 gives 0x50 + 1 = 0x51, code 10 with 3 gives 0x53, and code 12 with 3 gives
    // 0x4D.
    EXPECT_EQ(values, (std::vector<std::uint64_t>{0x02, 0x4F, 0x77, 0x51, 0x53, 0x4D}));
    EXPECT_EQ((*handles)[1].code, 8);
  }
}

TEST(ObjectFrame, MatchesTheRecordSplitOfLaterReleases) {
  // Both readers of one R2010 record, the frame reader and the record splitter, must agree on type
  // and handle-stream size.
  const Bytes record = testing::recordBytes(sampleObject(DwgVersion::R2010), 0x1F5, DwgVersion::R2010);
  const ObjectFrame frame = readObjectFrame(record.data(), record.size(), 0, DwgVersion::R2010);
  const ObjectRecord split = decodeObjectRecord(record.data(), record.size(), 0);
  ASSERT_TRUE(frame.ok && split.crcOk);
  EXPECT_EQ(frame.type, static_cast<std::uint32_t>(split.type));
  EXPECT_EQ(frame.handleBits, split.handles.bitCount);
  EXPECT_EQ(frame.bodyBit, 24u + 10u);  // the type form 1 takes BB and one RC
}

TEST(ObjectFrame, SizeWordsContinueForAtMostFour) {
  // Four words with bit 15 set claim a size that fits no buffer; the fifth
  // word is not read, so the type starts after eight bytes.
  Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x50};
  // The buffer is padded so that the bytes after the size words exist and the failure comes from
  // the claimed size.
  bytes.resize(64, 0);
  const ObjectFrame frame = readObjectFrame(bytes.data(), bytes.size(), 0, DwgVersion::R2004);
  EXPECT_FALSE(frame.ok);
  EXPECT_EQ(frame.sizedBit, 64u);
  EXPECT_EQ(frame.type, 1u);  // BS code 01 and the byte made of 0x40's last six bits and 0x50's first two

  // 0x8001 then 0x0001: 1 + (1 << 15) bytes.
  const Bytes two = {0x01, 0x80, 0x01, 0x00};
  const ObjectFrame second = readObjectFrame(two.data(), two.size(), 0, DwgVersion::R2004);
  EXPECT_EQ(second.sizedBit, 32u);
}

TEST(ObjectFrame, RecordsThatDoNotFitAreNotOk) {
  const Bytes record = testing::recordBytes(sampleObject(DwgVersion::R2004), 79, DwgVersion::R2004);
  // Cutting any number of bytes off the end, from one up to all but one, must make the frame not
  // ok.
  for (std::size_t cut = 1; cut < record.size(); ++cut) {
    const ObjectFrame frame = readObjectFrame(record.data(), record.size() - cut, 0, DwgVersion::R2004);
    EXPECT_FALSE(frame.ok) << cut;
  }
  EXPECT_FALSE(readObjectFrame(record.data(), record.size(), record.size(), DwgVersion::R2004).ok);
  EXPECT_FALSE(readObjectFrame(nullptr, record.size(), 0, DwgVersion::R2004).ok);
  // R14 is outside the releases this frame reader handles.
  EXPECT_FALSE(readObjectFrame(record.data(), record.size(), 0, DwgVersion::R14).ok);
  // A data size must cover at least the type and data-size fields (42 bits here).
  const auto withDataBits = [](std::uint32_t dataBits) {
    BitWriter body;
    body.writeBitShort(79);
    // The RL data size is stored low byte first, so it is byte-swapped before writeBits puts it
    // down.
    body.writeBits(__builtin_bswap32(dataBits), 32);
    // Padding, so the body holds more than the 42 bits the size check compares against.
    body.writeBits(0, 30);
    Bytes out;
    testing::putModularShort(out, body.bytes.size());
    out.insert(out.end(), body.bytes.begin(), body.bytes.end());
    testing::putCrc(out);
    return out;
  };
  // 41 is one short of the 10 type bits plus 32 size bits, so it is refused; 42 just covers them.
  const Bytes shortData = withDataBits(41);
  EXPECT_FALSE(readObjectFrame(shortData.data(), shortData.size(), 0, DwgVersion::R2004).ok);
  const Bytes covered = withDataBits(42);
  EXPECT_TRUE(readObjectFrame(covered.data(), covered.size(), 0, DwgVersion::R2004).ok);
}

TEST(StringStream, LaterRecordsCarryTheirTextsAtTheEndOfTheData) {
  const Bytes buffer = placed(testing::recordBytes(sampleObject(DwgVersion::R2007), 79, DwgVersion::R2007));
  const ObjectFrame frame = readObjectFrame(buffer.data(), buffer.size(), kLead, DwgVersion::R2007);
  const StringStreamRange strings = locateStringStream(buffer.data(), buffer.size(), kLead, frame);
  ASSERT_TRUE(strings.present);
  EXPECT_EQ(strings.end - strings.start, 2u + 8u + 5u * 16u);  // BS 5, then five units
  // The data is expected to end exactly where the string stream begins.
  EXPECT_EQ(expectedDataEnd(buffer.data(), buffer.size(), kLead, frame), strings.start);
}

TEST(StringStream, WithoutTextsTheDataEndsBeforeTheFlagBit) {
  ObjectWriter w = testing::writerFor(DwgVersion::R2007);
  testing::writeCommonObject(w, 0x50, DwgVersion::R2007);
  w.data.writeBitLong(7);
  const Bytes buffer = placed(testing::recordBytes(w, 79, DwgVersion::R2007));
  const ObjectFrame frame = readObjectFrame(buffer.data(), buffer.size(), kLead, DwgVersion::R2007);
  EXPECT_FALSE(locateStringStream(buffer.data(), buffer.size(), kLead, frame).present);
  // The record starts kLead × 8 bits into the buffer, its body follows the size field and spans
  // size bytes, and the handle stream takes the last handleBits of it.
  const std::uint64_t handleStart = (kLead * 8) + frame.sizedBit + std::uint64_t{frame.size} * 8 - frame.handleBits;
  // The string-stream flag is the last data bit, and the data is expected to end just before it.
  EXPECT_EQ(expectedDataEnd(buffer.data(), buffer.size(), kLead, frame), handleStart - 1);

  const auto read = [&](bool readsTexts) {
    return decodeObject({buffer.data(), buffer.size(), kLead, DwgVersion::R2007, nullptr}, {79, {}, readsTexts},
                        [](ObjectCursors& c) {
                          c.readCommon();
                          return c.data.readBitLong() == 7;
                        });
  };
  EXPECT_TRUE(read(false).has_value());
  // A callback that asks for texts is refused when the record has no string stream.
  EXPECT_FALSE(read(true).has_value());  // a decoder of texts needs the stream
}

TEST(StringStream, LongStreamsTakeTheHighBitsFromTheWordBefore) {
  // 2100 × 16 bits exceeds the 15-bit maximum of 32767 for one length word, so a second word
  // carries the high bits; this is the extra 16 expected below.
  const std::string text(2100, 'x');  // 2 + 8 + 2100 * 16 bits: more than 15 bits of length
  const Bytes buffer = placed(testing::recordBytes(sampleObject(DwgVersion::R2010, text), 79, DwgVersion::R2010));
  const ObjectFrame frame = readObjectFrame(buffer.data(), buffer.size(), kLead, DwgVersion::R2010);
  const StringStreamRange strings = locateStringStream(buffer.data(), buffer.size(), kLead, frame);
  ASSERT_TRUE(strings.present);
  EXPECT_EQ(strings.end - strings.start, 2u + 16u + 2100u * 16u);
  std::string read;
  std::uint32_t number = 0;
  EXPECT_TRUE(decodeObject({buffer.data(), buffer.size(), kLead, DwgVersion::R2010, nullptr}, {79, {}, true},
                           [&](ObjectCursors& c) { return readSample(c, number, read); })
                  .has_value());
  EXPECT_EQ(read, text);
}

TEST(HandleList, ShortOrCutStreamsKeepWhatIsWhole) {
  // Builds an R2004 record whose handle stream is exactly the given bits and returns its decoded
  // handle list.
  const auto listOf = [](const BitWriter& handles) {
    ObjectWriter w;
    testing::writeCommonObject(w, 0x50, DwgVersion::R2004);
    w.handles = handles;
    const Bytes record = testing::earlierRecordBytes(w.data, w.handles, 79);
    const ObjectFrame frame = readObjectFrame(record.data(), record.size(), 0, DwgVersion::R2004);
    return readHandleList(record.data(), record.size(), 0, frame, 0x50);
  };
  BitWriter cut;
  cut.writeHandle(4, 0x12);
  // The byte gives the code in its high four bits and the byte count in its low four.
  cut.writeBits(0x53, 8);  // code 5, three bytes
  cut.writeBits(0xAB, 8);  // only one of them
  const std::vector<HandleRef> kept = listOf(cut);
  // The cut reference is dropped, and the whole one before it is kept.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].value, 0x12u);

  EXPECT_TRUE(listOf(BitWriter{}).empty());

  // Seven bits of handle stream hold no reference, whatever they say.
  const Bytes bytes(12, 0x40);
  ObjectFrame frame;
  frame.ok = true;
  frame.size = 8;
  frame.handleBits = 7;
  frame.sizedBit = 16;
  frame.bodyBit = 16;
  EXPECT_TRUE(readHandleList(bytes.data(), bytes.size(), 0, frame, 0x50).empty());
  frame.handleBits = 8;
  EXPECT_EQ(readHandleList(bytes.data(), bytes.size(), 0, frame, 0x50).size(), 1u);
}

TEST(CommonObjectData, KeepsAtMost256ExtendedDataBlocks) {
  BitWriter bits;
  bits.writeHandle(0, 0x2A);
  // 257 blocks of size 2, each with handle 0x12 and the bytes i and 0x77.
  for (int i = 0; i < 257; ++i) {
    bits.writeBitShort(2);
    bits.writeHandle(5, 0x12);
    bits.writeBits(static_cast<std::uint64_t>(i), 8);
    bits.writeBits(0x77, 8);
  }
  bits.writeBitShort(0);
  bits.writeBitLong(3);
  bits.writeBit(false);
  BitReader data(bits.bytes.data(), bits.bitCount);
  const CommonObjectData common = readCommonObjectData(data, DwgVersion::R2004);
  EXPECT_EQ(common.handle, 0x2Au);
  ASSERT_EQ(common.eed.size(), 256u);
  // The last kept block is the 256th, whose first byte is 255.
  EXPECT_EQ(common.eed[255].bytes, Bytes({255, 0x77}));
  EXPECT_EQ(common.eed[0].appHandle, 0x12u);
  // The 257th size word ended the loop, so its block's application handle
  // (code 5, one byte: 0101 0001 0001 0010) is read as the reactor count:
  // BL code 01 and the byte 0100 0100. The record no longer lines up.
  EXPECT_EQ(common.reactorCount, 0x44);

  BitReader again(bits.bytes.data(), bits.bitCount);
  std::vector<DwgEed> kept;
  // Keeping and skipping the extended data must stop at the same bit, with the same 256-block
  // limit.
  EXPECT_EQ(readObjectHandleKeepEed(again, DwgVersion::R2004, kept), 0x2Au);
  EXPECT_EQ(kept.size(), 256u);
  BitReader skipped(bits.bytes.data(), bits.bitCount);
  EXPECT_EQ(readObjectHandleSkipEed(skipped, DwgVersion::R2004), 0x2Au);
  EXPECT_EQ(skipped.position, again.position);
}

TEST(CommonObjectData, ExtendedDataCutByTheEndKeepsTheBytesThere) {
  BitWriter bits;
  bits.writeHandle(0, 1);
  // The size claims 100 bytes, but only two remain after the application handle.
  bits.writeBitShort(100);
  bits.writeHandle(5, 0x12);
  bits.writeBits(0xABCD, 16);
  BitReader data(bits.bytes.data(), bits.bitCount);
  const CommonObjectData common = readCommonObjectData(data, DwgVersion::R2000);
  ASSERT_EQ(common.eed.size(), 1u);
  EXPECT_EQ(common.eed[0].bytes, Bytes({0xAB, 0xCD}));
  // The reader stops at the end of the data rather than past it.
  EXPECT_EQ(data.position, data.size);
}

TEST(ObjectProtocol, RecognisesCustomClassesByPositionAndExactName) {
  ObjectWriter w = testing::writerFor(DwgVersion::R2004);
  testing::writeCommonObject(w, 0x50, DwgVersion::R2004);
  DwgClasses classes;
  classes.ok = true;
  classes.classes.resize(2);
  classes.classes[0].dxfName = "SCALE";
  classes.classes[1].dxfName = "LAYOUT";
  // Opens a record of the given type against the optional class table, asking for type 0 with a
  // name.
  const auto opens = [&](std::int32_t type, std::string_view name, const DwgClasses* with) {
    const Bytes record = testing::recordBytes(w, type, DwgVersion::R2004);
    ObjectCursors cursors;
    return openObject({record.data(), record.size(), 0, DwgVersion::R2004, with}, {0, name}, cursors);
  };
  // Type 501 is the second class record, position 1, so custom types count from 500, and the names
  // must match exactly, case included.
  EXPECT_TRUE(opens(501, "LAYOUT", &classes));
  EXPECT_FALSE(opens(500, "LAYOUT", &classes));
  EXPECT_FALSE(opens(501, "Layout", &classes));
  EXPECT_FALSE(opens(502, "LAYOUT", &classes));  // no class record at that position
  // Without a class table, or with one not marked ok, no custom type is recognised.
  EXPECT_FALSE(opens(501, "LAYOUT", nullptr));
  classes.ok = false;
  EXPECT_FALSE(opens(501, "LAYOUT", &classes));
}

TEST(ObjectProtocol, AnObjectNotReadToItsEndIsRefused) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2007, DwgVersion::R2018}) {
    const Bytes buffer = placed(testing::recordBytes(sampleObject(version), 79, version));
    const ObjectSource source{buffer.data(), buffer.size(), kLead, version, nullptr};
    EXPECT_FALSE(decodeObject(source, {79, {}, false}, [](ObjectCursors& c) {
                   c.readCommon();
                   // After readCommon the BL is left unread, and before R2007 so is the text.
                   return true;  // the BL and, before R2007, the text are left
                 }).has_value());
    // A mismatched type is refused before the callback runs, and a callback returning false is
    // refused too.
    EXPECT_FALSE(decodeObject(source, {78, {}, false}, [](ObjectCursors&) { return true; }).has_value());
    EXPECT_FALSE(decodeObject(source, {79, {}, false}, [](ObjectCursors&) { return false; }).has_value());
  }
}

TEST(TableEntryHeader, NameFromTheDataOrTheStringStream) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007, DwgVersion::R2013}) {
    SCOPED_TRACE(versionName(version));
    // A layer record with handle 0x31 and name "Walls"; type 51 is requested below.
    const Bytes buffer = placed(testing::layerRecord(0x31, "Walls", 3, version));
    std::string name;
    const auto handles =
        decodeObject({buffer.data(), buffer.size(), kLead, version, nullptr}, {51, {}, true}, [&](ObjectCursors& c) {
          const TableEntryHeader header = c.readEntryHeader();
          name = header.name;
          // Flags and colour are read so that the data is consumed to its end and the handles are
          // returned.
          c.data.readBitShort();  // flags
          (void)readColorForRelease(c.data, version, c.texts());
          return header.ok && header.handle == 0x31;
        });
    EXPECT_TRUE(handles.has_value());
    EXPECT_EQ(name, "Walls");
  }
  const Bytes unnamed = testing::layerRecord(0x31, "", 3, DwgVersion::R2000);
  const ObjectFrame frame = readObjectFrame(unnamed.data(), unnamed.size(), 0, DwgVersion::R2000);
  // Reads the entry header directly, with an empty reader standing in for the string stream.
  BitReader data = objectDataReader(unnamed.data(), 0, frame);
  BitReader none;
  const TableEntryHeader header = readTableEntryHeader(data, none, DwgVersion::R2000, false);
  // An empty name makes the header not ok, though the handle has still been read.
  EXPECT_FALSE(header.ok);
  EXPECT_EQ(header.handle, 0x31u);
  BitReader later = objectDataReader(unnamed.data(), 0, frame);
  EXPECT_FALSE(readTableEntryHeader(later, none, DwgVersion::R2007, false).ok);  // no string stream, no name
}

}  // namespace frame_test
}  // namespace kdraw::dwg
