/*
 * Tests of the script's body members through ScriptFeaturesScope. They cover the shape makers,
 * measures in the design's units, colour and appearance, renaming and hiding as undo steps,
 * removal, and bodies of suppressed features. They also cover face and edge filters, the material
 * and face-look edits called directly from C++, and subshape names. The eval, holds, text and
 * raised helpers run script code, and raised gives the error text or an empty string when nothing
 * is raised.
 */
#include "script_features_fixture.hpp"

#include "body_access.hpp"
#include "torv/model/material_library.hpp"

// Bodies: names, looks, measures in the design's units, the names of their
// faces, edges and corners, and removal; names and loose shapes.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

TEST(ScriptFeaturesShape, MakersWorkInMillimetresAndRefuseBadSizes) {
  ScriptFeaturesScope t("in");
  // Loose shapes are measured in millimetres even in an inch design, so this box's volume is 6000,
  // not a value in cubic inches.
  EXPECT_EQ(t.eval("q.Shape.box(10, 20, 30).volume").cast<double>(), 6000.0);
  EXPECT_EQ(t.eval("q.Shape.box(1, 1, 1).volume").cast<double>(), 1.0);
  // A negative size runs the other way from the corner.
  t.run("b = c.add_body(q.Shape.box(-10, 20, 30, at=(0, 0, 0)))");
  // Multiplying by 25.4 turns the inch bounds back into millimetres, showing that the -10 length
  // spans x from -10 to 0.
  EXPECT_TRUE(t.holds("[[round(x * 25.4, 6) for x in corner] for corner in b.mass_properties['bounds']] == "
                      "[[-10, 0, 0], [0, 20, 30]]"))
      << t.text("repr(b.mass_properties['bounds'])");
  // A negative cylinder height is accepted, because only a zero height is refused.
  EXPECT_EQ(t.raised("q.Shape.cylinder(5, -10)"), "");
  const struct {
    const char* code;
    const char* says;
  } cases[] = {
      {"q.Shape.box(1, 1, 0)", "Error: a box needs a non-zero length, width and height"},
      {"q.Shape.cylinder(0, 10)", "Error: a cylinder needs a positive radius and a non-zero height"},
      {"q.Shape.sphere(0)", "Error: a sphere needs a positive radius"},
      {"q.Shape.sphere(1, at=(0, 0))", "Error: A position is (x, y, z)."},
      {"q.Shape.box('a', 1, 1)", "TypeError"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.raised(c.code), c.says) << c.code;
}

TEST(ScriptFeaturesBody, AnInchCubeMeasuresInInches) {
  ScriptFeaturesScope t("in");
  t.run("b = c.add_body(q.Shape.box(25.4, 25.4, 25.4))");
  EXPECT_EQ(t.text("b.name"), "Body1");
  // A cube of 25.4 mm is one cubic inch, with 6 square inches of area and its centroid at half an
  // inch on each axis.
  EXPECT_EQ(t.eval("b.volume").cast<double>(), 1.0);
  EXPECT_EQ(t.eval("b.area").cast<double>(), 6.0);
  EXPECT_TRUE(t.holds("b.centroid == (0.5, 0.5, 0.5)"));
  EXPECT_EQ(t.text("b.kind"), "solid");
  EXPECT_EQ(t.eval("b.face_count").cast<int>(), 6);
  EXPECT_TRUE(t.holds("b.face(0).kind == 'face' and b.edge(11).kind == 'edge' and b.vertex(7).kind == 'vertex'"));
  // A box has 6 faces and 12 edges, so face(6), edge(12), a negative index and a huge index all
  // get the same refusal.
  for (const char* code : {"b.face(6)", "b.face(-1)", "b.edge(12)", "b.face(2**40)"})
    EXPECT_EQ(t.raised(code), "Error: \"Body1\" has no such face, edge or vertex") << code;
  // With no material there is no mass, and mass_properties lists the body as being without a
  // material.
  EXPECT_TRUE(t.holds("b.mass is None"));
  EXPECT_TRUE(t.holds("b.mass_properties['without_material'] == ['Body1']"));
  EXPECT_TRUE(t.holds("b.mass_properties['mass'] is None"));
}

TEST(ScriptFeaturesBody, ColourKeepsTheRestOfTheLook) {
  ScriptFeaturesScope t;
  t.run("b = c.add_body(q.Shape.box(10, 10, 10))\nb.appearance = {'opacity': 0.5, 'metalness': 0.25}");
  t.run("b.color = 0x1FF0000");
  // 0x1FF0000 reads back as 0xFF0000, so only the low 24 bits are kept.
  EXPECT_EQ(t.eval("b.color").cast<std::uint32_t>(), 0xFF0000u);
  t.run("b.color = None");
  EXPECT_TRUE(t.holds("b.color is None"));
  // Clearing the colour leaves the opacity and metalness that were set through appearance.
  EXPECT_TRUE(t.holds("b.appearance['opacity'] == 0.5 and b.appearance['metalness'] == 0.25"));
  for (const char* code : {"b.color = 1.5", "b.color = -1", "b.color = 'red'"}) EXPECT_NE(t.raised(code), "") << code;
  // All three refused values left the colour as None.
  EXPECT_TRUE(t.holds("b.color is None"));
  EXPECT_EQ(t.undoNames()[0], "Set colour");
  EXPECT_EQ(t.raised("b.appearance = {'shine': 1}"),
            "Error: An appearance has no \"shine\" (it has: color, opacity, metalness, roughness, name).");
}

TEST(ScriptFeaturesBody, NameAndVisibilityAreSteps) {
  ScriptFeaturesScope t;
  t.run("b = c.add_body(q.Shape.box(10, 10, 10))");
  t.design.clearHistory();
  t.run("b.name = 'Block'\nb.visible = False");
  EXPECT_EQ(t.text("b.name"), "Block");
  EXPECT_FALSE(t.holds("b.visible"));
  // Undo names come newest first, so the visibility change appears before the rename.
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Show or hide body", "Rename body"}));
  EXPECT_EQ(t.raised("b.name = ' '"), "Error: a body needs a name");
  // A blank name is refused without adding a step.
  EXPECT_EQ(t.undoNames().size(), 2u);
}

TEST(ScriptFeaturesBody, OnlyALooseBodyIsRemoved) {
  ScriptFeaturesScope t;
  t.extrude();
  EXPECT_EQ(t.raised("f.bodies[0].remove()"),
            "Error: \"Body1\" is made by \"Base\"; delete the feature to remove it");
  // Trying to remove a feature's body is refused and records nothing.
  EXPECT_TRUE(t.undoNames().empty());
  t.run("b = c.add_body(q.Shape.box(10, 10, 10))\nb_id = b.id");
  t.design.clearHistory();
  t.run("b.remove()");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Delete body"});
  EXPECT_EQ(t.raised("b.name"), "Error: This body is no longer in the design.");
  // A removed body's wrapper still hashes to its id and reports no mass, while its name raises.
  EXPECT_TRUE(t.holds("b.mass is None and hash(b) == b_id"));
  EXPECT_EQ(t.raised("b.mass_properties"), "Error: that body is not in the design");
}

TEST(ScriptFeaturesBody, ASuppressedFeaturesBodyHasNoShape) {
  ScriptFeaturesScope t;
  t.extrude();
  t.run("b = f.bodies[0]\nf.suppressed = True");
  EXPECT_FALSE(t.holds("b.exists"));
  EXPECT_EQ(t.raised("b.volume"),
            "Error: \"Body1\" has no shape at present (its feature is suppressed or in error, or it was used up).");
  // The measures and the mass properties refuse a shapeless body with different messages, while
  // mass simply gives None.
  EXPECT_EQ(t.raised("b.mass_properties"), "Error: \"Body1\" is not there now: it has no properties");
  EXPECT_TRUE(t.holds("b.mass is None"));
}

TEST(ScriptFeaturesBody, FacesAndEdgesByFilter) {
  ScriptFeaturesScope t;
  t.extrude();
  t.run("b = f.bodies[0]");
  EXPECT_EQ(t.eval("len(b.faces())").cast<int>(), 6);
  // Of the box's six faces, only the top has the normal (0, 0, 1). Four edges run along z, and
  // four edges bound the top face.
  EXPECT_EQ(t.eval("len(b.faces(normal=(0, 0, 1)))").cast<int>(), 1);
  EXPECT_EQ(t.eval("len(b.edges(direction=(0, 0, 1)))").cast<int>(), 4);
  EXPECT_EQ(t.eval("len(b.edges(on=b.faces(normal=(0, 0, 1))))").cast<int>(), 4);
  const auto refused = t.raised("b.faces(colour='red')");
  // Only the start of the refusal is checked, since the text goes on past the unknown filter's
  // name.
  EXPECT_EQ(refused.rfind("Error: faces() has no filter \"colour\"", 0), 0u) << refused;
}

TEST(ScriptFeaturesBody, TheMaterialEditTakesAMaterialFromTheLibraries) {
  ScriptFeaturesScope t;
  t.run("b = c.add_body(q.Shape.box(10, 10, 10))");
  const auto body = t.design.bodies.back().id;
  const auto& library = model::materialLibraries().libraries.front();
  ASSERT_FALSE(library.materials.empty());
  const auto name = library.materials.front().name;
  // The material is taken from the first library, and the edit also adds it to the design so that
  // findMaterial finds it.
  EXPECT_TRUE(applyBodyMaterial(t.design, body, name));
  EXPECT_NE(t.design.findMaterial(name), nullptr);
  EXPECT_EQ(t.design.materialOfBody(body), name);
  EXPECT_FALSE(t.holds("b.mass is None"));
  EXPECT_EQ(testing::failure([&] { return applyBodyMaterial(t.design, body, std::string("Unobtainium")); })
                .rfind("Error: ", 0),
            0u);
  // An unknown material raises and leaves the body's material as it was.
  EXPECT_EQ(t.design.materialOfBody(body), name);
  // Passing nullopt clears the material, so mass goes back to None.
  EXPECT_TRUE(applyBodyMaterial(t.design, body, std::nullopt));
  EXPECT_TRUE(t.holds("b.mass is None"));
}

TEST(ScriptFeaturesBody, TheFaceLookEditSetsAndClearsAFacesLook) {
  ScriptFeaturesScope t;
  const auto body = t.addBody(testing::readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Block");
  const auto face = testing::readersOneOk(t.design.nameSubshape(body, 0, 2));
  model::Appearance red;
  red.rgb = 0xFF0000;
  EXPECT_TRUE(applyFaceAppearance(t.design, face, red));
  ASSERT_EQ(t.design.faceAppearances(body).size(), 1u);
  EXPECT_TRUE(applyFaceAppearance(t.design, face, std::nullopt));
  // Passing nullopt removes the face's look, leaving no face appearances on the body.
  EXPECT_TRUE(t.design.faceAppearances(body).empty());
}

TEST(ScriptFeaturesName, WhereItWasItsCountAndItsWords) {
  ScriptFeaturesScope t;
  t.extrude();
  t.run("b = f.bodies[0]\ntop = b.faces(normal=(0, 0, 1))[0]\nrim = b.edges(on=top)");
  EXPECT_EQ(t.eval("top.count").cast<int>(), 1);
  EXPECT_TRUE(t.holds("top.at is None or len(top.at) == 3"));
  EXPECT_EQ(t.text("repr(top)").rfind("<Name the ", 0), 0u) << t.text("repr(top)");
  // An edge's loop on the top face gives the four rim edges, and the tangent chain of a box edge
  // holds only that edge.
  EXPECT_EQ(t.eval("len(rim[0].loop(top))").cast<int>(), 4);
  EXPECT_EQ(t.eval("len(rim[0].tangent_chain)").cast<int>(), 1);
  EXPECT_EQ(t.raised("top.tangent_chain"), "Error: tangent_chain is asked of an edge.");
  EXPECT_EQ(t.raised("rim[0].loop(rim[1])"), "Error: loop is asked of an edge, with the face whose boundary is meant.");
  EXPECT_EQ(t.raised("top.loop(top)"), "Error: loop is asked of an edge, with the face whose boundary is meant.");
  t.run("f.remove()");  // nothing left for it to find
  // With the feature gone, the name finds nothing and its count drops to 0.
  EXPECT_EQ(t.eval("top.count").cast<int>(), 0);
}

TEST(ScriptFeaturesName, AtIsInTheDesignsUnits) {
  ScriptFeaturesScope t("in");
  const auto body = t.addBody(testing::readersOneOk(geom::makeBox(geom::Frame{}, 25.4, 25.4, 25.4)), "Cube");
  auto name = t.name(body, 2, 0);
  name.name.near = math::Vector3{25.4, 50.8, 0};
  t.scope["n"] = py::cast(name);
  // The near point of 25.4, 50.8, 0 mm reads back in inches as (1.0, 2.0, 0.0).
  EXPECT_TRUE(t.holds("n.at == (1.0, 2.0, 0.0)"));
  t.ref->design = nullptr;
  EXPECT_EQ(t.raised("n.at"), "Error: The design is closed.");
  EXPECT_EQ(t.raised("n.count"), "Error: The design is closed.");
  // at and count need the design, but kind is read from the name itself and still works after
  // closing.
  EXPECT_EQ(t.text("n.kind"), "vertex");
}

}  // namespace
}  // namespace torv::kest::script
