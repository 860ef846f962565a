#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <sstream>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using namespace testing;
using Lines = std::vector<std::string>;

// Unwraps the writer's result through expectValue, so a refused or failed write is reported by the
// fixture and does not go unnoticed.
Lines written(const Body& body) { return expectValue(acis::fromBody(body)); }

// Record n of written lines (after the three header lines).
const std::string& recordOf(const Lines& lines, std::int64_t n) { return lines.at(static_cast<std::size_t>(3 + n)); }

// Splits on runs of whitespace, so field 0 is the record's kind. For "body $-1 -1 $-1 $2 $-1 $-1
// #", field 4 is "$2", a pointer to record 2, and "$-1" is a null pointer.
std::vector<std::string> fieldsOf(const std::string& record) {
  std::vector<std::string> fields;
  std::istringstream in(record);
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The record number in pointer field i ("$n") of a record.
std::int64_t pointerIn(const std::string& record, std::size_t i) { return std::stoll(fieldsOf(record).at(i).substr(1)); }

// A prefix test that includes the trailing space, so the kind must match whole: "edge " matches
// "edge $-1 ..." but not "coedge ..." or "tedge-edge ...".
bool isKind(const std::string& record, const std::string& kind) { return record.rfind(kind + " ", 0) == 0; }

std::vector<std::int64_t> recordsOfKind(const Lines& lines, const std::string& kind) {
  std::vector<std::int64_t> found;
  for (std::size_t i = 3; i < lines.size(); ++i)
    if (isKind(lines[i], kind)) found.push_back(static_cast<std::int64_t>(i - 3));
  return found;
}

Body bodyOf(const TopoDS_Shape& shape) { return Body(shape); }

// The box has its lowest corner at (x, y, z) and sides l, w and h along X, Y and Z.
TopoDS_Shape boxShape(double x, double y, double z, double l, double w, double h) {
  return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), l, w, h).Shape();
}

// A box 10 x 20 x 30 with a void 2 x 2 x 2 inside.
Body boxWithVoid() {
  const TopoDS_Shape outer = boxShape(0, 0, 0, 10, 20, 30);
  const TopoDS_Shape inner = boxShape(4, 4, 4, 2, 2, 2);
  TopoDS_Solid solid;
  BRep_Builder b;
  b.MakeSolid(solid);
  b.Add(solid, TopExp_Explorer(outer, TopAbs_SHELL).Current());
  // The inner shell is reversed so that it bounds a void; the solid's volume is 6000 - 8 = 5992.
  b.Add(solid, TopExp_Explorer(inner, TopAbs_SHELL).Current().Reversed());
  return bodyOf(solid);
}

// A prism of height 10 over a face bounded by the conic, extruded along d.
Body prismOver(const Handle(Geom_Curve)& conic, const gp_Vec& d) {
  // The edge spans the whole closed conic, so the wire is a single closed edge. The volume is the
  // base area times d's Z component: a circle of radius 3 with d of length 10 at 60° from Z gives
  // π·9·5 = 45π.
  const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(conic));
  return bodyOf(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire), d).Shape());
}

}  // namespace

namespace {

// A single cubic span over the four poles (clamped knots): it starts at the
// first and ends at the last.
Handle(Geom_BSplineCurve) cubicSpan(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = a;
  poles(2) = b;
  poles(3) = c;
  poles(4) = d;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  // Four poles of degree 3 need 4 + 3 + 1 = 8 knots, so each of the two knots is repeated four
  // times; this clamps the ends to the first and last pole.
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4;
  mults(2) = 4;
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

}  // namespace

// A prism over a face bounded by an arch-shaped cubic B-spline and a line.
Body splineEdgedPrism() {
  // The arch runs from (0,0,0) to (10,0,0) and the straight back edge closes it, so the prism of
  // height 6 has 4 faces and 6 edges.
  const TopoDS_Edge curved =
      BRepBuilderAPI_MakeEdge(cubicSpan(gp_Pnt(0, 0, 0), gp_Pnt(2, 4, 0), gp_Pnt(8, 4, 0), gp_Pnt(10, 0, 0)));
  const TopoDS_Edge back = BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(0, 0, 0));
  const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(curved, back);
  return Body(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire), gp_Vec(0, 0, 6)).Shape());
}

namespace {

// A bumpy 4 x 4-pole sheet over [0, 30] x [0, 30].
Handle(Geom_BSplineSurface) bumpySurface() {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), (i + j) % 3 == 0 ? 4 : 0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4;
  mults(2) = 4;
  // The same clamped knots and multiplicities serve both directions, giving one cubic patch in U
  // and V.
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// A 3 x 3-pole Bezier sheet over [0, 20] x [0, 20], raised in the middle.
Body bezierSheet() {
  TColgp_Array2OfPnt poles(1, 3, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), i == 2 && j == 2 ? 6 : 0);
  // Only the middle pole (2, 2) is raised to 6. The face takes the surface's own bounds, so it has
  // 4 edges.
  return bodyOf(BRepBuilderAPI_MakeFace(new Geom_BezierSurface(poles), 1e-7).Shape());
}

// A third of a turn about the Z axis of a cubic profile 5 to 8 from it.
Body revolvedSplineSheet() {
  const Handle(Geom_Curve) profile = cubicSpan(gp_Pnt(5, 0, 0), gp_Pnt(8, 0, 3), gp_Pnt(6, 0, 6), gp_Pnt(8, 0, 9));
  const Handle(Geom_Surface) s = new Geom_SurfaceOfRevolution(profile, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
  // U runs over the turn, from 0 to 2π/3, and V over the profile's parameter range [0, 1] from
  // cubicSpan.
  return bodyOf(BRepBuilderAPI_MakeFace(s, 0, 2 * pi / 3, 0, 1, 1e-7).Shape());
}

// A quarter turn of a circle of radius 2 about the Z axis, 10 from it.
Body revolvedCircleSheet() {
  // The circle's plane has the Y axis as its normal and its centre at (10, 0, 0), so it lies in
  // the XZ plane around the point 10 from the Z axis.
  const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(10, 0, 0), gp_Dir(0, 1, 0)), 2);
  const Handle(Geom_Surface) s = new Geom_SurfaceOfRevolution(circle, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)));
  // A full revolution would give a torus of area 4π²·10·2 = 80π²; a quarter turn gives 20π², the
  // value expected in the round-trip table.
  return bodyOf(BRepBuilderAPI_MakeFace(s, 0, pi / 2, 0, 2 * pi, 1e-7).Shape());
}

// Every edge of the box loosened to the tolerance (and its vertices with it).
Body loosened(const TopoDS_Shape& shape, double tolerance) {
  BRep_Builder b;
  // BRep_Builder changes the tolerances on the shape's own edges and vertices in place, so the
  // body returned below carries the loosened values.
  for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) b.UpdateEdge(TopoDS::Edge(e.Current()), tolerance);
  for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next())
    b.UpdateVertex(TopoDS::Vertex(v.Current()), tolerance);
  return bodyOf(shape);
}

// Converts the SAT lines to SAB, then reads the SAB into a body. If the conversion fails, the
// expectation records the reason, and an empty body is returned so the calling test keeps running
// and fails on its counts.
Body readBack(const Lines& lines) {
  std::string why;
  const auto sab = acis::satToSab(lines, &why);
  EXPECT_TRUE(sab) << why;
  if (!sab) return {};
  return expectValue(acis::toBody(*sab, {}));
}

TEST(AcisWriter, EmptyBodiesAndLooseEdgesHaveNoModel) {
  // The empty body and the lone edge are both refused before any records are written, each with
  // its own message.
  expectError(acis::fromBody(Body{}), core::code::refused, "an empty body has no ACIS model");
  const Body edge = bodyOf(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape());
  expectError(acis::fromBody(edge), core::code::refused, "an ACIS model needs a solid or a surface");
}

// A face on the XY plane whose one wire holds the given edges.
TopoDS_Shape planeFaceOf(std::initializer_list<TopoDS_Edge> edges) {
  // Built with BRep_Builder rather than the checking make-face API, so that broken edges reach the
  // writer unchanged.
  BRep_Builder b;
  TopoDS_Face face;
  b.MakeFace(face, new Geom_Plane(gp::XOY()), 1e-7);
  TopoDS_Wire wire;
  b.MakeWire(wire);
  for (const TopoDS_Edge& e : edges) b.Add(wire, e);
  b.Add(face, wire);
  return face;
}

// A unit box and the shape in one compound; the box makes the body not empty.
TopoDS_Shape besideABox(const TopoDS_Shape& shape) {
  BRep_Builder b;
  TopoDS_Compound both;
  b.MakeCompound(both);
  b.Add(both, boxShape(0, 0, 0, 1, 1, 1));
  b.Add(both, shape);
  return both;
}

// A shell with no faces, made only to check the refusal of an empty shell.
TopoDS_Shape emptyShell() {
  TopoDS_Shell empty;
  BRep_Builder().MakeShell(empty);
  return empty;
}

TEST(AcisWriter, BrokenTopologyIsRefused) {
  BRep_Builder b;
  TopoDS_Edge curveless;
  // The edge has no curve, and one vertex is added as both its forward and its reversed end.
  b.MakeEdge(curveless);
  const TopoDS_Vertex both = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex();
  b.Add(curveless, both.Oriented(TopAbs_FORWARD));
  b.Add(curveless, both.Oriented(TopAbs_REVERSED));
  TopoDS_Edge unbounded;
  // The full circle gets a range but no vertices, so it has no ends.
  b.MakeEdge(unbounded, new Geom_Circle(gp::XOY(), 5), 1e-7);
  b.Range(unbounded, 0, 2 * pi);
  const struct {
    TopoDS_Shape shape;
    int code;
    const char* says;
  } cases[] = {
      {planeFaceOf({curveless}), core::code::kernel, "an edge without a curve"},
      {planeFaceOf({unbounded, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge()}),
       core::code::kernel, "a face boundary that does not close"},
      {besideABox(planeFaceOf({unbounded})), core::code::kernel, "an edge without its vertices"},
      {besideABox(emptyShell()), core::code::refused, "an empty shell"},
  };
  // Broken topology is refused by the writer itself: the first three cases carry the kernel code
  // and the empty shell carries the refused code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(acis::fromBody(bodyOf(c.shape)), c.code, c.says);
  }
}

TEST(AcisWriter, BoxHasTheHeaderAndOneRecordPerDistinctEntity) {
  const Lines lines = written(box(10, 20, 30));
  ASSERT_GT(lines.size(), 10u);
  // The header's second number is the record count, the number of lines less the three header
  // lines.
  EXPECT_EQ(lines[0], "21200 " + std::to_string(lines.size() - 3) + " 2 26");
  EXPECT_EQ(lines[1], "7 Skelmar 20 ASM 232.0.1.65535 NT 0");
  EXPECT_EQ(lines[2], "25.39999999999999858 9.999999999999999547e-07 1.000000000000000036e-10");
  EXPECT_EQ(lines[3], "asmheader $-1 -1 @13 232.0.1.65535 #");
  // The body points to the lump (record 2), the lump to the shell ($3) and back to the body ($1),
  // and the shell to its first face ($4) and back to the lump ($2).
  EXPECT_EQ(lines[4], "body $-1 -1 $-1 $2 $-1 $-1 #");
  EXPECT_EQ(lines[5], "lump $-1 -1 $-1 $-1 $3 $1 #");
  EXPECT_EQ(lines[6], "shell $-1 -1 $-1 $-1 $-1 $4 $-1 $2 #");
  const auto faces = recordsOfKind(lines, "face");
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // The six faces are written straight after the shell, as records 4 to 9.
    EXPECT_EQ(faces[i], static_cast<std::int64_t>(4 + i));
    EXPECT_TRUE(recordOf(lines, faces[i]).ends_with(" single #")) << recordOf(lines, faces[i]);
  }
  const auto edges = recordsOfKind(lines, "edge");
  ASSERT_EQ(edges.size(), 12u);
  for (std::int64_t e : edges) {
    // Each edge record is followed at once by its curve record; for a box that curve is always
    // straight.
    EXPECT_TRUE(isKind(recordOf(lines, e + 1), "straight-curve"));
    // Two coedges, each the other's partner.
    const std::int64_t coedge = pointerIn(recordOf(lines, e), 8);
    const std::int64_t partner = pointerIn(recordOf(lines, coedge), 6);
    EXPECT_NE(partner, coedge);
    EXPECT_EQ(pointerIn(recordOf(lines, partner), 6), coedge);
  }
  const auto vertices = recordsOfKind(lines, "vertex");
  ASSERT_EQ(vertices.size(), 8u);
  // Each vertex record is followed at once by its point record.
  for (std::int64_t v : vertices) EXPECT_TRUE(isKind(recordOf(lines, v + 1), "point"));
  // No line of the output contains "End-of".
  for (const std::string& line : lines) EXPECT_EQ(line.find("End-of"), std::string::npos);
  // 12 edges with two coedges each make 24 coedges.
  EXPECT_EQ(recordsOfKind(lines, "coedge").size(), 24u);

  const Body back = readBack(lines);
  EXPECT_EQ(back.faceCount(), 6);
  EXPECT_EQ(back.edgeCount(), 12);
  // The 10 × 20 × 30 box holds 6000.
  EXPECT_NEAR(volumeOf(back), 6000, 1e-3);
}

TEST(AcisWriter, CylinderSideIsAConeWithTwoOneCoedgeLoopsAndNoSeam) {
  const Lines lines = written(expectValue(makeCylinder(world, 5, 10)));
  const auto cones = recordsOfKind(lines, "cone-surface");
  ASSERT_EQ(cones.size(), 1u);
  EXPECT_EQ(recordOf(lines, cones[0]),
            "cone-surface $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I 0 1 5 forward I I I I #");
  std::int64_t side = -1;
  for (std::int64_t face : recordsOfKind(lines, "face"))
    if (pointerIn(recordOf(lines, face), 8) == cones[0]) side = face;
  ASSERT_GE(side, 0);
  int loops = 0;
  for (std::int64_t loop : recordsOfKind(lines, "loop")) {
    if (pointerIn(recordOf(lines, loop), 6) != side) continue;
    ++loops;
    const std::int64_t coedge = pointerIn(recordOf(lines, loop), 5);
    // Fields 4 and 5 of the coedge both point to the coedge itself, so each of the side's loops
    // holds a single coedge.
    EXPECT_EQ(pointerIn(recordOf(lines, coedge), 4), coedge);
    EXPECT_EQ(pointerIn(recordOf(lines, coedge), 5), coedge);
  }
  EXPECT_EQ(loops, 2);
  // Two circles, no seam; each closed circle has one vertex, its start.
  EXPECT_EQ(recordsOfKind(lines, "edge").size(), 2u);
  const auto vertices = recordsOfKind(lines, "vertex");
  ASSERT_EQ(vertices.size(), 2u);
  // Field 5 of each of the two vertices is "0".
  for (std::int64_t v : vertices) EXPECT_EQ(fieldsOf(recordOf(lines, v))[5], "0");

  // π·5²·10 ≈ 785.398.
  EXPECT_NEAR(volumeOf(readBack(lines)), 785.398, 1e-3);
}

TEST(AcisWriter, SphereFaceHasNoLoop) {
  const Lines lines = written(expectValue(makeSphere(world, 5)));
  const auto faces = recordsOfKind(lines, "face");
  ASSERT_EQ(faces.size(), 1u);
  // Field 5 of a face is its first loop; the sphere's single face has none.
  EXPECT_EQ(fieldsOf(recordOf(lines, faces[0]))[5], "$-1");
  EXPECT_TRUE(recordsOfKind(lines, "loop").empty());
  // 4/3·π·5³ ≈ 523.599.
  EXPECT_NEAR(volumeOf(readBack(lines)), 523.599, 1e-3);
}

// Pointer field 1 of a face or edge names its first attribute.
std::int64_t attributeOf(const Lines& lines, std::int64_t owner) { return pointerIn(recordOf(lines, owner), 1); }

// The one face or edge whose attribute pointer is set.
std::int64_t onlyOwnerWithAttributes(const Lines& lines, const std::string& kind) {
  // Fails the test unless exactly one record of the kind has attributes. It returns -1 when none
  // has them, and the first owner when several do.
  std::vector<std::int64_t> owners;
  for (std::int64_t r : recordsOfKind(lines, kind))
    if (attributeOf(lines, r) >= 0) owners.push_back(r);
  EXPECT_EQ(owners.size(), 1u);
  return owners.empty() ? -1 : owners.front();
}

TEST(AcisWriter, FaceColourIndexOutsideThePaletteIsSeven) {
  const struct {
    std::uint32_t index;
    const char* written;
  } cases[] = {{0, "7"}, {256, "7"}, {static_cast<std::uint32_t>(-3), "7"}, {1, "1"}, {255, "255"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const Lines lines = written(box(10, 20, 30).withFaceTags({SubshapeColor{c.index, std::nullopt}}));
    const std::int64_t face = onlyOwnerWithAttributes(lines, "face");
    ASSERT_GE(face, 0);
    // An attribute record holds next, previous and owner pointers in fields 3, 4 and 5, then its
    // value.
    EXPECT_EQ(recordOf(lines, attributeOf(lines, face)),
              "color-adesk-attrib $-1 -1 $-1 $-1 $" + std::to_string(face) + " " + c.written + " #");
  }
}

TEST(AcisWriter, TrueColourComesFirstAsASignedWord) {
  const Lines lines = written(box(10, 20, 30).withFaceTags({SubshapeColor{5, 0x123456}}));
  const std::int64_t face = onlyOwnerWithAttributes(lines, "face");
  ASSERT_GE(face, 0);
  const std::int64_t t = attributeOf(lines, face);
  const std::string f = "$" + std::to_string(face);
  EXPECT_EQ(recordOf(lines, t),
            "truecolor-adesk-attrib $-1 -1 $" + std::to_string(t + 1) + " $-1 " + f + " -1038994346 #");
  EXPECT_EQ(recordOf(lines, t + 1), "color-adesk-attrib $-1 -1 $-1 $" + std::to_string(t) + " " + f + " 5 #");
  const Body back = readBack(lines);
  ASSERT_FALSE(back.faceTags().empty());
}

TEST(AcisWriter, NoMergeMarkComesBeforeAnEdgesColour) {
  const Lines lines = written(box(10, 20, 30).withEdgeTags({SubshapeColor{3, std::nullopt}}).withMarkers({0}));
  const std::int64_t edge = onlyOwnerWithAttributes(lines, "edge");
  ASSERT_GE(edge, 0);
  const std::int64_t mark = attributeOf(lines, edge);
  const std::string e = "$" + std::to_string(edge);
  // The colour record is found through the mark's next pointer, so its record number is not
  // assumed.
  const std::int64_t colour = pointerIn(recordOf(lines, mark), 3);
  EXPECT_EQ(recordOf(lines, mark), "no_merge_attribute-st-attrib $-1 -1 $" + std::to_string(colour) + " $-1 " + e + " #");
  EXPECT_EQ(recordOf(lines, colour), "color-adesk-attrib $-1 -1 $-1 $" + std::to_string(mark) + " " + e + " 3 #");
  const Body back = readBack(lines);
  // The marker list survives the write and the read.
  EXPECT_EQ(back.markers().size(), 1u);
}

TEST(AcisWriter, OnlyEdgesLooserThanTwoHundredthsOfAMicronAreTolerant) {
  const Lines exact = written(loosened(boxShape(0, 0, 0, 10, 20, 30), 2e-5));
  // At 2e-5 every edge is still a plain edge with plain coedges. At 3e-5, below, every edge and
  // vertex becomes its tolerant kind.
  EXPECT_TRUE(recordsOfKind(exact, "tedge-edge").empty());
  EXPECT_EQ(recordsOfKind(exact, "edge").size(), 12u);
  EXPECT_EQ(recordsOfKind(exact, "coedge").size(), 24u);

  const Lines loose = written(loosened(boxShape(0, 0, 0, 10, 20, 30), 3e-5));
  const auto edges = recordsOfKind(loose, "tedge-edge");
  ASSERT_EQ(edges.size(), 12u);
  EXPECT_TRUE(recordsOfKind(loose, "edge").empty());
  EXPECT_EQ(recordsOfKind(loose, "tvertex-vertex").size(), 8u);
  for (std::int64_t e : edges) {
    const std::string& edge = recordOf(loose, e);
    // The edge record ends with its own tolerance, 3e-5 written at full precision.
    EXPECT_TRUE(edge.ends_with(" 3.0000000000000001e-05 #")) << edge;
    const auto ef = fieldsOf(edge);
    // Walks from the edge's coedge (field 8) to that coedge's partner (field 6), two steps in all.
    for (std::int64_t c = pointerIn(edge, 8), n = 0; n < 2; c = pointerIn(recordOf(loose, c), 6), ++n) {
      const auto cf = fieldsOf(recordOf(loose, c));
      ASSERT_EQ(cf[0], "tcoedge-coedge");
      const bool reversed = cf[8] == "reversed";
      const double first = std::stod(ef[5]);
      const double last = std::stod(ef[7]);
      // The coedge's range, fields 11 and 12, copies the edge's range from fields 5 and 7. A
      // reversed coedge negates and swaps it: an edge over 0 to 10 gives -10 to 0.
      EXPECT_DOUBLE_EQ(std::stod(cf[11]), reversed ? -last : first);
      EXPECT_DOUBLE_EQ(std::stod(cf[12]), reversed ? -first : last);
      EXPECT_EQ(cf[13], "$-1");
    }
  }
  for (std::int64_t v : recordsOfKind(loose, "tvertex-vertex"))
    EXPECT_GE(std::stod(fieldsOf(recordOf(loose, v))[7]), 3e-5);
}

TEST(AcisWriter, FaceOnALeftHandedSurfaceTurnsItsSense) {
  const Body mirrored =
      expectValue(expectValue(makeCylinder(world, 5, 10)).transformed(math::Matrix4::scaling({-1, 1, 1})));
  std::optional<TopAbs_Orientation> side;
  for (TopExp_Explorer x(mirrored.shape(), TopAbs_FACE); x.More(); x.Next())
    if (auto c = Handle(Geom_CylindricalSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(x.Current())))) {
      // Mirroring in X leaves the cylinder's axis system left-handed, which is the case under
      // test.
      ASSERT_FALSE(c->Position().Direct());
      side = x.Current().Orientation();
    }
  ASSERT_TRUE(side);
  const Lines lines = written(mirrored);
  const auto cones = recordsOfKind(lines, "cone-surface");
  ASSERT_EQ(cones.size(), 1u);
  for (std::int64_t face : recordsOfKind(lines, "face"))
    if (pointerIn(recordOf(lines, face), 8) == cones[0])
      EXPECT_EQ(fieldsOf(recordOf(lines, face))[9], *side == TopAbs_FORWARD ? "reversed" : "forward");
}

TEST(AcisWriter, VoidIsASecondShellOfTheLump) {
  const Lines lines = written(boxWithVoid());
  const auto shells = recordsOfKind(lines, "shell");
  ASSERT_EQ(shells.size(), 2u);
  // Field 4 of a shell links to the next shell of the lump: the outer shell names the void's
  // shell, which ends the chain with -1.
  EXPECT_EQ(pointerIn(recordOf(lines, shells[0]), 4), shells[1]);
  EXPECT_EQ(pointerIn(recordOf(lines, shells[1]), 4), -1);
  EXPECT_EQ(recordsOfKind(lines, "lump").size(), 1u);
}

TEST(AcisWriter, FreeFaceIsDoubleSided) {
  const Lines lines = written(bodyOf(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 10).Shape()));
  const auto faces = recordsOfKind(lines, "face");
  ASSERT_EQ(faces.size(), 1u);
  // A face that bounds no solid is written as double-sided with " double out" at the end.
  EXPECT_TRUE(recordOf(lines, faces[0]).ends_with(" double out #"));
}

TEST(AcisWriter, ConeApexIsALoopOnACurvelessEdge) {
  const Lines lines = written(bodyOf(BRepPrimAPI_MakeCone(5, 0, 10).Shape()));
  const auto edges = recordsOfKind(lines, "edge");
  std::vector<std::int64_t> curveless;
  for (std::int64_t e : edges)
    if (fieldsOf(recordOf(lines, e))[9] == "$-1") curveless.push_back(e);
  ASSERT_EQ(curveless.size(), 1u);
  const std::string& apex = recordOf(lines, curveless[0]);
  const std::string v = fieldsOf(apex)[4];
  const std::string c = fieldsOf(apex)[8];
  // The apex edge has the same vertex at both ends, field 4 and field 6, and its parameters are
  // written as 1 and 0.
  EXPECT_EQ(apex, "edge $-1 -1 $-1 " + v + " 1 " + v + " 0 " + c + " $-1 forward @7 unknown #");
  const std::string& coedge = recordOf(lines, std::stoll(c.substr(1)));
  EXPECT_EQ(fieldsOf(coedge)[8], "reversed");
  EXPECT_EQ(fieldsOf(coedge)[10], "$-1");
  // The apex coedge is reversed, has "$-1" in field 10, and its next pointer names itself, so it
  // makes a loop on its own.
  EXPECT_EQ(pointerIn(coedge, 4), std::stoll(c.substr(1)));
}

TEST(AcisWriter, SplineFacePcurvesNameTheSurfaceSubrecord) {
  const Lines lines = written(bodyOf(BRepBuilderAPI_MakeFace(bumpySurface(), 1e-7).Shape()));
  const auto splines = recordsOfKind(lines, "spline-surface");
  ASSERT_EQ(splines.size(), 1u);
  // The spline surface is the first record to define a sub-record.
  const auto pcurves = recordsOfKind(lines, "pcurve");
  // The face's four boundary edges give one pcurve each.
  ASSERT_EQ(pcurves.size(), 4u);
  for (std::int64_t p : pcurves)
    EXPECT_NE(recordOf(lines, p).find("spline forward { ref 0 } I I I I } 0 0 #"), std::string::npos)
        << recordOf(lines, p);
  for (const std::string& line : lines) EXPECT_EQ(line.find("@S"), std::string::npos);
}

TEST(AcisWriter, OffsetSurfaceIsRefusedByKernelName) {
  const Handle(Geom_Surface) offset = new Geom_OffsetSurface(bumpySurface(), 1);
  // The refusal names the OCCT class of the unsupported surface.
  expectError(acis::fromBody(bodyOf(BRepBuilderAPI_MakeFace(offset, 1e-7).Shape())), core::code::acisUnsupported,
              "writing a Geom_OffsetSurface surface as ACIS is not supported yet");
}

// Every curve and surface kind the writer has, through SAB and back.
TEST(AcisWriter, EveryKindConvertsToSabAndReadsBack) {
  const double p = std::numbers::pi;
  const struct {
    const char* name;
    Body body;
    int faces;
    int edges;
    double volume;  // the area for a sheet
    bool sheet;
  } cases[] = {
      {"box", box(10, 20, 30), 6, 12, 6000, false},
      {"cylinder", expectValue(makeCylinder(world, 5, 10)), 3, 3, 250 * p, false},
      {"cone cut short", bodyOf(BRepPrimAPI_MakeCone(5, 2, 10).Shape()), 3, 3, p * 10 / 3 * 39, false},
      {"cone to an apex", bodyOf(BRepPrimAPI_MakeCone(5, 0, 10).Shape()), 2, 3, p * 250 / 3, false},
      {"cone from an apex", bodyOf(BRepPrimAPI_MakeCone(0, 5, 10).Shape()), 2, 3, p * 250 / 3, false},
      {"sphere", expectValue(makeSphere(world, 5)), 1, 3, 500 * p / 3, false},
      {"torus", bodyOf(BRepPrimAPI_MakeTorus(10, 2).Shape()), 1, 2, 2 * p * p * 10 * 4, false},
      {"elliptic cylinder",
       prismOver(new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 2), gp_Vec(0, 0, 10)), 3, 3,
       80 * p, false},
      {"oblique cylinder",
       prismOver(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3),
                 gp_Vec(0, 10 * std::sin(p / 3), 10 * std::cos(p / 3))),
       3, 3, 45 * p, false},
      {"spline-edged prism", splineEdgedPrism(), 4, 6, 0, false},
      {"box with a void", boxWithVoid(), 12, 24, 5992, false},
      {"tolerant box", loosened(boxShape(0, 0, 0, 10, 20, 30), 1e-4), 6, 12, 6000, false},
      {"nurbs cylinder",
       bodyOf(BRepBuilderAPI_NurbsConvert(expectValue(makeCylinder(world, 5, 10)).shape()).Shape()), 3, 3,
       250 * p, false},
      {"free plane face", bodyOf(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 20).Shape()), 1, 4, 200, true},
      {"free spline face", bodyOf(BRepBuilderAPI_MakeFace(bumpySurface(), 1e-7).Shape()), 1, 4, 0, true},
      {"revolved circle", revolvedCircleSheet(), 1, 3, p * p * 20, true},
      {"mirrored cylinder",
       expectValue(expectValue(makeCylinder(world, 5, 10)).transformed(math::Matrix4::scaling({-1, 1, 1}))), 3, 3,
       250 * p, false},
      {"bezier sheet", bezierSheet(), 1, 4, 0, true},
      {"revolved spline sheet", revolvedSplineSheet(), 1, 4, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.body.isValid());
    const Lines lines = written(c.body);
    const Body back = readBack(lines);
    // Reads the SAT lines directly with no SAB input; only the face count of this result is
    // checked.
    const Body fromText = expectValue(acis::toBody({}, lines));
    EXPECT_TRUE(back.isValid());
    EXPECT_EQ(back.faceCount(), c.faces);
    EXPECT_EQ(back.edgeCount(), c.edges);
    EXPECT_EQ(fromText.faceCount(), c.faces);
    // A zero stands for "as the body written", where no closed form is handy.
    const double expected = c.volume != 0 ? c.volume : c.sheet ? areaOf(c.body) : volumeOf(c.body);
    EXPECT_NEAR(c.sheet ? areaOf(back) : volumeOf(back), expected, 1e-3);
  }
}

}  // namespace
}  // namespace torv::geom
