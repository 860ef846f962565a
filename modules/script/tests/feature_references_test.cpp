/*
 * Tests the Python view of a feature's input references. Each item of an input is one reference,
 * identified by the input's name and its index, with a kind, a match count and a lost flag. The
 * fixture builds an extrude and a fillet of two edges, then clears history so each test's undo
 * list holds only its own steps. Dropping or replacing a reference is one step named "Repair
 * <feature name>", and refused calls add none. A kept wrapper reads whatever item sits at its
 * index.
 */
#include "script_features_fixture.hpp"

// What a feature's inputs refer to, and repairing a reference.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

// Base, and a fillet of two of its vertical edges as `fillet`.
struct ScriptFeaturesReferences : ScriptFeaturesScope {
  // History is cleared after setup, so each test counts only the steps it made itself.
  ScriptFeaturesReferences() {
    extrude();
    // upright holds the body's edges along z. The fillet takes the first two of them, so it has
    // exactly two references, both on 'edges'.
    run("b = f.bodies[0]\n"
        "upright = b.edges(direction=(0, 0, 1))\n"
        "fillet = c.add_feature('fillet', edges=upright[:2], radius=1, name='Round')\n");
    design.clearHistory();
  }
};

TEST(ScriptFeaturesReferences, EveryItemIsAReferenceByPlace) {
  ScriptFeaturesReferences t;
  EXPECT_EQ(t.eval("len(fillet.references)").cast<int>(), 2);
  // Each tuple is (input, index within it, kind, number of matches, lost). Both edges resolve to
  // exactly one match.
  EXPECT_TRUE(t.holds("[(r.input, r.index, r.kind, r.matches, r.lost) for r in fillet.references] == "
                      "[('edges', 0, 'edge', 1, False), ('edges', 1, 'edge', 1, False)]"));
  // name of an edge reference compares equal to the script's own edge object.
  EXPECT_TRUE(t.holds("fillet.references[0].name == upright[0]"));
  EXPECT_TRUE(t.holds("fillet.lost_references == []"));
  const auto text = t.text("repr(fillet.references[0])");
  // rfind at position 0 tests that the text starts with the prefix. The text after the index is
  // not fixed, so only its start and end are checked.
  EXPECT_EQ(text.rfind("<Reference edges[0] ", 0), 0u) << text;
  EXPECT_EQ(text.back(), '>');
  EXPECT_EQ(text.find("(lost)"), std::string::npos) << text;
  // An object and a profile reference.
  EXPECT_TRUE(t.holds("[r.kind for r in f.references] == ['profile']"));
  EXPECT_TRUE(t.holds("f.references[0].name is None"));
}

TEST(ScriptFeaturesReferences, AfterADropAKeptWrapperNamesTheNextItem) {
  ScriptFeaturesReferences t;
  // second.what is read before the drop, because afterwards index 1 no longer exists.
  t.run("first, second = fillet.references\nsecond_what = second.what\nfirst.drop()");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Repair Round"});
  EXPECT_EQ(t.eval("len(fillet['edges'])").cast<int>(), 1);
  // first still points at index 0, which after the drop holds the former second item.
  EXPECT_TRUE(t.holds("first.what == second_what"));
  // Index 1 is now past the end of the one-item input.
  EXPECT_EQ(t.raised("second.what"), "Error: This reference is no longer among the feature's inputs.");
  // The only item of a needed input stays.
  const auto refused = t.raised("f.references[0].drop()");
  EXPECT_NE(refused.find(" is needed and cannot be left unset"), std::string::npos) << refused;
  // The refused drop keeps the profile and adds no step to the one from the earlier drop.
  EXPECT_EQ(t.eval("len(f['profile'])").cast<int>(), 1);
  EXPECT_EQ(t.undoNames().size(), 1u);
}

TEST(ScriptFeaturesReferences, ReplaceWithTwoWidensTheInput) {
  ScriptFeaturesReferences t;
  // One item is replaced by a list of two, taking its place: 2 - 1 + 2 = 3 edges.
  t.run("fillet.references[0].replace([upright[2], upright[3]])");
  EXPECT_EQ(t.eval("len(fillet['edges'])").cast<int>(), 3);
  // The refused replace adds no step, so only the first replace is in the undo list.
  EXPECT_EQ(t.raised("fillet.references[0].replace(5)"),
            "Error: Fillet: Edges takes faces, edges or vertices (as a body's face(), edge() or vertex() gives "
            "them), not 5.");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Repair Round"});
}

TEST(ScriptFeaturesReferences, ALostReferenceSaysSo) {
  ScriptFeaturesReferences t;
  // The edge of a loose block, and then the block goes.
  t.run("block = c.add_body(q.Shape.box(5, 5, 5, at=(100, 0, 0)))\nfillet['edges'] = block.edge(0)");
  (void)testing::readersOneOk(t.design.removeBody(t.design.bodies.back().id));
  EXPECT_EQ(t.eval("len(fillet.lost_references)").cast<int>(), 1);
  EXPECT_TRUE(t.holds("fillet.references[0].lost and fillet.references[0].matches == 0"));
  const auto text = t.text("repr(fillet.lost_references[0])");
  // The size check keeps substr in range when the text is shorter than the suffix.
  EXPECT_GE(text.size(), 8u);
  EXPECT_EQ(text.substr(text.size() - 8), " (lost)>") << text;
}

TEST(ScriptFeaturesReferences, NothingCrossesComponentsHere) {
  ScriptFeaturesReferences t;
  EXPECT_TRUE(t.holds("fillet.cross_references == []"));
  // With no cross-component references, any input and index is refused, a negative index included,
  // and nothing is recorded.
  const auto refused = t.raised("fillet.break_reference('edges', -3)");
  EXPECT_EQ(refused, "Error: \"Round\" has no such reference to another component");
  EXPECT_TRUE(t.undoNames().empty());
}

}  // namespace
}  // namespace torv::kest::script
