/*
 * Each test builds a design fixture in C++ and runs a Python script against it through
 * designCoreRunOk. It then compares all that the script printed with one expected text. The
 * expected output shows that attempt(...) prints the message of a refused call and lets the script
 * go on, so refusals and successes can be checked in one run. Some tests then read the C++ design
 * directly, to confirm that a change made from the script, or its clearing, reached the model and
 * recorded the expected undo steps.
 */
#include <pybind11/embed.h>

#include "design_core_fixtures.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::designCoreRunOk;
using testing::ReadersOneDesign;

// A 10 mm cube at the origin ("Cube") and a second, smaller body ("Other").
struct DesignCoreCubes : ReadersOneDesign {
  // Members are initialised in declaration order, so the cube is added before "Other". The scripts
  // depend on d.bodies[0] being Cube and d.bodies[1] being Other.
  model::BodyId cubeBody = cube();
  // Other is a 5 mm box at the default frame. Its faces are used as faces of another body:
  // vertices(on=...) gives [] for them, and set_face_appearance refuses them.
  model::BodyId other = addBody(testing::readersOneOk(geom::makeBox(geom::Frame{}, 5, 5, 5)), "Other");
};

// After set_units('cm'), the 10 mm cube reads as bounds up to (1.0, 1.0, 1.0), so values come back
// in the design's unit. The top face gives 4 corners, and [top, rim] gives only 2, not 4.
// near=None counts as no filter (8 corners). Bad filter names, non-name values and two-number
// points are refused with the printed messages.
TEST(DesignCoreBody, BoundsAndCornersInTheDesignsUnit) {
  DesignCoreCubes d;
  EXPECT_EQ(designCoreRunOk(d.design,
                            "d.set_units(length='cm')\n"
                            "b = d.bodies[0]\n"
                            "top = b.faces(normal=(0, 0, 1))[0]\n"
                            "rim = b.edges(on=top)[0]\n"
                            "print(repr(b), b.bounds, b.created_by)\n"
                            "print(len(b.vertices()), len(b.vertices(on=top)), len(b.vertices(on=[top, rim])))\n"
                            "print(len(b.vertices(nearest=(0, 0, 0))), b.vertices(nearest=(0, 0, 0))[0].at)\n"
                            "print(len(b.vertices(near=None)), b.vertices(on=d.bodies[1].faces()[0]))\n"
                            "attempt(lambda: b.vertices(near=1))\n"
                            "attempt(lambda: b.vertices(on=5))\n"
                            "attempt(lambda: b.vertices(nearest=(1, 2)))\n"),
            "<Body Cube> ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0)) None\n"
            "8 4 2\n"
            "1 (0.0, 0.0, 0.0)\n"
            "8 []\n"
            "vertices() has no filter \"near\" (it has: on, nearest).\n"
            "on takes names of faces or edges (as body.faces() gives them), not 5.\n"
            "A point is three numbers: (x, y, z).\n");
}

// The plate starts with material '' and comes from Extrude1. Setting 'Steel' lets
// d.material('Steel') find it, an unknown name is refused and keeps Steel, and None clears back to
// ''.
TEST(DesignCoreBody, MaterialSetClearedAndRefused) {
  ClassesOneDesign d;
  EXPECT_EQ(designCoreRunOk(d.design,
                            "b = d.bodies[0]\n"
                            "print(repr(b.material), b.created_by.name)\n"
                            "b.material = 'Steel'\n"
                            "print(b.material, d.undo_names[0], d.material('Steel')['name'])\n"
                            "attempt(lambda: setattr(b, 'material', 'Unobtainium'))\n"
                            "print(b.material)\n"
                            "b.material = None\n"
                            "print(repr(b.material))\n"),
            "'' Extrude1\n"
            "Steel Set material Steel\n"
            "There is no material \"Unobtainium\" in the design or in the material libraries\n"
            "Steel\n"
            "''\n");
  // The plate's material is cleared, but Steel is still found in the design afterwards. The
  // refused name was never added.
  EXPECT_EQ(d.design.materialOfBody(d.plate()), "");
  EXPECT_NE(d.design.findMaterial("Steel"), nullptr);
  EXPECT_EQ(d.design.findMaterial("Unobtainium"), nullptr);
  // Setting None is recorded as its own step under the same label; the refused set adds none.
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Set material", "Set material"}));
}

// Four refusals come first: a face of another body, an edge, an opacity above 1, and a value that
// is neither a dict, a name nor None. A colour of 0xFF0000 reads back as the integer 16711680, and
// passing None removes the look.
TEST(DesignCoreBody, FaceLooksKeptByName) {
  DesignCoreCubes d;
  EXPECT_EQ(designCoreRunOk(d.design,
                            "b, other = d.bodies\n"
                            "top = b.faces(normal=(0, 0, 1))[0]\n"
                            "attempt(lambda: b.set_face_appearance(other.faces()[0], {'color': 0xFF0000}))\n"
                            "attempt(lambda: b.set_face_appearance(b.edge(0), {'color': 0xFF0000}))\n"
                            "attempt(lambda: b.set_face_appearance(top, {'opacity': 2}))\n"
                            "attempt(lambda: b.set_face_appearance(top, 5))\n"
                            "b.set_face_appearance(top, {'color': 0xFF0000})\n"
                            "(face, look), = b.face_appearances\n"
                            "print(face == top, look['color'], d.undo_names[0])\n"
                            "b.set_face_appearance(top, None)\n"
                            "print(b.face_appearances, other.face_appearances)\n"),
            "That face is of another body.\n"
            "An appearance is given to a face: this names an edge or a corner.\n"
            "An appearance's opacity, metalness and roughness are from 0 to 1.\n"
            "An appearance is a name, a dict of color, opacity, metalness and roughness, or None - not 5.\n"
            "True 16711680 Set face appearance\n"
            "[] []\n");
  // The C++ body shows no face looks after the clear. The undo list has one step for setting the
  // look and one for clearing it, and none for the refusals.
  EXPECT_TRUE(d.design.findBody(d.cubeBody)->faceLooks.empty());
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Set face appearance", "Set face appearance"}));
}

// The repr counts a sketch's entities with "entity" for one. The rectangle adds four, and sketches
// are listed in d.features in the order they were made.
TEST(DesignCoreBody, SketchTextCountsEntities) {
  ReadersOneDesign d;
  auto empty = d.sketch("Empty");
  auto one = d.sketch("One");
  (void)d.draw(one, {sketch::Line{{0, 0}, {5, 0}}});
  auto four = d.sketch("Four");
  (void)d.rectangle(four, 0, 0, 1, 1);
  EXPECT_EQ(designCoreRunOk(d.design, "print([repr(f.sketch) for f in d.features])\n"),
            "['<Sketch Empty: 0 entities>', '<Sketch One: 1 entity>', '<Sketch Four: 4 entities>']\n");
}

}  // namespace
}  // namespace torv::kest::script
