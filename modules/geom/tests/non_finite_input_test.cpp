#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/geom/blend.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/coil.hpp"
#include "torv/geom/distance.hpp"
#include "torv/geom/emboss.hpp"
#include "torv/geom/extent.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/face_edit.hpp"
#include "torv/geom/hidden_lines.hpp"
#include "torv/geom/hole.hpp"
#include "torv/geom/loft.hpp"
#include "torv/geom/polyhedral_body.hpp"
#include "torv/geom/revolve.hpp"
#include "torv/geom/scale.hpp"
#include "torv/geom/section.hpp"
#include "torv/geom/split.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/surface_ops.hpp"
#include "torv/geom/sweep.hpp"

// A coordinate, vector or size that is not finite never reaches the kernel,
// which takes such geometry without a word and may never return (a sweep
// along a line to a point that is not a number does not). Each row puts one
// such number into one operation, which refuses it in its own words.
namespace torv::geom {
namespace {

using testing::at;
using testing::box;
using testing::expectValue;
using testing::rectangle;
using testing::world;
using math::Vector3;

using Outcome = std::optional<core::Error>;

template <class T>
Outcome outcome(const core::Result<T>& r) {
  if (core::isError(r)) return core::errorOf(r);
  return std::nullopt;
}

// ---- spoilt profile loops, one per form a loop or piece can take

ProfilePiece straightPiece(math::Vector2 from, math::Vector2 to) {
  ProfilePiece piece;
  piece.start = from;
  piece.end = to;
  return piece;
}

BSpline2 splineThrough(double x) {
  return BSpline2{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {x, 5}, {10, 0}}, {1, 1, 1}};
}

std::vector<std::pair<const char*, ProfileLoop>> spoiltLoops(double bad) {
  std::vector<std::pair<const char*, ProfileLoop>> loops;
  ProfileLoop points = rectangle(0, 0, 10, 10);
  points.points[2].y = bad;
  loops.emplace_back("a point", points);
  ProfileLoop bulge = rectangle(0, 0, 10, 10);
  bulge.bulges = {0, bad};
  loops.emplace_back("a bulge", bulge);
  for (int field = 0; field < 4; ++field) {
    EllipseArc2 e{{5, 5}, {4, 0}, 0.5, 0, 2 * M_PI};
    (field == 0 ? e.center.x : field == 1 ? e.majorAxis.y : field == 2 ? e.ratio : e.endAngle) = bad;
    ProfileLoop ellipse;
    ellipse.ellipse = e;
    loops.emplace_back("an ellipse", ellipse);
  }
  for (int field = 0; field < 3; ++field) {
    BSpline2 s = splineThrough(5);
    (field == 0 ? s.poles[1].x : field == 1 ? s.knots[3] : s.weights[1]) = bad;
    ProfileLoop spline;
    spline.spline = s;
    loops.emplace_back("a spline", spline);
  }
  ProfileLoop pieces;
  pieces.pieces = {straightPiece({0, 0}, {10, 0}), straightPiece({10, 0}, {10, bad}), straightPiece({10, 10}, {0, 0})};
  loops.emplace_back("a piece's end", pieces);
  pieces.pieces[1] = straightPiece({10, 0}, {10, 10});
  pieces.pieces[1].bulge = bad;
  loops.emplace_back("a piece's bulge", pieces);
  ProfilePiece trimmed;
  trimmed.spline = splineThrough(5);
  trimmed.range = std::make_pair(0.0, bad);
  pieces.pieces = {trimmed, straightPiece({10, 0}, {0, 0})};
  loops.emplace_back("a piece's range", pieces);
  return loops;
}

ProfileLoop badLoop(double bad) {
  ProfileLoop loop = rectangle(0, 0, 10, 10);
  loop.points[1].x = bad;
  return loop;
}

Frame badOrigin(double bad) { return Frame{{1, bad, 0}, {0, 0, 1}, {1, 0, 0}}; }

// ---- path pieces

PathPiece pathLine(Vector3 from, Vector3 to) {
  PathPiece p;
  p.start = from;
  p.end = to;
  return p;
}

core::Result<ProfileSweep> sweepAlong(const std::vector<PathPiece>& path, Vector3 pathStart = {},
                                      const SweepOptions& options = {}, const ProfileLoop& loop = rectangle(-1, -1, 1, 1)) {
  return makeSweptTraced(world, {loop}, path, pathStart, options, true);
}

// ---- the rows

struct FiniteRow {
  std::string says;
  std::function<Outcome(double)> run;
};

std::vector<FiniteRow> profileRows() {
  std::vector<FiniteRow> rows;
  const auto forms = spoiltLoops(0);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    rows.push_back({"a profile loop is open or too small", [i](double bad) {
                      return outcome(makeRegion(world, {rectangle(-20, -20, 20, 20), spoiltLoops(bad)[i].second}));
                    }});
  }
  rows.push_back({"a profile loop is open or too small",
                  [](double bad) { return outcome(makeProfileFace(world, {badLoop(bad)})); }});
  return rows;
}

std::vector<FiniteRow> buildRows() {
  const ProfileLoop square = rectangle(0, 0, 10, 10);
  return {
      // frames, and the primitives placed by them
      {"frame origin is not a number", [](double bad) { return outcome(makeBox(badOrigin(bad), 1, 1, 1)); }},
      {"frame Z axis is zero", [](double bad) { return outcome(makeBox({{}, {0, bad, 1}, {1, 0, 0}}, 1, 1, 1)); }},
      {"frame X axis is parallel to Z", [](double bad) { return outcome(makeBox({{}, {0, 0, 1}, {bad, 0, 0}}, 1, 1, 1)); }},
      {"a box needs a non-zero length, width and height", [](double bad) { return outcome(makeBox(world, 1, bad, 1)); }},
      {"a cylinder needs a positive radius and a non-zero height",
       [](double bad) { return outcome(makeCylinder(world, 1, bad)); }},
      {"a sphere needs a positive radius", [](double bad) { return outcome(makeSphere(world, bad)); }},
      // extrusions
      {"an extrusion needs a profile and a non-zero height",
       [=](double bad) { return outcome(makeExtrudedProfile(world, {square}, bad)); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeExtrudedProfile(world, {badLoop(bad)}, 1)); }},
      {"an extrusion needs a non-zero direction",
       [=](double bad) { return outcome(makeExtrudedProfileAlongTraced(world, {square}, {bad, 0, 1})); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeExtrudedProfileAlongTraced(world, {badLoop(bad)}, {0, 0, 1})); }},
      {"a tapered extrusion needs a non-zero height and a taper under 90 degrees",
       [=](double bad) { return outcome(makeTaperedExtrusionTraced(world, {square}, 1, bad)); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeTaperedExtrusionTraced(world, {badLoop(bad)}, 1, 0.1)); }},
      {"the taper cannot be applied to this profile",
       [=](double bad) { return outcome(makeExtrudedSurface(world, square, {0, 0, 1}, bad)); }},
      {"an extrusion needs a non-zero direction",
       [=](double bad) { return outcome(makeExtrudedSurface(world, square, {0, 0, bad}, 0)); }},
      {"the profile is too small",
       [](double bad) { return outcome(makeExtrudedSurface(world, badLoop(bad), {0, 0, 1}, 0)); }},
      {"the profile is too small",
       [](double bad) { return outcome(makeExtrudedSurfaceTraced(world, badLoop(bad), {0, 0, 1})); }},
      // revolutions and coils
      {"a revolution needs a profile, an axis and a non-zero angle",
       [=](double bad) { return outcome(makeRevolvedTraced(world, {square}, {-1, bad, 0}, {0, 1, 0}, 0, 1, true)); }},
      {"a revolution needs a profile, an axis and a non-zero angle",
       [=](double bad) { return outcome(makeRevolvedTraced(world, {square}, {-1, 0, 0}, {0, bad, 0}, 0, 1, true)); }},
      {"a revolution needs a profile, an axis and a non-zero angle",
       [=](double bad) { return outcome(makeRevolvedTraced(world, {square}, {-1, 0, 0}, {0, 1, 0}, bad, 1, true)); }},
      {"a revolution needs a profile, an axis and a non-zero angle",
       [=](double bad) { return outcome(makeRevolvedTraced(world, {square}, {-1, 0, 0}, {0, 1, 0}, 0, bad, true)); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeRevolvedTraced(world, {badLoop(bad)}, {-1, 0, 0}, {0, 1, 0}, 0, 1, true)); }},
      {"the profile is too small",
       [](double bad) { return outcome(makeRevolvedTraced(world, {badLoop(bad)}, {-1, 0, 0}, {0, 1, 0}, 0, 1, false)); }},
      {"the axis has no direction",
       [=](double bad) { return outcome(makeCoilTraced(world, {square}, {-1, bad, 0}, {0, 1, 0}, 20, 2, false)); }},
      {"a coil's pitch must be more than zero",
       [=](double bad) { return outcome(makeCoilTraced(world, {square}, {-1, 0, 0}, {0, 1, 0}, bad, 2, false)); }},
      {"a coil must turn",
       [=](double bad) { return outcome(makeCoilTraced(world, {square}, {-1, 0, 0}, {0, 1, 0}, 20, bad, false)); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeCoilTraced(world, {badLoop(bad)}, {-1, 0, 0}, {0, 1, 0}, 20, 2, false)); }},
      // sweeps
      {"the path is not one connected curve",
       [](double bad) { return outcome(sweepAlong({pathLine({0, 0, 0}, {0, 0, 10}), pathLine({0, 0, 10}, {bad, 0, 20})})); }},
      {"the path is not one connected curve",
       [](double bad) {
         PathPiece arc{1, {0, 0, 0}, {1, 0, bad}, {0, 0, 10}};
         return outcome(sweepAlong({arc}));
       }},
      {"the path is not one connected curve",
       [](double bad) {
         PathPiece spline{2, {}, {}, {}, 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 5}, {0, 0, 10}}, {1, bad, 1}};
         return outcome(sweepAlong({spline}));
       }},
      {"the profile's point on the path is not a number",
       [](double bad) { return outcome(sweepAlong({pathLine({0, 0, 0}, {0, 0, 10})}, {0, bad, 0})); }},
      {"a sweep needs a positive scale",
       [](double bad) { return outcome(sweepAlong({pathLine({0, 0, 0}, {0, 0, 10})}, {}, {.twist = bad})); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(sweepAlong({pathLine({0, 0, 0}, {0, 0, 10})}, {}, {}, badLoop(bad))); }},
      // lofts
      {"a cross section is open or too small",
       [=](double bad) { return outcome(makeLofted({{world, square}, {at(0, 0, 5), badLoop(bad)}}, {}, true)); }},
      {"frame origin is not a number",
       [=](double bad) { return outcome(makeLofted({{world, square}, {badOrigin(bad), square}}, {}, true)); }},
      {"an end condition is not a number",
       [=](double bad) {
         LoftNormals ends{.mode = 6};
         ends.endWeight = bad;
         return outcome(makeLofted({{world, square}, {at(0, 0, 5), square}}, ends, true));
       }},
      {"the point to loft to is not a number",
       [=](double bad) { return outcome(makeLoftedToPoint({world, square}, {5, 5, bad}, false, 1, true)); }},
      {"the dome's weight is not a number",
       [=](double bad) { return outcome(makeLoftedToPoint({world, square}, {5, 5, 5}, true, bad, true)); }},
      {"a cross section is open or too small",
       [](double bad) { return outcome(makeLoftedToPoint({world, badLoop(bad)}, {5, 5, 5}, false, 1, true)); }},
      // holes and embossing
      {"the hole's position is not a number",
       [](double bad) { return outcome(makeHoleTool({bad, 0, 0}, {0, 0, -1}, {.diameter = 2, .depth = 5})); }},
      {"a hole needs a direction",
       [](double bad) { return outcome(makeHoleTool({}, {0, bad, -1}, {.diameter = 2, .depth = 5})); }},
      {"the counterbore must be wider than the hole",
       [](double bad) {
         const HoleSpec spec{HoleKind::counterbore, 2, 5, bad, 1};
         return outcome(makeHoleTool({}, {0, 0, -1}, spec));
       }},
      {"the drill point's angle must be between zero and 180 degrees",
       [](double bad) { return outcome(makeHoleTool({}, {0, 0, -1}, {.diameter = 2, .depth = 5, .pointAngle = bad})); }},
      {"a height of nothing", [=](double bad) { return outcome(makeEmbossTool(box(10, 10, 10), 0, world, {square}, bad, false)); }},
      {"a profile loop is open or too small",
       [](double bad) { return outcome(makeEmbossTool(box(10, 10, 10), 0, world, {badLoop(bad)}, 1, false)); }},
  };
}

ExtrudeSpec extrudeSpec() {
  ExtrudeSpec spec;
  spec.loops = {rectangle(0, 0, 1, 1)};
  spec.side1.value = 2;
  return spec;
}

RevolveSpec revolveSpec() {
  RevolveSpec spec;
  spec.frame = Frame{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  spec.loops = {rectangle(2, 0, 3, 1)};
  spec.side1.value = 1;
  return spec;
}

std::vector<FiniteRow> extentRows() {
  return {
      {"The distance must be more than zero.",
       [](double bad) {
         ExtrudeSpec spec = extrudeSpec();
         spec.side1.value = bad;
         return outcome(makeExtrudeTool(spec));
       }},
      {"The taper must be under 90 degrees.",
       [](double bad) {
         ExtrudeSpec spec = extrudeSpec();
         spec.side1.taper = bad;
         return outcome(makeExtrudeTool(spec));
       }},
      {"The start offset is not a number.",
       [](double bad) {
         ExtrudeSpec spec = extrudeSpec();
         spec.startOffset = bad;
         return outcome(makeExtrudeTool(spec));
       }},
      {"a profile loop is open or too small",
       [](double bad) {
         ExtrudeSpec spec = extrudeSpec();
         spec.loops = {badLoop(bad)};
         return outcome(makeExtrudeTool(spec));
       }},
      {"frame origin is not a number",
       [](double bad) {
         ExtrudeSpec spec = extrudeSpec();
         spec.frame = badOrigin(bad);
         return outcome(makeExtrudeTool(spec));
       }},
      {"A revolution needs an axis.",
       [](double bad) {
         RevolveSpec spec = revolveSpec();
         spec.axisPoint.z = bad;
         return outcome(makeRevolveTool(spec));
       }},
      {"The angle must be more than zero.",
       [](double bad) {
         RevolveSpec spec = revolveSpec();
         spec.side1.value = bad;
         return outcome(makeRevolveTool(spec));
       }},
      {"a profile loop is open or too small",
       [](double bad) {
         RevolveSpec spec = revolveSpec();
         spec.loops = {badLoop(bad)};
         return outcome(makeRevolveTool(spec));
       }},
      {"frame origin is not a number",
       [](double bad) {
         RevolveSpec spec = revolveSpec();
         spec.frame.origin.x = bad;
         return outcome(makeRevolveTool(spec));
       }},
  };
}

std::vector<FiniteRow> editRows() {
  const Body b = box(10, 10, 10);
  const Body sheet = expectValue(makeRegion(world, {rectangle(0, 0, 10, 10)}));
  const Vector3 up{0, 0, 1};
  return {
      {"a solid can only be moved, rotated, mirrored or scaled uniformly",
       [=](double bad) {
         math::Matrix4 m;
         m.m[13] = bad;
         return outcome(b.transformed(m));
       }},
      {"a solid can only be moved, rotated, mirrored or scaled uniformly",
       [=](double bad) {
         math::Matrix4 m;
         m.m[5] = bad;
         return outcome(b.transformed(m));
       }},
      {"SLICE: the plane's point is not a number",
       [=](double bad) { return outcome(sliceByPlane(b, {0, bad, 5}, up, nullptr)); }},
      {"SLICE: the plane has no normal", [=](double bad) { return outcome(sliceByPlane(b, {}, {0, bad, 1}, nullptr)); }},
      {"the plane's point is not a number", [=](double bad) { return outcome(planeSheet(b, {bad, 0, 0}, up)); }},
      {"the plane has no normal", [=](double bad) { return outcome(planeSheet(b, {}, {bad, 0, 1})); }},
      {"the shell needs a thickness", [=](double bad) { return outcome(shellBodyTraced(b, {0}, bad)); }},
      {"the radius must be above zero",
       [=](double bad) { return outcome(filletEdgeSetsTraced(b, {FilletSet{{0}, bad, {}, {}}})); }},
      {"the point where the end radius applies is not a number",
       [=](double bad) { return outcome(filletEdgeSetsTraced(b, {FilletSet{{0}, 1, 2, Vector3{0, bad, 0}}})); }},
      {"the distance must be above zero",
       [=](double bad) { return outcome(chamferEdgesEachTraced(b, {ChamferEdge{0, -1, bad, 0, false, 0}})); }},
      {"the displacement is not a number", [=](double bad) { return outcome(moveFacesTraced(b, {0}, {0, 0, bad})); }},
      {"the rotation is not a number",
       [=](double bad) { return outcome(rotateFacesTraced(b, {0}, {bad, 0, 0}, up, 0.1)); }},
      {"the rotation is not a number",
       [=](double bad) { return outcome(rotateFacesTraced(b, {0}, {}, {0, bad, 1}, 0.1)); }},
      {"the rotation is not a number", [=](double bad) { return outcome(rotateFacesTraced(b, {0}, {}, up, bad)); }},
      {"the distance is not a number", [=](double bad) { return outcome(offsetFacesTraced(b, {0}, bad)); }},
      {"the neutral plane and pull direction must be finite numbers",
       [=](double bad) { return outcome(draftFacesTraced(b, {0}, {0, 0, bad}, up, up, 0.1)); }},
      {"the neutral plane and pull direction must be finite numbers",
       [=](double bad) { return outcome(draftFacesTraced(b, {0}, {}, up, {bad, 0, 1}, 0.1)); }},
      {"the draft angle must be under 90 degrees",
       [=](double bad) { return outcome(draftFacesTraced(b, {0}, {}, up, up, bad)); }},
      {"the distance is not a number", [=](double bad) { return outcome(offsetFacesToSheet(b, {0}, bad)); }},
      {"the stitching tolerance must be more than zero",
       [=](double bad) { return outcome(stitchSheetsTraced({sheet}, bad)); }},
      {"a thickness of nothing", [=](double bad) { return outcome(thickenSurfaceTraced(sheet, bad)); }},
      {"the plane's point is not a number",
       [=](double bad) { return outcome(trimSheetTraced(sheet, {5, bad, 0}, {1, 0, 0})); }},
      {"the plane has no normal", [=](double bad) { return outcome(trimSheetTraced(sheet, {5, 0, 0}, {1, bad, 0})); }},
      {"the centre is not a number", [=](double bad) { return outcome(scaleBodyTraced(b, {0, 0, bad}, {2, 2, 2})); }},
      {"a scale factor must be more than zero",
       [=](double bad) { return outcome(scaleBodyTraced(b, {}, {2, bad, 2})); }},
  };
}

std::vector<FiniteRow> queryRows() {
  const Body b = box(10, 10, 10);
  const Vector3 up{0, 0, 1};
  const SubshapeId face0{SubshapeRef::face, 0};
  return {
      {"no plane to section with", [=](double bad) { return outcome(sectionByPlane(b, {0, 0, bad}, up)); }},
      {"no plane to section with", [=](double bad) { return outcome(sectionByPlane(b, {}, {0, bad, 1})); }},
      {"the point is not a number", [=](double bad) { return outcome(closestPoint(b, face0, {bad, 0, 0})); }},
      {"the line's point is not a number",
       [=](double bad) { return outcome(distanceToLine(b, face0, {bad, 0, 0}, up)); }},
      {"the line has no direction", [=](double bad) { return outcome(distanceToLine(b, face0, {}, {0, bad, 1})); }},
      {"the plane's point is not a number",
       [=](double bad) { return outcome(distanceToPlane(b, face0, {0, bad, 0}, up)); }},
      {"the plane has no normal", [=](double bad) { return outcome(distanceToPlane(b, face0, {}, {bad, 0, 1})); }},
      {"the place along the edge is not a number", [=](double bad) { return outcome(pointOnEdge(b, 0, bad)); }},
      {"the view is not a number",
       [=](double bad) {
         HiddenLineView view;
         view.frame.origin.y = bad;
         return outcome(projectHiddenLines({HiddenLinePiece{1, &b, {}, {}}}, view, 0, false));
       }},
      {"the view is not a number",
       [=](double bad) {
         HiddenLineView view{.perspective = true, .focus = bad};
         return outcome(projectHiddenLines({HiddenLinePiece{1, &b, {}, {}}}, view, 0, false));
       }},
      {"an outline or polyline point is not a number",
       [](double bad) {
         const HiddenLinePiece piece{1, nullptr, {}, {{{0, 0, 0}, {1, bad, 0}}}};
         return outcome(projectHiddenLines({piece}, {}, 0, false));
       }},
      {"the tolerance is not a number",
       [](double bad) {
         const std::vector<MeshTriangle> triangle{MeshTriangle{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}}};
         return outcome(polyhedralBody(triangle, {.tolerance = bad}, nullptr));
       }},
  };
}

void expectRefused(const std::vector<FiniteRow>& rows, const std::vector<double>& bads) {
  for (const FiniteRow& row : rows) {
    SCOPED_TRACE(row.says);
    for (const double bad : bads) {
      SCOPED_TRACE(bad);
      const Outcome r = row.run(bad);
      ASSERT_TRUE(r.has_value()) << "accepted";
      EXPECT_EQ(r->code, core::code::refused);
      EXPECT_EQ(r->message, row.says);
    }
  }
}

const std::vector<double> kNotFinite = {NAN, INFINITY, -INFINITY};

TEST(NonFiniteInput, ProfileLoopsOfEveryFormAreRefused) { expectRefused(profileRows(), kNotFinite); }

TEST(NonFiniteInput, BuildersRefuseItBeforeTheKernel) { expectRefused(buildRows(), kNotFinite); }

TEST(NonFiniteInput, ExtentsRefuseItBeforeTheKernel) { expectRefused(extentRows(), kNotFinite); }

TEST(NonFiniteInput, EditsRefuseItBeforeTheKernel) { expectRefused(editRows(), kNotFinite); }

TEST(NonFiniteInput, QueriesRefuseItBeforeTheKernel) { expectRefused(queryRows(), kNotFinite); }

// A fuzzy value at or below 0 (NaN included) is no fuzzy value; one above 0
// goes to the kernel and must be finite.
TEST(NonFiniteInput, AnEndlessFuzzyValueIsRefused) {
  const BooleanOptions endless{.fuzzyValue = INFINITY};
  const Body a = box(1, 1, 1), b = box(1, 1, 1, at(0.5, 0, 0));
  const std::vector<FiniteRow> rows = {
      {"UNION: the fuzzy value must be finite", [&](double) { return outcome(unite({a, b}, endless)); }},
      {"SUBTRACT: the fuzzy value must be finite", [&](double) { return outcome(subtract(a, {b}, endless)); }},
      {"INTERSECT: the fuzzy value must be finite", [&](double) { return outcome(intersect({a, b}, endless)); }},
      {"The fuzzy value must be finite.",
       [&](double) {
         ExtrudeSpec spec = extrudeSpec();
         spec.boolean = endless;
         return outcome(makeExtrudeTool(spec));
       }},
      {"The fuzzy value must be finite.",
       [&](double) {
         RevolveSpec spec = revolveSpec();
         spec.boolean = endless;
         return outcome(makeRevolveTool(spec));
       }},
  };
  expectRefused(rows, {INFINITY});
}

}  // namespace
}  // namespace torv::geom
