/*
 * Saves a design, makes a new drawing with a view of it and checks the annotations drawn from the
 * model. These are dimensions retrieved from sketches, a hole note and table built from the hole
 * feature, and balloons numbered by a parts list. HoledPlateDrawing and PartsAssemblyDrawing
 * supply the designs. Each test checks the printed script results and then reopens the file to
 * check what was stored.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_design_fixtures.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/parts_list.hpp"

namespace torv::kest::script {
namespace {

using testing::HoledPlateDrawing;
using testing::PartsAssemblyDrawing;

// The plate seen from above with its middle (30, 20) at (200, 150): a model
// point (x, y) lies at (170 + x, 130 + y) on the sheet.
constexpr const char* kHoledPlateTop =
    "d.save('plate.kxdesign')\n"
    "q.new_drawing('d.kxcad')\n"
    "d.add_view('d.kxcad', name='Top', orientation='top', at=(200, 150))\n";

// Rounds a value in mm to three decimals, a micron, so a computed coordinate a hair off 45
// compares equal to 45.
double roundedToMicrons(double value) { return std::round(value * 1e3) / 1e3; }

TEST(ScriptDrawingDesignAnnotations, TheTopViewOfAPlateShowsItsSketchSizesNotItsHeight) {
  HoledPlateDrawing s("retrieve");
  // Retrieving twice gives ids [1, 2] and then [], so dimensions already retrieved are not added
  // again. Both come from the plate's 60 by 40 sketch; no dimension is made for the extrusion's
  // height, which the top view does not show.
  EXPECT_EQ(s.printed(std::string(kHoledPlateTop) +
                      "print(q.drawing_status('d.kxcad')[0]['state'])\n"
                      "print(d.retrieve_dimensions('d.kxcad', 'Top'))\n"
                      "print(d.retrieve_dimensions('d.kxcad', 'Top'))\n"
                      "print([(x['kind'], x['value'], x['from_model']) for x in q.dimensions('d.kxcad')])\n"),
            "up_to_date\n[1, 2]\n[]\n[('horizontal', 60.0, True), ('vertical', 40.0, True)]\n");
  const auto dimensions = drawing::dimensionsOf(s.reopened());
  ASSERT_EQ(dimensions.size(), 2u);
  for (const auto& d : dimensions) {
    ASSERT_TRUE(d.spec.model.has_value());
    EXPECT_NE(d.spec.model->constraint, 0u);  // a sketch dimension, not the extrusion's distance
    EXPECT_FALSE(d.detached);
  }
}

TEST(ScriptDrawingDesignAnnotations, AHoleNoteAndAHoleTableDescribeTheHoleFeature) {
  HoledPlateDrawing s("holes");
  // The rim point (189, 150) is the model point (19, 20), 4 mm right of the first hole's centre
  // (15, 20). The table's datum (170, 130) is the model origin, so its rows give the holes' model
  // coordinates, tagged A1 and A2 in order.
  EXPECT_EQ(s.printed(std::string(kHoledPlateTop) +
                      "print(d.add_hole_note('d.kxcad', 'Top', (189, 150), (180, 185)))\n"
                      "print(d.add_hole_table('d.kxcad', 'Top', [170, 130], (240, 200)))\n"
                      "print(q.hole_notes('d.kxcad'))\n"
                      "print(q.hole_tables('d.kxcad'))\n"),
            "1\n1\n[{'id': 1, 'view': 'Top', 'text': '2X %%c8 THRU', 'detached': False}]\n"
            "[{'id': 1, 'view': 'Top', 'rows': [('A1', 15.0, 20.0, '%%c8 THRU'), ('A2', 45.0, 20.0, '%%c8 THRU')]}]\n");
  const auto file = s.reopened();
  const auto notes = drawing::holeNotesOf(file);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].feature, s.hole.value);
  EXPECT_EQ(notes[0].hole.view, "Top");
  EXPECT_EQ(notes[0].hole.role, drawing::Anchor::Role::curve);
  const auto tables = drawing::holeTablesOf(file);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].at, (math::Vector2{240, 200}));
  ASSERT_EQ(tables[0].rows.size(), 2u);
  EXPECT_EQ(tables[0].rows[1].tag, "A2");
  EXPECT_EQ(roundedToMicrons(tables[0].rows[1].x), 45);
}

TEST(ScriptDrawingDesignAnnotations, ABalloonNeedsAPartsListAndAutoBalloonsTheRest) {
  PartsAssemblyDrawing s("balloons");
  // The parts seen from the front with their middle (30, 5) at (150, 150):
  // the plate's bottom edge runs from (120, 145) to (160, 145).
  s.printed("d.save('assembly.kxdesign')\n"
            "q.new_drawing('d.kxcad')\n"
            "d.add_view('d.kxcad', at=(150, 150))\n");
  const auto before = testing::drawingFileBytes(s.path);
  EXPECT_EQ(s.printed("try:\n"
                      "    d.add_balloon('d.kxcad', 'Front', (140, 145), (140, 120))\n"
                      "except q.Error as e:\n"
                      "    print(e)\n"),
            "the view \"Front\" has no parts list: balloons show its item numbers\n");
  EXPECT_EQ(testing::drawingFileBytes(s.path), before);

  // Once a parts list exists, the first balloon takes the plate, item 1. auto_balloon adds one
  // balloon for the remaining part and, called again, adds none. A balloon's place is the step
  // from its edge point to where it goes: (140, 120) minus (140, 145) is (0, -25).
  EXPECT_EQ(s.printed("print(d.add_parts_list('d.kxcad', 'Front', (300, 250)))\n"
                      "print(d.add_balloon('d.kxcad', 'Front', (140, 145), (140, 120)))\n"
                      "print(d.auto_balloon('d.kxcad', 'Front'))\n"
                      "print(d.auto_balloon('d.kxcad', 'Front'))\n"
                      "print([(b['id'], b['item']) for b in q.balloons('d.kxcad')])\n"
                      "print([(r[0], r[2]) for r in q.parts_lists('d.kxcad')[0]['rows']])\n"),
            "1\n1\n[2]\n[]\n[(1, '1'), (2, '2')]\n[('1', 'Plate'), ('2', 'Pin')]\n");
  const auto balloons = drawing::balloonsOf(s.reopened());
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[0].component, s.plate);
  EXPECT_EQ(balloons[1].component, s.pin);
  EXPECT_EQ(balloons[0].anchor.view, "Front");
  EXPECT_EQ(balloons[0].place, (math::Vector2{0, -25}));  // from the point on the edge to the circle
}

}  // namespace
}  // namespace torv::kest::script
