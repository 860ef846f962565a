#include <gtest/gtest.h>

#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

// One face of one body, with an edge, two vertices and a second body; the
// header is an attribute pointer and an integer.
const std::vector<std::string> acisChain = {
    "700 0 1 0",
    "body $-1 -1 $1 $-1 $6 #",                        // 0
    "lump $-1 -1 $-1 $2 $0 #",                        // 1
    "shell $-1 -1 $-1 $-1 $3 $-1 $1 #",               // 2
    "face $-1 -1 $-1 $4 $2 $-1 $-1 forward single #",  // 3
    "loop $-1 -1 $-1 $5 $3 #",                        // 4
    "coedge $-1 -1 $5 $5 $-1 $7 forward $4 $-1 #",    // 5
    "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 20 30 2 no_rotate no_reflect no_shear #",  // 6
    "edge $-1 -1 $8 0 $10 1 $5 $-1 forward #",        // 7
    "vertex $-1 -1 $7 $9 #",                          // 8
    "point $-1 -1 1 2 3 #",                           // 9
    "vertex $-1 -1 $7 $11 #",                         // 10
    "point $-1 -1 1 2 #",                             // 11
    "body $-1 -1 $-1 $-1 $-1 #",                      // 12
    "face $-1 -1 $-1 $4 $-1 $-1 $-1 forward single #",  // 13
    "End-of-ACIS-data"};

acis::Model acisChainModel() {
  acis::Model model;
  EXPECT_TRUE(acis::parseSat(model, acisChain));
  return model;
}

TEST(AcisLookups, RecordsByIndexWithinTheList) {
  const acis::Model model = acisChainModel();
  const acis::detail::View view(model);
  EXPECT_EQ(acis::recordAt(view, 0), &model.records[0]);
  EXPECT_EQ(acis::recordAt(view, -1), nullptr);
  EXPECT_EQ(acis::recordAt(view, std::int64_t(model.records.size())), nullptr);
}

TEST(AcisLookups, AVertexPointNeedsThreeNumbers) {
  const acis::Model model = acisChainModel();
  const acis::detail::View view(model);
  const auto p = acis::vertexPoint(view, 8);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 1);
  EXPECT_EQ(p->z, 3);
  EXPECT_FALSE(acis::vertexPoint(view, 10));
  EXPECT_FALSE(acis::vertexPoint(view, 9));
  EXPECT_FALSE(acis::vertexPoint(view, 99));
}

TEST(AcisLookups, FacesAndEdgesFindTheirBodyOrMinusOne) {
  const acis::Model model = acisChainModel();
  const acis::detail::View view(model);
  EXPECT_EQ(acis::bodyOfFace(view, 3), 0);
  EXPECT_EQ(acis::bodyOfFace(view, 13), -1);
  EXPECT_EQ(acis::bodyOfFace(view, 4), -1);
  EXPECT_EQ(acis::bodyOfEdge(view, model.records[7]), 0);
  EXPECT_EQ(acis::bodyOfEdge(view, model.records[8]), -1);
}

TEST(AcisLookups, BodyTransformsFallBackToTheFirstBodyThenTheIdentity) {
  const acis::Model model = acisChainModel();
  const auto transforms = acis::BodyTransforms::of(acis::detail::View(model));
  EXPECT_EQ(transforms.firstBody, 0);
  EXPECT_EQ(transforms.transforms.size(), 2u);
  EXPECT_EQ(transforms.lookup(12).scale, 1);
  const acis::Transform first = transforms.lookup(acis::bodyOfFace(acis::detail::View(model), 13));
  EXPECT_EQ(first.scale, 2);
  // Scaled about the origin, then moved.
  const math::Vector3 p = first.apply({1, 2, 3});
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 24);
  EXPECT_EQ(p.z, 36);

  acis::Model bodiless;
  ASSERT_TRUE(acis::parseSat(bodiless, {"700 0 1 0", "point $-1 -1 1 2 3 #"}));
  const auto none = acis::BodyTransforms::of(acis::detail::View(bodiless));
  EXPECT_EQ(none.firstBody, -1);
  EXPECT_EQ(none.lookup(0).scale, 1);
  EXPECT_EQ(none.lookup(0).translation, (std::array<double, 3>{0, 0, 0}));
}

TEST(AcisLookups, ATransformAppliesItsRowsToARowVector) {
  acis::Transform t;
  t.matrix = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  t.translation = {1, 0, 0};
  const math::Vector3 p = t.apply({1, 0, 0});
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 1);
  const math::Matrix4 m = t.asMatrix();
  EXPECT_EQ(m.at(0, 1), -1);
  EXPECT_EQ(m.at(1, 0), 1);
  EXPECT_EQ(m.at(0, 3), 1);
}

TEST(AcisLookups, ACursorNeverPassesASubtypeBlock) {
  acis::Model model;
  ASSERT_TRUE(acis::parseSat(model, {"400 0 1 0", "thing $-1 1 $2 2 { x 3 } #"}));
  acis::TokenCursor cursor(acis::detail::View(model), model.records[0]);
  const math::Vector3 v = cursor.readVector3();
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(v.z, 0);
  EXPECT_FALSE(cursor.ok);
  EXPECT_EQ(cursor.readNumber(), 0);
  EXPECT_EQ(cursor.tokens[cursor.position].kind, acis::TokenKind::SubtypeBegin);
}

}  // namespace
}  // namespace torv::geom
