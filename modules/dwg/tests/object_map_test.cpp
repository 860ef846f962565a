#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/object_map.hpp"

namespace kdraw::dwg {
namespace object_map_test {

using testing::Bytes;
using testing::MapEntry;

std::vector<std::pair<std::uint64_t, std::uint64_t>> pairsOf(const ObjectMap& map) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  for (const ObjectMapEntry& e : map.entries) pairs.emplace_back(e.handle, e.offset);
  return pairs;
}

ObjectMap read(const Bytes& bytes) { return readObjectMap(bytes.data(), bytes.size()); }

TEST(ObjectMap, EntriesAreDeltasOfModularChars) {
  const Bytes section = testing::objectMapSection({{1, 4}, {2, 40}, {3, 100}});
  // Size 8, the entries, a CRC; then the empty page.
  EXPECT_EQ(Bytes(section.begin(), section.begin() + 8), Bytes({0x00, 0x08, 0x01, 0x04, 0x01, 0x24, 0x01, 0x3C}));
  EXPECT_EQ(Bytes(section.end() - 4, section.end() - 2), Bytes({0x00, 0x02}));
  const ObjectMap map = read(section);
  EXPECT_TRUE(map.ok);
  EXPECT_EQ(pairsOf(map), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 4}, {2, 40}, {3, 100}}));

  // A handle step of 200 takes two bytes, an offset step of -5 one, of 64 two.
  Bytes page = {0xC8, 0x01, 0x80, 0x01, 0x01, 0x45, 0x01, 0xC0, 0x00};
  Bytes hand;
  testing::putMapPage(hand, page);
  testing::putMapPage(hand, {});
  EXPECT_EQ(pairsOf(read(hand)),
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{200, 128}, {201, 123}, {202, 187}}));
}

TEST(ObjectMap, PagesStartAgainFromZero) {
  std::vector<MapEntry> entries;
  for (std::uint64_t i = 1; i <= 3000; ++i) entries.push_back({i * 3, 4 + i * 70});
  const Bytes section = testing::objectMapSection(entries);
  const ObjectMap map = read(section);
  ASSERT_TRUE(map.ok);
  ASSERT_EQ(map.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(map.entries[i].handle, entries[i].handle);
    EXPECT_EQ(map.entries[i].offset, entries[i].offset);
  }
  ASSERT_GT(section[0] << 8 | section[1], 2000);  // the first page is full
  ASSERT_LT(static_cast<std::size_t>(section[0] << 8 | section[1]) + 4, section.size());

  // A flipped bit in the second page keeps the first page's entries.
  const std::size_t firstPage = static_cast<std::size_t>(section[0] << 8 | section[1]) + 2;
  Bytes damaged = section;
  damaged[firstPage + 5] ^= 0x10;
  const ObjectMap partial = read(damaged);
  EXPECT_FALSE(partial.ok);
  EXPECT_GT(partial.entries.size(), 0u);
  EXPECT_LT(partial.entries.size(), entries.size());
  EXPECT_EQ(partial.entries.back().handle, entries[partial.entries.size() - 1].handle);
}

TEST(ObjectMap, RefusesMapsWithoutWholePagesOrEntries) {
  const Bytes whole = testing::objectMapSection({{1, 4}, {2, 40}});
  for (std::size_t cut = 5; cut <= 10; ++cut) {
    const ObjectMap map = readObjectMap(whole.data(), whole.size() - cut);
    EXPECT_FALSE(map.ok) << cut;  // the page or its CRC is cut
  }
  const ObjectMap noEnd = readObjectMap(whole.data(), whole.size() - 4);
  EXPECT_TRUE(noEnd.ok);  // the empty end page may be missing
  EXPECT_FALSE(read(testing::objectMapSection({})).ok);
  EXPECT_FALSE(read({0x00}).ok);
  EXPECT_FALSE(readObjectMap(nullptr, 10).ok);
  EXPECT_FALSE(read({0xFF, 0xFF, 0x01}).ok);  // a page far larger than the section
}

}  // namespace object_map_test
}  // namespace kdraw::dwg
