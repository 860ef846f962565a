/*
 * Checks the table-record decoders against records that the test builder writes field by field for
 * each release. Each test builds one record, or a deliberately damaged one, decodes it with
 * `decodeTableRecord` or with one of the narrower readers (`decodeAppId`, `readLayerHandles`,
 * `readDimStyleHandles`) and compares the result with the values it wrote. Most tests loop over
 * the releases and use `SCOPED_TRACE`, so a failure names the release or case. Refusals are
 * checked as `ok` being false rather than as a crash or a partial record.
 */
#include "torv/dwg/table_record_decoders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table_record_builder.hpp"
#include "torv/dwg/dim_style_decoder.hpp"

namespace kdraw::dwg {
namespace table_record_decoders_test {

using testing::Bytes;

// The releases the loops cover, oldest first; tests that need a per-release answer compare against
// R2007 or R2000 inside the loop.
const DwgVersion kAllReleases[] = {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007,
                                   DwgVersion::R2010, DwgVersion::R2013, DwgVersion::R2018};

// Every record here is decoded from the start of its buffer with 0 as the third argument, so the
// helper keeps the tests to one line each.
DecodedTableRecord decoded(const Bytes& record, DwgVersion version) {
  return decodeTableRecord(record.data(), record.size(), 0, version);
}

TEST(TableRecord, LayerFieldsInEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::LayerSpec spec;
    // Bit 0x02 is left clear, so the layer is expected to be on; the first case of the next test
    // sets only that bit and expects it off. Lineweight index 5 in bits 5 and up decodes to 18.
    spec.flags = 0x01 | 0x08 | 0x10 | 5 << 5;  // frozen, locked, plottable, 18 hundredths
    spec.colorNumber = 5;
    spec.colorValue = 0xC3000005;
    const DecodedTableRecord r = decoded(testing::layerRecordOf(0x31, "Walls", version, spec), version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.kind, tablekind::layer);
    EXPECT_EQ(r.type, 51);
    EXPECT_EQ(r.handle, 0x31u);
    EXPECT_EQ(r.name, "Walls");
    // The decoder must stop exactly where the record says its data ends, which shows no field was
    // skipped or over-read in this release.
    EXPECT_EQ(r.dataEnd, r.expectedEnd);
    EXPECT_TRUE(r.frozen);
    EXPECT_TRUE(r.on);
    EXPECT_TRUE(r.locked);
    EXPECT_TRUE(r.plottable);
    EXPECT_EQ(r.lineweight, 18);
    // R2000 takes the index from `colorNumber` 5; later releases take it from the low byte of
    // 0xC3000005, so both give 5.
    EXPECT_FALSE(r.isTrueColor);
    EXPECT_EQ(r.colorIndex, 5);
  }
}

TEST(TableRecord, LayerFlagWordAndLineweights) {
  const struct {
    std::uint16_t flags;
    bool on;
    bool plottable;
    std::int32_t lineweight;
  } cases[] = {{0x0002, false, false, 0}, {31 << 5, true, false, -3}, {30 << 5, true, false, -2},
               {0x10 | 23 << 5, true, true, 211}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    testing::LayerSpec spec;
    spec.flags = c.flags;
    const DecodedTableRecord r = decoded(testing::layerRecordOf(0x31, "L", DwgVersion::R2004, spec), DwgVersion::R2004);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.on, c.on);
    EXPECT_EQ(r.plottable, c.plottable);
    EXPECT_EQ(r.lineweight, c.lineweight);
  }
}

TEST(TableRecord, LayerColours) {
  const struct {
    DwgVersion version;
    std::int16_t number;
    std::uint32_t value;
    std::uint8_t names;
    bool trueColor;
    std::int32_t index;
    std::uint32_t rgb;
  } cases[] = {
      {DwgVersion::R2000, -3, 0, 0, false, 3, 0},  // off: the absolute value
      {DwgVersion::R2000, 0, 0, 0, false, 7, 0},
      {DwgVersion::R2004, 0, 0xC3000000, 0, false, 7, 0},
      {DwgVersion::R2004, 0, 0xC0000000, 0, false, 7, 0},  // by layer means nothing for a layer
      {DwgVersion::R2004, 0, 0xC2000080, 0, true, 7, 0x80},
      {DwgVersion::R2004, 0, 0xC3000105, 0, false, 5, 0},    // a colour number keeps its low byte
      {DwgVersion::R2007, 0, 0xC1123456, 0, true, 7, 0x123456},  // more than a number, not one
      {DwgVersion::R2004, 0, 0xC3000009, 3, false, 9, 0},  // colour and book names passed over
      {DwgVersion::R2018, 0, 0xC2FF8000, 1, true, 7, 0xFF8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    testing::LayerSpec spec;
    spec.colorNumber = c.number;
    spec.colorValue = c.value;
    spec.colorNameFlags = c.names;
    const DecodedTableRecord r = decoded(testing::layerRecordOf(0x31, "L", c.version, spec), c.version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.isTrueColor, c.trueColor);
    EXPECT_EQ(r.colorIndex, c.index);
    EXPECT_EQ(r.trueColor, c.rgb);
  }
}

TEST(TableRecord, TextStyleFields) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::TextStyleSpec spec;
    spec.vertical = true;
    spec.fixedHeight = 2.5;
    spec.widthFactor = 0.75;
    spec.oblique = 0.25;
    spec.generation = 6;
    spec.font = "romans.shx";
    spec.bigFont = "bigfont.shx";
    const DecodedTableRecord r = decoded(testing::textStyleRecord(0x52, "Notes", version, spec), version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.kind, tablekind::textStyle);
    EXPECT_EQ(r.name, "Notes");
    EXPECT_FALSE(r.isShapeFile);
    EXPECT_TRUE(r.isVertical);
    // The spec's values are written as bit doubles and must come back unchanged. The oblique angle
    // stays in radians, as stored.
    EXPECT_EQ(r.fixedHeight, 2.5);
    EXPECT_EQ(r.widthFactor, 0.75);
    EXPECT_EQ(r.obliqueAngle, 0.25);  // as stored
    EXPECT_EQ(r.generation, 6);
    EXPECT_EQ(r.fontFile, "romans.shx");
    EXPECT_EQ(r.bigFontFile, "bigfont.shx");
  }
}

TEST(TableRecord, OnlyAShapeFileMayBeUnnamed) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2007}) {
    SCOPED_TRACE(versionName(version));
    testing::TextStyleSpec shapes;
    shapes.shapeFile = true;
    shapes.font = "ltypeshp.shx";
    const DecodedTableRecord file = decoded(testing::textStyleRecord(0x51, "", version, shapes), version);
    EXPECT_TRUE(file.ok);
    EXPECT_TRUE(file.isShapeFile);
    EXPECT_EQ(file.fontFile, "ltypeshp.shx");
    // The default spec is not a shape file, so an empty name is refused here and for a layer,
    // while the shape-file record above is accepted.
    EXPECT_FALSE(decoded(testing::textStyleRecord(0x51, "", version), version).ok);
    EXPECT_FALSE(decoded(testing::layerRecordOf(0x31, "", version, {}), version).ok);
  }
}

TEST(TableRecord, BlockHeaderFields) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::BlockSpec spec;
    spec.basePoint = {1, 2, 3};
    spec.insertUnits = 4;
    spec.description = "A door";
    spec.insertCounts = {3, 1};
    spec.previewBytes = 20;
    spec.owned = {0x80, 0x81};
    const DecodedTableRecord r = decoded(testing::blockRecord(0x25, "Door", version, spec), version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.kind, tablekind::block);
    EXPECT_EQ(r.name, "Door");
    EXPECT_EQ(r.basePoint.x, 1);
    EXPECT_EQ(r.basePoint.z, 3);
    EXPECT_EQ(r.description, "A door");
    // The builder writes the owned-entity count only from R2004, and the insert units only from
    // R2007. R2000 must therefore decode 0 for both, and R2004 0 for the units.
    EXPECT_EQ(r.ownedCount, version == DwgVersion::R2000 ? 0 : 2);
    EXPECT_EQ(r.insertUnits, version >= DwgVersion::R2007 ? 4 : 0);
  }
}

// The insert counts end at a zero byte; 8193 bytes are read at most.
TEST(TableRecord, InsertCountsWithoutTheirEndFailTheEndCheck) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2010}) {
    SCOPED_TRACE(versionName(version));
    testing::BlockSpec endless;
    // 9000 nonzero counts with no closing zero run past the 8193-byte limit. Each count of 1 also
    // adds one handle to the handle stream.
    endless.insertCounts.assign(9000, 1);
    endless.closeInsertCounts = false;
    EXPECT_FALSE(decoded(testing::blockRecord(0x25, "B", version, endless), version).ok);
    testing::BlockSpec longest;
    // 8192 counts of 1 plus the closing zero make 8193 bytes, exactly the limit, so this record
    // must still decode.
    longest.insertCounts.assign(8192, 1);  // the zero is the 8193rd byte
    EXPECT_TRUE(decoded(testing::blockRecord(0x25, "B", version, longest), version).ok);
  }
}

// A read that runs out of the record's data stops where the handles start,
// which is where the data must end before R2007: it still fails.
TEST(TableRecord, ARecordCutShortIsRefused) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    ObjectWriter w = testing::writerFor(version);
    testing::writeTableEntryStart(w, 0x31, "Cut", version, 2);
    // The layer's colour fields are never written, so the decoder reads on into the handle bytes
    // and must report failure instead of a half-filled record.
    w.data.writeBitShort(0x10);  // the flags; the colour is missing
    w.handles.writeHandle(5, 0);
    const Bytes record = testing::recordBytes(w, 51, version);
    EXPECT_FALSE(decoded(record, version).ok);
  }
}

TEST(TableRecord, LinetypeDashesAndTheirStringsArea) {
  // Shape flag 2 marks a text dash, which from R2007 makes the builder write a 512-byte strings
  // area. Flag 4 marks a shape dash.
  const LinetypeDash text{3, 0.1, -0.05, 0.5, 1.5707963267948966, 2};
  const LinetypeDash shape{132, 0, 0, 1, 0, 4};
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::LinetypeSpec plain;
    plain.description = "- - -";
    plain.patternLength = 0.75;
    plain.dashes = {{0.5, {}, 0}, {-0.25, {}, 0}, {0.0, {}, 0}};
    const DecodedTableRecord p = decoded(testing::linetypeRecord(0x40, "Dashed", version, plain), version);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.kind, tablekind::linetype);
    EXPECT_EQ(p.description, "- - -");
    EXPECT_EQ(p.patternLength, 0.75);
    EXPECT_EQ(p.dashLengths, (std::vector<double>{0.5, -0.25, 0.0}));
    // No plain dash has flag 2, so from R2007 no strings area is written at all, while earlier
    // releases always carry 256 bytes.
    EXPECT_EQ(p.stringsArea.size(), version >= DwgVersion::R2007 ? 0u : 256u);
    EXPECT_EQ(p.shapeStyleHandles, (std::vector<std::uint64_t>{0, 0, 0}));

    testing::LinetypeSpec fence;
    fence.dashes = {{0.5, text, 0x52}, {0.25, shape, 0x51}};
    // Index 3 puts "GAS" at byte 6 as UTF-16 from R2007, or at byte 3 one byte per character
    // before. The whole area must come back byte for byte.
    fence.stringsArea = testing::stringsAreaWith(version, 3, "GAS");
    const DecodedTableRecord f = decoded(testing::linetypeRecord(0x41, "Fence", version, fence), version);
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.dashes.size(), 2u);
    EXPECT_EQ(f.dashes[0].shapeCode, 3);
    EXPECT_EQ(f.dashes[0].xOffset, 0.1);
    EXPECT_EQ(f.dashes[0].yOffset, -0.05);
    EXPECT_EQ(f.dashes[0].scale, 0.5);
    EXPECT_EQ(f.dashes[0].rotation, 1.5707963267948966);
    EXPECT_EQ(f.dashes[0].shapeFlags, 2);
    EXPECT_EQ(f.dashes[1].shapeCode, 132);
    EXPECT_EQ(f.stringsArea, fence.stringsArea);
    EXPECT_EQ(f.stringsArea.size(), version >= DwgVersion::R2007 ? 512u : 256u);
    EXPECT_EQ(f.shapeStyleHandles, (std::vector<std::uint64_t>{0x52, 0x51}));
  }
}

TEST(TableRecord, DashStylesNeedAReferencePerDash) {
  using testing::DashSpec;
  testing::LinetypeSpec spec;
  const DashSpec shape{0.5, {7, 0, 0, 1, 0, 4}, 0x51};
  spec.dashes = {shape, shape, shape};
  // The three dashes each have a style, but no style reference is written. Decoding must still
  // succeed and keep no style handles at all rather than guess.
  spec.writeStyles = false;
  const DecodedTableRecord r = decoded(testing::linetypeRecord(0x41, "Short", DwgVersion::R2004, spec), DwgVersion::R2004);
  ASSERT_TRUE(r.ok);  // the list holds owner and external block only: two references for three dashes
  EXPECT_TRUE(r.shapeStyleHandles.empty());
}

TEST(TableRecord, ADashCountTheRecordCannotHoldIsRefused) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2010}) {
    ObjectWriter w = testing::writerFor(version);
    testing::writeTableEntryStart(w, 0x40, "Lying", version, 4);
    testing::writeObjectText(w, version, "");
    w.data.writeBitDouble(1);
    w.data.writeBits('A', 8);
    w.data.writeBits(200, 8);  // dashes claimed; one follows
    w.data.writeBitDouble(1);
    w.data.writeBitShort(0);
    w.data.writeRawDouble(0);
    w.data.writeRawDouble(0);
    w.data.writeBitDouble(1);
    w.data.writeBitDouble(0);
    w.data.writeBitShort(0);
    w.handles.writeHandle(5, 0);
    // Two hundred dashes cannot fit in what follows, so the count is refused instead of read past
    // the record's data.
    EXPECT_FALSE(decoded(testing::recordBytes(w, 57, version), version).ok);
  }
}

TEST(TableRecord, OtherObjectsAreNoTableRecords) {
  const Bytes record = testing::appIdRecord(0x11, "ACAD", DwgVersion::R2004);
  const DecodedTableRecord r = decoded(record, DwgVersion::R2004);
  // A registered-application record, type 67, is not one of the kinds `decodeTableRecord` handles.
  // It fails with kind `none` but still reports the type it read; four zero bytes report type 0.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.kind, tablekind::none);
  EXPECT_EQ(r.type, 67);
  EXPECT_EQ(decoded(Bytes(4, 0), DwgVersion::R2004).type, 0);
}

TEST(AppId, HandleAndNameInEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    const Bytes record = testing::appIdRecord(0x11, "ACAD", version);
    std::uint64_t handle = 0;
    std::string name;
    EXPECT_TRUE(decodeAppId(record.data(), record.size(), 0, version, handle, name));
    EXPECT_EQ(handle, 0x11u);
    EXPECT_EQ(name, "ACAD");
    const Bytes layer = testing::layerRecordOf(0x31, "L", version, {});
    // The same call must refuse a layer record and an application record with an empty name, even
    // though both parse as table entries.
    EXPECT_FALSE(decodeAppId(layer.data(), layer.size(), 0, version, handle, name));
    const Bytes unnamed = testing::appIdRecord(0x12, "", version);
    EXPECT_FALSE(decodeAppId(unnamed.data(), unnamed.size(), 0, version, handle, name));
  }
}

TEST(LayerHandles, LinetypeAndMaterialByPosition) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    testing::LayerSpec spec;
    spec.linetype = 0x40;
    spec.material = 0x90;
    // Two reactors and one extended-data entry come before the handles, so the reader must skip
    // them to find the linetype by position.
    spec.reactors = 2;
    spec.eed = {testing::eedOf(0x12, {0x46, 0x07, 0x00})};
    const Bytes record = testing::layerRecordOf(0x31, "L", version, spec);
    const LayerRefs refs = readLayerHandles(record.data(), record.size(), 0, version);
    EXPECT_EQ(refs.linetype, 0x40u);
    // The material reference exists only from R2007; earlier releases must report 0 rather than
    // reuse the next handle.
    EXPECT_EQ(refs.material, version >= DwgVersion::R2007 ? 0x90u : 0u);
    ASSERT_EQ(refs.eed.size(), 1u);
    EXPECT_EQ(refs.eed[0].appHandle, 0x12u);
    const Bytes block = testing::blockRecord(0x25, "B", version);
    // A block header's handles have a different layout, and the reader finds no linetype there.
    EXPECT_EQ(readLayerHandles(block.data(), block.size(), 0, version).linetype, 0u);
  }
}

// ---- Dimension styles ----

TEST(DimStyle, VariablesOfEachRelease) {
  const struct {
    DwgVersion version;
    std::size_t count;
  } cases[] = {{DwgVersion::R2000, 57}, {DwgVersion::R2004, 57}, {DwgVersion::R2007, 63},
               {DwgVersion::R2010, 66}, {DwgVersion::R2013, 66}, {DwgVersion::R2018, 66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(versionName(c.version));
    testing::DimStyleSpec spec;
    spec.post = "<> mm";
    spec.altPost = "[] in";
    const DecodedTableRecord r = decoded(testing::dimStyleRecord(0x60, "ISO", c.version, spec), c.version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.kind, tablekind::dimStyle);
    EXPECT_EQ(r.dimPost, "<> mm");
    EXPECT_EQ(r.dimAPost, "[] in");
    EXPECT_EQ(r.values.size(), c.count);
    const auto& variables = testing::dimStyleVariables();
    for (std::size_t i = 0; i < variables.size(); ++i) {
      const testing::DimVariableSpec& v = variables[i];
      SCOPED_TRACE(v.name);
      const auto found = r.values.find(v.name);
      if (!testing::storesDimVariable(v, c.version)) {
        EXPECT_EQ(found, r.values.end());
        continue;
      }
      ASSERT_NE(found, r.values.end());
      // Each variable is checked against its position: doubles read i + 0.25, bits i % 2, shorts
      // i. Colours are written in index form from R2004, so they must also decode to i.
      EXPECT_EQ(found->second, testing::dimTestValue(i, v.kind));
    }
  }
}

TEST(DimStyle, ColoursByForm) {
  const struct {
    DwgVersion version;
    std::uint32_t stored;
    double value;
  } cases[] = {{DwgVersion::R2000, 0, 0.0},
               {DwgVersion::R2000, 256, 256.0},
               {DwgVersion::R2004, 0xC0000000, 256.0},
               {DwgVersion::R2004, 0xC1000000, 0.0},
               {DwgVersion::R2010, 0xC2010203, 0x1010203},
               {DwgVersion::R2010, 0xC3000042, 0x42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    testing::DimStyleSpec spec;
    spec.colours["DIMCLRT"] = c.stored;
    const DecodedTableRecord r = decoded(testing::dimStyleRecord(0x60, "S", c.version, spec), c.version);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.values.at("DIMCLRT"), c.value);
  }
}

TEST(DimStyle, RecordHandlesFromR2007OnlyWithTenReferences) {
  testing::DimStyleSpec spec;
  spec.handles = {0x52, 0x26, 0x27, 0x28, 0x29, 0x40, 0x41, 0x42};
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    const DecodedTableRecord r = decoded(testing::dimStyleRecord(0x60, "S", version, spec), version);
    ASSERT_TRUE(r.ok);
    const bool later = version >= DwgVersion::R2007;
    // Before R2007 the builder writes only five references, and the decoded record keeps none of
    // them; from R2007 the full eight let it fill all five.
    EXPECT_EQ(r.textStyleHandle, later ? 0x52u : 0u);
    EXPECT_EQ(r.leaderBlockHandle, later ? 0x26u : 0u);
    EXPECT_EQ(r.arrowBlockHandle, later ? 0x27u : 0u);
    EXPECT_EQ(r.arrowBlock1Handle, later ? 0x28u : 0u);
    EXPECT_EQ(r.arrowBlock2Handle, later ? 0x29u : 0u);
  }
  // Nine references: the record keeps none, the handle reader finds them by place.
  spec.handleCount = 7;
  // Owner, external block and seven of the eight make nine references. The decoded record then
  // keeps no handles, while `readDimStyleHandles` still takes the first five by position.
  const Bytes nine = testing::dimStyleRecord(0x60, "S", DwgVersion::R2007, spec);
  EXPECT_EQ(decoded(nine, DwgVersion::R2007).textStyleHandle, 0u);
  const DimStyleRefs refs = readDimStyleHandles(nine.data(), nine.size(), 0, DwgVersion::R2007);
  EXPECT_TRUE(refs.ok);
  EXPECT_EQ(refs.textStyle, 0x52u);
  EXPECT_EQ(refs.arrowBlock2, 0x29u);
  EXPECT_EQ(refs.linetype, 0u);  // fewer than eight after the links
}

TEST(DimStyle, HandlesByPlaceAfterTheLinks) {
  testing::DimStyleSpec spec;
  spec.handles = {0x52, 0x26, 0x27, 0x28, 0x29, 0x40, 0x41, 0x42};
  spec.eed = {testing::eedOf(0x14, {0x46, 0x01, 0x00})};
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    const Bytes record = testing::dimStyleRecord(0x60, "S", version, spec);
    const DimStyleRefs refs = readDimStyleHandles(record.data(), record.size(), 0, version);
    ASSERT_TRUE(refs.ok);
    EXPECT_EQ(refs.textStyle, 0x52u);
    EXPECT_EQ(refs.leaderBlock, 0x26u);
    EXPECT_EQ(refs.arrowBlock, 0x27u);
    EXPECT_EQ(refs.arrowBlock1, 0x28u);
    EXPECT_EQ(refs.arrowBlock2, 0x29u);
    const bool later = version >= DwgVersion::R2007;
    // The three linetype references exist only from R2007, so earlier releases must read 0 even
    // though the spec holds them.
    EXPECT_EQ(refs.linetype, later ? 0x40u : 0u);
    EXPECT_EQ(refs.extLinetype1, later ? 0x41u : 0u);
    EXPECT_EQ(refs.extLinetype2, later ? 0x42u : 0u);
    ASSERT_EQ(refs.eed.size(), 1u);
    EXPECT_EQ(refs.eed[0].appHandle, 0x14u);
  }
  spec.handleCount = 4;
  const Bytes shortList = testing::dimStyleRecord(0x60, "S", DwgVersion::R2010, spec);
  // Only four references follow the links, too few for the five fixed ones, so the reader must
  // fail; a layer record must fail the same way.
  EXPECT_FALSE(readDimStyleHandles(shortList.data(), shortList.size(), 0, DwgVersion::R2010).ok);
  const Bytes layer = testing::layerRecordOf(0x31, "L", DwgVersion::R2010, {});
  EXPECT_FALSE(readDimStyleHandles(layer.data(), layer.size(), 0, DwgVersion::R2010).ok);
}

}  // namespace table_record_decoders_test
}  // namespace kdraw::dwg
