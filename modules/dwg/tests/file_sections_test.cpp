/*
 * Checks the reading of an R2000 section-locator table and the decoding of the classes section
 * across versions. Images come from the dwg_file_builder helpers. r2000Header and r2000File lay
 * out locator records as number, offset and size. classesSection wraps class records from
 * r2000ClassRecords or laterClassRecords, including the byte the sentinel test flips and the size
 * word at byte 16.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dwg_file_builder.hpp"
#include "torv/dwg/file_sections.hpp"

namespace kdraw::dwg {
namespace {

using testing::Bytes;
using testing::ClassSpec;
using testing::Locator;

// Passes a whole builder image to readR2000Locators.
R2000Sections locate(const Bytes& image) { return readR2000Locators(image.data(), image.size()); }

TEST(R2000Locators, CopiesTheLocatedSections) {
  const Bytes file = testing::r2000File({1, 2, 3}, {4, 5}, {6}, {7, 8, 9, 10});
  const R2000Sections s = locate(file);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.header, Bytes({1, 2, 3}));
  EXPECT_EQ(s.classes, Bytes({4, 5}));
  EXPECT_EQ(s.objectMap, Bytes({6}));
  EXPECT_EQ(s.measurement, Bytes({7, 8, 9, 10}));
}

TEST(R2000Locators, CountAndRecordChecks) {
  // Records 0, 1 and 2, four bytes each at offsets 0, 4 and 8.
  const Locator h{0, 0, 4}, c{1, 4, 4}, m{2, 8, 4};
  Bytes image = testing::r2000Header({h, c, m}, 2);
  EXPECT_FALSE(locate(image).ok);  // count 2
  // Counts of 2 and 17 are both refused. The second image is grown to the 25-byte start plus nine
  // bytes per record, so its length is not the cause.
  image = testing::r2000Header({h, c, m}, 17);
  image.resize(25 + 9 * 17, 0);
  EXPECT_FALSE(locate(image).ok);  // count 17
  std::vector<Locator> sixteen = {h, c, m};
  sixteen.resize(16, Locator{5, 0, 0});  // numbers past 4 are not looked at
  // Sixteen records need 25 + 16 × 9 = 169 bytes; one byte fewer fails.
  image = testing::r2000Header(sixteen, 16);
  ASSERT_EQ(image.size(), 25u + 144u);
  EXPECT_TRUE(locate(image).ok);
  image.pop_back();
  EXPECT_FALSE(locate(image).ok);

  // A size of 0, a size running far past the image and an offset at the image's end are each
  // refused.
  EXPECT_FALSE(locate(testing::r2000Header({h, c, {2, 8, 0}}, 3)).ok);  // record 2 of size 0
  EXPECT_FALSE(locate(testing::r2000Header({h, c, {2, 8, 0xFFFFFFF0}}, 3)).ok);
  EXPECT_FALSE(locate(testing::r2000Header({h, {1, 52, 1}, m}, 3)).ok);  // the image is 52 bytes

  // Record 4 out of range does not fail the table; the measurement is just left empty. An earlier
  // in-range record 4 keeps its copy, three bytes from offset 2.
  const R2000Sections farMeasurement = locate(testing::r2000Header({h, c, m, {4, 0, 1000}}, 4));
  EXPECT_TRUE(farMeasurement.ok);
  EXPECT_TRUE(farMeasurement.measurement.empty());
  const R2000Sections keptMeasurement = locate(testing::r2000Header({h, c, m, {4, 2, 3}, {4, 0, 1000}}, 5));
  EXPECT_EQ(keptMeasurement.measurement, Bytes({'1', '0', '1'}));

  const R2000Sections twice = locate(testing::r2000Header({h, c, m, {1, 10, 2}}, 4));
  ASSERT_TRUE(twice.ok);
  EXPECT_EQ(twice.classes, Bytes({0, 0}));  // the second record 1, not "15\0\0"
  // 24 bytes fall short of the 25-byte table start.
  EXPECT_FALSE(locate(Bytes(24, 0)).ok);
}

TEST(Classes, R2000RecordsStopAtTheFirstBadOne) {
  // The third record, numbered 503, ends the list, so two classes remain and the maximum is 501.
  // WIPEOUT, given 0x1F2, comes back as an entity, LAYOUT, given 0x1F3, does not, and R2000
  // records give an instance count of 0.
  const Bytes section = testing::classesSection(
      testing::r2000ClassRecords({{500, 0x1F3, "LAYOUT"}, {501, 0x1F2, "WIPEOUT"}, {503, 0x1F3, "SCALE"}}), 0, 8);
  const DwgClasses classes = decodeClasses(section.data(), section.size(), DwgVersion::R2000);
  ASSERT_TRUE(classes.ok);
  ASSERT_EQ(classes.classes.size(), 2u);
  EXPECT_EQ(classes.maxClassNumber, 501);
  EXPECT_EQ(classes.classes[0].dxfName, "LAYOUT");
  EXPECT_EQ(classes.classes[0].cppClassName, "AcDbLAYOUT");
  EXPECT_FALSE(classes.classes[0].isEntity);
  EXPECT_TRUE(classes.classes[1].isEntity);
  EXPECT_EQ(classes.classes[1].instanceCount, 0u);
}

TEST(Classes, SectionChecks) {
  const Bytes good = testing::classesSection(testing::r2000ClassRecords({{500, 0x1F3, "LAYOUT"}}), 0, 8);
  // A flipped sentinel byte, a size of 0, a size one past the section, a length of 23 bytes and
  // the R14 version are each refused, while the untouched section decodes.
  Bytes badSentinel = good;
  badSentinel[3] ^= 1;
  Bytes zeroSize = good;
  testing::setLe32(zeroSize, 16, 0);
  Bytes oversize = good;
  testing::setLe32(oversize, 16, static_cast<std::uint32_t>(good.size() + 1));
  for (const Bytes* bytes : {&badSentinel, &zeroSize, &oversize})
    EXPECT_FALSE(decodeClasses(bytes->data(), bytes->size(), DwgVersion::R2000).ok);
  EXPECT_FALSE(decodeClasses(good.data(), 23, DwgVersion::R2000).ok);
  EXPECT_FALSE(decodeClasses(good.data(), good.size(), DwgVersion::R14).ok);
  EXPECT_TRUE(decodeClasses(good.data(), good.size(), DwgVersion::R2000).ok);
}

TEST(Classes, R2004StartIsFoundByTrial) {
  // A first word of 0xFFFFFFFF makes the attempt at byte 20 fail.
  Bytes section = testing::classesSection(
      testing::laterClassRecords({{500, 0x1F3, "LAYOUT"}, {501, 0x1F2, "WIPEOUT"}}, 501, true), 4, 8);
  testing::setLe32(section, 20, 0xFFFFFFFF);
  // After the start at byte 20 fails, another start succeeds, and the later layout supplies
  // instance count, version and maintenance version.
  const DwgClasses classes = decodeClasses(section.data(), section.size(), DwgVersion::R2004);
  ASSERT_TRUE(classes.ok);
  ASSERT_EQ(classes.classes.size(), 2u);
  EXPECT_EQ(classes.classes[1].dxfName, "WIPEOUT");
  EXPECT_EQ(classes.classes[1].instanceCount, 7u);
  EXPECT_EQ(classes.classes[1].dwgVersion, 27u);
  EXPECT_EQ(classes.classes[1].maintenanceVersion, 1);
}

TEST(Classes, MaximumClassNumberLimit) {
  // Classes run from 500 up to the maximum. 10000 is accepted and 10001 is not, and 499 yields no
  // records at all and fails.
  for (auto [maximum, accepted] : std::vector<std::pair<int, bool>>{{10000, true}, {10001, false}, {499, false}}) {
    std::vector<ClassSpec> specs;
    for (int n = 500; n <= maximum; ++n) specs.push_back({static_cast<std::int16_t>(n), 0x1F3, ""});
    const Bytes section =
        testing::classesSection(testing::laterClassRecords(specs, static_cast<std::int16_t>(maximum), false), 0, 0);
    const ClassRecords attempt = decodeClassRecords(section.data(), section.size(), 20, false);
    EXPECT_EQ(attempt.classes.ok, accepted) << maximum;
  }
}

TEST(Classes, OneBadItemClassDiscardsTheWholeAttempt) {
  const Bytes section = testing::classesSection(
      testing::laterClassRecords({{500, 0x1F3, "A"}, {501, 0x1F4, "B"}, {502, 0x1F3, "C"}}, 502, false), 0, 40);
  EXPECT_FALSE(decodeClasses(section.data(), section.size(), DwgVersion::R2010).ok);
}

TEST(Classes, R2007NamesFollowTheRecords) {
  BitWriter stream = testing::laterClassRecords({{500, 0x1F3, ""}, {501, 0x1F2, ""}}, 501, false);
  for (const char* name : {"LAYOUT", "WIPEOUT"}) {
    // Three Unicode strings per class follow the records: a first string, then the C++ class name
    // and the DXF name.
    testing::writeUnicodeText(stream, "ObjectDBX Classes");
    testing::writeUnicodeText(stream, std::string("AcDb") + name);
    testing::writeUnicodeText(stream, name);
  }
  const Bytes section = testing::classesSection(stream, 0, 26);
  const DwgClasses classes = decodeClasses(section.data(), section.size(), DwgVersion::R2013);
  ASSERT_EQ(classes.classes.size(), 2u);
  EXPECT_EQ(classes.classes[0].dxfName, "LAYOUT");
  EXPECT_EQ(classes.classes[1].cppClassName, "AcDbWIPEOUT");

  // Fewer than 26 bytes after the records: numbers and flags, no names.
  const Bytes shortSection = testing::classesSection(
      testing::laterClassRecords({{500, 0x1F3, ""}, {501, 0x1F2, ""}}, 501, false), 0, 20);
  // The short tail leaves the names empty but keeps the numbers and the entity flags.
  const DwgClasses unnamed = decodeClasses(shortSection.data(), shortSection.size(), DwgVersion::R2018);
  ASSERT_EQ(unnamed.classes.size(), 2u);
  EXPECT_TRUE(unnamed.classes[0].dxfName.empty());
  EXPECT_TRUE(unnamed.classes[1].isEntity);
}

}  // namespace
}  // namespace kdraw::dwg
