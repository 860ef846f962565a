/*
 * Checks how spline curve data is read from SAT intcurve records. Each test wraps its records
 * after a body, finds the record's opening brace token, and passes findSplineCurve the record
 * index, that token index and the model's subtype table. The tests cover which headers and knot
 * lists are read or refused, how pointAt clamps its parameter and applies weights, and how "ref"
 * blocks resolve through the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/geom/acis_spline.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::geom {
namespace {

using math::Vector3;

// A model of the given records after a body; each record has an attribute
// pointer and an integer as its header.
acis::Model acisWireSplineModel(const std::vector<std::string>& records) {
  // The body is record 0, so the given records take indices 1 onward.
  std::vector<std::string> lines{"700 0 1 0", "body $-1 -1 $-1 $-1 $-1 #"};
  lines.insert(lines.end(), records.begin(), records.end());
  lines.push_back("End-of-ACIS-data");
  acis::Model model;
  EXPECT_TRUE(acis::parseSat(model, lines));
  return model;
}

std::optional<acis::SplineCurve> acisWireCurveOf(const std::string& data) {
  const acis::Model model = acisWireSplineModel({"intcurve-curve $-1 -1 forward { " + data + " } I I #"});
  const std::vector<acis::Token>& tokens = model.records[1].tokens;
  std::size_t open = 0;
  while (tokens[open].kind != acis::TokenKind::SubtypeBegin) ++open;
  return acis::findSplineCurve(model.records, acis::subtypeTable(model), 1, open);
}

// Degree 1 through the corners of a unit square and back to the start.
const std::string acisWireSquare = "5 0 1 1 1 2 1 3 1 4 1 0 0 0 1 0 0 1 1 0 0 1 0 0 0 0";

// The square's data is five knots 0 to 4, each with multiplicity 1, followed by five control
// points.
TEST(AcisSpline, CurveDataReadOrRefuse) {
  struct Case {
    std::string data;
    bool read;
    bool periodic;
  };
  // Form 2 and "periodic" read as periodic, while 1 and "closed" do not. Degrees 0 and 26 are
  // refused, as are multiplicities 0 and 65, a single knot and a cut control point. nurbs points
  // carry a weight after x, y and z.
  const std::vector<Case> cases = {
      {"exactcur nubs 1 periodic " + acisWireSquare, true, true},
      {"nubs 1 2 " + acisWireSquare, true, true},
      {"nubs 1 1 " + acisWireSquare, true, false},
      {"nubs 1 closed " + acisWireSquare, true, false},
      {"nurbs 1 open 2 0 1 1 1 0 0 0 1 1 0 0 2", true, false},
      {"nullbs", false, false},
      {"nubs 0 open " + acisWireSquare, false, false},
      {"nubs 26 open " + acisWireSquare, false, false},
      {"nubs 1 open 2 0 0 1 1 0 0 0 1 0 0", false, false},
      {"nubs 1 open 2 0 65 1 1 0 0 0 1 0 0", false, false},
      {"nubs 1 open 1 0 1 0 0 0", false, false},
      {"nubs 1 open 2 0 1 1 1 0 0 0 1 0", false, false},
  };
  for (const Case& c : cases) {
    const auto curve = acisWireCurveOf(c.data);
    ASSERT_EQ(curve.has_value(), c.read) << c.data;
    if (curve) {
      EXPECT_EQ(curve->periodic, c.periodic) << c.data;
    }
  }
}

TEST(AcisSpline, PointsAreClampedToTheRangeAndWeighted) {
  const auto square = acisWireCurveOf("nubs 1 open " + acisWireSquare);
  ASSERT_TRUE(square);
  // The end knots are doubled for degree 1, giving 5 points + 1 + 1 = 7 knots.
  EXPECT_EQ(square->knots, (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
  EXPECT_EQ(square->pointAt(-1), (Vector3{0, 0, 0}));
  // 1.5 lies in the knot span [1,2], halfway between (1,0,0) and (1,1,0).
  EXPECT_EQ(square->pointAt(1.5), (Vector3{1, 0.5, 0}));
  EXPECT_EQ(square->pointAt(4), (Vector3{0, 0, 0}));
  EXPECT_EQ(square->pointAt(3.5), (Vector3{0, 0.5, 0}));
  // The nearest curve point is (0.5,1,0), on the side from (1,1,0) to (0,1,0), at parameter 2.5.
  EXPECT_NEAR(square->parameterOf({0.5, 1.2, 0}), 2.5, 1e-7);

  // Weights 1 and 3 on a quadratic-free line pull the middle toward the heavier end.
  const auto weighted = acisWireCurveOf("nurbs 1 open 2 0 1 1 1 0 0 0 1 4 0 0 3");
  ASSERT_TRUE(weighted);
  // (0.5·1·0 + 0.5·3·4) / (0.5·1 + 0.5·3) = 6 / 2 = 3.
  EXPECT_DOUBLE_EQ(weighted->pointAt(0.5).x, 3);
  const auto zeroWeight = acisWireCurveOf("nurbs 1 open 2 0 1 1 1 2 0 0 0 4 0 0 0");
  ASSERT_TRUE(zeroWeight);
  // Both weights are 0, and the test expects the origin.
  EXPECT_EQ(zeroWeight->pointAt(0.5), (Vector3{0, 0, 0}));
}

// A reference names an entry of the table of blocks that are not references.
TEST(AcisSpline, ReferencesNameBlocksOfTheTable) {
  const acis::Model model = acisWireSplineModel({
      "intcurve-curve $-1 -1 forward { nubs 1 open " + acisWireSquare + " } I I #",
      "intcurve-curve $-1 -1 forward { ref 0 } I I #",
      "intcurve-curve $-1 -1 forward { ref 1 } I I #",
      "intcurve-curve $-1 -1 forward { ref -1 } I I #",
  });
  const acis::SubtypeTable table = acis::subtypeTable(model);
  ASSERT_EQ(table.size(), 1u);
  // The table's only entry is record 1 at token 3, its brace; blocks that are "ref" do not enter
  // the table.
  EXPECT_EQ(table[0], (std::pair<std::int64_t, std::size_t>{1, 3}));
  // Record 2's "ref 0" resolves through table[0] to record 1, the square with five points.
  const auto followed = acis::findSplineCurve(model.records, table, 2, 3);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->count(), 5u);
  // ref 1 lies past the one-entry table and ref -1 is negative, so both give nothing.
  EXPECT_FALSE(acis::findSplineCurve(model.records, table, 3, 3));
  EXPECT_FALSE(acis::findSplineCurve(model.records, table, 4, 3));
}

}  // namespace
}  // namespace torv::geom
