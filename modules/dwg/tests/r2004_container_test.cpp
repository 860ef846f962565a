/*
 * Checks the R2004 decompressor on hand-built opcode streams, then the container reader on images
 * from the test builder. decompressInto sizes the destination exactly, so each stream test also
 * fixes where decoding must stop: a full destination ends it, and reaching the 0x11 end opcode
 * before the destination is full is a failure. The container tests read the masked header and turn
 * the page map into absolute page addresses. They assemble sections from compressed and stored
 * pages, and show that a bad page, an oversized section or a spent assembledBytes budget gives an
 * empty section, never a partial one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dwg_file_builder.hpp"
#include "torv/dwg/r2004_container.hpp"

namespace kdraw::dwg {
namespace {

using testing::Bytes;
using testing::R2004FileBuilder;
using testing::SectionSpec;

// Byte i is (7i + 3) mod 256, e.g. 3, 10, 17. Since 7 is odd, the values repeat only every 256
// bytes, so a back reference taken from the wrong offset yields visibly different bytes.
Bytes countingBytes(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

// Resets out to exactly length zero bytes before decoding, so one vector can be reused across
// calls and the decoder is told precisely how much to produce.
bool decompressInto(const Bytes& source, std::size_t length, Bytes& out) {
  out.assign(length, 0);
  return decompressR2004(source.data(), source.size(), out.data(), out.size());
}

TEST(R2004Decompress, LeadingLiteralRun) {
  // A leading 0x02 stands for five literals, the byte plus 3; the leading 0x01 below gives four.
  const Bytes source = {0x02, 'A', 'B', 'C', 'D', 'E', 0x11};
  Bytes out;
  EXPECT_TRUE(decompressInto(source, 5, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABCDE");
  EXPECT_FALSE(decompressInto(source, 6, out));  // 0x11 with the destination not full
  EXPECT_TRUE(decompressInto(source, 4, out));   // full after the fourth literal
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABCD");
}

TEST(R2004Decompress, BackReferencesRepeatOverlappingBytes) {
  // "ABCD", then opcode 0x40 + 0x10 (copy 4, offset 0 + (0 << 2)): four
  // copies of the byte just written, then two literals from the opcode's low bits.
  const Bytes source = {0x01, 'A', 'B', 'C', 'D', 0x52, 0x00, 'x', 'y', 0x11};
  Bytes out;
  ASSERT_TRUE(decompressInto(source, 10, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABCDDDDDxy");
}

TEST(R2004Decompress, ExtendedCopyLength) {
  // 0x10 0x00 0x05: copy 9 + 255 + 5 bytes; offset bytes give 0x3FFF, which
  // the leading 0x3FFF + 4 bytes make reachable.
  Bytes source = {0x00};
  const std::size_t lead = 0x3FFF + 1;
  // Here the literal count is 18 plus the run that follows, each zero adding 255 and the last byte
  // the remainder: 0x4000 - 18 = 16366 = 64 * 255 + 46, so the loop writes 64 zeros and then 46.
  std::uint64_t rest = lead - 18;
  while (rest > 255) {
    source.push_back(0);
    rest -= 255;
  }
  source.push_back(static_cast<std::uint8_t>(rest));
  const Bytes lits = countingBytes(lead);
  source.insert(source.end(), lits.begin(), lits.end());
  source.insert(source.end(), {0x10, 0x00, 0x05, 0x00, 0x00, 0x11});
  Bytes out;
  ASSERT_TRUE(decompressInto(source, lead + 9 + 255 + 5, out));
  // The copy starts at the first output byte, and since source and destination advance together,
  // its last byte repeats out[268].
  EXPECT_EQ(out[lead], out[0]);
  EXPECT_EQ(out.back(), out[9 + 255 + 5 - 1]);
  // One byte more than the stream yields: decoding reaches 0x11 with the destination unfilled.
  EXPECT_FALSE(decompressInto(source, lead + 9 + 255 + 6, out));
}

TEST(R2004Decompress, Failures) {
  Bytes out;
  EXPECT_FALSE(decompressInto({0x01, 'A', 'B', 'C', 'D', 0x4C, 0x01}, 10, out));  // offset before the start
  EXPECT_FALSE(decompressInto({0x01, 'A', 'B', 'C', 'D', 0x05}, 10, out));        // invalid opcode
  EXPECT_FALSE(decompressInto({0x01, 'A', 'B'}, 10, out));                        // source ends first
  EXPECT_FALSE(decompressInto({0x00, 0x00}, 10, out));                            // ends while counting
  std::uint8_t spare = 0;
  // An empty source with an empty destination succeeds, as there is nothing to produce; a null
  // source with room to fill fails.
  EXPECT_TRUE(decompressR2004(&spare, 0, &spare, 0));
  EXPECT_FALSE(decompressR2004(nullptr, 0, out.data(), 1));
}

TEST(R2004Container, HeaderNeedsTheIdentifierAndTheLength) {
  R2004FileBuilder builder;
  const Bytes file = builder.build({});
  // 236 bytes are the least the header reader accepts, and with 235 the container comes back
  // without page addresses.
  EXPECT_TRUE(readR2004Header(file.data(), 236).ok);
  EXPECT_FALSE(readR2004Header(file.data(), 235).ok);
  EXPECT_TRUE(readR2004Container(file.data(), 235).pageAddresses.empty());
  Bytes damaged = file;
  // The header at 0x80 is stored masked with the identifier text first, so one flipped bit there
  // spoils the identifier once unmasked.
  damaged[0x80 + 3] ^= 1;
  EXPECT_FALSE(readR2004Header(damaged.data(), damaged.size()).ok);
}

TEST(R2004Container, PageMapAddressesRunOverGaps) {
  R2004FileBuilder builder;
  Bytes entries;
  // Entries are number/size pairs, each advancing a running address from the map's base of 0x100.
  // Page 1 sits at 0x100, and the negative number is a gap of 0x80 carrying 16 extra bytes. That
  // puts page 2 at 0x100 + 0x100 + 0x80 = 0x280, page 5 at 0x2C0, and the repeat of page 5 at
  // 0x2D0.
  testing::putLe32(entries, 1);
  testing::putLe32(entries, 0x100);
  testing::putLe32(entries, static_cast<std::uint32_t>(-1));
  testing::putLe32(entries, 0x80);
  entries.resize(entries.size() + 16, 0);
  testing::putLe32(entries, 2);
  testing::putLe32(entries, 0x40);
  testing::putLe32(entries, 5);
  testing::putLe32(entries, 0x10);
  testing::putLe32(entries, 5);  // listed again: the later address counts
  testing::putLe32(entries, 0x10);
  const Bytes section = R2004FileBuilder::systemSection(kR2004PageMapType, entries);
  builder.file.insert(builder.file.end(), section.begin(), section.end());
  Bytes header;
  testing::putText(header, "AcFssFcAJMB");
  header.resize(0x54, 0);
  testing::putLe64(header, 0);  // the page map right at 0x100
  header.resize(108, 0);
  testing::maskR2004Header(header.data());
  std::copy(header.begin(), header.end(), builder.file.begin() + 0x80);

  const R2004Container container = readR2004Container(builder.file.data(), builder.file.size());
  ASSERT_EQ(container.pageAddresses.size(), 3u);
  EXPECT_EQ(container.pageAddresses.at(1), 0x100u);
  EXPECT_EQ(container.pageAddresses.at(2), 0x280u);
  EXPECT_EQ(container.pageAddresses.at(5), 0x2D0u);
  EXPECT_TRUE(container.sections.empty());  // no section map page
}

TEST(R2004Container, CompressedAndStoredSectionsOverSeveralPages) {
  const Bytes objects = countingBytes(300);
  const Bytes header = countingBytes(50);
  R2004FileBuilder builder;
  // Each spec gives name, data, whether it is compressed and the page size, so 300 bytes in
  // 128-byte pages make three pages.
  const Bytes file = builder.build({{"AcDb:AcDbObjects", objects, true, 128}, {"AcDb:Header", header, false, 20}});
  R2004Container container = readR2004Container(file.data(), file.size());
  ASSERT_EQ(container.sections.size(), 2u);
  EXPECT_EQ(container.sections[0].pages.size(), 3u);
  EXPECT_EQ(readR2004Section(file.data(), file.size(), container, "AcDb:AcDbObjects"), objects);
  EXPECT_EQ(readR2004Section(file.data(), file.size(), container, "AcDb:Header"), header);
  // Section names are matched with case intact.
  EXPECT_TRUE(readR2004Section(file.data(), file.size(), container, "AcDb:header").empty());
}

TEST(R2004Container, AnyFailedPageEmptiesTheSection) {
  const Bytes objects = countingBytes(300);
  R2004FileBuilder builder;
  const Bytes file = builder.build({{"AcDb:AcDbObjects", objects, true, 128}});
  const R2004Container good = readR2004Container(file.data(), file.size());

  // Each copy breaks one thing and must leave the whole section empty: a page with no address, a
  // size above 0x10000000, or an address so near the top of the 64-bit range that adding a page
  // length would wrap.
  R2004Container missingPage = good;
  missingPage.pageAddresses.erase(missingPage.sections[0].pages[1].pageNumber);
  EXPECT_TRUE(readR2004Section(file.data(), file.size(), missingPage, "AcDb:AcDbObjects").empty());

  R2004Container tooLarge = good;
  tooLarge.sections[0].size = 0x10000001;
  EXPECT_TRUE(readR2004Section(file.data(), file.size(), tooLarge, "AcDb:AcDbObjects").empty());

  R2004Container pastTheEnd = good;
  pastTheEnd.pageAddresses[pastTheEnd.sections[0].pages[2].pageNumber] = ~std::uint64_t{0} - 8;
  EXPECT_TRUE(readR2004Section(file.data(), file.size(), pastTheEnd, "AcDb:AcDbObjects").empty());

  Bytes damaged = file;
  damaged[0x100 + 32] = 0x4C;  // the first page now opens with a reference before its start
  R2004Container again = readR2004Container(damaged.data(), damaged.size());
  EXPECT_TRUE(readR2004Section(damaged.data(), damaged.size(), again, "AcDb:AcDbObjects").empty());
}

TEST(R2004Container, OneReadAssemblesAtMostOneGibibyte) {
  const Bytes objects = countingBytes(300);
  R2004FileBuilder builder;
  const Bytes file = builder.build({{"AcDb:AcDbObjects", objects, true, 128}});
  R2004Container container = readR2004Container(file.data(), file.size());
  // assembledBytes is carried in the container and capped at 0x40000000 inclusive: 299 below the
  // cap leaves no room for 300 bytes, while 300 below fits exactly.
  container.assembledBytes = 0x40000000 - 299;
  EXPECT_TRUE(readR2004Section(file.data(), file.size(), container, "AcDb:AcDbObjects").empty());
  container.assembledBytes = 0x40000000 - 300;
  EXPECT_EQ(readR2004Section(file.data(), file.size(), container, "AcDb:AcDbObjects"), objects);
}

}  // namespace
}  // namespace kdraw::dwg
