#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::box;
using testing::ok;
using testing::sharedRegistry;

using Bodies = std::vector<BodyId>;

// The root places a sub-assembly S by occurrence a, and S places a part by
// occurrence b; the root also places a frame T (occurrence c) that places the
// same part (occurrence e). The part holds bodies p and q.
struct Placed {
  Design d{sharedRegistry()};
  OccurrenceId a, b, c, e;
  ComponentId s, t, part;
  BodyId p, q;

  Placed() {
    a = ok(d.addComponent(d.root, "S", {}));
    s = d.findOccurrence(a)->component;
    b = ok(d.addComponent(s, "Part", {}));
    part = d.findOccurrence(b)->component;
    c = ok(d.addComponent(d.root, "T", {}));
    t = d.findOccurrence(c)->component;
    e = ok(d.placeComponent(t, part, {}));
    p = ok(d.addBody(part, box(1), "P"));
    q = ok(d.addBody(part, box(2), "Q"));
  }
  PlacedOccurrence at(std::vector<OccurrenceId> path) { return ok(d.placedOccurrence(path)); }
  // A feature of `owner` that replaced p at `path` with a body of its own.
  FeatureId replaceP(ComponentId owner, std::vector<OccurrenceId> path, FeatureHealth health = FeatureHealth::ok) {
    FeatureId f = ok(d.addFeature("part", owner, {}, ""));
    d.feature(f)->health = health;
    BodyId made = testing::addBody(d, owner, box(3), f);
    d.cache[f].replaces.push_back(AssemblyReplacement{made, std::move(path), p});
    return f;
  }
};

TEST(BodiesAt, WithoutReplacementsEveryBodyWithAShape) {
  Placed w;
  EXPECT_EQ(w.d.bodiesAt(w.at({w.a, w.b})), (Bodies{w.p, w.q}));
  w.d.findBody(w.p)->shape = geom::Body{};
  EXPECT_EQ(w.d.bodiesAt(w.at({w.c, w.e})), Bodies{w.q});
  EXPECT_TRUE(w.d.assemblyReplacements().empty());
}

TEST(BodiesAt, ARootFeaturesReplacementHidesTheBodyAtItsPlaceOnly) {
  Placed w;
  w.replaceP(w.d.root, {w.a, w.b});
  std::vector<AssemblyReplacement> all = w.d.assemblyReplacements();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].component, w.d.root);
  EXPECT_EQ(all[0].replaced, w.p);
  EXPECT_EQ(w.d.bodiesAt(w.at({w.a, w.b})), Bodies{w.q});
  EXPECT_EQ(w.d.bodiesAt(w.at({w.c, w.e})), (Bodies{w.p, w.q}));
  // Seen from S, the path [a, b] does not lead anywhere.
  EXPECT_EQ(w.d.bodiesAt(w.at({w.a, w.b}), w.s), (Bodies{w.p, w.q}));
}

TEST(BodiesAt, ASubAssemblysReplacementCountsWhereThatAssemblyIsPlaced) {
  Placed w;
  w.replaceP(w.s, {w.b});
  EXPECT_EQ(w.d.bodiesAt(w.at({w.a, w.b})), Bodies{w.q});
  EXPECT_EQ(w.d.bodiesAt(w.at({w.c, w.e})), (Bodies{w.p, w.q}));
  // Within S itself, the path [b] is the whole path.
  PlacedOccurrence inS{{w.b}, w.part, {}, true};
  EXPECT_EQ(w.d.bodiesAt(inS, w.s), Bodies{w.q});
  EXPECT_EQ(w.d.bodiesAt(inS), (Bodies{w.p, w.q}));

  // The same relative path made by a feature of T starts in T, not in S.
  Placed other;
  other.replaceP(other.t, {other.b});
  EXPECT_EQ(other.d.bodiesAt(other.at({other.a, other.b})), (Bodies{other.p, other.q}));
}

TEST(BodiesAt, ReplacementsOfFeaturesNotOkOrWithoutAShapeHideNothing) {
  for (FeatureHealth h :
       {FeatureHealth::notComputed, FeatureHealth::suppressed, FeatureHealth::error, FeatureHealth::rolledBack}) {
    Placed w;
    w.replaceP(w.d.root, {w.a, w.b}, h);
    EXPECT_EQ(w.d.bodiesAt(w.at({w.a, w.b})), (Bodies{w.p, w.q})) << static_cast<int>(h);
  }
  Placed warned;
  warned.replaceP(warned.d.root, {warned.a, warned.b}, FeatureHealth::warning);
  EXPECT_EQ(warned.d.bodiesAt(warned.at({warned.a, warned.b})), Bodies{warned.q});
  warned.d.findBody(warned.d.cache.begin()->second.replaces[0].body)->shape = geom::Body{};
  EXPECT_EQ(warned.d.bodiesAt(warned.at({warned.a, warned.b})), (Bodies{warned.p, warned.q}));
}

TEST(BodiesAt, APlaceWhoseComponentIsGoneShowsNothing) {
  Placed w;
  PlacedOccurrence place = w.at({w.a, w.b});
  place.component = ComponentId(9999);
  EXPECT_TRUE(w.d.bodiesAt(place).empty());
}

}  // namespace
}  // namespace torv::kest::model
