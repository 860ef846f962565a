/*
 * Tests title blocks. addTitleBlock places a reference to one shared block definition per standard
 * at the frame's inner lower-right corner, with an app record holding the standard and the JSON
 * list of fields the user typed ("fixed"). setTitleField checks the tag before the sheet's block
 * and keeps that list. fillTitleBlocks writes the other fields from a design and the sheet's
 * views. The last test covers how writeTemplates fails.
 */
#include "torv/drawing/title_blocks.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/material.hpp"

namespace torv::kest::drawing {
namespace {

// These are fatal assertions inside a void helper, so they end only this helper and not the
// calling test.
void expectRefused(const core::Result<bool>& result, const std::string& message) {
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).code, core::code::refused);
  EXPECT_EQ(core::errorOf(result).message, message);
}

DrawingFile drawingOf(Standard standard, std::vector<SheetSpec> sheets) {
  auto made = DrawingFile::create(standard, sheets);
  EXPECT_FALSE(core::isError(made));
  return std::move(core::valueOf(made));
}

// Returns null when the sheet is missing or when titleBlockOf finds no recorded reference on it.
engine::BlockReferenceEntity* blockOn(DrawingFile& file, const std::string& sheet) {
  const engine::Layout* layout = file.drawing().layouts.findByName(sheet);
  return layout ? detail::titleBlockOf(*layout) : nullptr;
}

std::string field(const DrawingFile& file, const std::string& sheet, const std::string& tag) {
  const auto fields = titleFields(file, sheet);
  return fields && fields->contains(tag) ? fields->at(tag) : "<none>";
}

// The block stands at the frame corner: (410, 10) for ISO A3 and (419.1, 12.7) for ANSI B. It uses
// the standard's own definition and goes on the annotation layer, which is created with lineweight
// 25. It has 10 attributes; DWGNO is second at (-68.5, 1.5) relative to the insertion, with height
// 5, and the last has height 3.5. The fixed list starts empty.
TEST(TitleBlocks, StandInTheFramesInnerLowerRightCorner) {
  struct Case {
    Standard standard;
    const char* size;
    math::Vector2 at;
    const char* block;
  };
  const Case cases[] = {{Standard::iso, "A3", {410, 10}, "QV_TITLE_ISO"},
                        {Standard::asme, "ANSI B", {419.1, 12.7}, "QV_TITLE_ASME"}};
  for (const Case& c : cases) {
    DrawingFile file = drawingOf(c.standard, {{"Sheet1", c.size, true}});
    ASSERT_FALSE(core::isError(addTitleBlock(file, "Sheet1")));
    const engine::BlockReferenceEntity* block = blockOn(file, "Sheet1");
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->insertion.x, c.at.x, 1e-9);
    EXPECT_NEAR(block->insertion.y, c.at.y, 1e-9);
    EXPECT_EQ(block->blockName, c.block);
    EXPECT_EQ(block->layer, "KD_Annotation");
    ASSERT_EQ(block->attributes.size(), 10u);
    EXPECT_EQ(block->attributes[1].tag, "DWGNO");
    EXPECT_EQ(block->attributes[1].position, (math::Vector2{-68.5, 1.5}));
    EXPECT_EQ(block->attributes[1].textHeight, 5.0);
    EXPECT_EQ(block->attributes[9].textHeight, 3.5);
    EXPECT_EQ(file.drawing().layers.findByName("KD_Annotation")->lineweight, 25);
    const auto record = detail::appRecordOf(*block);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text("fixed"), "[]");
    EXPECT_EQ(record->text("standard"), standardName(c.standard));

    // A second addTitleBlock is refused and must not add any entity, so the count is taken first.
    const std::size_t before = file.drawing().layouts.findByName("Sheet1")->entities().size();
    expectRefused(addTitleBlock(file, "Sheet1"), "the sheet \"Sheet1\" has a title block already");
    EXPECT_EQ(file.drawing().layouts.findByName("Sheet1")->entities().size(), before);
  }
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}});
  expectRefused(addTitleBlock(file, "Sheet9"), "the drawing has no sheet \"Sheet9\"");
}

TEST(TitleBlocks, TheStandardsBlockIsMadeOnceAndShowsItsProjection) {
  // addMissingTitleBlocks fills every sheet that lacks a block, and both references point at the
  // same definition. The existing lowercase layer is reused as it is, keeping its name and its
  // lineweight of -3.
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}, {"Sheet2", "A4", false}});
  file.drawing().layers.add("kd_annotation");
  addMissingTitleBlocks(file);
  EXPECT_NE(blockOn(file, "Sheet1"), nullptr);
  EXPECT_NE(blockOn(file, "Sheet2"), nullptr);
  EXPECT_EQ(blockOn(file, "Sheet1")->block, blockOn(file, "Sheet2")->block);
  EXPECT_EQ(file.drawing().layers.findByName("KD_Annotation")->name, "kd_annotation");
  EXPECT_EQ(file.drawing().layers.findByName("KD_Annotation")->lineweight, -3);

  const engine::Block& iso = detail::titleBlockDefinition(file.drawing(), Standard::iso);
  // Border, three entities per field, the standard's cell and name, the cone twice.
  ASSERT_EQ(iso.entities.size(), 36u);
  // Index 3 is the TITLE attribute definition, whose prompt equals its tag. Index 5 is the "DWG
  // NO" caption at (-69, 9.4).
  const auto& definition = dynamic_cast<const engine::AttributeDefinitionEntity&>(*iso.entities[3]);
  EXPECT_EQ(definition.tag, "TITLE");
  EXPECT_EQ(definition.prompt, "TITLE");
  EXPECT_EQ(definition.position, (math::Vector2{-178.5, 1.5}));
  const auto& caption = dynamic_cast<const engine::TextEntity&>(*iso.entities[5]);
  EXPECT_EQ(caption.content, "DWG NO");
  EXPECT_EQ(caption.position, (math::Vector2{-69, 9.4}));
  EXPECT_EQ(dynamic_cast<const engine::TextEntity&>(*iso.entities[32]).content, "ISO");
  // The projection symbol's circle lies at different indexes and positions in the two standards:
  // 34 at x -82 for ISO, and 35 at x -60 for ASME. titleBlockDefinition returns the same
  // definition object on every call.
  EXPECT_EQ(dynamic_cast<const engine::CircleEntity&>(*iso.entities[34]).center, (math::Vector2{-82, 25.5}));
  const engine::Block& asme = detail::titleBlockDefinition(file.drawing(), Standard::asme);
  EXPECT_EQ(dynamic_cast<const engine::TextEntity&>(*asme.entities[32]).content, "ASME Y14");
  EXPECT_EQ(dynamic_cast<const engine::CircleEntity&>(*asme.entities[35]).center, (math::Vector2{-60, 25.5}));
  EXPECT_EQ(&detail::titleBlockDefinition(file.drawing(), Standard::asme), &asme);
}

// A reference to the definition without the app record is not treated as a title block. It yields
// no fields, and addTitleBlock still adds a recorded block beside it.
TEST(TitleBlocks, AReferenceWithoutTheRecordIsNone) {
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}});
  engine::Block& block = detail::titleBlockDefinition(file.drawing(), Standard::iso);
  auto bare = std::make_unique<engine::BlockReferenceEntity>();
  bare->blockName = block.name;
  bare->block = &block;
  file.drawing().layouts.findByName("Sheet1")->add(std::move(bare));
  EXPECT_EQ(blockOn(file, "Sheet1"), nullptr);
  EXPECT_FALSE(titleFields(file, "Sheet1"));
  EXPECT_FALSE(core::isError(addTitleBlock(file, "Sheet1")));
  EXPECT_NE(blockOn(file, "Sheet1"), nullptr);
}

// Tags must match exactly in uppercase. The tag is checked before the block, so a bad tag is
// refused even on a sheet with no block. The fixed list holds each tag once in sorted order.
// Setting a field to "" writes the empty value but takes the tag off the list, so a later fill may
// write it again.
TEST(TitleBlocks, FieldsAreTypedByTheirExactTags) {
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}});
  const std::string list = " is not a title block field (TITLE, DWGNO, MATERIAL, MASS, SCALE, SHEET, REV, DRAWN, "
                           "DATE, COMPANY)";
  expectRefused(setTitleField(file, "Sheet1", "title", "x"), "\"title\"" + list);
  expectRefused(setTitleField(file, "Sheet1", "DWG NO", "x"), "\"DWG NO\"" + list);
  expectRefused(setTitleField(file, "Sheet1", "TITLE", "x"), "the sheet \"Sheet1\" has no title block");
  ASSERT_FALSE(core::isError(addTitleBlock(file, "Sheet1")));
  EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "TITLE", "Bracket")));
  EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "COMPANY", "Acme")));
  EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "TITLE", "Bracket 2")));
  EXPECT_EQ(field(file, "Sheet1", "TITLE"), "Bracket 2");
  EXPECT_EQ(detail::fixedTitleFields(*blockOn(file, "Sheet1")), (std::vector<std::string>{"COMPANY", "TITLE"}));
  EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "COMPANY", "")));
  EXPECT_EQ(detail::fixedTitleFields(*blockOn(file, "Sheet1")), (std::vector<std::string>{"TITLE"}));
  EXPECT_EQ(field(file, "Sheet1", "COMPANY"), "");
}

// A truncated list, an object, or a number stored as "fixed" all read as an empty list.
TEST(TitleBlocks, AnUnreadableFixedListIsEmpty) {
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}});
  ASSERT_FALSE(core::isError(addTitleBlock(file, "Sheet1")));
  engine::BlockReferenceEntity& block = *blockOn(file, "Sheet1");
  for (const char* text : {"[\"TITLE\"", "{\"a\":1}", "7"}) {
    detail::AppRecord record{"titleblock", 1, {{"fixed", std::string(text)}}};
    detail::writeAppRecord(file.drawing(), block, record);
    EXPECT_TRUE(detail::fixedTitleFields(block).empty()) << text;
  }
  // A record without a standard is rewritten as iso.
  EXPECT_FALSE(core::isError(setTitleField(file, "Sheet1", "REV", "C")));
  EXPECT_EQ(detail::appRecordOf(block)->text("standard"), "iso");
  EXPECT_EQ(detail::appRecordOf(block)->text("fixed"), "[\"REV\"]");
}

// A scale of 1 or more prints as "s : 1", and one below 1 prints as "1 : 1/s" with six significant
// digits. So 0.3 gives 1/0.3 = 3.33333.
TEST(TitleBlocks, ScalesPrintSixDigits) {
  const std::pair<double, const char*> cases[] = {{2, "2 : 1"}, {0.5, "1 : 2"}, {1, "1 : 1"}, {0.3, "1 : 3.33333"}};
  for (const auto& [scale, text] : cases) EXPECT_EQ(detail::scaleText(scale), text);
}

// A 100 x 100 x 10 steel plate as the design's root.
struct TitleBlocksDesign : ::testing::Test {
  model::Design design{model::featureRegistry()};

  TitleBlocksDesign() {
    model::Material steel;
    steel.name = "Steel";
    // The plate is 100 · 100 · 10 = 100000 mm³. At density 7850 this matches the "0.785 kg"
    // expected below.
    steel.density = 7850;
    EXPECT_FALSE(core::isError(design.putMaterial(steel)));
    design.setComponentMaterial(design.root, "Steel");
    auto box = geom::makeBox(geom::Frame{}, 100, 100, 10);
    EXPECT_FALSE(core::isError(design.addBody(design.root, core::valueOf(box), "Plate")));
    design.properties.description = "Base plate";
    design.properties.partNumber = "BP-1";
  }

  // Places one untagged line as a view at (100, 100) with the given scale. Its link carries the
  // design id that fillTitleBlocks compares.
  void placeOn(DrawingFile& file, const std::string& sheet, const std::string& name, double scale,
               const std::string& designId) {
    ViewDefinition definition;
    definition.scale = scale;
    ViewCurves curves;
    curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{40, 0}));
    curves.tags.push_back(std::nullopt);
    curves.bounds = {{0, 0}, {40, 0}};
    ViewLink link;
    link.designId = designId;
    ASSERT_FALSE(core::isError(placeView(file, sheet, name, definition, std::move(curves), {100, 100}, link)));
  }
};

// The first fill writes every untyped field. TITLE comes from the description, DWGNO from the part
// number, MASS from the body and material, SHEET from the position, and REV gets "-". DATE and
// DRAWN come from the arguments. The typed SCALE survives.
TEST_F(TitleBlocksDesign, FillingWritesWhatWasNotTyped) {
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}});
  addMissingTitleBlocks(file);
  ASSERT_FALSE(core::isError(setTitleField(file, "Sheet1", "SCALE", "kept")));
  fillTitleBlocks(file, design, "2026-01-02", "");
  EXPECT_EQ(*titleFields(file, "Sheet1"), (std::map<std::string, std::string>{{"TITLE", "Base plate"},
                                                                              {"DWGNO", "BP-1"},
                                                                              {"MATERIAL", "Steel"},
                                                                              {"MASS", "0.785 kg"},
                                                                              {"SCALE", "kept"},
                                                                              {"SHEET", "1 / 1"},
                                                                              {"REV", "-"},
                                                                              {"DRAWN", ""},
                                                                              {"DATE", "2026-01-02"},
                                                                              {"COMPANY", ""}}));
  ASSERT_FALSE(core::isError(setTitleField(file, "Sheet1", "TITLE", "Bracket")));
  design.properties.partNumber = "";
  // The second fill keeps the typed TITLE and follows the now empty part number. DATE keeps its
  // first value, while DRAWN, which was empty, takes "ann".
  fillTitleBlocks(file, design, "2027-03-04", "ann");
  EXPECT_EQ(field(file, "Sheet1", "TITLE"), "Bracket");
  EXPECT_EQ(field(file, "Sheet1", "DWGNO"), "");
  EXPECT_EQ(field(file, "Sheet1", "DATE"), "2026-01-02");
  EXPECT_EQ(field(file, "Sheet1", "DRAWN"), "ann");
  ASSERT_FALSE(core::isError(setTitleField(file, "Sheet1", "TITLE", "")));
  // Clearing TITLE makes it fillable again. DRAWN already holds "ann", so it is not replaced by
  // "bob".
  fillTitleBlocks(file, design, "2027-03-04", "bob");
  EXPECT_EQ(field(file, "Sheet1", "TITLE"), "Base plate");
  EXPECT_EQ(field(file, "Sheet1", "DRAWN"), "ann");
}

// SHEET is the sheet's position out of the total count, so S3 of four reads "3 / 4". SCALE comes
// from the view's scale through scaleText. A sheet with no views gets an empty scale but still
// gets the design's title.
TEST_F(TitleBlocksDesign, SheetsCountTheirPlaceAndTakeTheirViewsScale) {
  DrawingFile file = drawingOf(Standard::iso, {{"S1", "A3", true}, {"S2", "A3", true}, {"S3", "A3", true},
                                               {"S4", "A3", true}});
  addMissingTitleBlocks(file);
  placeOn(file, "S3", "Front", 0.3, "");
  fillTitleBlocks(file, design, "d", "");
  EXPECT_EQ(field(file, "S3", "SHEET"), "3 / 4");
  EXPECT_EQ(field(file, "S3", "SCALE"), "1 : 3.33333");
  EXPECT_EQ(field(file, "S1", "SCALE"), "");
  EXPECT_EQ(field(file, "S1", "TITLE"), "Base plate");
}

// Sheet1 holds only a view linked to another design id, so its block is left untouched. Sheet2's
// view matches the design, so it gets "2 : 1" and counts both sheets in "2 / 2". A view with an
// empty design id, as in the test above, is filled like a matching one.
TEST_F(TitleBlocksDesign, ViewsOfAnotherDesignLeaveTheBlocksAlone) {
  DrawingFile file = drawingOf(Standard::iso, {{"Sheet1", "A3", true}, {"Sheet2", "A3", true}});
  addMissingTitleBlocks(file);
  placeOn(file, "Sheet1", "Other", 1, "0123456789abcdef0123456789abcdef");
  placeOn(file, "Sheet2", "Mine", 2, design.identifier);
  fillTitleBlocks(file, design, "d", "");
  EXPECT_EQ(field(file, "Sheet1", "TITLE"), "");
  EXPECT_EQ(field(file, "Sheet1", "DATE"), "");
  EXPECT_EQ(field(file, "Sheet2", "SCALE"), "2 : 1");
  EXPECT_EQ(field(file, "Sheet2", "SHEET"), "2 / 2");
}

// The template folder sits one level below a per-process folder, so removing the parent clears
// leftovers from a previous run, and the same removal cleans up at the end.
TEST(TitleBlocks, TemplatesPassOnTheFirstSaveFailureAndLeaveNothing) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvane-templates-" + std::to_string(::getpid())) / "inner";
  std::filesystem::remove_all(folder.parent_path());
  // A folder of the user's under the first template's name cannot be
  // replaced: that save fails and nothing else is written.
  const std::filesystem::path blocker = folder / "ISO A4.dwt";
  std::filesystem::create_directories(blocker);
  std::ofstream(blocker / "mine") << "mine";
  // The error names the template and the path it could not take. The listing then shows that only
  // the blocking directory remains, with no later template written.
  const auto written = writeTemplates(folder);
  ASSERT_TRUE(core::isError(written));
  EXPECT_EQ(core::errorOf(written).message, "ISO A4.dwt: it cannot be put at " + blocker.string());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"ISO A4.dwt"});
  std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace torv::kest::drawing
