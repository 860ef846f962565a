/*
 * Checks primitiveFromHistoryNode on nodes built by hand, with no DXF text involved. The tests
 * cover which class names and value counts give a primitive, the names and values of its
 * parameters, and how the node matrix sets its axes and origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "torv/engine/dxf_history_primitives.hpp"

namespace torv::io::dxf {
namespace {

using Parameters = std::vector<std::pair<std::string, double>>;

// Fills only the class name, values and side count. The node matrix keeps its default, under which
// a box lands at (0, 0, -15).
engine::ProceduralRecords dxfSixNode(const char* className, std::vector<double> values, std::int32_t sides = 0) {
  engine::ProceduralRecords node;
  node.className = className;
  node.values = std::move(values);
  node.sideCount = sides;
  return node;
}

TEST(DxfHistoryPrimitives, BoxStandsOnTheCentreOfItsBase) {
  const auto box = primitiveFromHistoryNode(dxfSixNode("ACSH_BOX_CLASS", {10, 20, 30}));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kindName, "Box");
  EXPECT_EQ(box->parameters, (Parameters{{"Length", 10}, {"Width", 20}, {"Height", 30}}));
  // Half the height lies below the origin: 30 / 2 = 15.
  EXPECT_EQ(box->origin, (math::Vector3{0, 0, -15}));
  EXPECT_TRUE(box->kindFlag);
}

TEST(DxfHistoryPrimitives, NodeMatrixPlacesAndTurnsThePrimitive) {
  engine::ProceduralRecords node = dxfSixNode("ACSH_SPHERE_CLASS", {4});
  // x axis (0, 2, 0), z axis (0, 0, 3) in the columns, translation (1, 2, 3).
  node.nodeMatrix = {0, 0, 0, 1, 2, 0, 0, 2, 0, 0, 3, 3, 0, 0, 0, 1};
  const auto sphere = primitiveFromHistoryNode(node);
  ASSERT_TRUE(sphere);
  // Axes come out normalised: (0, 2, 0) gives (0, 1, 0) and (0, 0, 3) gives (0, 0, 1).
  EXPECT_EQ(sphere->xAxis, (math::Vector3{0, 1, 0}));
  EXPECT_EQ(sphere->zAxis, (math::Vector3{0, 0, 1}));
  EXPECT_EQ(sphere->origin, (math::Vector3{1, 2, 3}));
  // Zeroing indices 2, 6 and 10 empties the z-axis column, and the node no longer gives a
  // primitive.
  node.nodeMatrix[2] = node.nodeMatrix[6] = node.nodeMatrix[10] = 0;
  EXPECT_FALSE(primitiveFromHistoryNode(node));
}

TEST(DxfHistoryPrimitives, CylindersAndConesByTheirBase) {
  // The height comes first, then two radii. Equal radii of 3 give a plain cylinder with kindFlag
  // false, centred at z = -8 / 2 = -4.
  const auto cylinder = primitiveFromHistoryNode(dxfSixNode("ACSH_CYLINDER_CLASS", {8, 3, 3, 0}));
  ASSERT_TRUE(cylinder);
  EXPECT_EQ(cylinder->kindName, "Cylinder");
  EXPECT_EQ(cylinder->parameters, (Parameters{{"Radius", 3}, {"Height", 8}}));
  EXPECT_FALSE(cylinder->kindFlag);
  EXPECT_EQ(cylinder->origin, (math::Vector3{0, 0, -4}));
  // Radii 2 and 3 differ, so 3 is named the major radius and 2 the minor, and kindFlag is set.
  const auto elliptical = primitiveFromHistoryNode(dxfSixNode("ACSH_CYLINDER_CLASS", {8, 2, 3, 0}));
  EXPECT_EQ(elliptical->parameters, (Parameters{{"Major radius", 3}, {"Minor radius", 2}, {"Height", 8}}));
  EXPECT_TRUE(elliptical->kindFlag);
  const auto cone = primitiveFromHistoryNode(dxfSixNode("ACSH_CONE_CLASS", {8, 2, 4, 1}));
  EXPECT_EQ(cone->parameters, (Parameters{{"Base major radius", 4},
                                          {"Base minor radius", 2},
                                          {"Top major radius", 2},
                                          {"Height", 8}}));
  // With equal base radii of 4 the cone is round and reports one base radius and one top radius.
  const auto round = primitiveFromHistoryNode(dxfSixNode("ACSH_CONE_CLASS", {8, 4, 4, 1}));
  EXPECT_EQ(round->parameters, (Parameters{{"Base radius", 4}, {"Top radius", 1}, {"Height", 8}}));
}

TEST(DxfHistoryPrimitives, PyramidNeedsThreeSides) {
  // For four sides, the expected circumscribed radii are the inscribed ones times cos(π/4): 2
  // gives about 1.414 and 1 gives about 0.707.
  const auto pyramid = primitiveFromHistoryNode(dxfSixNode("ACSH_PYRAMID_CLASS", {10, 2, 1}, 4));
  ASSERT_TRUE(pyramid);
  const double c = std::cos(std::numbers::pi / 4);
  EXPECT_EQ(pyramid->parameters, (Parameters{{"Inscribed base radius", 2},
                                             {"Circumscribed base radius", 2 * c},
                                             {"Inscribed top radius", 1},
                                             {"Circumscribed top radius", c},
                                             {"Height", 10},
                                             {"Number of sides", 4}}));
  // Two sides are too few for a pyramid.
  EXPECT_FALSE(primitiveFromHistoryNode(dxfSixNode("ACSH_PYRAMID_CLASS", {10, 2, 1}, 2)));
}

TEST(DxfHistoryPrimitives, WrongValueCountsAndClassesGiveNothing) {
  // A box needs three values and a torus two. An extrusion class gives no primitive even with
  // three values.
  EXPECT_FALSE(primitiveFromHistoryNode(dxfSixNode("ACSH_BOX_CLASS", {10, 20})));
  EXPECT_FALSE(primitiveFromHistoryNode(dxfSixNode("ACSH_TORUS_CLASS", {10})));
  EXPECT_FALSE(primitiveFromHistoryNode(dxfSixNode("ACSH_EXTRUSION_CLASS", {10, 20, 30})));
  const auto torus = primitiveFromHistoryNode(dxfSixNode("ACSH_TORUS_CLASS", {10, 2}));
  ASSERT_TRUE(torus);
  EXPECT_EQ(torus->parameters, (Parameters{{"Torus radius", 10}, {"Tube radius", 2}}));
}

}  // namespace
}  // namespace torv::io::dxf
