/*
 * Exercises the DXF readers for solids, bodies, regions, images and wipeouts, and checks the kind
 * numbers, defaults and deep copies of those and the view entity classes. Each reader test builds
 * group-code text with acisDxfText and parses it through readAcisTestEntity. It then checks the
 * decoded fields and also which pair the reader left unconsumed. historyHandles() is state shared
 * across tests, so the tests that inspect it clear it first.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/dxf_acis_entities.hpp"
#include "torv/dwg/raster_entities.hpp"
#include "torv/dwg/view_entities.hpp"

namespace kdraw {
namespace {

// Emits each pair as two lines, the group code and then its value, so {{5, "1A"}, {0, "EOF"}}
// becomes "5\n1A\n0\nEOF\n"; values are copied as given, so SAT payloads must already be encoded.
std::string acisDxfText(std::initializer_list<std::pair<int, const char*>> pairs) {
  std::string text;
  for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
  return text;
}

// The text as stored in DXF: the decoding is its own inverse.
std::string encodedSat(const std::string& plain) { return decodeDxfSatText(plain); }

// Runs one reader over the text, then asks for one more pair: hasNext and next show what the
// reader left in the stream, which tells whether it stopped before a following group 0 or used up
// everything.
template <class Read>
auto readAcisTestEntity(const std::string& text, Read read, DxfPair& next, bool& hasNext) {
  std::istringstream in(text);
  DxfPairReader reader(in);
  auto entity = read(reader);
  hasNext = reader.next(next);
  return entity;
}

// "!" and "~" swap while a blank stays a blank, and decoding twice returns the input, which is
// what lets encodedSat reuse the decoder.
TEST(DxfSatText, MapsPrintableCharactersAndLeavesBlanks) {
  EXPECT_EQ(decodeDxfSatText("!"), "~");
  EXPECT_EQ(decodeDxfSatText("~"), "!");
  EXPECT_EQ(decodeDxfSatText(" "), " ");
  EXPECT_EQ(decodeDxfSatText(decodeDxfSatText("body $-1 #")), "body $-1 #");
}

// Group 3 pieces accumulate and group 1 closes the line, so abc, def and ghi give one line; group
// 5 is parsed as hex, and group 350 is stored in historyHandles() keyed by that handle.
TEST(DxfSolid3d, JoinsPiecesIntoOneLineAndRecordsItsHistoryNode) {
  historyHandles().clear();
  const std::string abc = encodedSat("abc"), def = encodedSat("def"), ghi = encodedSat("ghi");
  DxfPair next;
  bool hasNext = false;
  const auto solid = readAcisTestEntity(
      acisDxfText({{5, "1A"}, {3, abc.c_str()}, {3, def.c_str()}, {1, ghi.c_str()}, {350, "2F"}, {0, "EOF"}}),
      readDxfSolid3d, next, hasNext);
  ASSERT_EQ(solid->satLines, std::vector<std::string>{"abcdefghi"});
  EXPECT_EQ(solid->handle, 0x1Au);
  ASSERT_EQ(historyHandles().count(0x1A), 1u);
  EXPECT_EQ(historyHandles().at(0x1A), 0x2Fu);
  // The reader stops before group 0 and leaves it for the caller, which starts the next entity
  // from it.
  ASSERT_TRUE(hasNext);
  EXPECT_EQ(next.code, 0);
  EXPECT_EQ(next.value, "EOF");
  historyHandles().clear();
}

// Here group 1 closes "x 1" first; the later group 3 pieces have no group 1 after them but are
// still flushed as a final line rather than lost, and with the text used up no pair remains.
TEST(DxfSolid3d, TrailingPiecesBecomeTheLastLine) {
  const std::string a = encodedSat("x 1"), b = encodedSat("y"), c = encodedSat("z #");
  DxfPair next;
  bool hasNext = false;
  const auto solid = readAcisTestEntity(acisDxfText({{1, a.c_str()}, {3, b.c_str()}, {3, c.c_str()}}),
                                        readDxfSolid3d, next, hasNext);
  EXPECT_EQ(solid->satLines, (std::vector<std::string>{"x 1", "yz #"}));
  EXPECT_FALSE(hasNext);
}

// A 350 group with no handle read before it leaves historyHandles() empty, as there is no key to
// file it under.
TEST(DxfSolid3d, WithoutHandleRecordsNoHistory) {
  historyHandles().clear();
  DxfPair next;
  bool hasNext = false;
  (void)readAcisTestEntity(acisDxfText({{350, "2F"}}), readDxfSolid3d, next, hasNext);
  EXPECT_TRUE(historyHandles().empty());
}

// Group 70 gives the modeler version, and the guid ends as the group 2 that comes after 290, not
// the earlier "{early}"; a body's 350 group, unlike a solid's, adds nothing to historyHandles().
TEST(DxfBody, ReadsVersionAndGuidButRecordsNoHistory) {
  historyHandles().clear();
  DxfPair next;
  bool hasNext = false;
  const auto body = readAcisTestEntity(
      acisDxfText({{5, "1B"}, {70, "2"}, {2, "{early}"}, {290, "1"}, {2, "{G}"}, {350, "2F"}}), readDxfBody, next,
      hasNext);
  EXPECT_EQ(body->kind(), entitykind::body);
  EXPECT_EQ(body->modelerVersion, 2);
  EXPECT_EQ(body->guid, "{G}");
  EXPECT_TRUE(historyHandles().empty());
  // A region keeps this non-ASCII byte in satLines exactly as it arrived.
  const auto region = readAcisTestEntity(acisDxfText({{1, "\x8c"}}), readDxfRegion, next, hasNext);
  EXPECT_EQ(region->kind(), entitykind::region);
  EXPECT_EQ(region->satLines, std::vector<std::string>{"\x8c"});
}

// One image clip case: the group 71 value, the group 14/24 vertices to feed in, and how many
// vertices clipBoundary must keep.
struct ClipCase {
  const char* clipType;
  std::vector<std::pair<const char*, const char*>> vertices;
  std::size_t kept;
};

TEST(DxfImage, HoldsAPolygonalBoundaryOpen) {
  // Type 2 drops a final vertex equal to the first, so 4 becomes 3; type 1 keeps all four; a
  // closed ring of only three vertices keeps its closing copy; a last vertex that differs from the
  // first is kept.
  const std::vector<ClipCase> cases{
      {"2", {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "0"}}, 3},
      {"1", {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "0"}}, 4},
      {"2", {{"0", "0"}, {"10", "0"}, {"0", "0"}}, 3},
      {"2", {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "1"}}, 4},
      // Only one closing copy goes.
      {"2", {{"0", "0"}, {"10", "0"}, {"10", "10"}, {"0", "0"}, {"0", "0"}}, 4},
  };
  for (const auto& c : cases) {
    // Group 340 (a hex handle) and group 71 come first, then one 14/24 pair per vertex.
    std::string text = acisDxfText({{340, "3C"}, {71, c.clipType}});
    for (const auto& [x, y] : c.vertices) text += acisDxfText({{14, x}, {24, y}});
    DxfPair next;
    bool hasNext = false;
    const auto image = readAcisTestEntity(text, readDxfImage, next, hasNext);
    EXPECT_EQ(image->imageDefHandle, 0x3Cu);
    ASSERT_EQ(image->clipBoundary.size(), c.kept) << c.clipType << " " << c.vertices.size();
    // The second vertex has x = 10 in every case, so whatever is dropped, the remaining vertices
    // keep their order.
    EXPECT_EQ(image->clipBoundary[1].x, 10.0);
  }
}

// Wipeout defaults to clip type 2, so even without a group 71 the four vertices, whose last
// repeats the first, are cut to three; group 22 sets the v vector's y, and the final group 0 is
// left unread.
TEST(DxfWipeout, ReadsItsGroupsAndDropsTheClosingVertex) {
  DxfPair next;
  bool hasNext = false;
  const auto wipeout = readAcisTestEntity(
      acisDxfText({{10, "1"}, {20, "2"}, {30, "3"}, {11, "0.5"}, {22, "0.25"}, {13, "640"}, {23, "480"},
                   {280, "1"}, {281, "60"}, {282, "40"}, {283, "10"}, {290, "1"}, {70, "7"}, {14, "-0.5"},
                   {24, "-0.5"}, {14, "1"}, {24, "0"}, {14, "0"}, {24, "1"}, {14, "-0.5"}, {24, "-0.5"}, {0, "X"}}),
      readDxfWipeout, next, hasNext);
  EXPECT_EQ(wipeout->kind(), entitykind::wipeout);
  EXPECT_EQ(wipeout->insertionPoint.z, 3.0);
  EXPECT_EQ(wipeout->uVector.x, 0.5);
  EXPECT_EQ(wipeout->vVector.y, 0.25);
  EXPECT_EQ(wipeout->imageSize.y, 480.0);
  EXPECT_TRUE(wipeout->clipping);
  EXPECT_EQ(wipeout->brightness, 60);
  EXPECT_EQ(wipeout->contrast, 40);
  EXPECT_EQ(wipeout->fade, 10);
  EXPECT_TRUE(wipeout->clipInverted);
  EXPECT_EQ(wipeout->displayFlags, 7);
  EXPECT_EQ(wipeout->clipBoundary.size(), 3u);
  EXPECT_TRUE(hasNext);
}

// Pins the numeric kind of each entity class, so any renumbering fails here.
TEST(AcisRasterViewEntities, ReportTheirKinds) {
  EXPECT_EQ(WipeoutEntity().kind(), 22);
  EXPECT_EQ(ImageEntity().kind(), 23);
  EXPECT_EQ(RegionEntity().kind(), 24);
  EXPECT_EQ(ViewportEntity().kind(), 27);
  EXPECT_EQ(Solid3DEntity().kind(), 29);
  EXPECT_EQ(BodyEntity().kind(), 30);
  EXPECT_EQ(SurfaceEntity().kind(), 32);
  EXPECT_EQ(LightEntity().kind(), 33);
  EXPECT_EQ(SectionEntity().kind(), 34);
}

// Pins the defaults of freshly built entities: SurfaceProperty's matrix starts as identity,
// checked by its last element 1 and an off-diagonal 0; images default to clip type 1 and wipeouts
// to 2; a solid has no history until one is set.
TEST(AcisRasterViewEntities, DefaultsThatMatter) {
  const LightEntity light;
  EXPECT_EQ(light.lightType, 2);
  EXPECT_EQ(light.intensity, 1.0);
  EXPECT_EQ(light.color, 0xC2FFFFFFu);
  EXPECT_EQ(light.hotspotAngle, 0.7853981633974483);
  EXPECT_EQ(light.falloffAngle, 0.8726646259971648);
  EXPECT_TRUE(light.castShadows);
  EXPECT_EQ(light.shadowMapSize, 256);
  const SurfaceEntity surface;
  EXPECT_EQ(surface.surfaceClass, "SURFACE");
  EXPECT_EQ(surface.uIsolines, 6);
  EXPECT_EQ(surface.vIsolines, 6);
  EXPECT_TRUE(surface.properties.empty());
  EXPECT_EQ(surface.modelerVersion, 1);
  EXPECT_EQ(SurfaceProperty().matrix[15], 1.0);
  EXPECT_EQ(SurfaceProperty().matrix[1], 0.0);
  EXPECT_EQ(SectionEntity().indicatorColor, 0xC3000009u);
  EXPECT_EQ(ImageEntity().clipBoundaryType, 1);
  EXPECT_EQ(WipeoutEntity().clipBoundaryType, 2);
  const ViewportEntity viewport;
  EXPECT_TRUE(viewport.on);
  EXPECT_EQ(viewport.status, 1);
  EXPECT_EQ(viewport.lensLength, 50.0);
  EXPECT_FALSE(Solid3DEntity().history.has_value());
}

// clone() must deep-copy: later changes to the original's vectors, strings and nested byte chunks
// must leave the copy untouched.
TEST(AcisRasterViewEntities, ClonesOwnTheirData) {
  Solid3DEntity solid;
  solid.handle = 0x40;
  solid.satLines = {"a", "b"};
  solid.history.emplace();
  solid.history->className = "ACSH_BOX_CLASS";
  solid.history->primitiveValues = {1, 2, 3};
  const auto copy = solid.clone();
  auto* cloned = dynamic_cast<Solid3DEntity*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->handle, 0x40u);
  ASSERT_TRUE(cloned->history.has_value());
  // Different addresses show that the optional history was copied into the clone, not shared with
  // the original.
  EXPECT_NE(&*cloned->history, &*solid.history);
  solid.history->primitiveValues[0] = 9;
  solid.satLines[0] = "changed";
  EXPECT_EQ(cloned->history->className, "ACSH_BOX_CLASS");
  EXPECT_EQ(cloned->history->primitiveValues, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(cloned->satLines[0], "a");

  SurfaceEntity surface;
  surface.properties.resize(1);
  surface.properties[0].chunks.push_back({7, 12, {1, 2}});
  const auto surfaceCopy = surface.clone();
  surface.properties[0].chunks[0].bytes[0] = 9;
  EXPECT_EQ(dynamic_cast<SurfaceEntity&>(*surfaceCopy).properties[0].chunks[0].bytes[0], 1);

  LightEntity light;
  light.extensionRecords.push_back({"ADSK_XREC", {}});
  const auto lightCopy = light.clone();
  light.extensionRecords[0].name = "x";
  EXPECT_EQ(dynamic_cast<LightEntity&>(*lightCopy).extensionRecords[0].name, "ADSK_XREC");

  SectionEntity section;
  section.vertices.push_back({1, 2, 3});
  const auto sectionCopy = section.clone();
  section.vertices[0].x = 5;
  EXPECT_EQ(dynamic_cast<SectionEntity&>(*sectionCopy).vertices[0].x, 1.0);
}

}  // namespace
}  // namespace kdraw
