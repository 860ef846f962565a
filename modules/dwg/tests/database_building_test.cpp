/*
 * Builds small drawings with the test drawing builder, reads them through readDwgBytes or
 * buildDatabase, and checks what lands in the Database and in the DwgReadResult counts. The cases
 * cover each container release, compressed pages, missing or broken handle sections, and objects
 * that yield no entity. They also cover placement by entity mode, material naming, class lookup by
 * number, and extended data. The last test feeds truncated and byte-damaged files and checks that
 * every read still gives a consistent answer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "drawing_builder.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/database_building.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/r2004_container.hpp"
#include "torv/dwg/read_dwg.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace database_building_test {

using dwg::testing::Bytes;
using dwg::testing::DrawingObject;
using dwg::testing::EntitySpec;

// These are the R2004-family magics up to R2018; the material test runs once through each of them.
const char* const kLaterMagics[] = {"AC1018", "AC1024", "AC1027", "AC1032"};

DwgReadResult readImage(const Bytes& image, Database& db) { return readDwgBytes(image.data(), image.size(), db); }

// A type 19 record, which the reader turns into a LineEntity, with the default EntitySpec apart
// from the handle, so its layer reference names no record in these drawings.
DrawingObject lineObject(std::uint64_t handle, DwgVersion version, Point3 start, Point3 end) {
  EntitySpec spec;
  spec.handle = handle;
  return {handle, dwg::testing::entityRecord(spec, 19, version, dwg::testing::lineFields(start, end))};
}

TEST(BuildDatabase, OneLineInEachContainer) {
  const struct {
    const char* magic;
    DwgVersion version;
  } cases[] = {{"AC1015", DwgVersion::R2000}, {"AC1018", DwgVersion::R2004}, {"AC1024", DwgVersion::R2010},
               {"AC1027", DwgVersion::R2013}, {"AC1032", DwgVersion::R2018}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic);
    const std::vector<DrawingObject> objects = {lineObject(0x51, c.version, {1, 2, 3}, {4, 5, 6})};
    // R2000 has its own file layout, while every later release shares the R2004 builder and
    // differs only in the magic.
    const Bytes file = c.version == DwgVersion::R2000 ? dwg::testing::r2000Drawing(objects)
                                                      : dwg::testing::r2004Drawing(objects, {}, c.magic);
    Database db;
    const DwgReadResult result = readImage(file, db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.version, c.version);
    EXPECT_EQ(result.entityCount, 1u);
    EXPECT_EQ(result.blockEntityCount, 0u);
    // The drawing holds no table records, so these counts equal the tables a new Database starts
    // with: layer 0, three linetypes and one text style.
    EXPECT_EQ(result.layerCount, 1u);
    EXPECT_EQ(result.linetypeCount, 3u);
    EXPECT_EQ(result.textStyleCount, 1u);
    // $ACADVER is overwritten with the magic of the file that was read.
    EXPECT_EQ(db.headerString("$ACADVER", ""), c.magic);
    ASSERT_EQ(db.modelSpace.size(), 1u);
    const auto& line = dynamic_cast<const LineEntity&>(*db.modelSpace[0]);
    EXPECT_EQ(line.start.x, 1);
    EXPECT_EQ(line.start.z, 3);
    EXPECT_EQ(line.end.y, 5);
    EXPECT_EQ(line.handle, 0x51u);
    // No LAYER record has the default layer handle, so the line ends on layer 0, and with linetype
    // flags 0 it ends on ByLayer.
    EXPECT_EQ(line.layer, "0");
    EXPECT_EQ(line.linetype, "ByLayer");
  }
}

TEST(BuildDatabase, CompressedPagesReadTheSame) {
  std::vector<DrawingObject> objects;
  for (std::uint64_t h = 0x40; h < 0x60; ++h)
    objects.push_back(lineObject(h, DwgVersion::R2004, {double(h), 0, 0}, {0, double(h), 0}));
  Database db;
  // The drawing holds 32 lines, handles 0x40 to 0x5F, in compressed pages. Finding start x 0x45 at
  // the sixth entity shows they keep handle order.
  const DwgReadResult result = readImage(dwg::testing::r2004Drawing(objects, {}, "AC1018", true), db);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(db.modelSpace.size(), objects.size());
  EXPECT_EQ(dynamic_cast<const LineEntity&>(*db.modelSpace[5]).start.x, 0x45);
}

TEST(BuildDatabase, MissingSectionsAndEmptyMapsLeaveTheDatabase) {
  const Bytes line = lineObject(0x51, DwgVersion::R2004, {}, {1, 1, 1}).record;
  std::vector<dwg::testing::MapEntry> map;
  // map is filled with the record offsets by handle and is reused for the third case.
  const Bytes objects = dwg::testing::objectsSection({{0x51, line}}, map);
  const struct {
    std::vector<dwg::testing::SectionSpec> sections;
    const char* message;
  } cases[] = {
      {{{"AcDb:AcDbObjects", objects}, {"AcDb:Handles", dwg::testing::objectMapSection({})}},
       "could not decode the object map"},
      {{{"AcDb:AcDbObjects", objects}, {"AcDb:Handles", Bytes{0x00, 0x09, 1, 2, 3}}},
       "could not decode the object map"},
      {{{"AcDb:Handles", dwg::testing::objectMapSection(map)}}, "could not load the object / handle sections"},
  };
  // The first map holds only the closing empty page, and the second is a page whose stated size of
  // 9 runs past its five bytes. The third file has no objects section. Each failure must leave the
  // Database as new.
  for (const auto& c : cases) {
    dwg::testing::R2004FileBuilder builder;
    Database db;
    const DwgReadResult result = readImage(builder.build(c.sections), db);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_TRUE(db.modelSpace.empty());
    // AC1027 is the new-database default, so the failed read wrote no header variable.
    EXPECT_EQ(db.headerString("$ACADVER", ""), "AC1027");
    EXPECT_EQ(result.entityCount, 0u);
  }
}

TEST(BuildDatabase, CountsWhatYieldsNoEntity) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2018}) {
    SCOPED_TRACE(versionName(version));
    EntitySpec huge;
    huge.handle = 0x53;
    // A graphics claim of 0x4000001 bytes runs far past the 16 bytes written, so of the two lines
    // only the first counts as an entity.
    huge.graphicsBytes = 0x4000001;
    EntitySpec custom;
    custom.handle = 0x54;
    const std::vector<DrawingObject> objects = {
        lineObject(0x50, version, {}, {1, 0, 0}),
        {0x51, dwg::testing::plainObjectRecord(0x51, 74, version)},  // OLE2FRAME
        {0x52, dwg::testing::plainObjectRecord(0x52, 42, version)},  // DICTIONARY
        {0x53, dwg::testing::entityRecord(huge, 19, version, dwg::testing::lineFields({}, {1, 0, 0}))},
        {0x54, dwg::testing::entityRecord(custom, 500, version, nullptr)},  // an entity class nothing decodes
        {0x55, dwg::testing::plainObjectRecord(0x55, 43, version)},         // OLEFRAME
        {0x56, dwg::testing::plainObjectRecord(0x56, 74, version)},
    };
    // Class number 500 is the first entry of the classes section, and its DXF name keys the
    // unsupported count.
    const std::vector<dwg::testing::ClassSpec> classes = {{500, 0x1F2, "ACAD_PROXY_ENTITY"}};
    const Bytes file = version == DwgVersion::R2000
                           ? dwg::testing::r2000Drawing(objects, classes)
                           : dwg::testing::r2004Drawing(objects, classes, versionMagic(version));
    Database db;
    const DwgReadResult result = readImage(file, db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.entityCount, 1u);
    EXPECT_EQ(result.undecodedCount, 1u);
    // OLE2FRAME is counted twice and OLEFRAME once by name, while the DICTIONARY appears in
    // neither count.
    EXPECT_EQ(result.unsupportedByClass,
              (std::map<std::string, std::uint64_t>{{"ACAD_PROXY_ENTITY", 1}, {"OLE2FRAME", 2}, {"OLEFRAME", 1}}));
  }
}

TEST(BuildDatabase, EntitiesGoWhereTheirModeAndOwnerSay) {
  // Mode 1 puts the first circle into paper space and sets its paperSpace flag, while mode 0 makes
  // placement follow the owner handle.
  EntitySpec paper;
  paper.handle = 0x60;
  paper.entityMode = 1;
  EntitySpec owned;
  owned.handle = 0x61;
  owned.entityMode = 0;
  owned.owner = 0x1F;  // a block record nothing named: model space
  const std::vector<DrawingObject> objects = {
      {0x60, dwg::testing::entityRecord(paper, 18, DwgVersion::R2004, dwg::testing::circleFields({1, 1, 0}, 2))},
      {0x61, dwg::testing::entityRecord(owned, 18, DwgVersion::R2004, dwg::testing::circleFields({2, 2, 0}, 3))},
  };
  Database db;
  const DwgReadResult result = readImage(dwg::testing::r2004Drawing(objects), db);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.entityCount, 2u);
  ASSERT_EQ(db.paperSpace.size(), 1u);
  EXPECT_TRUE(db.paperSpace[0]->paperSpace);
  EXPECT_EQ(dynamic_cast<const CircleEntity&>(*db.paperSpace[0]).radius, 2);
  ASSERT_EQ(db.modelSpace.size(), 1u);
  EXPECT_EQ(db.modelSpace[0]->handle, 0x61u);
}

// The CRC of a record counts only where the whole record is read again:
// a line with a wrong one is placed all the same, a material is dropped.
void readMaterialDrawing(const char* magic, bool damagedCrc) {
  const std::vector<dwg::testing::ClassSpec> classes = {{500, 0x1F3, "MATERIAL"}};
  // The six-character magic selects the release the records are written for.
  const DwgVersion version = versionFromMagic(magic, 6);
  std::vector<DrawingObject> objects = {
      {0x70, dwg::testing::materialRecord(0x70, "Steel", 500, version)},
      lineObject(0x71, version, {}, {1, 1, 1}),
  };
  if (damagedCrc)
    for (DrawingObject& o : objects) o.record.back() ^= 0x5A;
  const Bytes file = dwg::testing::r2004Drawing(objects, classes, magic);
  // The sections are taken out of the container by name and passed to buildDatabase directly,
  // bypassing readDwgBytes, so the SymbolNames it fills can be inspected.
  dwg::R2004Container container = dwg::readR2004Container(file.data(), file.size());
  const auto section = [&](const char* name) { return dwg::readR2004Section(file.data(), file.size(), container, name); };
  const std::vector<std::uint8_t> objectBytes = section("AcDb:AcDbObjects");
  const std::vector<std::uint8_t> handles = section("AcDb:Handles");
  const std::vector<std::uint8_t> classBytes = section("AcDb:Classes");
  const dwg::DwgClasses decoded = dwg::decodeClasses(classBytes.data(), classBytes.size(), version);
  ASSERT_TRUE(decoded.ok);
  Database db;
  DwgReadResult result;
  SymbolNames names;
  // buildDatabase reports success even when every record CRC is wrong.
  EXPECT_TRUE(buildDatabase(db, objectBytes, handles, &decoded, version, result, names));
  // Only R2010 and later read the class objects of the first pass.
  const bool named = version >= DwgVersion::R2010 && !damagedCrc;
  EXPECT_EQ(names.materials, (named ? std::map<std::uint64_t, std::string>{{0x70, "Steel"}}
                                    : std::map<std::uint64_t, std::string>{}));
  EXPECT_EQ(result.entityCount, 1u);
  EXPECT_TRUE(result.unsupportedByClass.empty());  // a MATERIAL is no entity class
}

TEST(BuildDatabase, LaterMaterialsAreNamedByHandle) {
  for (const bool damagedCrc : {false, true}) {
    for (const char* magic : kLaterMagics) {
      SCOPED_TRACE(std::string(magic) + (damagedCrc ? " with wrong CRCs" : ""));
      readMaterialDrawing(magic, damagedCrc);
    }
  }
}

// classDxfName picks a class by position, so number 500 is entry 0 and 501 is entry 1. Numbers
// outside the list, a null pointer and a result with ok false all give an empty name.
TEST(BuildDatabase, ClassNamesByPosition) {
  dwg::DwgClasses classes;
  classes.ok = true;
  classes.classes.resize(2);
  classes.classes[0].classNumber = 600;  // the number stated in the record does not matter
  classes.classes[0].dxfName = "SCALE";
  classes.classes[1].dxfName = "LAYOUT";
  EXPECT_EQ(classDxfName(&classes, 500), "SCALE");
  EXPECT_EQ(classDxfName(&classes, 501), "LAYOUT");
  EXPECT_EQ(classDxfName(&classes, 502), "");
  EXPECT_EQ(classDxfName(&classes, 499), "");
  EXPECT_EQ(classDxfName(nullptr, 500), "");
  classes.ok = false;
  EXPECT_EQ(classDxfName(&classes, 500), "");
}

TEST(BuildDatabase, ExtendedDataOfKnownApplications) {
  dwg::DwgEed known;
  known.appHandle = 0x12;
  known.bytes = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A,  // a layer reference
                 0x46, 0x07, 0x00};                                      // 1070: 7
  dwg::DwgEed unknown = known;
  unknown.appHandle = 0x13;
  const HandleNames apps = {{0x12, "MYAPP"}};
  const HandleNames layers = {{0x2A, "Walls"}};
  // The app handle 0x13 is not in apps, so only MYAPP survives. Its layer reference becomes a 1003
  // item whose text is the layer name looked up by handle.
  const std::vector<XdataApp> named = xdataAppsFromEed({unknown, known}, apps, false, &layers);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].appName, "MYAPP");
  ASSERT_EQ(named[0].items.size(), 2u);
  EXPECT_EQ(named[0].items[0].code, 1003);
  EXPECT_EQ(named[0].items[0].text, "Walls");
  EXPECT_EQ(named[0].items[1].integer, 7);
  // With no layer names, the reference's text stays empty.
  const std::vector<XdataApp> unresolved = xdataAppsFromEed({known}, apps, false, nullptr);
  EXPECT_EQ(unresolved[0].items[0].text, "");
}

// Every cut of a small drawing, and every byte of an R2000 drawing's objects
// changed, gives an answer: ok without a message or a failure with one.
TEST(BuildDatabase, DamagedDrawingsAreAnswered) {
  std::vector<DrawingObject> objects;
  for (std::uint64_t h = 0x40; h < 0x44; ++h) objects.push_back(lineObject(h, DwgVersion::R2000, {}, {1, 2, 3}));
  const Bytes r2000 = dwg::testing::r2000Drawing(objects);
  const Bytes r2004 = dwg::testing::r2004Drawing({lineObject(0x40, DwgVersion::R2004, {}, {1, 2, 3})});
  for (const Bytes* file : {&r2000, &r2004}) {
    // Every prefix from zero bytes to one short of the whole file is read, and whatever the
    // outcome, ok must agree with an empty message.
    for (std::size_t length = 0; length < file->size(); ++length) {
      Database db;
      const DwgReadResult result = readDwgBytes(file->data(), length, db);
      EXPECT_EQ(result.ok, result.message.empty()) << length;
    }
  }
  // 25 + 9 * 3 is the prefix r2000Drawing puts before the first record, so this range covers
  // exactly the record bytes.
  std::size_t objectsEnd = 25 + 9 * 3;
  for (const DrawingObject& o : objects) objectsEnd += o.record.size();
  for (std::size_t at = 25 + 9 * 3; at < objectsEnd; ++at) {
    // Each byte is set to 0x00, to 0xFF, and to itself with bit 5 flipped.
    for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(r2000[at] ^ 0x20)}) {
      Bytes changed = r2000;
      changed[at] = value;
      Database db;
      const DwgReadResult result = readImage(changed, db);
      EXPECT_TRUE(result.ok) << at;  // a damaged object never fails the read
      // A damaged record may drop its line but never adds one.
      EXPECT_LE(db.modelSpace.size(), objects.size());
    }
  }
}

}  // namespace database_building_test
}  // namespace kdraw
