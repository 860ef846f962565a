/*
 * Tests for the object decoders, each built around one record written field by field with an
 * ObjectWriter in the order the decoder reads it. Helpers like writeObjectStart, writeText and
 * writeObjectLinks lay down the common parts. finishedRecord then turns the writer into an
 * ObjectRecord. A test either calls a decode function, which returns false for a record it
 * refuses, or drives an ObjectReader directly and checks consumedExactly. Builders take a release
 * flag because records from R2013 on carry bits that earlier ones lack, and several tests run the
 * same record through both releases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "object_writing.hpp"
#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/visual_style.hpp"

namespace kdraw::dwg {
namespace {

using testing::finishedRecord;
using testing::unitsOf;
using testing::writeObjectLinks;
using testing::writeObjectStart;
using testing::writeRawChar;

// Sets only the release flag; the VPORT test below shows that the R2013 form of a record built
// through this writer is exactly one bit longer.
ObjectWriter writerFor(bool isR2013OrLater) {
  ObjectWriter w;
  w.isR2013OrLater = isR2013OrLater;
  return w;
}

// A SUN with every field away from its default; `extraBit` appends one
// data bit that no field claims.
ObjectRecord sunRecord(bool isR2013OrLater, bool extraBit) {
  ObjectWriter w = writerFor(isR2013OrLater);
  // Handle 0x51 with one reactor, which must match the single reactor handle given to
  // writeObjectLinks below; the extension dictionary is left marked missing.
  writeObjectStart(w, 0x51, 1);
  w.data.writeBitLong(7);          // version
  w.data.writeBit(true);           // on
  // Index 3 with a distinct RGB word, so the test can tell whether the decoder kept the index, the
  // RGB value or both.
  writeCmColor(w, CmColor{3, 0xC3010203u, 0, {}, {}});  // color
  w.data.writeBitDouble(0.75);     // intensity
  w.data.writeBit(false);          // hasShadow
  w.data.writeBitLong(2460000);    // julianDay
  w.data.writeBitLong(43200000);   // milliseconds
  w.data.writeBit(true);           // daylightSaving
  w.data.writeBitLong(2);          // shadowType
  w.data.writeBitShort(1024);      // shadowMapSize
  writeRawChar(w.data, 4);         // shadowSoftness
  // No field claims this bit, so a decoder that insists on reading the data to its end must refuse
  // the record.
  if (extraBit) w.data.writeBit(true);
  // Owner 0x10 and the one reactor 0x20 go into the handle stream after all data fields.
  writeObjectLinks(w, 0x10, {0x20});
  return finishedRecord(w);
}

TEST(ObjectDecoders, SunDecodesEveryField) {
  for (bool r2013 : {false, true}) {
    SCOPED_TRACE(r2013);
    SunData sun;
    // The same decode call takes the record's own release flag each pass, so both the early and
    // the R2013 layouts are checked against identical field values.
    ASSERT_TRUE(decodeSun(sunRecord(r2013, false), r2013, sun));
    EXPECT_EQ(sun.handle.value, 0x51u);
    EXPECT_EQ(sun.reactorCount, 1);
    EXPECT_TRUE(sun.xdictionaryMissing);
    EXPECT_EQ(sun.owner.value, 0x10u);
    ASSERT_EQ(sun.reactors.size(), 1u);
    EXPECT_EQ(sun.reactors[0].value, 0x20u);
    EXPECT_EQ(sun.version, 7);
    EXPECT_TRUE(sun.on);
    EXPECT_EQ(sun.color.index, 3);
    EXPECT_EQ(sun.color.rgb, 0xC3010203u);
    EXPECT_EQ(sun.intensity, 0.75);
    EXPECT_FALSE(sun.hasShadow);
    EXPECT_EQ(sun.julianDay, 2460000);
    EXPECT_EQ(sun.milliseconds, 43200000);
    EXPECT_TRUE(sun.daylightSaving);
    EXPECT_EQ(sun.shadowType, 2);
    EXPECT_EQ(sun.shadowMapSize, 1024);
    EXPECT_EQ(sun.shadowSoftness, 4);
    SunData extra;
    // One unread bit is enough for decodeSun to return false, whichever release is used.
    EXPECT_FALSE(decodeSun(sunRecord(r2013, true), r2013, extra));
  }
}

// The common header is written by hand here, so the DS-data bit is present even though the writer
// is set for an earlier release.
TEST(ObjectDecoders, DsDataBitIsReadOnlyFromR2013On) {
  ObjectWriter w = writerFor(false);
  w.data.writeHandle(0, 0x33);  // own handle
  w.data.writeBitShort(0);      // no extended data
  w.data.writeBitLong(0);       // no reactors
  w.data.writeBit(true);        // no extension dictionary
  w.data.writeBit(true);        // DS data follow (R2013 and later only)
  w.data.writeBitLong(1);       // sectionType
  w.data.writeBitLong(0);       // typeSettingsCount
  writeObjectLinks(w, 0x5);
  SectionSettingsData late;
  // Read as R2013 the decoder takes the DS bit before sectionType, so every field lines up.
  ASSERT_TRUE(decodeSectionSettings(finishedRecord(w), true, late));
  EXPECT_TRUE(late.hasDsData);
  EXPECT_EQ(late.sectionType, 1);
  SectionSettingsData early;
  // Read as an earlier release the DS bit is not taken, every later field starts one bit early,
  // and the record is refused while hasDsData stays false.
  EXPECT_FALSE(decodeSectionSettings(finishedRecord(w), false, early));
  EXPECT_FALSE(early.hasDsData);
}

// A nonzero typeSettingsCount leaves the settings themselves undecoded, so the record cannot be
// consumed to its end and is refused, yet the count has already been stored.
TEST(ObjectDecoders, SectionSettingsWithTypeSettingsAreNotConsumed) {
  ObjectWriter w = writerFor(false);
  writeObjectStart(w, 0x34);
  w.data.writeBitLong(1);  // sectionType
  w.data.writeBitLong(1);  // typeSettingsCount: settings follow
  // This BL stays unread, which is what makes decodeSectionSettings return false.
  w.data.writeBitLong(9);  // the first of them, not decoded
  writeObjectLinks(w, 0x5);
  SectionSettingsData out;
  EXPECT_FALSE(decodeSectionSettings(finishedRecord(w), false, out));
  EXPECT_EQ(out.typeSettingsCount, 1);
}

// The 43 values of a VPORT, written with the kinds the decoder expects.
ObjectRecord vportRecord(bool isR2013OrLater) {
  // Each value carries an index comment matching its position in VportData::values, and the test
  // reads them back by those indices.
  ObjectWriter w = writerFor(isR2013OrLater);
  writeObjectStart(w, 0x29);
  writeText(w, unitsOf("*Active"));  // name
  w.data.writeBit(false);                     // referenced
  w.data.writeBit(false);                     // xrefDependent
  w.data.writeBitDouble(10.0);                // 0 view height
  w.data.writeBitDouble(16.0);                // 1 view width
  writeRawDoublePair(w.data, 1.5, 2.5);       // 2 view centre
  writePoint3(w.data, {1, 2, 3});             // 3 target
  writePoint3(w.data, {0, 0, 1});             // 4 direction
  // Twist, lens and both clipping planes, values 5 to 8, all as BD.
  for (double v : {0.5, 50.0, 0.0, 0.0}) w.data.writeBitDouble(v);  // 5-8 twist, lens, clipping
  // The last of these four bits, value 12, is true, so values[12].integer reads back as 1.
  for (bool b : {true, false, true, true}) w.data.writeBit(b);     // 9-12 view mode
  writeRawChar(w.data, 3);                    // 13 render mode
  w.data.writeBit(true);                      // 14 default lights
  writeRawChar(w.data, 1);                    // 15 lighting type
  w.data.writeBitDouble(0.25);                // 16 brightness
  w.data.writeBitDouble(0.5);                 // 17 contrast
  writeCmColor(w, CmColor{250, 0, 0, {}, {}});  // 18 ambient colour
  writeRawDoublePair(w.data, 0, 0);           // 19 lower left
  writeRawDoublePair(w.data, 1, 1);           // 20 upper right
  w.data.writeBit(false);                     // 21 UCS follow
  w.data.writeBitShort(1000);                 // 22 circle zoom
  w.data.writeBit(true);                      // 23 fast zoom
  w.data.writeBit(true);                      // 24 UCS icon on
  w.data.writeBit(false);                     // 25 UCS icon at origin
  w.data.writeBit(true);                      // 26 grid on
  writeRawDoublePair(w.data, 0.5, 0.5);       // 27 grid spacing
  w.data.writeBit(false);                     // 28 snap on
  w.data.writeBit(false);                     // 29 snap style
  w.data.writeBitShort(2);                    // 30 isometric plane
  w.data.writeBitDouble(0);                   // 31 snap rotation
  writeRawDoublePair(w.data, 0, 0);           // 32 snap base
  writeRawDoublePair(w.data, 0.5, 0.5);       // 33 snap spacing
  w.data.writeBit(false);                     // 34 unused flag
  w.data.writeBit(true);                      // 35 UCS per viewport
  writePoint3(w.data, {0, 0, 0});             // 36 UCS origin
  writePoint3(w.data, {1, 0, 0});             // 37 UCS X axis
  writePoint3(w.data, {0, 1, 0});             // 38 UCS Y axis
  w.data.writeBitDouble(0);                   // 39 elevation
  w.data.writeBitShort(0);                    // 40 orthographic type
  w.data.writeBitShort(3);                    // 41 grid flags
  w.data.writeBitShort(5);                    // 42 major grid lines
  writeObjectLinks(w, 0x8);
  // Six code-5 handles; the second to fourth, 0x61 to 0x63, land in background, visualStyle and
  // sun, while the zeros fill the other slots.
  for (std::uint64_t h : {0, 0x61, 0x62, 0x63, 0, 0}) w.handles.writeHandle(5, h);  // xref .. base UCS
  return finishedRecord(w, 65);
}

TEST(ObjectDecoders, VportDecodesFortyThreeValuesAlikeForBothReleases) {
  const ObjectRecord early = vportRecord(false);
  const ObjectRecord late = vportRecord(true);
  // Only the DS-data bit separates the releases, so any other difference in length would mean the
  // writer added a release-specific field.
  EXPECT_EQ(late.data.bitCount, early.data.bitCount + 1);  // only the DS-data bit
  VportData a;
  VportData b;
  ASSERT_TRUE(decodeVport(early, false, a));
  ASSERT_TRUE(decodeVport(late, true, b));
  // The same checks run on both decodes, so any field read differently for one release shows up as
  // a mismatch.
  for (const VportData* v : {&a, &b}) {
    ASSERT_EQ(v->values.size(), 43u);
    EXPECT_EQ(v->entry.name, unitsOf("*Active"));
    EXPECT_EQ(v->values[0].real, 10.0);
    EXPECT_EQ(v->values[1].real, 16.0);
    EXPECT_EQ(v->values[2].point.x, 1.5);
    EXPECT_EQ(v->values[2].point.y, 2.5);
    EXPECT_EQ(v->values[3].point.z, 3.0);
    EXPECT_EQ(v->values[12].integer, 1);
    EXPECT_EQ(v->values[13].integer, 3);
    EXPECT_EQ(v->values[18].color.index, 250);
    EXPECT_EQ(v->values[22].integer, 1000);
    EXPECT_EQ(v->values[37].point.x, 1.0);
    EXPECT_EQ(v->values[42].integer, 5);
    EXPECT_EQ(v->background.value, 0x61u);
    EXPECT_EQ(v->visualStyle.value, 0x62u);
    EXPECT_EQ(v->sun.value, 0x63u);
  }
}

// Reads typed values directly from a bare data stream, with no object start and no links.
TEST(ObjectDecoders, TypedValuesAboveKindEightReadNothing) {
  ObjectWriter w;
  w.data.writeBitShort(7);  // kind 1
  const ObjectRecord record = finishedRecord(w);
  ObjectReader reader(record, false);
  std::vector<TypedValue> values;
  std::uint64_t next = 0;
  // Kind 9 reads no bits and yields a zero value; kind 1 then reads the BS 7. next counts values,
  // not bits, so it moves from 0 to 2.
  reader.readTypedValues(values, next, {9, 1});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(values[0].integer, 0);
  EXPECT_EQ(values[1].integer, 7);
  // Nothing is left after the single BS, which proves kind 9 took no bits.
  EXPECT_TRUE(reader.consumedExactly());
}

// One case for the block header's insert-count run.
struct BlockCase {
  const char* label;
  // Written as raw chars including the terminating 0, while expectedCounts leaves the 0 out.
  std::vector<std::uint8_t> counts;  // written as given, with the closing 0
  std::vector<std::int64_t> expectedCounts;
  // Must equal the sum of counts, e.g. 3 + 2 = 5, since the decoder reads that many insert
  // handles.
  std::size_t insertHandles;
};

ObjectRecord blockRecord(const std::vector<std::uint8_t>& counts, std::size_t insertHandles,
                         bool xdictionaryMissing = true, std::uint64_t xdictionary = 0) {
  ObjectWriter w = writerFor(true);
  // No reactors; the flag decides whether the decoder looks for an extension-dictionary handle.
  writeObjectStart(w, 0x1F, 0, xdictionaryMissing);
  writeText(w, unitsOf("DOOR"));  // name
  w.data.writeBit(true);                   // referenced
  w.data.writeBit(false);                  // xrefDependent
  // The second of the five bits is true, which the test reads back as hasAttributes.
  for (bool b : {false, true, false, false, false}) w.data.writeBit(b);  // anonymous .. xrefLoaded
  // Two owned entities, matching the two owned handles 0x41 and 0x42 written below.
  w.data.writeBitLong(2);                  // ownedCount
  writePoint3(w.data, {1, 2, 0});          // basePoint
  writeText(w, {});               // xrefPath
  for (std::uint8_t c : counts) writeRawChar(w.data, c);  // insert-count run
  writeText(w, unitsOf("a door"));  // description
  // The size 2 is followed by exactly two preview bytes.
  w.data.writeBitLong(2);                  // preview size
  writeRawChar(w.data, 0xAB);              // preview
  writeRawChar(w.data, 0xCD);
  w.data.writeBitShort(4);                 // insertUnits
  w.data.writeBit(false);                  // explodable
  writeRawChar(w.data, 1);                 // blockScaling
  // A nonzero xdictionary is written whatever the flag says, which the extension-dictionary test
  // uses to leave a handle unread.
  writeObjectLinks(w, 0x1, {}, xdictionary);
  w.handles.writeHandle(5, 0);             // xrefBlock
  w.handles.writeHandle(3, 0x40);          // blockEntity
  w.handles.writeHandle(3, 0x41);          // owned entities
  w.handles.writeHandle(3, 0x42);
  w.handles.writeHandle(3, 0x43);          // endBlockEntity
  // One code-4 handle per insert, numbered from 0x100; the layout handle after them is only
  // reached if the decoder reads exactly this many.
  for (std::size_t i = 0; i < insertHandles; ++i) w.handles.writeHandle(4, 0x100 + i);  // inserts
  w.handles.writeHandle(5, 0x50);          // layout
  return finishedRecord(w, 49);
}

TEST(ObjectDecoders, BlockHeaderInsertsFollowTheSumOfTheCounts) {
  // The second case is a run of just the terminator, which must yield no counts and no insert
  // handles.
  const BlockCase cases[] = {
      {"3, 2, 0", {3, 2, 0}, {3, 2}, 5},
      {"single 0", {0}, {}, 0},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.label);
    ObjectReader reader(blockRecord(c.counts, c.insertHandles), true);
    BlockHeaderData block;
    reader.readBlockHeader(block);
    // Exact consumption shows that the decoder read as many insert handles as the counts add up
    // to, and then the layout.
    EXPECT_TRUE(reader.consumedExactly());
    EXPECT_EQ(block.insertCounts, c.expectedCounts);
    EXPECT_EQ(block.inserts.size(), c.insertHandles);
    EXPECT_EQ(block.entry.name, unitsOf("DOOR"));
    EXPECT_TRUE(block.entry.referenced);
    EXPECT_TRUE(block.hasAttributes);
    EXPECT_EQ(block.basePoint.y, 2.0);
    EXPECT_EQ(block.description, unitsOf("a door"));
    EXPECT_EQ(block.preview, (std::vector<std::uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(block.insertUnits, 4);
    EXPECT_FALSE(block.explodable);
    EXPECT_EQ(block.blockScaling, 1);
    EXPECT_EQ(block.blockEntity.value, 0x40u);
    ASSERT_EQ(block.ownedEntities.size(), 2u);
    EXPECT_EQ(block.ownedEntities[1].value, 0x42u);
    EXPECT_EQ(block.endBlockEntity.value, 0x43u);
    EXPECT_EQ(block.layout.value, 0x50u);
  }
}

TEST(ObjectDecoders, ExtensionDictionaryHandleIsReadOnlyWhenPresent) {
  // With the flag clear the handle 0x77 is read into xdictionary and the record ends exactly.
  ObjectReader present(blockRecord({0}, 0, false, 0x77), true);
  BlockHeaderData withIt;
  present.readBlockHeader(withIt);
  EXPECT_TRUE(present.consumedExactly());
  EXPECT_EQ(withIt.xdictionary.value, 0x77u);
  // With the flag set the decoder skips the handle, so bits are left over.
  ObjectReader missing(blockRecord({0}, 0, true, 0x77), true);  // the flag says none, yet one is there
  BlockHeaderData without;
  missing.readBlockHeader(without);
  EXPECT_FALSE(missing.consumedExactly());
}

// Counts are checked against the bits left before any container is sized, so absurd values fail
// without allocating.
TEST(ObjectDecoders, CountsBeyondTheirStreamAreRefusedBeforeSizing) {
  for (std::uint32_t reactors : {0x7FFFFFFFu, 0xFFFFFFFFu}) {  // huge, and -1
    SCOPED_TRACE(reactors);
    ObjectWriter w = writerFor(false);
    // The reactor count is far beyond what the handle stream can hold.
    writeObjectStart(w, 0x51, reactors);
    writeObjectLinks(w, 0x10);
    w.data.writeBitLong(2);  // sectionType
    w.data.writeBitLong(0);  // typeSettingsCount
    SectionSettingsData out;
    // The count is rejected and the reactor list is never grown.
    EXPECT_FALSE(decodeSectionSettings(finishedRecord(w), false, out));
    EXPECT_TRUE(out.reactors.empty());
  }
  ObjectWriter w = writerFor(false);
  // The second case is a block header whose record ends right after an oversized preview size.
  writeObjectStart(w, 0x1F);
  writeText(w, unitsOf("B"));  // name
  w.data.writeBits(0, 2);               // flags
  w.data.writeBits(0, 5);               // anonymous .. xrefLoaded
  w.data.writeBitLong(0);               // ownedCount
  writePoint3(w.data, {});              // basePoint
  writeText(w, {});            // xrefPath
  writeRawChar(w.data, 0);              // no inserts
  writeText(w, {});            // description
  // No preview bytes follow at all, so the reader is marked malformed and preview is never sized.
  w.data.writeBitLong(0x40000000);      // preview size far beyond the record
  ObjectReader reader(finishedRecord(w, 49), false);
  BlockHeaderData block;
  reader.readBlockHeader(block);
  EXPECT_TRUE(reader.malformed);
  EXPECT_TRUE(block.preview.empty());
}

// Both colour methods and both map sources are read back to back by one ObjectReader, so a field
// read on the wrong switch would shift every later value.
TEST(ObjectDecoders, MaterialColoursAndMapsReadOptionalFieldsByTheirSwitch) {
  ObjectWriter w;
  // Method 0 carries a factor and no value.
  writeRawChar(w.data, 0);           // colour: method 0
  w.data.writeBitDouble(0.5);        //   factor; no value follows
  writeRawChar(w.data, 1);           // colour: method 1
  w.data.writeBitDouble(1.0);        //   factor
  w.data.writeBitLong(0xC2FF0000u);  //   value
  for (std::uint8_t source : {2, 1}) {
    w.data.writeBitDouble(0.5);      // map: blendFactor
    writeRawChar(w.data, 1);         //   projection
    writeRawChar(w.data, 2);         //   tiling
    writeRawChar(w.data, 0);         //   autoTransform
    // The entries 0 to 15 let matrix[15] confirm that all sixteen doubles were read in order.
    for (int i = 0; i < 16; ++i) w.data.writeBitDouble(i);  // matrix
    writeRawChar(w.data, source);    //   source; a file name only for 1
    if (source == 1) writeText(w, unitsOf("wood.png"));
  }
  ObjectReader reader(finishedRecord(w), false);
  MaterialColorData current;
  MaterialColorData overridden;
  MaterialMapData procedural;
  MaterialMapData file;
  reader.readMaterialColor(current);
  reader.readMaterialColor(overridden);
  reader.readMaterialMap(procedural);
  reader.readMaterialMap(file);
  EXPECT_TRUE(reader.consumedExactly());
  EXPECT_EQ(current.factor, 0.5);
  // Method 0 writes no value, yet the decoder reports 0xC2000000 for it.
  EXPECT_EQ(current.value, 0xC2000000u);
  EXPECT_EQ(overridden.value, 0xC2FF0000u);
  EXPECT_EQ(procedural.source, 2);
  EXPECT_TRUE(procedural.fileName.empty());
  EXPECT_EQ(procedural.tiling, 2);
  EXPECT_EQ(procedural.matrix[15], 15.0);
  EXPECT_EQ(file.fileName, unitsOf("wood.png"));
}

TEST(ObjectDecoders, MaterialDecodesInItsFieldOrder) {
  ObjectWriter w = writerFor(true);
  // Maps differ only by blendFactor, which lets the test tell which slot each one landed in.
  const auto writeMap = [&w](double blend) {
    w.data.writeBitDouble(blend);  // blendFactor
    for (int i = 0; i < 3; ++i) writeRawChar(w.data, 1);  // projection, tiling, autoTransform
    // i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of a 4×4 matrix, so this writes an
    // identity matrix.
    for (int i = 0; i < 16; ++i) w.data.writeBitDouble(i % 5 == 0 ? 1.0 : 0.0);  // identity
    writeRawChar(w.data, 0);  // source: no file name
  };
  const auto writeColor = [&w](std::uint8_t method) {
    writeRawChar(w.data, method);  // method
    w.data.writeBitDouble(1.0);    // factor
    // Only method 1 carries a value, matching readMaterialColor.
    if (method == 1) w.data.writeBitLong(0xC2000010u);  // value
  };
  writeObjectStart(w, 0x80);
  writeText(w, unitsOf("Steel"));  // name
  writeText(w, unitsOf("shiny"));  // description
  writeColor(0);                            // ambient
  writeColor(1);                            // diffuse
  writeMap(0.1);                            // diffuse map
  writeColor(0);                            // specular
  writeMap(0.2);                            // specular map
  w.data.writeBitDouble(0.9);               // specularGloss
  writeMap(0.3);                            // reflection map
  w.data.writeBitDouble(0.8);               // opacity
  writeMap(0.4);                            // opacity map
  writeMap(0.5);                            // bump map
  w.data.writeBitDouble(1.5);               // refractionIndex
  writeMap(0.6);                            // refraction map
  w.data.writeBitDouble(0.1);               // translucence
  w.data.writeBitDouble(0.2);               // selfIllumination
  w.data.writeBitDouble(0.3);               // reflectivity
  w.data.writeBitLong(1);                   // illuminationModel
  w.data.writeBitLong(63);                  // channelFlags
  w.data.writeBitShort(2);                  // mode
  writeObjectLinks(w, 0x7);
  MaterialData m;
  ASSERT_TRUE(decodeMaterial(finishedRecord(w), true, m));
  EXPECT_EQ(m.name, unitsOf("Steel"));
  EXPECT_EQ(m.diffuseColor.value, 0xC2000010u);
  // Distinct blend factors of 0.2, 0.5 and 0.6 pin each map to its position in the field order.
  EXPECT_EQ(m.specularMap.blendFactor, 0.2);
  EXPECT_EQ(m.bumpMap.blendFactor, 0.5);
  EXPECT_EQ(m.refractionMap.blendFactor, 0.6);
  EXPECT_EQ(m.specularGloss, 0.9);
  EXPECT_EQ(m.refractionIndex, 1.5);
  EXPECT_EQ(m.reflectivity, 0.3);
  EXPECT_EQ(m.channelFlags, 63);
  EXPECT_EQ(m.mode, 2);
}

// An MLEADERSTYLE whose scale factor is followed by the bits `annotative`
// then `overwrite`, and on R2013 by `extendLeaderToText`.
ObjectRecord mleaderStyleRecord(bool isR2013OrLater, bool annotative, bool overwrite, bool extend) {
  ObjectWriter w = writerFor(isR2013OrLater);
  writeObjectStart(w, 0x90);
  // Links go first here, so in the handle stream the owner precedes the style's own handles 10,
  // 17, 20 and 30; data and handles are separate streams, each keeping its own order.
  writeObjectLinks(w, 0x9);
  // Index 0 with its RGB word, used for all three colours of the style.
  const CmColor byBlock{0, 0xC1000000u, 0, {}, {}};
  w.data.writeBitShort(2);        // 1 version
  w.data.writeBitShort(1);        // 2 contentType
  w.data.writeBitShort(0);        // 3 drawMLeaderOrder
  w.data.writeBitShort(1);        // 4 drawLeaderOrder
  w.data.writeBitLong(3);         // 5 maxLeaderPoints
  w.data.writeBitDouble(0.1);     // 6 firstSegmentAngle
  w.data.writeBitDouble(0.2);     // 7 secondSegmentAngle
  w.data.writeBitShort(2);        // 8 leaderLineType
  writeCmColor(w, byBlock);       // 9 leaderColor
  // Written to the handle stream, not the data, so it does not move the data fields around it.
  w.handles.writeHandle(5, 0x14); // 10 leaderLinetypeHandle
  w.data.writeBitLong(25);        // 11 leaderLineweight
  w.data.writeBit(false);         // 12 hasLanding
  w.data.writeBitDouble(0.05);    // 13 landingGap
  w.data.writeBit(false);         // 14 hasDogleg
  w.data.writeBitDouble(0.5);     // 15 landingDistance
  writeText(w, unitsOf("callouts"));  // 16 description
  w.handles.writeHandle(5, 0x15); // 17 arrowBlockHandle
  w.data.writeBitDouble(0.25);    // 18 arrowSize
  writeText(w, {});      // 19 defaultText
  w.handles.writeHandle(5, 0x11); // 20 textStyleHandle
  w.data.writeBitShort(3);        // 21 textLeftAttachment
  w.data.writeBitShort(4);        // 22 textRightAttachment
  w.data.writeBitShort(0);        // 23 textAngleType
  w.data.writeBitShort(2);        // 24 textAlignment
  writeCmColor(w, byBlock);       // 25 textColor
  w.data.writeBitDouble(0.35);    // 26 textHeight
  w.data.writeBit(true);          // 27 textFrame
  w.data.writeBit(false);         // 28 textAlignAlwaysLeft
  w.data.writeBitDouble(2.0);     // 29 alignSpace
  w.handles.writeHandle(5, 0);    // 30 blockHandle
  writeCmColor(w, byBlock);       // 31 blockColor
  writePoint3(w.data, {2, 2, 2}); // 32 blockScale
  w.data.writeBit(true);          // 33 blockScaleEnabled
  w.data.writeBitDouble(0.0);     // 34 blockRotation
  w.data.writeBit(true);          // 35 blockRotationEnabled
  w.data.writeBitShort(1);        // 36 blockConnection
  w.data.writeBitDouble(4.0);     // 37 scaleFactor
  w.data.writeBit(annotative);    // 38 annotative
  w.data.writeBit(overwrite);     // 39 overwritePropertyValue
  w.data.writeBitDouble(0.2);     // 40 breakGapSize
  w.data.writeBitShort(1);        // 41 textAttachmentDirection
  w.data.writeBitShort(5);        // 42 bottomTextAttachment
  w.data.writeBitShort(6);        // 43 topTextAttachment
  // Earlier releases never get this bit, so the early decode must leave extendLeaderToText false
  // even though extend is passed as true.
  if (isR2013OrLater) w.data.writeBit(extend);  // 44 extendLeaderToText
  return finishedRecord(w);
}

TEST(ObjectDecoders, MLeaderStyleOrderOfFlagsAndTheR2013Bit) {
  MLeaderStyleData early;
  // Annotative true and overwrite false here, and the reverse for the later record, so swapping
  // the two bits in the decoder would fail one of the cases.
  ASSERT_TRUE(decodeMLeaderStyle(mleaderStyleRecord(false, true, false, true), false, early));
  EXPECT_TRUE(early.annotative);
  EXPECT_FALSE(early.overwritePropertyValue);
  EXPECT_FALSE(early.extendLeaderToText);
  EXPECT_EQ(early.scaleFactor, 4.0);
  EXPECT_EQ(early.description, unitsOf("callouts"));
  EXPECT_EQ(early.leaderLinetypeHandle.value, 0x14u);
  EXPECT_EQ(early.arrowBlockHandle.value, 0x15u);
  EXPECT_EQ(early.textStyleHandle.value, 0x11u);
  EXPECT_EQ(early.blockScale.z, 2.0);
  EXPECT_EQ(early.topTextAttachment, 6);
  MLeaderStyleData late;
  ASSERT_TRUE(decodeMLeaderStyle(mleaderStyleRecord(true, false, true, true), true, late));
  EXPECT_FALSE(late.annotative);
  EXPECT_TRUE(late.overwritePropertyValue);
  EXPECT_TRUE(late.extendLeaderToText);
}

TEST(ObjectDecoders, VisualStyleReadsExactlyTheListedProperties) {
  for (bool r2013 : {false, true}) {
    SCOPED_TRACE(r2013);
    // R2013 and later carry 58 properties, earlier releases 28.
    const int count = r2013 ? 58 : 28;
    VisualStyleData style;
    ObjectWriter w = writerFor(r2013);
    writeObjectStart(w, 0x70);
    writeText(w, unitsOf("Shaded"));  // name
    w.data.writeBitShort(4);                   // type
    w.data.writeBitShort(2);                   // value177
    w.data.writeBit(true);                     // internalUseOnly
    for (int n = 0; n < count; ++n) {
      VisualStylePropData property;
      // visualStylePropKind picks how property n is written, so the writer and the decoder agree
      // on each property's encoding.
      property.kind = visualStylePropKind(n);
      style.properties.push_back(property);
      // Kind 0 is a BL, 1 a BD, 2 a colour, 3 a bit, and any other kind a text.
      switch (property.kind) {  // the value, then its op
        case 0: w.data.writeBitLong(n); break;
        case 1: w.data.writeBitDouble(n + 0.5); break;
        case 2: writeCmColor(w, CmColor{static_cast<std::int32_t>(n), 0, 0, {}, {}}); break;
        case 3: w.data.writeBit(true); break;
        default: writeText(w, unitsOf("x")); break;
      }
      // Every property ends with a BS op, cycling 0, 1, 2 so that misaligned properties show.
      w.data.writeBitShort(static_cast<std::uint16_t>(n % 3));
    }
    writeObjectLinks(w, 0x6);
    ASSERT_TRUE(decodeVisualStyle(finishedRecord(w), r2013, style));
    ASSERT_EQ(style.properties.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(style.name, unitsOf("Shaded"));
    EXPECT_TRUE(style.internalUseOnly);
    for (int n = 0; n < count; ++n) {
      const VisualStylePropData& p = style.properties[n];
      EXPECT_EQ(p.op, n % 3) << n;
      if (p.kind == 0) {
        EXPECT_EQ(p.integer, n) << n;
      }
      if (p.kind == 1) {
        EXPECT_EQ(p.real, n + 0.5) << n;
      }
      if (p.kind == 2) {
        EXPECT_EQ(p.color.index, n) << n;
      }
      if (p.kind == 3) {
        // A kind-3 bit written as true is reported through integer as 1.
        EXPECT_EQ(p.integer, 1) << n;
      }
    }
  }
}

}  // namespace
}  // namespace kdraw::dwg
