#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/loft.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::volumeOf;

ProfileLoop circleOfRadius(double r) { return testing::circleLoop(0, 0, r); }

LoftNormals inMode(int mode) {
  LoftNormals n;
  n.mode = mode;
  return n;
}

// Four circles of radius 1 standing round the z axis at distance 10.
std::vector<LoftSection> ringOfCircles() {
  std::vector<LoftSection> sections;
  for (int i = 0; i < 4; ++i) {
    const double a = i * M_PI / 2;
    const Frame f{{10 * std::cos(a), 10 * std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {std::cos(a), std::sin(a), 0}};
    sections.push_back({f, circleOfRadius(1)});
  }
  return sections;
}

int originCount(const std::vector<FaceOrigin>& faces, const FaceOrigin& f) {
  return static_cast<int>(std::count(faces.begin(), faces.end(), f));
}

TEST(Loft, FewerThanTwoProfilesIsRefused) {
  expectError(makeLofted({{at(0, 0, 0), circleOfRadius(1)}}, {}, true), core::code::refused,
              "At least two profiles must be selected.");
  expectError(makeLoftedTraced({}, {}, true), core::code::refused, "At least two profiles must be selected.");
}

TEST(Loft, ClosedLoftOfTwoSectionsIsRefused) {
  LoftNormals closed;
  closed.closed = true;
  expectError(makeLofted({{at(0, 0, 0), circleOfRadius(1)}, {at(0, 0, 1), circleOfRadius(1)}}, closed, true), core::code::refused,
              "The selected entities are not valid.");
}

TEST(Loft, EqualParallelCirclesMakeACylinder) {
  const double r = 3, h = 7;
  for (const int mode : {0, 1, 2, 4}) {
    SCOPED_TRACE(mode);
    const Body body = expectValue(makeLofted({{at(0, 0, 0), circleOfRadius(r)}, {at(0, 0, h), circleOfRadius(r)}}, inMode(mode), true));
    EXPECT_TRUE(body.isValid());
    EXPECT_EQ(body.kind(), Body::Kind::solid);
    EXPECT_NEAR(volumeOf(body), M_PI * r * r * h, 1e-3 * M_PI * r * r * h);
  }
}

// Volume of the solid of revolution whose section at t is a circle of radius
// R(t) at height Z(t), both cubic Beziers over [0, 1].
double bezierRevolutionVolume(const double (&r)[4], const double (&z)[4]) {
  const auto at = [](const double (&c)[4], double t) {
    const double s = 1 - t;
    return s * s * s * c[0] + 3 * s * s * t * c[1] + 3 * s * t * t * c[2] + t * t * t * c[3];
  };
  const auto slope = [](const double (&c)[4], double t) {
    const double s = 1 - t;
    return 3 * (s * s * (c[1] - c[0]) + 2 * s * t * (c[2] - c[1]) + t * t * (c[3] - c[2]));
  };
  const int steps = 2000;  // Simpson's rule; the integrand is a polynomial of degree 8
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double f = M_PI * at(r, t) * at(r, t) * slope(z, t);
    sum += f * (i == 0 || i == steps ? 1 : (i % 2 == 1 ? 4 : 2));
  }
  return sum / (3.0 * steps);
}

TEST(Loft, EndConditionsShapeTheExactLoft) {
  // Circles of radius 2 at z = 0 and 4 at z = 10. Between them the exact loft
  // is a surface of revolution whose radius and height follow the Hermite
  // cubic of one vertex column: the loft parameter step is the distance
  // between matching section points, d = sqrt(104), and the imposed
  // derivative is the normal times 2 h / d with two sections (modes 2 to 5),
  // times 1 (mode 6 without a weight) or times weight / d.
  const double d = std::sqrt(104.0), k = d / 3 / std::sqrt(2.0);
  const std::vector<LoftSection> sections = {{at(0, 0, 0), circleOfRadius(2)}, {at(0, 0, 10), circleOfRadius(4)}};
  LoftNormals weighted = inMode(6);
  weighted.startWeight = 6;
  weighted.endWeight = 3;
  LoftNormals slanted = inMode(6);
  slanted.startAngle = M_PI / 4;
  const struct {
    const char* name;
    LoftNormals normals;
    double r[4], z[4];
  } cases[] = {
      {"normal to the first", inMode(2), {2, 2, 3, 4}, {0, 20.0 / 3, 25.0 / 3, 10}},
      {"normal to the last", inMode(3), {2, 3, 4, 4}, {0, 5.0 / 3, 10.0 / 3, 10}},
      {"normal to both", inMode(4), {2, 2, 4, 4}, {0, 20.0 / 3, 10.0 / 3, 10}},
      {"normal to every section", inMode(5), {2, 2, 4, 4}, {0, 20.0 / 3, 10.0 / 3, 10}},
      {"square to both ends, factor 1", inMode(6), {2, 2, 4, 4}, {0, d / 3, 10 - d / 3, 10}},
      {"square to both ends, weighted", weighted, {2, 2, 4, 4}, {0, 2, 9, 10}},
      {"leaving at 45 degrees", slanted, {2, 2 + k, 4, 4}, {0, k, 10 - d / 3, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Body body = expectValue(makeLofted(sections, c.normals, true));
    EXPECT_TRUE(body.isValid());
    EXPECT_NEAR(volumeOf(body), bezierRevolutionVolume(c.r, c.z), 1e-6 * volumeOf(body));
  }
}

TEST(Loft, EllipseSectionsUseTheKernelLoftInASmoothMode) {
  ProfileLoop ellipse;
  ellipse.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, 2 * M_PI};
  const Body body = expectValue(makeLofted({{at(0, 0, 0), ellipse}, {at(0, 0, 4), ellipse}}, inMode(4), true));
  EXPECT_TRUE(body.isValid());
  EXPECT_NEAR(volumeOf(body), M_PI * 3 * 1.5 * 4, 1e-3);
}

TEST(Loft, RuledClosedRingIsSewnWithoutCaps) {
  const std::vector<LoftSection> sections = ringOfCircles();
  LoftNormals ruledRing = inMode(0);
  ruledRing.closed = true;
  const ProfileSweep s = expectValue(makeLoftedTraced(sections, ruledRing, true));
  EXPECT_TRUE(s.body.isValid());
  EXPECT_EQ(s.body.kind(), Body::Kind::solid);
  EXPECT_EQ(originCount(s.faces, {1, -1, -1, 0, -1}), 0);
  EXPECT_EQ(originCount(s.faces, {2, -1, -1, 0, -1}), 0);
}

TEST(Loft, ThreeSquaresTraceCapsAndSides) {
  const std::vector<LoftSection> sections = {
      {at(0, 0, 0), rectangle(0, 0, 10, 10)}, {at(0, 0, 5), rectangle(0, 0, 10, 10)}, {at(0, 0, 10), rectangle(0, 0, 10, 10)}};
  const ProfileSweep s = expectValue(makeLoftedTraced(sections, {}, true));
  EXPECT_NEAR(volumeOf(s.body), 1000, 1e-6);
  ASSERT_EQ(s.faces.size(), static_cast<size_t>(s.body.faceCount()));
  EXPECT_EQ(originCount(s.faces, {1, -1, -1, 0, -1}), 1);
  EXPECT_EQ(originCount(s.faces, {2, -1, -1, 0, -1}), 1);
  EXPECT_EQ(originCount(s.faces, {0, -1, -1, 0, -1}), 0);
  // The exact loft is tangent-continuous across the middle section, so each
  // side face runs from the first section to the last.
  for (int piece = 0; piece < 4; ++piece) EXPECT_GE(originCount(s.faces, {3, 0, piece, 0, -1}), 1) << piece;
  EXPECT_EQ(originCount(s.faces, {1, -1, -1, 0, -1}) + originCount(s.faces, {2, -1, -1, 0, -1}) +
                static_cast<int>(std::count_if(s.faces.begin(), s.faces.end(),
                                               [](const FaceOrigin& f) { return f.kind == 3 && f.loop == 0; })),
            static_cast<int>(s.faces.size()));
}

TEST(Loft, GrowingCirclesMakeASmoothFrustum) {
  // Three circles on a cone's surface: the exact loft passes them all.
  const std::vector<LoftSection> sections = {
      {at(0, 0, 0), circleOfRadius(2)}, {at(0, 0, 5), circleOfRadius(3)}, {at(0, 0, 10), circleOfRadius(4)}};
  const Body body = expectValue(makeLofted(sections, {}, true));
  EXPECT_TRUE(body.isValid());
  EXPECT_NEAR(volumeOf(body), M_PI * 10 / 3 * (4 + 16 + 8), 1e-3);
}

TEST(Loft, ClockwiseSectionLoftsLikeCounterClockwise) {
  ProfileLoop clockwise = rectangle(0, 0, 4, 4);
  std::reverse(clockwise.points.begin(), clockwise.points.end());
  for (const int mode : {1, 4}) {
    SCOPED_TRACE(mode);
    const Body body = expectValue(
        makeLofted({{at(0, 0, 0), rectangle(0, 0, 4, 4)}, {at(0, 0, 3), clockwise}}, inMode(mode), true));
    EXPECT_NEAR(volumeOf(body), 48, 1e-6);
  }
}

TEST(Loft, ClosedRingOfCirclesHasNoCaps) {
  const std::vector<LoftSection> sections = ringOfCircles();
  LoftNormals closed;
  closed.closed = true;
  const ProfileSweep s = expectValue(makeLoftedTraced(sections, closed, true));
  EXPECT_TRUE(s.body.isValid());
  // The ring's centre line interpolates four points of a circle of radius
  // 10 with estimated tangents: it runs inside the circle, not outside the square.
  EXPECT_LT(volumeOf(s.body), M_PI * 2 * M_PI * 10);
  EXPECT_GT(volumeOf(s.body), M_PI * 4 * 10 * std::sqrt(2.0) * 0.95);
  EXPECT_EQ(originCount(s.faces, {1, -1, -1, 0, -1}), 0);
  EXPECT_EQ(originCount(s.faces, {2, -1, -1, 0, -1}), 0);
}

TEST(Loft, EveryFaceOfAClosedRingHasItsOwnRecord) {
  // Three circles of radius 1 standing round the z axis at distance 10.
  std::vector<LoftSection> sections;
  for (int i = 0; i < 3; ++i) {
    const double a = i * 2 * M_PI / 3;
    const Frame f{{10 * std::cos(a), 10 * std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {std::cos(a), std::sin(a), 0}};
    sections.push_back({f, circleOfRadius(1)});
  }
  LoftNormals ring = inMode(0);
  ring.closed = true;
  for (const bool solid : {true, false}) {
    SCOPED_TRACE(solid);
    const ProfileSweep s = expectValue(makeLoftedTraced(sections, ring, solid));
    ASSERT_EQ(s.faces.size(), 3u);
    // Each span names the section it starts from; the last runs back to the first.
    for (int section = 0; section < 3; ++section) EXPECT_EQ(originCount(s.faces, {3, section, 0, 0, -1}), 1) << section;
  }
}

TEST(Loft, SurfaceLoftIsOneSheet) {
  const Body body = expectValue(makeLofted({{at(0, 0, 0), circleOfRadius(1)}, {at(0, 0, 2), circleOfRadius(2)}}, inMode(1), false));
  EXPECT_EQ(body.kind(), Body::Kind::surface);
}

TEST(Loft, SectionsAtOnePlaceAreRefused) {
  const LoftSection s{at(0, 0, 0), rectangle(0, 0, 1, 1)};
  expectError(makeLofted({s, s, s}, {}, true), core::code::refused, "the cross sections are at one place");
}

TEST(Loft, OpenOrTinySectionIsRefusedByTheKernelLoft) {
  expectError(makeLofted({{at(0, 0, 0), circleOfRadius(1)}, {at(0, 0, 1), ProfileLoop{}}}, inMode(0), true),
              core::code::refused, "a cross section is open or too small");
}

TEST(Loft, WeightsThatWouldNotBePositiveFailBeforeTheKernel) {
  // Arc weights between two straight sections, the last one very close:
  // the weight slope extrapolated to the first section turns a Hermite
  // weight negative, which the kernel's surface would raise on.
  ProfileLoop straight;
  straight.points = {{0, 0}, {4, 0}, {2, 3}};
  ProfileLoop bulged = straight;
  bulged.bulges = {3, 3, 3};
  const auto r = makeLofted({{at(0, 0, 0), straight}, {at(0, 0, 10), bulged}, {at(0, 0, 10.1), straight}}, {}, false);
  expectError(r, core::code::kernel, "LOFT failed in the geometry kernel: the loft failed");
}

TEST(LoftToPoint, StraightRowsMakeAPyramid) {
  const ProfileSweep s =
      expectValue(makeLoftedToPointTraced({at(0, 0, 0), rectangle(0, 0, 10, 10)}, {5, 5, 6}, false, 1, true));
  EXPECT_NEAR(volumeOf(s.body), 200, 1e-6);
  EXPECT_EQ(originCount(s.faces, {1, -1, -1, 0, -1}), 1);
  EXPECT_EQ(originCount(s.faces, {2, -1, -1, 0, -1}), 0);
  for (int piece = 0; piece < 4; ++piece) EXPECT_GE(originCount(s.faces, {3, 0, piece, 0, -1}), 1) << piece;
}

TEST(LoftToPoint, CircleMakesACone) {
  const Body body = expectValue(makeLoftedToPoint({at(0, 0, 0), circleOfRadius(3)}, {0, 0, -4}, false, 1, true));
  EXPECT_NEAR(volumeOf(body), M_PI * 9 * 4 / 3, 1e-6);
}

TEST(LoftToPoint, DomeBulgesOutOfTheCone) {
  const Body dome = expectValue(makeLoftedToPoint({at(0, 0, 0), circleOfRadius(3)}, {0, 0, 4}, true, 1, true));
  EXPECT_TRUE(dome.isValid());
  EXPECT_GT(volumeOf(dome), M_PI * 9 * 4 / 3);
  EXPECT_LT(volumeOf(dome), M_PI * 9 * 4);
}

TEST(LoftToPoint, SurfaceIsCheckedAndReturned) {
  const Body body = expectValue(makeLoftedToPoint({at(0, 0, 0), circleOfRadius(3)}, {0, 0, 4}, false, 1, false));
  EXPECT_EQ(body.kind(), Body::Kind::surface);
  EXPECT_TRUE(body.isValid());
}

TEST(LoftToPoint, EllipseOrSinglePointIsRefused) {
  ProfileLoop ellipse;
  ellipse.ellipse = EllipseArc2{{0, 0}, {2, 0}, 0.5, 0, 2 * M_PI};
  ProfileLoop dot;
  dot.points = {{1, 1}};
  for (const ProfileLoop& loop : {ellipse, dot}) {
    expectError(makeLoftedToPoint({at(0, 0, 0), loop}, {0, 0, 1}, false, 1, true), core::code::refused,
                "a loft to a point takes a polyline, circle or arc section");
  }
}

}  // namespace
}  // namespace torv::geom
