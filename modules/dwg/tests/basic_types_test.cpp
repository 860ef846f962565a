/*
 * Tests the basic value types: the header value variant and the case-insensitive name ordering. It
 * also tests NamedTable, which pairs a case-insensitive map of records (items) with a list of
 * names in insertion order (order). The DWG version names and magic strings are checked too. The
 * NamedTable tests reach into items and order directly to show how the two stay consistent through
 * insert, replace, erase and iteration.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/named_table.hpp"
#include "torv/dwg/version.hpp"

namespace kdraw {
namespace {

// A plain copyable record; put takes its key from name.
struct NamedRecord {
  std::string name;
  int color = 7;
};

// Block records own their entities, so tables must hold move-only records.
struct OwningRecord {
  std::string name;
  std::unique_ptr<int> entity;
};

std::vector<std::string> namesInOrder(const NamedTable<NamedRecord>& table) {
  std::vector<std::string> names;
  table.forEach([&](const NamedRecord& layer) { names.push_back(layer.name); });
  return names;
}

// A default header value holds the empty string alternative, and a Point3 sits at index 3.
TEST(HeaderValue, DefaultIsEmptyText) {
  const HeaderValue value;
  ASSERT_EQ(value.index(), 0u);
  EXPECT_EQ(std::get<std::string>(value), "");
  EXPECT_EQ(HeaderValue(Point3{1, 2, 3}).index(), 3u);
}

// Bytes compare as unsigned after ASCII lowering, so '_' (0x5F) precedes 'A' read as 'a' (0x61),
// and bytes from 0x80 up sort after every ASCII byte.
TEST(CaseInsensitiveLess, OrdersByLoweredUnsignedBytes) {
  const CaseInsensitiveLess less;
  EXPECT_TRUE(less("abc", "ABCD"));  // a prefix first
  EXPECT_FALSE(less("ABCD", "abc"));
  EXPECT_FALSE(less("Abc", "aBC"));  // the same key
  EXPECT_FALSE(less("aBC", "Abc"));
  EXPECT_TRUE(less("[", "_"));       // 0x5B before 0x5F
  EXPECT_TRUE(less("_", "A"));       // letters compare lowered, 0x61 up
  EXPECT_TRUE(less("z", "\x80"));    // high bytes after all ASCII
  EXPECT_TRUE(less("\x80", "\xFF"));
}

// Tries several Latin-1 locale names. The checks run under whatever locale ends up active, and the
// saved locale is restored before the skip is reported when none could be set.
TEST(CaseInsensitiveLess, IgnoresTheProcessLocale) {
  const char* saved = std::setlocale(LC_CTYPE, nullptr);
  const std::string restore = saved ? saved : "C";
  bool switched = false;
  // A single-byte locale whose tolower folds Latin-1 letters.
  for (const char* name : {"de_DE.ISO-8859-1", "de_DE.iso88591", "en_US.ISO-8859-1", "en_US.iso88591"})
    if (std::setlocale(LC_CTYPE, name)) {
      switched = true;
      break;
    }
  const CaseInsensitiveLess less;
  // Under such a locale, tolower would fold 0xC4 to 0xE4; the comparer must keep them as two
  // distinct names.
  EXPECT_TRUE(less("\xC4", "\xE4"));  // Latin-1 A and a with diaeresis stay two names
  EXPECT_FALSE(less("LAYER", "layer"));
  std::setlocale(LC_CTYPE, restore.c_str());
  if (!switched) GTEST_SKIP() << "no Latin-1 locale installed";
}

// A second insert in another case is not new: it replaces the record but keeps the first spelling
// as the key and keeps its place in order.
TEST(NamedTable, SecondInsertInOtherCaseReplacesRecordKeepingKeyAndPlace) {
  NamedTable<NamedRecord> table;
  EXPECT_TRUE(table.insert("LAYER1", NamedRecord{"LAYER1", 1}).second);
  table.insert("Walls", NamedRecord{"Walls", 2});
  auto [stored, isNew] = table.insert("layer1", NamedRecord{"layer1", 3});
  EXPECT_FALSE(isNew);
  EXPECT_EQ(stored.color, 3);
  ASSERT_EQ(table.items.size(), 2u);
  EXPECT_EQ(table.items.begin()->first, "LAYER1");
  EXPECT_EQ(table.order, (std::vector<std::string>{"LAYER1", "Walls"}));
  ASSERT_NE(table.find("Layer1"), nullptr);
  EXPECT_EQ(table.find("Layer1")->color, 3);
  EXPECT_EQ(table.find("Layer2"), nullptr);
}

// put keys the record by its own name and returns a reference to the stored record, so setting
// color through it changes what find later returns.
TEST(NamedTable, PutUsesTheRecordsName) {
  NamedTable<NamedRecord> table;
  table.put(NamedRecord{"Doors", 5}).color = 6;  // the returned record is the stored one
  EXPECT_EQ(table.find("DOORS")->color, 6);
  EXPECT_EQ(table.order, std::vector<std::string>{"Doors"});
}

// erase drops every name in order that equals the key ignoring case, including stale spellings,
// and returns false when no record is found.
TEST(NamedTable, EraseRemovesEveryEquivalentNameFromOrder) {
  NamedTable<NamedRecord> table;
  table.put(NamedRecord{"A"});
  table.put(NamedRecord{"Continuous"});
  table.put(NamedRecord{"B"});
  table.order.push_back("CONTINUOUS");  // a stale spelling a reader may have left
  EXPECT_TRUE(table.erase("continuous"));
  EXPECT_EQ(table.find("Continuous"), nullptr);
  EXPECT_EQ(table.order, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(table.erase("continuous"));
}

// Erasing from items alone leaves "mid" in order, and forEach skips it; after erase and put,
// "Zeta" moves to the end.
TEST(NamedTable, ForEachWalksOrderAndSkipsNamesWithoutRecord) {
  NamedTable<NamedRecord> table;
  table.put(NamedRecord{"zeta"});
  table.put(NamedRecord{"Alpha"});
  table.put(NamedRecord{"mid"});
  table.items.erase("MID");
  EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"zeta", "Alpha"}));
  // Re-inserting an erased name puts it last.
  table.erase("zeta");
  table.put(NamedRecord{"Zeta"});
  EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"Alpha", "Zeta"}));
}

// Replacing a move-only record moves the new one in, so find sees the second entity (2) and order
// still holds one name.
TEST(NamedTable, HoldsMoveOnlyRecords) {
  NamedTable<OwningRecord> blocks;
  blocks.put(OwningRecord{"*Model_Space", std::make_unique<int>(1)});
  blocks.insert("*MODEL_SPACE", OwningRecord{"*MODEL_SPACE", std::make_unique<int>(2)});
  ASSERT_NE(blocks.find("*model_space"), nullptr);
  EXPECT_EQ(*blocks.find("*model_space")->entity, 2);
  EXPECT_EQ(blocks.order.size(), 1u);
}

// Each version has a name and a magic string, and every known magic maps back to its version;
// out-of-range enum values give "Unknown" and an empty magic.
TEST(DwgVersion, NamesAndMagicStrings) {
  const struct {
    DwgVersion version;
    const char* name;
    const char* magic;
  } cases[] = {
      {DwgVersion::Unknown, "Unknown", ""},   {DwgVersion::R11R12, "R11/R12", "AC1009"},
      {DwgVersion::R13, "R13", "AC1012"},     {DwgVersion::R14, "R14", "AC1014"},
      {DwgVersion::R2000, "R2000", "AC1015"}, {DwgVersion::R2004, "R2004", "AC1018"},
      {DwgVersion::R2007, "R2007", "AC1021"}, {DwgVersion::R2010, "R2010", "AC1024"},
      {DwgVersion::R2013, "R2013", "AC1027"}, {DwgVersion::R2018, "R2018", "AC1032"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(versionName(c.version), c.name);
    EXPECT_STREQ(versionMagic(c.version), c.magic);
    if (c.version != DwgVersion::Unknown) {
      EXPECT_EQ(versionFromMagic(c.magic, 6), c.version);
    }
  }
  EXPECT_STREQ(versionName(static_cast<DwgVersion>(10)), "Unknown");
  EXPECT_STREQ(versionName(static_cast<DwgVersion>(-1)), "Unknown");
  EXPECT_STREQ(versionMagic(static_cast<DwgVersion>(10)), "");
}

// The first six bytes must match exactly: a longer buffer with trailing bytes still matches, while
// fewer than six bytes or a null pointer give Unknown.
TEST(DwgVersion, FromMagicNeedsSixMatchingBytes) {
  EXPECT_EQ(versionFromMagic("AC1032\0\0\0", 9), DwgVersion::R2018);
  EXPECT_EQ(versionFromMagic("AC1032", 5), DwgVersion::Unknown);
  EXPECT_EQ(versionFromMagic("AC1033", 6), DwgVersion::Unknown);
  EXPECT_EQ(versionFromMagic(nullptr, 6), DwgVersion::Unknown);
}

}  // namespace
}  // namespace kdraw
