/*
 * Tests the ACIS end-marker and SAB header checks, ACIS reading through ObjectReader, and writing
 * and reading the AcDs store. The store tests check the written bytes at fixed offsets and then
 * read them back with readAcDsData.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "torv/dwg/acis_data.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

// The text's characters as bytes, with no terminator.
std::vector<std::uint8_t> acisBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A SAB model of the given size: the binary header, then filler.
std::vector<std::uint8_t> sabModel(std::size_t size, std::uint8_t fill) {
  std::vector<std::uint8_t> bytes(size, fill);
  const std::string head = "ACIS BinaryFile";
  std::memcpy(bytes.data(), head.data(), head.size());
  return bytes;
}

// Little-endian reads of 32 and 64 bits at a byte offset, used to check the store's fields.
std::uint32_t acdsU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint64_t acdsU64(const std::vector<std::uint8_t>& b, std::size_t at) {
  return acdsU32(b, at) | static_cast<std::uint64_t>(acdsU32(b, at + 4)) << 32;
}

// The binary form of the end marker; the test below shows that dropping its first byte makes it
// unrecognised.
const std::vector<std::uint8_t> kAsmMarker{0x0E, 0x03, 'E', 'n', 'd', 0x0E, 0x02, 'o', 'f', 0x0E,
                                           0x03, 'A',  'S', 'M', 0x0D, 0x04, 'd',  'a', 't', 'a'};

TEST(AcisEndMarker, TextAndBinaryForms) {
  EXPECT_TRUE(endsWithAcisEndMarker(acisBytes("body\r\nEnd-of-ACIS-data\r\n")));
  EXPECT_TRUE(endsWithAcisEndMarker(acisBytes("End-of-ASM-data\n")));
  // Text markers count only when a line break ends them, and empty or line-break-only input never
  // matches.
  EXPECT_FALSE(endsWithAcisEndMarker(acisBytes("body\r\nEnd-of-ACIS-data")));
  EXPECT_FALSE(endsWithAcisEndMarker(acisBytes("\n")));
  EXPECT_FALSE(endsWithAcisEndMarker({}));
  EXPECT_TRUE(endsWithAcisEndMarker(kAsmMarker));
  std::vector<std::uint8_t> cut(kAsmMarker.begin() + 1, kAsmMarker.end());
  EXPECT_FALSE(endsWithAcisEndMarker(cut));
}

TEST(AcisSabData, RecognisedByItsHeader) {
  // The full header must be present, and bytes after it are allowed.
  EXPECT_TRUE(isSabData(acisBytes("ASM BinaryFile")));
  EXPECT_FALSE(isSabData(acisBytes("ASM BinaryFil")));
  EXPECT_TRUE(isSabData(acisBytes("ACIS BinaryFile4")));
  EXPECT_FALSE(isSabData(acisBytes("ACIS BinaryFilf")));
}

// Writes each character as 8 bits and sets both the data and string ends to the bit count, so the
// reader sees exactly these bytes.
ObjectReader readerOverBytes(ObjectRecord& record, const std::string& bytes) {
  for (const char c : bytes) record.data.writeBits(static_cast<std::uint8_t>(c), 8);
  ObjectReader reader(record, false);
  reader.dataEnd = reader.stringEnd = record.data.bitCount;
  return reader;
}

TEST(AcisStream, ReadsUpToAndIncludingTheMarker) {
  ObjectRecord record;
  ObjectReader reader = readerOverBytes(record, "a b\nEnd-of-ACIS-data\r\nmore");
  // out starts with two values to show that readAcisData replaces what it holds.
  std::vector<std::uint8_t> out{1, 2};
  reader.readAcisData(out);
  EXPECT_EQ(out, acisBytes("a b\nEnd-of-ACIS-data\r\n"));
  // The cursor stops right after the marker's line break, counted in bits.
  EXPECT_EQ(reader.dataCursor.position, 8u * out.size());

  ObjectRecord unended;
  ObjectReader noMarker = readerOverBytes(unended, "a b\nEnd-of-ACIS-data");
  // Without the final line break, out is left empty.
  noMarker.readAcisData(out);
  EXPECT_TRUE(out.empty());
}

TEST(AcDsStore, OneModelLayout) {
  const auto model = sabModel(100, 0x41);
  const auto store = writeAcDsData({{0x1A, model}});
  // With one model, the store is 2048 bytes: six segments, each starting with 0xAC 0xD5, a
  // six-character name, the segment number k + 1 at +8 and its size at +16.
  ASSERT_EQ(store.size(), 2048u);
  EXPECT_EQ(std::string(store.begin(), store.begin() + 4), "jard");
  EXPECT_EQ(acdsU32(store, 52), 2048u);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> layout{{128, 256}, {384, 128}, {512, 256},
                                                                    {768, 512}, {1280, 512}, {1792, 256}};
  const char* names[] = {"segidx", "datidx", "_data_", "schidx", "schdat", "search"};
  for (std::size_t k = 0; k < layout.size(); ++k) {
    const auto [offset, size] = layout[k];
    EXPECT_EQ(store[offset], 0xAC);
    EXPECT_EQ(store[offset + 1], 0xD5);
    EXPECT_EQ(std::string(store.begin() + offset + 2, store.begin() + offset + 8), names[k]);
    EXPECT_EQ(acdsU32(store, offset + 8), k + 1);
    EXPECT_EQ(acdsU32(store, offset + 16), size);
    // The index segment lists the same layout.
    EXPECT_EQ(acdsU32(store, 128 + 48 + 12 * (k + 1)), offset);
    EXPECT_EQ(acdsU32(store, 128 + 48 + 12 * (k + 1) + 8), size);
  }
  EXPECT_EQ(acdsU32(store, 512 + 36), 5u);
  EXPECT_EQ(store[512 + 48 + 20], 0x62);
  EXPECT_EQ(acdsU32(store, 512 + 48 + 32), 100u);
  EXPECT_EQ(store[512 + 48 + 136], 0x70);  // fill after the content
  EXPECT_EQ(acdsU32(store, 768 + 32), 15u);
  EXPECT_EQ(acdsU32(store, 1280 + 32), 20u);

  // Reading back returns the same model under its handle.
  const auto read = readAcDsData(store.data(), store.size());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(0x1A), model);
}

TEST(AcDsStore, EntriesKeepTheGivenOrderAndTheSearchSortsByHandle) {
  const auto first = sabModel(40, 1), second = sabModel(30, 2);
  // Entries stay in the order given; their handles sit 20 bytes apart.
  const auto store = writeAcDsData({{0x30, first}, {0x20, second}});
  const std::size_t data = 512 + 48;
  EXPECT_EQ(acdsU64(store, data + 8), 0x30u);
  EXPECT_EQ(acdsU64(store, data + 28), 0x20u);
  // The search segment follows the two schema segments.
  std::size_t search = 128;
  // Adds up the sizes of the five segments before search; with one model this gives 128 + 1664 =
  // 1792.
  for (int k = 0; k < 5; ++k) search += acdsU32(store, search + 16);
  const std::size_t triples = search + 48 + 4 + 24 + 4 + 8 + 16 + 8 + 4;
  // Triples are sorted by handle, and each carries its entry's position: 0x20 was written second
  // (1) and 0x30 first (0).
  EXPECT_EQ(acdsU64(store, triples), 0x20u);
  EXPECT_EQ(acdsU64(store, triples + 16), 1u);
  EXPECT_EQ(acdsU64(store, triples + 24), 0x30u);
  EXPECT_EQ(acdsU64(store, triples + 40), 0u);
  const auto read = readAcDsData(store.data(), store.size());
  EXPECT_EQ(read.at(0x30), first);
  EXPECT_EQ(read.at(0x20), second);
}

TEST(AcDsStore, ReadingKeepsTheLaterBlobAndSkipsWhatItCannotUse) {
  const auto earlier = sabModel(20, 1), later = sabModel(24, 2);
  const std::vector<std::uint8_t> notSab(20, 'x');
  // With a duplicate handle the later blob wins, and a blob without the SAB header is not
  // returned.
  auto store = writeAcDsData({{0x40, earlier}, {0x41, notSab}, {0x40, later}});
  auto read = readAcDsData(store.data(), store.size());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(0x40), later);

  // An entry whose blob offset lies past the end is skipped.
  const std::size_t entry = 512 + 48;
  // Sets the high byte of the first entry's offset field.
  store[entry + 19] = 0x7F;
  read = readAcDsData(store.data(), store.size());
  EXPECT_EQ(read.at(0x40), later);
  // A changed signature, too few bytes or a null pointer all give an empty result.
  store[0] = 'k';
  EXPECT_TRUE(readAcDsData(store.data(), store.size()).empty());
  EXPECT_TRUE(readAcDsData(store.data(), 3).empty());
  EXPECT_TRUE(readAcDsData(nullptr, 0).empty());
}

TEST(AcDsStore, CopiesNoMoreThanTheStoreHolds) {
  const auto big = sabModel(3000, 3), small = sabModel(20, 4);
  auto store = writeAcDsData({{1, big}, {2, small}, {3, small}, {4, small}, {5, small}});
  // Every entry points at the large blob: only the first copy fits.
  for (std::size_t i = 0; i < 5; ++i) store[512 + 48 + 20 * i + 16] = 0;
  const auto read = readAcDsData(store.data(), store.size());
  // Only one model comes back, because copies are bounded by the store's size.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at(1), big);
}

TEST(AcDsStore, EmptyModelListHasNoEntries) {
  const auto store = writeAcDsData({});
  // The entry count stored after the datidx header is 0 when there are no models.
  EXPECT_EQ(acdsU32(store, 384 + 48), 0u);
  EXPECT_TRUE(readAcDsData(store.data(), store.size()).empty());
}

}  // namespace
}  // namespace kdraw::dwg
