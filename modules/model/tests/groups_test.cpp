/*
 * Tests Design's feature groups and named views through direct calls. Timeline builds a design of
 * work planes. Its move reorders the features the way the timeline does: it takes the feature out
 * of its groups, moves it within features, then calls tidyGroups so the feature joins a group only
 * if it lands between two members. The tests cover member order and adjacency, refusals that must
 * leave groups and the id counter alone, default names, restored ids, tidying of moved and added
 * features, view checks and replacement, and undo of groups and views together.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// A design with `count` features, named Plane1, Plane2, ... in timeline order.
struct Timeline {
  Design d{sharedRegistry()};
  std::vector<FeatureId> f;

  explicit Timeline(int count) {
    for (int i = 0; i < count; ++i) f.push_back(ok(d.addFeature("work_plane", d.root, {}, "")));
  }
  // Moves feature `from` to timeline index `to`, as the timeline does.
  void move(FeatureId id, std::size_t to) {
    // Leaving the groups first means the feature's old position cannot keep it in a group.
    // tidyGroups then decides membership from its new neighbours alone.
    d.removeFromGroups(id);
    std::size_t at = d.featureIndex(id);
    Feature moved = std::move(d.features[at]);
    d.features.erase(d.features.begin() + static_cast<std::ptrdiff_t>(at));
    // `to` is an index into the vector after the erase. For example, moving index 0 to 1 in
    // [f0,f1,f2,f3] gives [f1,f0,f2,f3].
    d.features.insert(d.features.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    d.tidyGroups(id);
  }
};

TEST(Groups, MembersAreStoredInTimelineOrderAndMustFollowOneAnother) {
  Timeline t(5);
  // The members are given out of order but stored as f1, f2, f3. The unnamed group gets the
  // default name "Group1".
  std::uint64_t id = ok(t.d.addGroup({t.f[3], t.f[1], t.f[2]}, ""));
  EXPECT_EQ(t.d.findGroup(id)->features, (std::vector<FeatureId>{t.f[1], t.f[2], t.f[3]}));
  EXPECT_EQ(t.d.findGroup(id)->name, "Group1");
  // Group ids come from the id counter but are not objects that kindOf knows.
  EXPECT_EQ(t.d.kindOf(id), ObjectKind::none);
  // f0 and f4 have f1 to f3 between them, so they cannot form a group.
  expectRefusal(t.d.addGroup({t.f[0], t.f[4]}, "x"), core::code::refused,
                "The features of a group must follow one another in the timeline");
}

TEST(Groups, RefusalsChangeNothing) {
  Timeline t(4);
  (void)t.d.addGroup({t.f[0]}, "First");
  // The counter is read after the one successful group. None of the refusals below may take an id.
  std::uint64_t counter = t.d.ids.value;
  expectRefusal(t.d.addGroup({}, ""), core::code::refused, "A group needs at least one feature");
  expectRefusal(t.d.addGroup({t.f[1], t.f[1]}, ""), core::code::refused, "\"Plane2\" is given twice");
  expectRefusal(t.d.addGroup({t.f[1], t.f[0]}, ""), core::code::refused,
                "\"Plane1\" is already in the group \"First\"");
  expectRefusal(t.d.addGroup({FeatureId(999)}, ""), core::code::notFound, "A feature of the group is not in the design");
  // The root component's id is 1, as the message shows. A group may not reuse it, so group ids are
  // checked against the ids of other kinds too.
  expectRefusal(t.d.restoreGroup(FeatureGroup{t.d.root.value, "", false, {t.f[2]}}), core::code::refused,
                "A group's id (1) is used twice");
  EXPECT_EQ(t.d.groups.size(), 1u);
  EXPECT_EQ(t.d.ids.value, counter);
}

TEST(Groups, DefaultNamesTakeTheFirstFreeNumber) {
  Timeline t(4);
  std::uint64_t g1 = ok(t.d.addGroup({t.f[0]}, ""));
  std::uint64_t g2 = ok(t.d.addGroup({t.f[1]}, ""));
  EXPECT_EQ(t.d.findGroup(g2)->name, "Group2");
  EXPECT_TRUE(ok(t.d.renameGroup(g1, "Mounting")));
  // Renaming Group1 frees its number. The next default name takes the lowest free number (1), not
  // the next after the highest.
  EXPECT_EQ(t.d.findGroup(ok(t.d.addGroup({t.f[2]}, "")))->name, "Group1");
  // An explicit name may repeat one already in use. Only default names avoid clashes.
  EXPECT_EQ(t.d.findGroup(ok(t.d.addGroup({t.f[3]}, "Mounting")))->name, "Mounting");
}

TEST(Groups, RestoredIdsMoveTheCounterPastThem) {
  Timeline t(1);
  t.d.ids.value = 100;
  // A restored group keeps its id, and the collapsed flag it carries.
  EXPECT_EQ(ok(t.d.restoreGroup(FeatureGroup{500, "Kept", true, {t.f[0]}})), 500u);
  // The counter stood at 100. Restoring id 500 moves it past that id, so the next id is 501.
  EXPECT_EQ(t.d.ids.nextId(), 501u);
  EXPECT_TRUE(t.d.findGroup(500)->collapsed);
  expectRefusal(t.d.restoreGroup(FeatureGroup{500, "", false, {t.f[0]}}), core::code::refused,
                "A group's id (500) is used twice");
}

TEST(Groups, RenameAndLookups) {
  Timeline t(2);
  std::uint64_t g = ok(t.d.addGroup({t.f[0], t.f[1]}, ""));
  // The empty name is refused before the lookup, so an unknown group with an empty name gives the
  // name refusal, not notFound.
  expectRefusal(t.d.renameGroup(999, ""), core::code::refused, "A group needs a name");
  expectRefusal(t.d.renameGroup(999, "X"), core::code::notFound, "That group is not in the design");
  EXPECT_TRUE(t.d.setGroupCollapsed(g, true));
  EXPECT_FALSE(t.d.setGroupCollapsed(999, true));
  EXPECT_EQ(t.d.groupOf(t.f[1])->id, g);
  EXPECT_TRUE(t.d.removeGroup(g));
  // The second removal finds nothing and returns false. Removing a group never removes its
  // features.
  EXPECT_FALSE(t.d.removeGroup(g));
  EXPECT_EQ(t.d.features.size(), 2u);
}

TEST(TidyGroups, FeaturesJoinOnlyBetweenTwoMembers) {
  Timeline t(4);
  std::uint64_t g = ok(t.d.addGroup({t.f[1], t.f[2]}, ""));
  // [f0,f1,f2,f3] becomes [f1,f0,f2,f3], with f0 between members f1 and f2, so it joins the group.
  t.move(t.f[0], 1);  // now between the two members
  EXPECT_EQ(t.d.findGroup(g)->features, (std::vector<FeatureId>{t.f[1], t.f[0], t.f[2]}));
  // f3 goes back to index 3, right after the last member f2. Being next to a group is not enough
  // to join it.
  t.move(t.f[3], 3);  // after the last member: stays outside
  EXPECT_EQ(t.d.groupOf(t.f[3]), nullptr);
  // [f1,f0,f2,f3] becomes [f1,f2,f3,f0], so f0 leaves the group.
  t.move(t.f[0], 3);  // out past the end of the group
  EXPECT_EQ(t.d.groupOf(t.f[0]), nullptr);
  EXPECT_EQ(t.d.findGroup(g)->features, (std::vector<FeatureId>{t.f[1], t.f[2]}));
}

TEST(TidyGroups, MovingInsideTheGroupKeepsItThere) {
  Timeline t(4);
  std::uint64_t g = ok(t.d.addGroup({t.f[0], t.f[1], t.f[2]}, ""));
  t.move(t.f[0], 1);
  EXPECT_EQ(t.d.findGroup(g)->features, (std::vector<FeatureId>{t.f[1], t.f[0], t.f[2]}));
}

TEST(TidyGroups, AGroupLeftWithoutFeaturesGoes) {
  Timeline t(3);
  std::uint64_t kept = ok(t.d.addGroup({t.f[0]}, ""));
  (void)t.d.addGroup({t.f[2]}, "");
  // The last feature is dropped straight from the vector, without a move. tidyGroups({}) with no
  // moved feature then removes the group left with no members.
  t.d.features.pop_back();
  t.d.tidyGroups({});
  ASSERT_EQ(t.d.groups.size(), 1u);
  EXPECT_EQ(t.d.groups[0].id, kept);
  // Features [f0,f1] become [f1,f0]. The move empties the group that remains, and the empty group
  // goes.
  t.move(t.f[0], 1);
  EXPECT_TRUE(t.d.groups.empty());
}

TEST(TidyGroups, AddedFeaturesJoinTheGroupAroundThem) {
  Timeline t(3);
  std::uint64_t g = ok(t.d.addGroup({t.f[0], t.f[1]}, ""));
  // With the marker at f1, a new feature is inserted just before it, between f0 and f1, so it
  // joins their group.
  t.d.marker = t.f[1];  // new features land before the marker
  FeatureId inside = ok(t.d.addFeature("work_plane", t.d.root, {}, ""));
  EXPECT_EQ(t.d.findGroup(g)->features, (std::vector<FeatureId>{t.f[0], inside, t.f[1]}));
  t.d.marker = {};
  // With no marker the feature is appended after the last member and stays outside.
  FeatureId last = ok(t.d.addFeature("work_plane", t.d.root, {}, ""));
  EXPECT_EQ(t.d.groupOf(last), nullptr);
}

// A view that passes every check: eye at distance 5 along z, up along y, height 100.
NamedView view(std::string name) {
  NamedView v;
  v.name = std::move(name);
  v.eye = {0, 0, 5};
  v.up = {0, 1, 0};
  v.height = 100;
  return v;
}

TEST(Views, EyeIsStoredAsAUnitVector) {
  Design d(sharedRegistry());
  EXPECT_TRUE(ok(d.putView(view("v"))));
  EXPECT_EQ(d.findView("v")->eye, (math::Vector3{0, 0, 1}));
  NamedView tiny = view("tiny");
  // An eye only 5e-11 long is still scaled to unit length rather than refused.
  tiny.eye = {0, 0, 5e-11};
  EXPECT_TRUE(ok(d.putView(tiny)));
  EXPECT_EQ(d.findView("tiny")->eye, (math::Vector3{0, 0, 1}));
}

TEST(Views, Refusals) {
  const struct {
    void (*spoil)(NamedView&);
    const char* says;
  } cases[] = {
      {[](NamedView& v) { v.name.clear(); }, "A view needs a name"},
      {[](NamedView& v) { v.eye = {0, 0, 0}; }, "View \"v\": it looks from nowhere"},
      {[](NamedView& v) { v.up.x = NAN; }, "View \"v\": it looks from nowhere"},
      {[](NamedView& v) { v.target.z = INFINITY; }, "View \"v\": it looks from nowhere"},
      {[](NamedView& v) { v.height = 0; }, "View \"v\": what it shows has no size"},
      {[](NamedView& v) { v.height = NAN; }, "View \"v\": what it shows has no size"},
      {[](NamedView& v) { v.centre.y = INFINITY; }, "View \"v\": what it shows has no size"},
      {[](NamedView& v) { v.eye = {}, v.height = 0; }, "View \"v\": it looks from nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Design d(sharedRegistry());
    NamedView v = view("v");
    c.spoil(v);
    expectRefusal(d.putView(v), core::code::refused, c.says);
    // Each refused view leaves the design's views empty.
    EXPECT_TRUE(d.views.empty());
  }
}

TEST(Views, PuttingAnExistingNameReplacesItInPlace) {
  Design d(sharedRegistry());
  (void)d.putView(view("front"));
  (void)d.putView(view("top"));
  NamedView wider = view("front");
  wider.height = 300;
  (void)d.putView(wider);
  ASSERT_EQ(d.views.size(), 2u);
  // Replacing "front" keeps its place at index 0 instead of appending a new entry.
  EXPECT_EQ(d.views[0].name, "front");
  EXPECT_EQ(d.views[0].height, 300);
  EXPECT_TRUE(d.removeView("front"));
  EXPECT_FALSE(d.removeView("front"));
  // Removing "front" moves "top" down to index 0.
  EXPECT_EQ(d.views[0].name, "top");
}

TEST(Views, UndoTakesAddedGroupsAndViewsBack) {
  Timeline t(1);
  auto tx = t.d.beginTransaction("Group and view");
  std::uint64_t g = ok(t.d.addGroup({t.f[0]}, ""));
  (void)t.d.putView(view("v"));
  tx.commit();
  // One undo takes back the whole transaction, both the group and the view.
  ASSERT_TRUE(t.d.undo());
  EXPECT_TRUE(t.d.groups.empty());
  EXPECT_TRUE(t.d.views.empty());
  // Undo does not wind the id counter back, so the undone group's id is never handed out again.
  EXPECT_GT(t.d.ids.nextId(), g);
}

}  // namespace
}  // namespace torv::kest::model
