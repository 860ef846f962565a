/*
 * Checks how ACIS model data in DXF entity groups becomes solid and surface entities: line
 * decoding, joining SAT text from code 1 and 3 pieces, the handle and braced GUID of a model kept
 * in the ACDSDATA section, the modeller version, surface isolines and per-class fields, and the
 * linetype scale. The later tests write whole DXF text with DxfTextWriter, load it, and check that
 * binary records in ACDSDATA attach as sab bytes to the solid whose handle they name.
 * dxfFiveFileWithData, dxfFiveLoadedModel and dxfFiveRecord build that file and pull the model
 * back out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_acis.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/solid3d.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// A braced GUID used as the model's identifier; ModelInTheDataSection cuts or extends it to get
// forms that must be refused.
constexpr const char* kDxfFiveGuid = "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}";

// Builds a group pair whose third field is the count of trailing blanks the reader keeps after
// decoding, as the gh line in ContinuationPieces shows.
GroupCodePair dxfFivePair(std::int32_t code, std::string value, std::int32_t blanks = 0) {
  return GroupCodePair{code, std::move(value), blanks, {}};
}

TEST(DxfFiveAcis, DecodingIsItsOwnInverseAndLeavesBlanks) {
  // Each letter and the two marks map to another character while the blank passes unchanged; the
  // second check shows that decoding twice gives back the text, including bytes outside the
  // printable range.
  EXPECT_EQ(decodeAcisLine("ab c~!"), ">= <!~");
  const std::string text = "body $-1 -1 #\x7f\x80 end";
  EXPECT_EQ(decodeAcisLine(decodeAcisLine(text)), text);
}

TEST(DxfFiveAcis, ContinuationPiecesStandBeforeTheirLine) {
  // Code 3 pieces gather until a code 1 line and are joined in front of it, each piece decoded on
  // its own; a trailing code 3 with no line after it, lost, is dropped.
  const auto read = readAcisEntity({dxfFivePair(3, "ab"), dxfFivePair(3, "cd"), dxfFivePair(1, "ef"),
                                    dxfFivePair(1, "gh", 2), dxfFivePair(3, "lost")},
                                   engine::SolidKind::Body);
  ASSERT_NE(read.entity, nullptr);
  const auto& solid = dynamic_cast<const engine::Solid3DEntity&>(*read.entity);
  EXPECT_EQ(solid.sat, (std::vector<std::string>{decodeAcisLine("ab") + decodeAcisLine("cd") + decodeAcisLine("ef"),
                                                 decodeAcisLine("gh") + "  "}));
  EXPECT_EQ(solid.kind, engine::SolidKind::Body);
  // There is no code 5 group, so no handle is reported.
  EXPECT_TRUE(read.handle.empty());
}

TEST(DxfFiveAcis, ModelInTheDataSectionReturnsTheHandleAndKeepsABracedGuid) {
  struct Case {
    std::vector<GroupCodePair> pairs;
    bool entity;
    std::string handle;
    std::string guid;
  };
  // The GUID without its opening brace, 37 characters long.
  const std::string guid37 = std::string(kDxfFiveGuid).substr(1);
  // Only 290 set to 1 with an exactly braced GUID keeps the GUID; 290 of 0, a missing brace or an
  // extra character still give an entity with an empty GUID, and with no 290 and no SAT lines no
  // entity is made and no handle returned.
  const std::vector<Case> cases = {
      {{dxfFivePair(5, "1A"), dxfFivePair(290, "1"), dxfFivePair(2, kDxfFiveGuid)}, true, "1A", kDxfFiveGuid},
      {{dxfFivePair(5, "1A"), dxfFivePair(290, "0"), dxfFivePair(2, kDxfFiveGuid)}, true, "1A", ""},
      {{dxfFivePair(5, "1A"), dxfFivePair(290, "1"), dxfFivePair(2, guid37)}, true, "1A", ""},
      {{dxfFivePair(5, "1A"), dxfFivePair(290, "1"), dxfFivePair(2, std::string(kDxfFiveGuid) + "x")}, true, "1A", ""},
      {{dxfFivePair(5, "1A"), dxfFivePair(2, kDxfFiveGuid)}, false, "", ""},
  };
  for (const Case& c : cases) {
    const auto read = readAcisEntity(c.pairs, engine::SolidKind::Solid3D);
    ASSERT_EQ(read.entity != nullptr, c.entity);
    EXPECT_EQ(read.handle, c.handle);
    if (!read.entity) continue;
    const auto& solid = dynamic_cast<const engine::Solid3DEntity&>(*read.entity);
    EXPECT_EQ(solid.guid, c.guid);
    // A model waiting in the data section has neither SAT text nor binary bytes yet.
    EXPECT_TRUE(solid.sat.empty() && solid.sab.empty());
  }
}

TEST(DxfFiveAcis, VersionFromGroupSeventyWhenItReads) {
  // An unparsable 70 leaves the version at 1; a blank before 7 still parses.
  const auto read = readAcisEntity({dxfFivePair(70, "x"), dxfFivePair(1, "a")}, engine::SolidKind::Solid3D);
  EXPECT_EQ(dynamic_cast<const engine::Solid3DEntity&>(*read.entity).modelerVersion, 1);
  const auto seven = readAcisEntity({dxfFivePair(70, " 7"), dxfFivePair(1, "a")}, engine::SolidKind::Solid3D);
  EXPECT_EQ(dynamic_cast<const engine::Solid3DEntity&>(*seven.entity).modelerVersion, 7);
}

TEST(DxfFiveSurface, IsolinesFieldsAndBinaryItemsFollowTheLayout) {
  // The 71 before the AcDbSurface marker is ignored; after it 71 and 72 give u and v, and after
  // the class marker the groups fill the fields of surfaceFieldLayout in order.
  const std::vector<GroupCodePair> pairs = {
      dxfFivePair(71, "9"),  dxfFivePair(100, "AcDbSurface"), dxfFivePair(71, "4"),  dxfFivePair(72, "8"),
      dxfFivePair(100, "AcDbRevolvedSurface"), dxfFivePair(90, "1"), dxfFivePair(90, "12"), dxfFivePair(310, "ABC"),
      dxfFivePair(10, "1"), dxfFivePair(20, "2"), dxfFivePair(11, "3"), dxfFivePair(21, "4"), dxfFivePair(31, "5"),
      dxfFivePair(40, "2.5"), dxfFivePair(1001, "APP"), dxfFivePair(41, "9")};
  const engine::SurfaceData data = readSurfaceData(pairs, "REVOLVEDSURFACE");
  EXPECT_EQ(data.className, "REVOLVEDSURFACE");
  EXPECT_EQ(data.u, 4);
  EXPECT_EQ(data.v, 8);
  ASSERT_EQ(data.fields.size(), engine::surfaceFieldLayout("REVOLVEDSURFACE").size());
  ASSERT_EQ(data.fields[0].curves.size(), 1u);
  EXPECT_EQ(data.fields[0].curves[0].type, 1);
  EXPECT_EQ(data.fields[0].curves[0].bits, 12);
  // Twelve bits need two bytes; ABC fills the first with 0xAB, the unpaired C adds nothing and the
  // second byte stays zero.
  EXPECT_EQ(data.fields[0].curves[0].data, (std::vector<std::uint8_t>{0xAB, 0x00}));
  EXPECT_EQ(data.fields[1].p, (math::Vector3{0, 0, 0}));  // x and y, then another code: dropped
  EXPECT_EQ(data.fields[2].p, (math::Vector3{3, 4, 5}));
  EXPECT_EQ(data.fields[3].d, 2.5);
  EXPECT_EQ(data.fields[4].d, 0);  // after the extended data nothing is read
}

TEST(DxfFiveSurface, UnknownClassAndNoIsolinesKeepDefaults) {
  // With no 71 or 72 after the marker u and v keep 6, and a class without a layout gets no fields.
  const engine::SurfaceData data = readSurfaceData({dxfFivePair(100, "AcDbSurface")}, "PLANESURFACE");
  EXPECT_EQ(data.u, 6);
  EXPECT_EQ(data.v, 6);
  EXPECT_TRUE(data.fields.empty());
}

TEST(DxfFiveSurface, ABitCountBeyondTheFileRejectsTheLoad) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "REVOLVEDSURFACE").pair(5, "2B").pair(1, "abc").pair(100, "AcDbSurface");
  // A bit count of the largest int32 cannot fit in the input, so the whole load fails with a
  // message naming the count.
  entities.pair(100, "AcDbRevolvedSurface").pair(90, 1).pair(90, 2147483647);
  // DxfFourLoad returns the failure text, empty on success.
  const std::string failure = DxfFourLoad(drawing, entities);
  EXPECT_NE(failure.find("a surface's binary data of 2147483647 bits is larger than the file."), std::string::npos)
      << failure;
}

TEST(DxfFiveSurface, SurfaceEntityGetsItsModelAndData) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // Code 1 gives model text, so the load makes a Solid3DEntity of kind Surface carrying the class
  // name of its 0 group.
  entities.pair(0, "EXTRUDEDSURFACE").pair(5, "2B").pair(8, "0").pair(1, "abc").pair(100, "AcDbSurface");
  entities.pair(71, 3).pair(72, 5);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  const auto& surface = dynamic_cast<const engine::Solid3DEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(surface.kind, engine::SolidKind::Surface);
  EXPECT_EQ(surface.surface.className, "EXTRUDEDSURFACE");
  EXPECT_EQ(surface.surface.u, 3);
  EXPECT_EQ(surface.surface.v, 5);
}

TEST(DxfFiveSurface, LinetypeScaleFromBeforeTheModellerData) {
  // Only 48 groups before the AcDbModelerGeometry marker count: the later 3 is ignored, the
  // unparsable x does not replace 2, and with no parsable value the scale is 1.
  EXPECT_EQ(surfaceLinetypeScale({dxfFivePair(48, "2"), dxfFivePair(48, "x"), dxfFivePair(100, "AcDbModelerGeometry"),
                                  dxfFivePair(48, "3")}),
            2);
  EXPECT_EQ(surfaceLinetypeScale({dxfFivePair(48, "x")}), 1);
}

// A solid whose model waits in the data section, then that section.
std::string dxfFiveFileWithData(const std::string& solidHandle, const DxfTextWriter& records) {
  DxfTextWriter text;
  // The solid has the marker, 290 of 1 and the braced GUID but no SAT lines, so its model must
  // come from ACDSDATA.
  text.section("ENTITIES").pair(0, "3DSOLID").pair(5, solidHandle).pair(100, "AcDbModelerGeometry");
  text.pair(290, 1).pair(2, kDxfFiveGuid).endSection();
  // The ACDSDATA header and a schema named AcDb3DSolid_ASM_Data precede the records appended
  // below; the section and file are closed after them.
  text.section("ACDSDATA").pair(70, 2).pair(0, "ACDSSCHEMA").pair(90, 0).pair(1, "AcDb3DSolid_ASM_Data");
  return text.text() + records.text() + DxfTextWriter().endSection().endOfFile().text();
}

std::vector<std::uint8_t> dxfFiveLoadedModel(const std::string& solidHandle, const DxfTextWriter& records) {
  engine::Drawing drawing;
  const std::string text = dxfFiveFileWithData(solidHandle, records);
  std::istringstream in(text);
  // Loads the whole text from a stream of known size and expects no error text.
  EXPECT_EQ(loadDxfStream(drawing, in, text.size(), {}), "");
  // Anything but exactly one entity is reported as a failure and gives empty bytes, so the
  // caller's comparison still runs.
  if (drawing.entities().size() != 1) {
    ADD_FAILURE() << "no solid";
    return {};
  }
  const auto& solid = dynamic_cast<const engine::Solid3DEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(solid.guid, kDxfFiveGuid);
  EXPECT_TRUE(solid.sat.empty());
  // The attached binary model, empty when no record matched.
  return solid.sab;
}

void dxfFiveRecord(DxfTextWriter& out, const char* handle, std::vector<const char*> hexLines, bool asmFirst = true) {
  // The 320 group carries the handle of the solid this record belongs to.
  out.pair(0, "ACDSRECORD").pair(90, 1).pair(2, "AcDbDs::ID").pair(280, 10).pair(320, handle);
  // With asmFirst the ASM_Data marker and its 280 and 94 groups precede the hex lines; otherwise
  // the marker follows them, and RecordsAttach shows such bytes are not attached.
  if (asmFirst) out.pair(2, "ASM_Data").pair(280, 15).pair(94, 2);
  for (const char* line : hexLines) out.pair(310, line);
  if (!asmFirst) out.pair(2, "ASM_Data");
}

// Same as above, returning a fresh writer holding one record.
DxfTextWriter dxfFiveRecord(const char* handle, std::vector<const char*> hexLines, bool asmFirst = true) {
  DxfTextWriter record;
  dxfFiveRecord(record, handle, std::move(hexLines), asmFirst);
  return record;
}

TEST(DxfFiveAcdsData, RecordsAttachByUpperCasedHandle) {
  using Bytes = std::vector<std::uint8_t>;
  // Handles match after upper-casing both sides, so 1a finds 1A and 1a finds 1a, but a leading
  // zero makes 01A a different handle.
  EXPECT_EQ(dxfFiveLoadedModel("1A", dxfFiveRecord("1a", {"0aFF"})), (Bytes{0x0A, 0xFF}));
  EXPECT_EQ(dxfFiveLoadedModel("1a", dxfFiveRecord("1a", {"0aFF"})), (Bytes{0x0A, 0xFF}));
  EXPECT_EQ(dxfFiveLoadedModel("01A", dxfFiveRecord("1a", {"0aFF"})), Bytes{});
  EXPECT_EQ(dxfFiveLoadedModel("1A", dxfFiveRecord("1A", {"0aFF"}, false)), Bytes{});
  // Hex lines are joined: G1 gives 0x01, ABC gives 0xAB with its unpaired C dropped, and the lone
  // 7 adds nothing.
  EXPECT_EQ(dxfFiveLoadedModel("1A", dxfFiveRecord("1A", {"G1", "ABC", "7"})), (Bytes{0x01, 0xAB}));
  DxfTextWriter twice;
  dxfFiveRecord(twice, "1A", {"01"});
  dxfFiveRecord(twice, "1a", {"02"});
  // A second record for the same handle, in other case, replaces the first.
  EXPECT_EQ(dxfFiveLoadedModel("1A", twice), (Bytes{0x02}));
}

TEST(DxfFiveAcdsData, InputEndingInsideARecordStillStoresIt) {
  engine::Drawing drawing;
  DxfTextWriter text;
  // The solid has no GUID, and the text stops right after the record with no section end or
  // end-of-file marker.
  text.section("ENTITIES").pair(0, "3DSOLID").pair(5, "1A").pair(290, 1).endSection().section("ACDSDATA");
  dxfFiveRecord(text, "1A", {"0102"});
  std::istringstream in(text.text());
  EXPECT_EQ(loadDxfStream(drawing, in, text.text().size(), {}), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  EXPECT_EQ(dynamic_cast<const engine::Solid3DEntity&>(*drawing.entities()[0]).sab,
            (std::vector<std::uint8_t>{0x01, 0x02}));
}

}  // namespace
}  // namespace torv::io::dxf
