/*
 * Round-trips archives through Writer and Reader. Entries are added with a name, bytes, a level
 * and a time, finish yields the archive bytes, and Reader looks entries up by name regardless of
 * letter case, under a size limit the caller gives. Further cases pin the stored DOS date, and the
 * writer's refusal to continue after a failed add or after finish. They also cover entry counts
 * beyond sixteen bits, output that is identical for identical input, and truncated or corrupted
 * archives that never yield wrong bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "torv/core/zip.hpp"

namespace torv::core::zip {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One fixed time for every entry keeps archives built from equal input byte-identical.
const EntryTime kTime{2026, 1, 1, 0, 0, 0};

Bytes archiveOf(const std::vector<std::pair<std::string, Bytes>>& entries, int level = 6) {
  Writer writer;
  // A failed add or finish is reported without stopping the test; the archive is then empty, and
  // later checks fail on it.
  for (const auto& [name, bytes] : entries) EXPECT_TRUE(writer.add(name, bytes, level, kTime)) << name;
  auto out = writer.finish();
  EXPECT_TRUE(out.has_value());
  return out.value_or(Bytes{});
}

// Compressible and not: both stream kinds get exercised.
Bytes sample(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  // Odd seeds give random bytes, even seeds the repeating run 'a' to 'g'.
  for (std::size_t i = 0; i < n; ++i) out[i] = seed % 2 ? static_cast<std::uint8_t>(random()) : 'a' + i % 7;
  return out;
}

TEST(Zip, EntriesReadBackByNameIgnoringLetterCase) {
  const Bytes big = sample(300000, 1);
  const Bytes text = sample(5000, 2);
  for (int level : {0, 6}) {
    SCOPED_TRACE(level);
    const Bytes archive = archiveOf({{"manifest.json", bytesOf("{}\n")}, {"base/12.brep", big}, {"Text.TXT", text},
                                     {"empty", {}}},
                                    level);
    Reader reader(archive);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.entryCount(), 4u);
    EXPECT_EQ(reader.read("manifest.json", 100), bytesOf("{}\n"));
    // The second argument is the largest entry size the caller accepts.
    EXPECT_EQ(reader.read("BASE/12.BREP", 1u << 20), big);
    EXPECT_EQ(reader.read("text.txt", 1u << 20), text);
    // An empty entry read with a limit of 0 comes back as empty bytes, not as absent.
    EXPECT_EQ(reader.read("empty", 0), Bytes{});
    EXPECT_EQ(reader.entrySize("base/12.brep"), big.size());
    EXPECT_FALSE(reader.read("nothing", 100));
    EXPECT_FALSE(reader.entrySize("nothing"));
  }
}

TEST(Zip, AnEntryAboveTheSizeAskedForIsNotRead) {
  const Bytes archive = archiveOf({{"a", sample(1000, 3)}});
  Reader reader(archive);
  // The limit is inclusive: a 1000-byte entry needs a limit of at least 1000.
  EXPECT_FALSE(reader.read("a", 999));
  EXPECT_TRUE(reader.read("a", 1000));
}

TEST(Zip, TheFirstOfTwoEntriesOfOneNameWins) {
  const Bytes archive = archiveOf({{"Same", bytesOf("first")}, {"same", bytesOf("second")}});
  Reader reader(archive);
  EXPECT_EQ(reader.read("SAME", 10), bytesOf("first"));
}

TEST(Zip, EqualInputGivesEqualBytes) {
  const std::vector<std::pair<std::string, Bytes>> entries{{"one", sample(2000, 4)}, {"two", sample(10, 5)}};
  EXPECT_EQ(archiveOf(entries), archiveOf(entries));
}

TEST(Zip, TheTimeIsStoredAsADosDateAndTime) {
  Writer writer;
  ASSERT_TRUE(writer.add("t", bytesOf("x"), 6, EntryTime{2026, 1, 1, 0, 0, 0}));
  const Bytes archive = writer.finish().value();
  // Local header: time at byte 10, date at byte 12, little-endian.
  EXPECT_EQ(archive[10] | archive[11] << 8, 0);
  // Worked: (2026 − 1980) << 9 is 23552, month 1 << 5 adds 32 and day 1 adds 1, giving 23585;
  // midnight is time 0.
  EXPECT_EQ(archive[12] | archive[13] << 8, (2026 - 1980) << 9 | 1 << 5 | 1);
}

TEST(Zip, AFailedAddEndsTheWriter) {
  Writer writer;
  // The empty name fails and leaves the writer failed, so even a good add and a finish fail
  // afterwards.
  EXPECT_FALSE(writer.add("", bytesOf("x"), 6, kTime));
  EXPECT_FALSE(writer.ok());
  EXPECT_FALSE(writer.add("fine", bytesOf("x"), 6, kTime));
  EXPECT_FALSE(writer.finish());

  Writer early;
  // 1979 lies before the DOS date range, which starts at 1980.
  EXPECT_FALSE(early.add("t", bytesOf("x"), 6, EntryTime{1979, 12, 31, 0, 0, 0}));
  Writer late;
  EXPECT_FALSE(late.add("t", bytesOf("x"), 10, kTime));
  Writer finished;
  ASSERT_TRUE(finished.finish());
  EXPECT_FALSE(finished.add("t", bytesOf("x"), 6, kTime));
}

TEST(Zip, MoreEntriesThanSixteenBitsCountReadBack) {
  Writer writer;
  const Bytes one = bytesOf("1");
  // 70000 is above 65535, the most a 16-bit entry count holds, yet the reader must still report
  // all of them and find the last.
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(writer.add("e" + std::to_string(i), one, 0, kTime));
  const Bytes archive = writer.finish().value();
  Reader reader(archive);
  ASSERT_TRUE(reader.isOpen());
  EXPECT_EQ(reader.entryCount(), 70000u);
  EXPECT_EQ(reader.read("e69999", 1), one);
}

TEST(Zip, WhatIsNotAnArchiveDoesNotOpen) {
  EXPECT_FALSE(Reader(Bytes{}).isOpen());
  EXPECT_FALSE(Reader(bytesOf("not a zip at all, just some text")).isOpen());
  Reader closed(Bytes{});
  // A reader that did not open gives nothing for any name.
  EXPECT_FALSE(closed.read("a", 10));
}

// Every cut of an archive, and every single damaged byte, either fails to
// open, fails to read, or reads the entry's own bytes: a damaged stream never
// hands out different bytes (the CRC and the length are checked).
TEST(Zip, DamagedArchivesNeverGiveWrongBytes) {
  const Bytes content = sample(3000, 6);
  const Bytes archive = archiveOf({{"a.bin", content}, {"b.txt", sample(500, 8)}});
  for (std::size_t cut = 0; cut < archive.size(); ++cut) {
    // Each prefix, from empty up to all but the last byte, is read as if it were the whole
    // archive.
    Bytes part(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(cut));
    Reader reader(part);
    auto got = reader.read("a.bin", 1u << 20);
    if (got) {
      EXPECT_EQ(*got, content) << "cut at " << cut;
    }
  }
  std::mt19937 random(7);
  for (std::size_t at = 0; at < archive.size(); ++at) {
    Bytes spoiled = archive;
    // XOR with a value from 1 to 255 is never zero, so the byte always changes.
    spoiled[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
    Reader reader(spoiled);
    auto got = reader.read("a.bin", 1u << 20);
    if (got) {
      EXPECT_EQ(*got, content) << "byte " << at;
    }
  }
}

}  // namespace
}  // namespace torv::core::zip
