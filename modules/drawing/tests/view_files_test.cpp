/*
 * Checks that views placed from a small modelled block survive saving and reopening, in the native
 * .kxcad format and in DXF, and that their PDF export is well formed. The fixture models a box
 * with a through hole; its two builders place a front view plus a section of it, one across two
 * sheets and one on a single sheet with a hatched, scaled section. The helpers flatten what was
 * read back (views with their block contents, recorded sheet marks, and the view layers) into text
 * plus numbers. The DXF reading can then be compared with the native reading field by field,
 * numbers within 1e-9.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <variant>

#include <gtest/gtest.h>

#include "pdf_tools.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/linetype.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

// What a saved view must keep of one entity of its block: kind, layer,
// linetype and record as text; its geometry as numbers.
struct DrawnCurve {
  // Entity kind as an integer, layer, linetype, hatch pattern and the record's kind and text
  // fields, joined with spaces.
  std::string what;
  // Geometry, then the record's numeric fields and, for sheet marks, the bounds.
  std::vector<double> numbers;
};

void addPoints(std::vector<double>& numbers, const std::vector<math::Vector2>& points) {
  for (const auto& point : points) numbers.insert(numbers.end(), {point.x, point.y});
}

// Flattens an entity's geometry led by its linetype scale; the first type in the cast chain that
// matches decides the layout, and any other type contributes the linetype scale alone.
std::vector<double> geometryOf(const engine::Entity& entity) {
  std::vector<double> numbers{entity.linetypeScale};
  if (const auto* line = dynamic_cast<const engine::LineEntity*>(&entity)) {
    addPoints(numbers, {line->start, line->end});
  } else if (const auto* circle = dynamic_cast<const engine::CircleEntity*>(&entity)) {
    numbers.insert(numbers.end(), {circle->center.x, circle->center.y, circle->radius});
  } else if (const auto* arc = dynamic_cast<const engine::ArcEntity*>(&entity)) {
    numbers.insert(numbers.end(), {arc->center.x, arc->center.y, arc->radius, arc->startAngle, arc->endAngle});
  } else if (const auto* ellipse = dynamic_cast<const engine::EllipseEntity*>(&entity)) {
    numbers.insert(numbers.end(), {ellipse->center.x, ellipse->center.y, ellipse->majorAxis.x, ellipse->majorAxis.y,
                                   ellipse->minorRatio, ellipse->startParam, ellipse->endParam});
  } else if (const auto* polyline = dynamic_cast<const engine::PolylineEntity*>(&entity)) {
    addPoints(numbers, polyline->vertices);
    numbers.insert(numbers.end(), polyline->bulges.begin(), polyline->bulges.end());
  } else if (const auto* hatch = dynamic_cast<const engine::HatchEntity*>(&entity)) {
    numbers.insert(numbers.end(), {hatch->patternScale, hatch->patternAngle});
    // Each hatch loop contributes the points of its outline, so a lost or reshaped boundary
    // changes the count or the values.
    for (const auto& loop : hatch->loops) addPoints(numbers, loop.outline());
  }
  return numbers;
}

DrawnCurve drawnCurveOf(const engine::Entity& entity) {
  // The type goes in as its integer value, so kinds compare without relying on their names.
  DrawnCurve drawn{std::to_string(static_cast<int>(entity.type())) + " " + entity.layer + " " + entity.linetype,
                   geometryOf(entity)};
  if (const auto* hatch = dynamic_cast<const engine::HatchEntity*>(&entity)) drawn.what += " " + hatch->patternName;
  if (const auto record = detail::appRecordOf(entity)) {
    drawn.what += " " + record->kind + ":";
    for (const auto& [key, value] : record->fields) {
      // Text fields go into what as key=value; any other field is read as a double and appended to
      // numbers.
      if (const auto* text = std::get_if<std::string>(&value)) drawn.what += " " + key + "=" + *text;
      else drawn.numbers.push_back(std::get<double>(value));
    }
  }
  return drawn;
}

// Each view's reference scale and its block's entities, in block order.
struct SavedView {
  PlacedView view;
  // Scale of the block reference that shows the view, left at 0 if no reference is found.
  double scaleX = 0;
  double scaleY = 0;
  std::vector<DrawnCurve> curves;
};

// For each listed view, finds on its sheet the block references whose record names that view and
// takes their scale and their block's entities; several matches would pile up curves and keep the
// last scale.
std::vector<SavedView> savedViewsOf(const DrawingFile& file) {
  std::vector<SavedView> saved;
  const engine::Drawing& drawing = file.drawing();
  for (const PlacedView& view : viewsOf(file)) {
    SavedView entry{view};
    const engine::Layout* layout = drawing.layouts.findByName(view.sheet);
    for (const auto& entity : layout->entities()) {
      const auto* reference = dynamic_cast<const engine::BlockReferenceEntity*>(entity.get());
      const auto record = detail::appRecordOf(*entity);
      // Skips entities that are not block references, carry no record or belong to another view.
      if (reference == nullptr || !record || record->text("name") != view.name) continue;
      entry.scaleX = reference->scaleX;
      entry.scaleY = reference->scaleY;
      if (const engine::Block* block = drawing.blocks.findByName(reference->blockName)) {
        for (const auto& curve : block->entities) entry.curves.push_back(drawnCurveOf(*curve));
      }
    }
    saved.push_back(std::move(entry));
  }
  return saved;
}

// The sheet's entities that carry a record (the views' references, their
// captions and cutting-line marks), each with the box it covers.
std::vector<DrawnCurve> markedOf(const DrawingFile& file, const std::string& sheet) {
  std::vector<DrawnCurve> marked;
  for (const auto& entity : file.drawing().layouts.findByName(sheet)->entities()) {
    if (!detail::appRecordOf(*entity)) continue;
    DrawnCurve drawn = drawnCurveOf(*entity);
    const math::Bounds2 box = entity->bounds();
    // The bounds follow the geometry, so marks compare by position as well as by shape.
    drawn.numbers.insert(drawn.numbers.end(), {box.min.x, box.min.y, box.max.x, box.max.y});
    marked.push_back(std::move(drawn));
  }
  return marked;
}

// The layers the views draw on, with their linetypes' dashes.
std::vector<std::string> viewLayersOf(const DrawingFile& file) {
  std::vector<std::string> layers;
  const engine::Drawing& drawing = file.drawing();
  // The four layers are looked up by name; a missing one is recorded as text so the comparison
  // shows which.
  for (const char* name : {"KD_Visible", "KD_Hidden", "KD_Hatch", "KD_Annotation"}) {
    const engine::Layer* layer = drawing.layers.findByName(name);
    if (layer == nullptr) {
      layers.push_back(std::string(name) + " missing");
      continue;
    }
    std::string line = std::string(name) + " " + std::to_string(layer->lineweight) + " " + layer->linetype;
    if (const engine::Linetype* linetype = drawing.linetypes.findByName(layer->linetype)) {
      // Each dash length of the layer's linetype is added, so a lost or altered pattern shows up
      // as a difference.
      for (const double dash : linetype->pattern) line += " " + std::to_string(dash);
    }
    layers.push_back(std::move(line));
  }
  return layers;
}

// ASSERT in a void helper returns from it on a size mismatch, skipping element checks that would
// read past the shorter vector; each number is compared within an absolute 1e-9 and labelled with
// where.
void expectNear(const std::vector<double>& read, const std::vector<double>& kept, const std::string& where) {
  ASSERT_EQ(read.size(), kept.size()) << where;
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], kept[i], 1e-9) << where << " number " << i;
}

class BaseViewsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("torv_base_views_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    // A 100 × 50 × 20 box minus a cylinder of radius 5 and length 50 framed at (50, 0, 10) with
    // its axis along y; the result is added under the design root.
    auto block = geom::makeBox(geom::Frame{}, 100, 50, 20);
    auto hole = geom::makeCylinder(geom::Frame{{50, 0, 10}, {0, 1, 0}, {1, 0, 0}}, 5, 50);
    auto cut = geom::subtract(core::valueOf(block), {core::valueOf(hole)}, {});
    (void)design_.addBody(design_.root, core::valueOf(cut).body, "Block");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The block's front view and, on the second sheet, a section taken from
  // it whose curves stand in as those of a top view.
  DrawingFile placedDrawing() {
    // Two sheets, so the section lands on a different sheet from its parent view.
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", false}, {"Sheet2", "A3", false}});
    DrawingFile file = std::move(std::get<DrawingFile>(made));
    auto front = computeView(design_, ViewDefinition{});
    // The link's last field is the stamp the round-trip tests compare.
    EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, std::move(core::valueOf(front)), {150, 150},
                                         ViewLink{"block.kxd", "d1", 0, "", "", "", "s1"})));
    ViewDefinition top;
    top.toEye = {0, 0, 1};
    top.up = {0, 1, 0};
    auto curves = computeView(design_, top);
    ViewDefinition section = top;
    section.kind = "section";
    section.parent = "Front";
    // Cut line at y = 25 and z = 10 running from x = -10 to 110, past both ends of the box; the
    // label A gives the caption A-A looked for in the PDF.
    section.section = SectionCut{"A", {{-10, 25, 10}, {110, 25, 10}}, {0, -1, 0}, {0, 0, -1}, true, {}, {}};
    EXPECT_FALSE(core::isError(
        placeView(file, "Sheet2", "Section A", section, std::move(core::valueOf(curves)), {150, 120}, {})));
    return file;
  }

  // The front view beside a section of it at scale 2: the cut runs upright
  // at x = 30, seen from the left, hatched, with the hole hidden behind the
  // cut face; one sheet.
  DrawingFile sectionedDrawing() {
    auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", false}});
    DrawingFile file = std::move(std::get<DrawingFile>(made));
    auto front = computeView(design_, ViewDefinition{});
    EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", {}, std::move(core::valueOf(front)), {120, 200},
                                         ViewLink{"block.kxd", "d1", 0, "", "", "", "s1"})));
    ViewDefinition section;
    section.kind = "section";
    section.parent = "Front";
    section.toEye = {-1, 0, 0};
    section.up = {0, 0, 1};
    section.scale = 2;
    // An upright cut at x = 30 from z = -10 to 30; the scale of 2 is checked on the reopened
    // reference later.
    section.section = SectionCut{"A", {{30, 0, -10}, {30, 0, 30}}, {0, -1, 0}, {1, 0, 0}, true, {}, {}};
    auto cut = computeView(design_, section);
    EXPECT_FALSE(core::isError(cut)) << core::errorOf(cut).message;
    // If the section cannot be computed only the front view is placed, and the round-trip test
    // then fails its count of 2.
    if (!core::isError(cut)) {
      EXPECT_FALSE(core::valueOf(cut).hatches.empty());
      EXPECT_FALSE(core::valueOf(cut).hidden.empty());
      EXPECT_FALSE(core::isError(
          placeView(file, "Sheet1", "Section A", section, std::move(core::valueOf(cut)), {300, 120}, {})));
    }
    return file;
  }

  model::FeatureRegistry registry_;
  // design_ is built from registry_, which is declared above it and so is initialised first.
  model::Design design_{registry_};
  fs::path folder_;
};

TEST_F(BaseViewsFiles, SavedDrawingsListTheSameViews) {
  DrawingFile file = placedDrawing();
  const auto placed = viewsOf(file);
  ASSERT_EQ(placed.size(), 2u);
  // Each format is saved and reopened in turn, and the read views must match the placed ones in
  // order.
  for (const char* name : {"views.kxcad", "views.dxf"}) {
    const auto saved = file.save(folder_ / name);
    ASSERT_FALSE(core::isError(saved)) << name << ": " << core::errorOf(saved).message;
    auto opened = DrawingFile::open(folder_ / name);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const auto read = viewsOf(core::valueOf(opened));
    ASSERT_EQ(read.size(), placed.size()) << name;
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].name, placed[i].name) << name;
      EXPECT_EQ(read[i].sheet, placed[i].sheet) << name;
      EXPECT_EQ(read[i].definition, placed[i].definition) << name;
      EXPECT_EQ(read[i].link.stamp, placed[i].link.stamp) << name;
      EXPECT_NEAR(read[i].position.x, placed[i].position.x, 1e-9) << name;
      EXPECT_FALSE(read[i].bounds.isEmpty()) << name;
    }
  }
}

TEST_F(BaseViewsFiles, PdfOfTheViewsPassesTheCheckerAndHoldsTheCaption) {
  if (!testing::pdfToolPresent("qpdf") || !testing::pdfToolPresent("pdftotext")) {
    GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
  DrawingFile file = placedDrawing();
  const fs::path pdf = folder_ / "views.pdf";
  ASSERT_FALSE(core::isError(exportPdf(file, pdf, {})));
  const std::string quoted = "'" + pdf.string() + "'";
  // qpdf --check reports success with this exact phrase.
  EXPECT_NE(testing::commandOutput("qpdf --check " + quoted).find("No syntax or stream encoding errors found"),
            std::string::npos);
  // The section's caption, built from its label.
  EXPECT_NE(testing::commandOutput("pdftotext " + quoted + " -").find("A-A"), std::string::npos);
}

TEST_F(BaseViewsFiles, DxfRoundTripKeepsWhatTheNativeRoundTripKeeps) {
  DrawingFile file = sectionedDrawing();
  std::vector<std::vector<SavedView>> trips;
  std::vector<std::vector<DrawnCurve>> marks;
  std::vector<std::vector<std::string>> layers;
  // The native reading is the reference, so the DXF only has to keep what the native format keeps,
  // not every in-memory value.
  for (const char* name : {"sectioned.kxcad", "sectioned.dxf"}) {
    const auto saved = file.save(folder_ / name);
    ASSERT_FALSE(core::isError(saved)) << name << ": " << core::errorOf(saved).message;
    auto opened = DrawingFile::open(folder_ / name);
    ASSERT_FALSE(core::isError(opened)) << name << ": " << core::errorOf(opened).message;
    trips.push_back(savedViewsOf(core::valueOf(opened)));
    marks.push_back(markedOf(core::valueOf(opened), "Sheet1"));
    layers.push_back(viewLayersOf(core::valueOf(opened)));
  }
  const auto& kept = trips[0];
  const auto& read = trips[1];
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_EQ(read.size(), kept.size());
  for (std::size_t v = 0; v < kept.size(); ++v) {
    const PlacedView& a = read[v].view;
    const PlacedView& b = kept[v].view;
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.sheet, b.sheet);
    EXPECT_EQ(a.definition, b.definition);
    EXPECT_EQ(a.link.design, b.link.design);
    EXPECT_EQ(a.link.designId, b.link.designId);
    EXPECT_EQ(a.link.definition, b.link.definition);
    EXPECT_EQ(a.link.stamp, b.link.stamp);
    // Position, target, reference scales and bounds are compared as one list of numbers within
    // 1e-9.
    expectNear({a.position.x, a.position.y, a.target.x, a.target.y, a.target.z, read[v].scaleX, read[v].scaleY,
                a.bounds.min.x, a.bounds.min.y, a.bounds.max.x, a.bounds.max.y},
               {b.position.x, b.position.y, b.target.x, b.target.y, b.target.z, kept[v].scaleX, kept[v].scaleY,
                b.bounds.min.x, b.bounds.min.y, b.bounds.max.x, b.bounds.max.y},
               "placement");
    ASSERT_EQ(read[v].curves.size(), kept[v].curves.size());
    for (std::size_t c = 0; c < kept[v].curves.size(); ++c) {
      EXPECT_EQ(read[v].curves[c].what, kept[v].curves[c].what) << "curve " << c;
      expectNear(read[v].curves[c].numbers, kept[v].curves[c].numbers, "curve " + std::to_string(c));
    }
  }
  // The section's scale of 2 reached its block reference.
  EXPECT_DOUBLE_EQ(kept[1].scaleX, 2.0);
  ASSERT_EQ(marks[1].size(), marks[0].size());
  for (std::size_t m = 0; m < marks[0].size(); ++m) {
    EXPECT_EQ(marks[1][m].what, marks[0][m].what) << "mark " << m;
    expectNear(marks[1][m].numbers, marks[0][m].numbers, "mark " + std::to_string(m));
  }
  // Layer lineweights, linetypes and dashes read from DXF match the native ones exactly, as text.
  EXPECT_EQ(layers[1], layers[0]);
}

}  // namespace
}  // namespace torv::kest::drawing
