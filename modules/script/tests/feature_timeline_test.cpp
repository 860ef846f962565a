#include "script_features_fixture.hpp"

// Feature's name, health, visibility, timeline place and removal, and the
// groups of the timeline.
namespace torv::kest::script {
namespace {

using testing::ScriptFeaturesScope;

// Base, then a work plane offset from the XY plane and a second one offset
// from the first ("Upper" depends on "Lower"), as `f`, `lower`, `upper`.
struct ScriptFeaturesTimeline : ScriptFeaturesScope {
  ScriptFeaturesTimeline() {
    extrude();
    scope["xy"] = originPlane();
    run("lower = c.add_feature('work_plane', method='offset', planes=xy, distance=5, name='Lower')\n"
        "upper = c.add_feature('work_plane', method='offset', planes=lower, distance=5, name='Upper')\n");
    design.clearHistory();
  }
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (const auto& feature : design.features) names.push_back(feature.name);
    return names;
  }
};

TEST(ScriptFeaturesTimeline, ReprNamesTheTypeAndHealth) {
  ScriptFeaturesTimeline t;
  EXPECT_EQ(t.text("repr(f)"), "<Feature Base (extrude, ok)>");
  EXPECT_EQ(t.text("f.health"), "ok");
  // The word comes from the stored state; an unknown one reads "error".
  t.design.features[1].health = static_cast<model::FeatureHealth>(42);
  EXPECT_EQ(t.text("f.health"), "error");
  EXPECT_FALSE(t.holds("f.ok"));
}

TEST(ScriptFeaturesTimeline, RenameAndVisibilityAreStepsOfTheirOwn) {
  ScriptFeaturesTimeline t;
  t.run("f.name = 'Plate'\nlower.visible = False\nlower.visible = True");
  EXPECT_EQ(t.text("f.name"), "Plate");
  EXPECT_TRUE(t.holds("lower.visible"));
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Show", "Hide", "Rename feature"}));
  EXPECT_EQ(t.raised("f.name = ''"), "Error: a feature needs a name");
  EXPECT_EQ(t.text("f.name"), "Plate");
  EXPECT_EQ(t.undoNames().size(), 3u);
}

TEST(ScriptFeaturesTimeline, DependenciesBothWays) {
  ScriptFeaturesTimeline t;
  EXPECT_TRUE(t.holds("upper.depends_on == [lower]"));
  EXPECT_TRUE(t.holds("lower.dependants == [upper]"));
  EXPECT_TRUE(t.holds("f.dependants == []"));
}

TEST(ScriptFeaturesTimeline, MovesNameTheFeatureAndSayWhetherItMoved) {
  ScriptFeaturesTimeline t;
  // Already right after Base: nothing moves.
  EXPECT_FALSE(t.holds("lower.move_after(f)"));
  // After the last feature is the end.
  EXPECT_TRUE(t.holds("f.move_after(upper)"));
  EXPECT_EQ(t.order(), (std::vector<std::string>{"Sketch1", "Lower", "Upper", "Base"}));
  EXPECT_TRUE(t.holds("f.move_before(lower)"));
  EXPECT_EQ(t.order(), (std::vector<std::string>{"Sketch1", "Base", "Lower", "Upper"}));
  EXPECT_TRUE(t.holds("f.move_to_end()"));
  EXPECT_EQ(t.order(), (std::vector<std::string>{"Sketch1", "Lower", "Upper", "Base"}));
  // A move that finds the feature in place is still a step.
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Move Base", "Move Base", "Move Base", "Move Lower"}));
}

TEST(ScriptFeaturesTimeline, AMoveAgainstADependencyIsRefusedWithoutAStep) {
  ScriptFeaturesTimeline t;
  const auto refused = t.raised("upper.move_before(lower)");
  EXPECT_EQ(refused.rfind("Error: ", 0), 0u) << refused;
  EXPECT_EQ(t.order(), (std::vector<std::string>{"Sketch1", "Base", "Lower", "Upper"}));
  EXPECT_TRUE(t.undoNames().empty());
}

TEST(ScriptFeaturesTimeline, RemoveWithDependantsNamesThem) {
  ScriptFeaturesTimeline t;
  t.run("lower_id = lower.id");
  EXPECT_TRUE(t.holds("f.remove(dependants=True) == []"));
  EXPECT_TRUE(t.holds("lower.remove(dependants=True) == ['Upper']"));
  EXPECT_EQ(t.order(), std::vector<std::string>{"Sketch1"});
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Delete Lower", "Delete Base"}));
  // A kept wrapper still compares and hashes by id, while reading it says
  // the feature is gone.
  EXPECT_TRUE(t.holds("hash(lower) == lower_id"));
  EXPECT_EQ(t.raised("lower.name"), "Error: This feature is no longer in the design.");
}

TEST(ScriptFeaturesTimeline, TheSettersOfAGoneFeatureGoStraightToTheirStep) {
  ScriptFeaturesTimeline t;
  t.run("upper.remove()");
  t.design.clearHistory();
  EXPECT_EQ(t.raised("upper.visible = False"), "");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Hide"});
  EXPECT_EQ(t.raised("upper.name = 'Top'"), "Error: no such feature");
  EXPECT_EQ(t.raised("upper.move_to_end()"), "Error: This feature is no longer in the design.");
  EXPECT_EQ(t.raised("lower.move_after(upper)"), "Error: This feature is no longer in the design.");
  EXPECT_EQ(t.undoNames().size(), 1u);
}

TEST(ScriptFeaturesTimeline, AfterClosingOnlyEqualityAndHashWork) {
  ScriptFeaturesTimeline t;
  t.run("f_id = f.id\ng = f");
  t.ref->design = nullptr;
  EXPECT_TRUE(t.holds("f == g and hash(f) == f_id"));
  EXPECT_EQ(t.raised("f.health"), "Error: The design is closed.");
  EXPECT_EQ(t.raised("repr(f)"), "Error: The design is closed.");
}

TEST(ScriptFeaturesTimeline, RemoveWithoutDependantsLeavesThemToFail) {
  ScriptFeaturesTimeline t;
  EXPECT_TRUE(t.holds("lower.remove() == []"));
  EXPECT_EQ(t.order(), (std::vector<std::string>{"Sketch1", "Base", "Upper"}));
  EXPECT_EQ(t.text("upper.health"), "error");
}

TEST(ScriptFeaturesTimeline, GroupsAreRenamedCollapsedAndUngrouped) {
  ScriptFeaturesTimeline t;
  t.run("g = d.add_group([lower, upper], 'Planes')");
  t.design.clearHistory();
  EXPECT_EQ(t.text("lower.group.name"), "Planes");
  EXPECT_TRUE(t.holds("f.group is None"));
  t.run("g.name = 'Work'\ng.collapsed = False\ng.collapsed = True");
  EXPECT_EQ(t.text("g.name"), "Work");
  EXPECT_TRUE(t.holds("g.collapsed"));
  EXPECT_EQ(t.raised("g.name = ''"), "Error: A group needs a name");
  t.run("g.remove()");
  EXPECT_EQ(t.undoNames(),
            (std::vector<std::string>{"Ungroup", "Collapse group", "Expand group", "Rename group"}));
  EXPECT_TRUE(t.holds("lower.group is None"));
  EXPECT_EQ(t.raised("g.collapsed = True"), "Error: This group is no longer in the design.");
  EXPECT_EQ(t.undoNames().size(), 4u);
  // Undone, the group is back and the old wrapper finds it again.
  ASSERT_TRUE(t.design.undo());
  EXPECT_EQ(t.text("g.name"), "Work");
}

}  // namespace
}  // namespace torv::kest::script
