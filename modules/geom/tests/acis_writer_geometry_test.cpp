/*
 * Checks the text Writer produces for OpenCASCADE curves and surfaces as ACIS records, with its
 * flags. These flags are `direct` for right-handed placement, `spline`, `apex` and `exactPcurves`.
 * The tests also cover the shared number format, knot and discontinuity lists, and the intcurve
 * and pcurve blocks. Surfaces go through `written`, which calls Writer::surface with a null second
 * argument and unwraps the result. Several tests split a record with fieldsOf and read fields by
 * position: 0 is the type, 4 to 6 the origin, 7 to 9 the normal, 10 to 12 the major axis, 13 the
 * ratio, and 16 to 18 the cone's sine, cosine and radius.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp.hxx>
#include <numbers>
#include <sstream>

#include "acis_writer.hpp"
#include "fixtures.hpp"

namespace torv::geom::acis::detail {
namespace {

using testing::expectValue;
constexpr double pi = std::numbers::pi;

// Splits a record on whitespace, so fields[0] is the record type.
std::vector<std::string> fieldsOf(const std::string& record) {
  std::vector<std::string> fields;
  std::istringstream in(record);
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

Writer::SurfaceRec written(const Handle(Geom_Surface)& s) { return expectValue(Writer::surface(s, nullptr)); }

// OpenCASCADE arrays here are 1-based, so filling starts at index 1.
TColStd_Array1OfReal reals(std::initializer_list<double> values) {
  TColStd_Array1OfReal a(1, static_cast<int>(values.size()));
  int i = 1;
  for (double v : values) a(i++) = v;
  return a;
}

TColStd_Array1OfInteger integers(std::initializer_list<int> values) {
  TColStd_Array1OfInteger a(1, static_cast<int>(values.size()));
  int i = 1;
  for (int v : values) a(i++) = v;
  return a;
}

TEST(AcisWriterGeometry, NumbersHaveSeventeenDigitsAndOneZero) {
  // Negative zero prints as plain 0. Other values get 17 significant digits, so 0.1 shows its
  // binary error, and small values take exponent form.
  EXPECT_EQ(satNumber(-0.0), "0");
  EXPECT_EQ(satNumber(0.0), "0");
  EXPECT_EQ(satNumber(0.1), "0.10000000000000001");
  EXPECT_EQ(satNumber(3e-5), "3.0000000000000001e-05");
  EXPECT_EQ(satVector(gp_XYZ(-0.0, 2, -1.5)), "0 2 -1.5");
}

TEST(AcisWriterGeometry, PlaneCarriesItsOwnPcurveSubrecord) {
  const Writer::SurfaceRec rec = written(new Geom_Plane(gp::XOY()));
  EXPECT_EQ(rec.text, "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #");
  // The pcurve subrecord is the plane's data under the short name "plane", without the record
  // header or the closing #.
  EXPECT_EQ(rec.pcurveSurface, "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I");
  EXPECT_TRUE(rec.direct);
  EXPECT_FALSE(rec.spline);
}

TEST(AcisWriterGeometry, FullCircleIsAnEllipseOfRatioOne) {
  const Handle(Geom_Circle) circle = new Geom_Circle(gp::XOY(), 5);
  EXPECT_EQ(expectValue(Writer::curve(BRepBuilderAPI_MakeEdge(circle).Edge())),
            "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I #");
  const Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp::XOY(), 4, 1);
  EXPECT_EQ(expectValue(Writer::curve(BRepBuilderAPI_MakeEdge(ellipse).Edge())),
            "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 4 0 0 0.25 I I #");
}

TEST(AcisWriterGeometry, LeftHandedCylinderWritesTheSameConeButIsNotDirect) {
  gp_Ax3 left(gp::XOY());
  // Reversing Y makes the placement left-handed. The record text is unchanged, and only `direct`
  // records the difference.
  left.YReverse();
  const Writer::SurfaceRec right = written(new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 5));
  const Writer::SurfaceRec mirrored = written(new Geom_CylindricalSurface(left, 5));
  EXPECT_EQ(right.text, "cone-surface $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I 0 1 5 forward I I I I #");
  EXPECT_EQ(mirrored.text, right.text);
  EXPECT_TRUE(right.direct);
  EXPECT_FALSE(mirrored.direct);
}

TEST(AcisWriterGeometry, ConeApexMovesOneUnitAwayAlongTheAxis) {
  const struct {
    double angle;
    const char* origin;
  } cases[] = {{pi / 4, "0 0 1"}, {-pi / 4, "0 0 -1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // The cone's reference radius is 0 at the origin, so it is written from one unit along the
    // axis. Its origin is (0, 0, 1) for +45 degrees and (0, 0, -1) for -45, with radius |tan 45|
    // and the apex flag set.
    const Writer::SurfaceRec rec = written(new Geom_ConicalSurface(gp_Ax3(gp::XOY()), c.angle, 0));
    // The radius is tan(45 degrees), one to within rounding.
    const std::string radius = satNumber(std::fabs(std::tan(c.angle)));
    EXPECT_EQ(rec.text, std::string("cone-surface $-1 -1 $-1 ") + c.origin + " 0 0 1 " + radius + " 0 0 1 I I " +
                            satNumber(std::sin(c.angle)) + " " + satNumber(std::cos(c.angle)) + " " + radius +
                            " forward I I I I #");
    EXPECT_TRUE(rec.apex);
  }
}

TEST(AcisWriterGeometry, EllipticAndObliqueCylindersAreCones) {
  const Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp::XOY(), 4, 2);
  const Writer::SurfaceRec elliptic = written(new Geom_SurfaceOfLinearExtrusion(ellipse, gp::DZ()));
  // The 4 by 2 ellipse gives ratio 0.5, with sine 0 and cosine 1 for a straight side.
  EXPECT_EQ(elliptic.text, "cone-surface $-1 -1 $-1 0 0 0 0 0 1 4 0 0 0.5 I I 0 1 4 forward I I I I #");
  EXPECT_TRUE(elliptic.direct);

  const Handle(Geom_Circle) circle = new Geom_Circle(gp::XOY(), 3);
  const gp_Dir d(0, std::sin(pi / 3), std::cos(pi / 3));
  const auto oblique = fieldsOf(written(new Geom_SurfaceOfLinearExtrusion(circle, d)).text);
  ASSERT_EQ(oblique[0], "cone-surface");
  // The major axis lies along N x d = (-sin 60, 0, 0), scaled to the radius.
  EXPECT_DOUBLE_EQ(std::stod(oblique[10]), -3);
  EXPECT_DOUBLE_EQ(std::stod(oblique[11]), 0);
  EXPECT_DOUBLE_EQ(std::stod(oblique[12]), 0);
  // The ratio 0.5 is cos 60 degrees, the cosine between the plane normal z and the extrusion
  // direction d.
  EXPECT_NEAR(std::stod(oblique[13]), 0.5, 1e-15);
  EXPECT_EQ(oblique[18], "3");
}

TEST(AcisWriterGeometry, CircleRevolvedAboutItsOwnCentreIsATorusOfMajorRadiusZero) {
  const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp::Origin(), gp::DY(), gp::DX()), 2);
  const auto fields = fieldsOf(written(new Geom_SurfaceOfRevolution(circle, gp::OZ())).text);
  ASSERT_EQ(fields[0], "torus-surface");
  // Field 10 is the major radius, 0 here because the circle's centre is on the axis, and field 11
  // is the tube radius 2.
  EXPECT_EQ(fields[10], "0");
  EXPECT_EQ(fields[11], "2");
}

TEST(AcisWriterGeometry, OffsetSurfaceIsNamedInTheRefusal) {
  const auto r = Writer::surface(new Geom_OffsetSurface(new Geom_Plane(gp::XOY()), 1), nullptr);
  testing::expectError(r, core::code::acisUnsupported,
                       "writing a Geom_OffsetSurface surface as ACIS is not supported yet");
}

TEST(AcisWriterGeometry, PeriodicSplineKeepsItsClosureWordButNotItsPcurves) {
  const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 5);
  const Handle(Geom_BSplineSurface) periodic =
      GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(cylinder, 0, 10, Standard_False));
  // Converting the trimmed cylinder gives a spline that is periodic in u.
  ASSERT_TRUE(periodic->IsUPeriodic());
  const Writer::SurfaceRec rec = written(periodic);
  EXPECT_NE(rec.text.find(" periodic open none none "), std::string::npos);
  EXPECT_TRUE(rec.spline);
  // The written spline is kept non-periodic, and exact pcurves are not claimed for it.
  EXPECT_FALSE(rec.exactPcurves);
  ASSERT_FALSE(rec.bspline.IsNull());
  EXPECT_FALSE(rec.bspline->IsUPeriodic());
  // Written clamped: no end knot loses its last count.
  EXPECT_EQ(rec.bspline->UMultiplicity(1), rec.bspline->UDegree() + 1);
}

TEST(AcisWriterGeometry, KnotListsDropOneEndCountAndListDiscontinuities) {
  // Each end knot is written with one fewer count: 4 and 4 become 3 and 3, while the interior
  // count 3 stays.
  EXPECT_EQ(knotsText(reals({0, 1}), integers({4, 4})), "0 3 1 3");
  EXPECT_EQ(discontinuitiesText(reals({0, 1}), integers({4, 4}), 3), "0 0 0 ");
  EXPECT_EQ(knotsText(reals({0, 0.5, 1}), integers({4, 3, 4})), "0 3 0.5 3 1 3");
  // Three lists follow, each a count and then knots, for interior knots of count degree, degree -
  // 1 and degree - 2. With counts {4, 3, 4} at degree 3, knot 0.5 fills the first list. With {4,
  // 1, 2, 4}, knot 2 fills the second and knot 1 the third. End knots are never listed.
  EXPECT_EQ(discontinuitiesText(reals({0, 0.5, 1}), integers({4, 3, 4}), 3), "1 0.5 0 0 ");
  EXPECT_EQ(discontinuitiesText(reals({0, 1, 2, 3}), integers({4, 1, 2, 4}), 3), "0 1 2 1 1 ");
}

TEST(AcisWriterGeometry, CubicSegmentIntCurve) {
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(1, 2, 0);
  poles(3) = gp_Pnt(3, 2, 0);
  poles(4) = gp_Pnt(4, 0, 0);
  const Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, reals({0, 1}), integers({4, 4}), 3);
  // Degree 3, open, 2 knots written as 0 3 1 3, then the four poles in order.
  EXPECT_EQ(intCurveText(c),
            "{ exact_int_cur full nubs 3 open 2 0 3 1 3 0 0 0 1 2 0 3 2 0 4 0 0 "
            "0 null_surface null_surface nullbs nullbs I I 0 0 0 0 F 1 F 0 }");
}

TEST(AcisWriterGeometry, ReversedPcurveRunsOverNegatedSwappedKnots) {
  TColgp_Array1OfPnt2d poles(1, 2);
  poles(1) = gp_Pnt2d(0, 0);
  poles(2) = gp_Pnt2d(1, 3);
  const Handle(Geom2d_BSplineCurve) c = new Geom2d_BSplineCurve(poles, reals({0, 2}), integers({2, 2}), 1);
  // Reversed, the knots 0 and 2 become -2 and 0, each written with count 1, and the poles appear
  // in reverse order. The given plane text is embedded in the block.
  EXPECT_EQ(pcurveText(c, true, 7, "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I"),
            "pcurve $-1 -1 $-1 0 forward { exp_par_cur nubs 1 open 2 -2 1 0 1 1 3 0 0 "
            "0 plane 0 0 0 0 0 1 1 0 0 forward_v I I I I } 0 0 #");
  // With no surface text, the block refers to spline surface 7 as @S7@ instead.
  EXPECT_EQ(pcurveText(c, false, 7, ""),
            "pcurve $-1 -1 $-1 0 forward { exp_par_cur nubs 1 open 2 0 1 2 1 0 0 1 3 "
            "0 spline forward { ref @S7@ } I I I I } 0 0 #");
}

}  // namespace
}  // namespace torv::geom::acis::detail
