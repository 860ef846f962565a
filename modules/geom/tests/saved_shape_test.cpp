/*
 * Checks that loading refuses damaged or hostile shape bytes with one fixed error and nothing on
 * standard output, and that shapes of every kind the kernel writes load back unchanged. Most
 * records come from recordAround wrapping kernel bytes from kernelBytes, often edited first by
 * replaced or by byte writes. Because recordAround computes a fresh hash, only the edit inside the
 * shape bytes is judged. Fuzzing files on disk lose their leading byte and are rehashed before
 * loading. shapeOf walks the header that handBuilt lays out: magic, format number, version length
 * at offset 12, version text, then an 8-byte shape size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Hyperbola.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_Parabola.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_CompSolid.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "fixtures.hpp"
#include "saved_records.hpp"
#include "torv/geom/body_io.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// The one message that every damaged refusal must carry; both expectDamaged and
// expectAnsweredCleanly compare it exactly.
const std::string kDamaged = "not a saved body, or damaged";

void expectDamaged(const core::Result<Body>& r) { expectError(r, core::code::damaged, kDamaged); }

// The writing side of the same limits: a body the reader would refuse must also fail saveBody with
// writeFailed.
void expectUnwritable(const Body& body) {
  expectError(saveBody(body), core::code::writeFailed, "the body could not be written");
}

// Loads `record` and checks that nothing reached standard output, where the
// command-line program and the MCP server write their data.
core::Result<Body> loadQuietly(const Bytes& record) {
  ::testing::internal::CaptureStdout();
  // Capture starts before the load and is read right after it, so any line the reader prints fails
  // the test even when the result is right.
  core::Result<Body> r = loadBody(record);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  return r;
}

// Reads the whole file as raw bytes; binary mode keeps line endings as stored.
Bytes fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shape bytes of a record whose header is sound.
Bytes shapeOf(const Bytes& record) {
  // Skips the 8-byte magic, the 4-byte format number and the 4-byte version length, then adds that
  // length, read little-endian at offset 12. For a 5-byte version, the size is read at 21..28 and
  // the shape starts at 29. The record must hold as many bytes as its header claims.
  std::size_t at = 16;
  for (int i = 0; i < 4; ++i) at += std::size_t(record[12 + i]) << (8 * i);
  std::uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= std::uint64_t(record[at + i]) << (8 * i);
  return Bytes(record.begin() + at + 8, record.begin() + at + 8 + size);
}

// `shape` with the first `from` replaced by `to`.
Bytes replaced(const Bytes& shape, const std::string& from, const std::string& to) {
  const Bytes f = text(from);
  auto at = std::search(shape.begin(), shape.end(), f.begin(), f.end());
  EXPECT_NE(at, shape.end()) << from;
  // On no match the expectation has already failed; the shape comes back unedited so the caller
  // can go on.
  if (at == shape.end()) return shape;
  // Splices in the bytes before the match, then `to`, then the rest. `to` may be longer than
  // `from`, as "Curves 100000000\n" is 7 bytes longer than "Curves 12\n", and recordAround then
  // writes the new size.
  Bytes out(shape.begin(), at);
  out.insert(out.end(), to.begin(), to.end());
  out.insert(out.end(), at + f.size(), shape.end());
  return out;
}

// Holds each given shape once, in the order given.
TopoDS_Compound compoundOf(std::initializer_list<TopoDS_Shape> shapes) {
  TopoDS_Compound compound;
  BRep_Builder().MakeCompound(compound);
  for (const TopoDS_Shape& s : shapes) BRep_Builder().Add(compound, s);
  return compound;
}

// ---- records found by fuzzing ----

// Each file is what the fuzzing harness was given: one byte it used itself,
// then a record whose stored hash is that of the record before mutation. The
// harness recomputed the hash before loading, so that the shape bytes reached
// the kernel's reader; so do the tests.
Bytes asTheHarnessLoadedIt(const Bytes& file) {
  // Drops the harness's first byte; rehash then writes the FNV-1a of all but the last 8 bytes into
  // those last 8 bytes.
  Bytes record(file.begin() + 1, file.end());
  rehash(record);
  return record;
}

TEST(DamagedSavedBody, EveryRecordFoundByFuzzingIsRefusedAsDamagedWithoutOutput) {
  // Files are sorted so that they run, and fail, in a stable order. Each file is checked three
  // ways: as stored, rehashed, and with only its shape bytes rewrapped.
  const std::filesystem::path folder = std::filesystem::path(QUORVANE_GEOM_TEST_DATA) / "damaged" / "body_io";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  // An empty or missing folder must fail rather than pass with nothing checked.
  ASSERT_FALSE(files.empty()) << folder;
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Bytes raw = fileBytes(file);
    expectDamaged(loadQuietly(raw));  // as stored: the hash does not match
    const Bytes record = asTheHarnessLoadedIt(raw);
    // The header must still parse after rehashing, so the refusal that follows comes from the
    // shape bytes.
    ASSERT_TRUE(savedBodyInfo(record).has_value());
    expectDamaged(loadQuietly(record));
    // Only the shape bytes, in a record without tags or markers.
    expectDamaged(loadQuietly(recordAround(shapeOf(record))));
  }
}

// ---- cut and flipped records ----

enum class Answer { loaded, damaged, kernelFailure };

// A record is answered with a body that survives the queries and saves and
// loads again, or with a clean error.
Answer expectAnsweredCleanly(const Bytes& record) {
  // Sorts an answer into one of three outcomes. Damaged must carry the exact message. Any other
  // error must have the kernel code and start with the kernel prefix.
  const core::Result<Body> r = loadQuietly(record);
  if (core::isError(r)) {
    const core::Error& e = core::errorOf(r);
    if (e.code == core::code::damaged) {
      EXPECT_EQ(e.message, kDamaged);
      return Answer::damaged;
    }
    EXPECT_EQ(e.code, core::code::kernel);
    // rfind with position 0 looks only at the start, so it gives 0 exactly when the message begins
    // with the prefix.
    EXPECT_EQ(e.message.rfind("load body failed in the geometry kernel", 0), 0u) << e.message;
    return Answer::kernelFailure;
  }
  const Body& body = core::valueOf(r);
  EXPECT_GE(body.faceCount(), 0);
  EXPECT_GE(body.edgeCount(), 0);
  // The results are discarded; the calls exercise the queries on whatever loaded, so a crash or
  // throw there fails the test.
  static_cast<void>(body.isValid());
  static_cast<void>(body.bounds());
  // A body that loads must save again and load back, so the reader lets through only what the
  // writer can write.
  const auto again = saveBody(body);
  EXPECT_FALSE(core::isError(again)) << core::errorOf(again).message;
  if (!core::isError(again)) {
    EXPECT_FALSE(core::isError(loadBody(core::valueOf(again))));
  }
  return Answer::loaded;
}

// Makes one of four edits: flip one bit, cut to a shorter length (possibly zero), overwrite four
// bytes, or insert one byte. `shape` must not be empty, since each pick takes a remainder by its
// size.
Bytes mutated(const Bytes& shape, std::mt19937& random) {
  Bytes b = shape;
  switch (random() % 4) {
    case 0: b[random() % b.size()] ^= std::uint8_t(1u << (random() % 8)); break;
    case 1: b.resize(random() % b.size()); break;
    case 2:
      for (int i = 0; i < 4; ++i) b[random() % b.size()] = std::uint8_t(random());
      break;
    default: b.insert(b.begin() + random() % b.size(), std::uint8_t(random())); break;
  }
  return b;
}

TopoDS_Shape filletedBox() {
  // Rounds the first edge the explorer finds on a 2×3×4 box with radius 0.5, giving curved faces
  // among the planes.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
  BRepFilletAPI_MakeFillet fillet(box);
  fillet.Add(0.5, TopoDS::Edge(TopExp_Explorer(box, TopAbs_EDGE).Current()));
  return fillet.Shape();
}

TEST(DamagedSavedBody, CutAndFlippedShapeBytesAreAnsweredCleanly) {
  // Tags and markers, primitives and a fillet give the mutations different curve and surface
  // records to hit.
  const Body bodies[] = {box(1, 2, 3).withFaceTags({SubshapeColor{4, 0x102030}}).withMarkers({2}),
                         expectValue(makeCylinder(world, 2, 5)), expectValue(makeSphere(at(1, 2, 3), 4)),
                         Body(filletedBox())};
  // A fixed seed makes the 64 variants the same on every run, so the variant index in the trace
  // reproduces a failure.
  std::mt19937 random(20240611);
  // Indexed by Answer's value: loaded 0, damaged 1, kernelFailure 2.
  int answers[3] = {};
  for (const Body& body : bodies) {
    const Bytes record = expectValue(saveBody(body));
    // The unedited record must round-trip first, so each mutation starts from a shape that loads.
    ASSERT_EQ(expectValue(loadBody(record)).faceCount(), body.faceCount());
    const Bytes shape = shapeOf(record);
    for (int i = 0; i < 16; ++i) {
      const Bytes variant = mutated(shape, random);
      SCOPED_TRACE(::testing::Message() << "variant " << i << " of " << variant.size() << " bytes");
      // Only the shape bytes are mutated; the rewrapped record has no tags or markers.
      ++answers[int(expectAnsweredCleanly(recordAround(variant)))];
    }
  }
  // The sweep reaches both sides of the checks.
  EXPECT_GT(answers[int(Answer::damaged)], 0);
  EXPECT_GT(answers[int(Answer::loaded)], 0);
}

// ---- refusals by kind ----

TEST(DamagedSavedBody, MeshesInTheShapeBytesAreRefused) {
  const Body body = box(1, 2, 3);
  // Meshing attaches triangulations to the faces. Written without them the box loads with 6 faces;
  // written with them it is refused.
  BRepMesh_IncrementalMesh mesh(body.shape(), 0.1);
  ASSERT_TRUE(mesh.IsDone());
  EXPECT_EQ(expectValue(loadBody(recordAround(kernelBytes(body.shape(), false)))).faceCount(), 6);
  expectDamaged(loadBody(recordAround(kernelBytes(body.shape(), true))));
  // A loose edge's mesh is a polygon of its own.
  const TopoDS_Compound loose = compoundOf({BRepBuilderAPI_MakeEdge(gp_Pnt(5, 0, 0), gp_Pnt(6, 0, 0)).Shape()});
  BRepMesh_IncrementalMesh edgeMesh(loose, 0.1);
  const Bytes withPolygon = kernelBytes(loose, true);
  const Bytes none = text("Polygon3D 0");
  // Proves that the written bytes declare a polygon, so the refusal below is about that polygon.
  ASSERT_EQ(std::search(withPolygon.begin(), withPolygon.end(), none.begin(), none.end()), withPolygon.end());
  expectDamaged(loadBody(recordAround(withPolygon)));
}

TEST(DamagedSavedBody, UnknownOrientationsAreRefused) {
  // The shape bytes end with the last shape's references, '*', and the root's
  // reference: orientation, shape, location.
  const Bytes shape = kernelBytes(compoundOf({BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape()}));
  // With both references 9 bytes long, root points at the root reference's orientation byte. edge
  // steps back over the '*' and one more reference to the edge's orientation byte.
  const std::size_t root = shape.size() - 9;
  const std::size_t edge = root - 1 - 9;
  for (std::size_t at : {root, edge}) {
    // None of these is one of the kernel's four orientations, 0 to 3.
    for (int orientation : {4, 7, 0x80, 0xff}) {
      SCOPED_TRACE(::testing::Message() << (at == root ? "root " : "edge ") << orientation);
      Bytes b = shape;
      b[at] = std::uint8_t(orientation);
      expectDamaged(loadBody(recordAround(b)));
    }
    Bytes reversed = shape;
    // 1 is the reversed orientation, which must still load at either place.
    reversed[at] = 1;
    EXPECT_EQ(expectValue(loadBody(recordAround(reversed))).edgeCount(), 1);
  }
}

TopoDS_Edge lineEdge(double first, double last) {
  // A straight edge from the origin to (1,0,0) whose parameter range is then overwritten,
  // independently of its vertices.
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
  BRep_Builder().Range(edge, first, last);
  return edge;
}

TEST(DamagedSavedBody, ParameterRangesNotFiniteOrBeyondTheLimitAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [first, last] : std::vector<std::pair<double, double>>{
           {0, 1.0000001e10}, {-1.0000001e10, 1}, {0, std::nan("")}, {-inf, 0}, {0, inf}}) {
    SCOPED_TRACE(::testing::Message() << first << " .. " << last);
    const TopoDS_Edge edge = lineEdge(first, last);
    expectDamaged(loadBody(recordAround(kernelBytes(edge))));
    expectUnwritable(Body(edge));
  }
  // Exactly ±1e10 saves and loads, so the limit itself is allowed.
  const Body atTheLimit(lineEdge(-1e10, 1e10));
  EXPECT_EQ(expectValue(loadBody(expectValue(saveBody(atTheLimit)))).edgeCount(), 1);
}

TEST(DamagedSavedBody, NumbersBeyondTheLimitAreRefused) {
  // The box's origin at x = 2e10 puts its coordinates past the limit on both sides.
  const Body far = box(1, 1, 1, at(2e10, 0, 0));
  expectDamaged(loadBody(recordAround(kernelBytes(far.shape()))));
  expectUnwritable(far);
  // A circle whose axis is too long to normalise: its direction would be
  // saved as zero, which no reader accepts.
  const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  Bytes shape = kernelBytes(BRepBuilderAPI_MakeEdge(new Geom_Circle(axis, 5)).Shape());
  const Bytes one = le(0x3ff0000000000000ull, 8);  // 1.0, first found as the axis's z
  const auto z = std::search(shape.begin(), shape.end(), one.begin(), one.end());
  ASSERT_NE(z, shape.end());
  const Bytes huge = le(0x7700000000000000ull, 8);  // about 1.7e265
  // Overwrites the 8 bytes in place, so the shape size stays the same and only the value changes.
  std::copy(huge.begin(), huge.end(), z);
  expectDamaged(loadBody(recordAround(shape)));
}

TEST(DamagedSavedBody, EdgesWithoutEndsOrCurveAreRefused) {
  BRep_Builder builder;
  const Handle(Geom_Line) line = new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));
  const TopoDS_Vertex start = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex();
  const TopoDS_Vertex end = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 0, 0)).Vertex();
  // Builds an edge with an optional line and an optional forward start and reversed end vertex,
  // always with range 0..1.
  const auto edge = [&](bool curve, bool first, bool last) {
    TopoDS_Edge e;
    builder.MakeEdge(e);
    if (curve) builder.UpdateEdge(e, line, 1e-7);
    builder.Range(e, 0, 1);
    if (first) builder.Add(e, start.Oriented(TopAbs_FORWARD));
    if (last) builder.Add(e, end.Oriented(TopAbs_REVERSED));
    return e;
  };
  const struct {
    const char* what;
    TopoDS_Edge edge;
  } cases[] = {{"no vertices", edge(true, false, false)},
               {"no last vertex", edge(true, true, false)},
               {"no first vertex", edge(true, false, true)},
               {"no curve", edge(false, true, true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectDamaged(loadBody(recordAround(kernelBytes(c.edge))));
    expectUnwritable(Body(c.edge));
  }
  // With curve and both vertices the edge round-trips, so each refusal above comes from the
  // missing part.
  EXPECT_EQ(expectValue(loadBody(expectValue(saveBody(Body(edge(true, true, true)))))).edgeCount(), 1);
}

TEST(DamagedSavedBody, HostileSectionCountsAreRefused) {
  // Each case rewrites one count line in the box's kernel bytes. The kernel writes 0 locations, 24
  // 2D curves, 12 curves, 6 surfaces and 34 sub-shapes. Replacements include the int maximum,
  // 4294967320 (2^32 + 24), and -1. Polygon and triangulation counts of 1 claim data that does not
  // follow.
  const Bytes shape = kernelBytes(box(1, 2, 3).shape());
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"Locations 0\n", "Locations 2147483647\n"}, {"Curve2ds 24\n", "Curve2ds 2147483647\n"},
               {"Curves 12\n", "Curves 100000000\n"},       {"Surfaces 6\n", "Surfaces 2147483647\n"},
               {"TShapes 34\n", "TShapes 2147483647\n"},    {"Curve2ds 24\n", "Curve2ds 4294967320\n"},
               {"Curve2ds 24\n", "Curve2ds -1\n"},          {"Polygon3D 0\n", "Polygon3D 1\n"},
               {"Triangulations 0\n", "Triangulations 1\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    expectDamaged(loadBody(recordAround(replaced(shape, c.from, c.to))));
  }
}

TEST(DamagedSavedBody, ShapeBytesOfAnotherFormatAreRefusedWithoutOutput) {
  // The kernel's reader would print a line for a format line it does not know.
  const Bytes shape = kernelBytes(box(1, 2, 3).shape());
  // An unknown higher version, an older one and a lowercase variant must all be refused, and
  // quietly.
  for (const char* line : {"Topology V9,", "Topology V3,", "Topology v4,"}) {
    SCOPED_TRACE(line);
    expectDamaged(loadQuietly(recordAround(replaced(shape, "Topology V4,", line))));
  }
}

// A vertex inside `levels` compounds, each holding the one below it `copies` times.
TopoDS_Shape nested(int levels, int copies) {
  TopoDS_Shape shape = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape();
  // Each level adds one compound holding `copies` references to the same shape below. With 2
  // copies the file stays small while occurrences double: nested(2, 2) reaches the vertex by 4
  // paths.
  for (int i = 0; i < levels; ++i) {
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    for (int c = 0; c < copies; ++c) BRep_Builder().Add(compound, shape);
    shape = compound;
  }
  return shape;
}

TEST(DamagedSavedBody, NestingBeyondAHundredLevelsIsRefused) {
  // 99 compound levels load and 100 are refused; the writer refuses 100 too.
  EXPECT_FALSE(expectValue(loadBody(recordAround(kernelBytes(nested(99, 1))))).isEmpty());
  expectDamaged(loadBody(recordAround(kernelBytes(nested(100, 1)))));
  expectUnwritable(Body(nested(100, 1)));
}

TEST(DamagedSavedBody, SharingBeyondFiftyMillionOccurrencesIsRefused) {
  // Each level doubles the paths down to the vertex: k levels make 2^(k+1) - 1
  // occurrences, about 34 million for 24 levels and 67 million for 25.
  EXPECT_FALSE(expectValue(loadBody(recordAround(kernelBytes(nested(24, 2))))).isEmpty());
  expectDamaged(loadBody(recordAround(kernelBytes(nested(25, 2)))));
  // The writer must refuse sharing far past the limit, here 2^61 − 1 occurrences.
  expectUnwritable(Body(nested(60, 2)));
}

// ---- shapes the check must let through ----

TopoDS_Shape located(const TopoDS_Shape& shape) {
  // Places the shape three times with translations, a rotation, an inverted rotation and a product
  // of locations, then moves the whole compound. The saved bytes therefore carry chained
  // locations.
  gp_Trsf move, turn;
  move.SetTranslation(gp_Vec(1, 2, 3));
  turn.SetRotation(gp::OZ(), 0.3);
  TopoDS_Compound compound;
  BRep_Builder().MakeCompound(compound);
  BRep_Builder().Add(compound, shape.Moved(TopLoc_Location(move)));
  BRep_Builder().Add(compound, shape.Moved(TopLoc_Location(move)).Moved(TopLoc_Location(turn)));
  BRep_Builder().Add(compound, shape.Moved(TopLoc_Location(move) * TopLoc_Location(move) *
                                           TopLoc_Location(turn).Inverted()));
  return compound.Moved(TopLoc_Location(turn));
}

Handle(Geom_BezierCurve) bezier(bool rational) {
  // A cubic with four poles; the rational form weights the second pole 2 and the others 1.
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(1, 1, 0);
  poles(3) = gp_Pnt(2, 0, 1);
  poles(4) = gp_Pnt(3, 1, 0);
  TColStd_Array1OfReal weights(1, 4);
  weights.Init(1);
  weights(2) = 2;
  return rational ? new Geom_BezierCurve(poles, weights) : new Geom_BezierCurve(poles);
}

// Every 3D curve kind, each the first of its table in one shape.
TopoDS_Shape curves3d() {
  const gp_Ax2 axis(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
  return compoundOf({BRepBuilderAPI_MakeEdge(new Geom_OffsetCurve(bezier(false), 0.1, gp_Dir(0, 0, 1))).Shape(),
                     BRepBuilderAPI_MakeEdge(new Geom_Ellipse(axis, 3, 1)).Shape(),
                     BRepBuilderAPI_MakeEdge(new Geom_Hyperbola(axis, 3, 1), -1, 1).Shape(),
                     BRepBuilderAPI_MakeEdge(new Geom_Parabola(axis, 2), -1, 1).Shape(),
                     BRepBuilderAPI_MakeEdge(new Geom_TrimmedCurve(new Geom_Circle(axis, 2), 0, 1)).Shape(),
                     BRepBuilderAPI_MakeEdge(bezier(true)).Shape(),
                     BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(bezier(true))).Shape(),
                     BRepBuilderAPI_MakeVertex(gp_Pnt(5, 5, 5)).Shape()});
}

// Edges on a plane through every 2D curve kind, and faces on every surface kind.
TopoDS_Shape curves2dAndSurfaces() {
  const Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
  const gp_Ax2d axis(gp_Pnt2d(0, 0), gp_Dir2d(1, 0));
  // Three poles, degree 2 and two knots of multiplicity 3 make a single-span B-spline, matching
  // the Bezier; the middle weight 3 makes the rational forms.
  TColgp_Array1OfPnt2d poles(1, 3);
  poles(1) = gp_Pnt2d(0, 0);
  poles(2) = gp_Pnt2d(1, 2);
  poles(3) = gp_Pnt2d(2, 0);
  TColStd_Array1OfReal weights(1, 3);
  weights.Init(1);
  weights(2) = 3;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger multiplicities(1, 2);
  multiplicities.Init(3);
  const Handle(Geom2d_Curve) curves[] = {
      new Geom2d_OffsetCurve(new Geom2d_Circle(axis, 1), 0.5),
      new Geom2d_TrimmedCurve(new Geom2d_Circle(axis, 1), 0, 1),
      new Geom2d_Ellipse(axis, 2, 1),
      new Geom2d_TrimmedCurve(new Geom2d_Parabola(axis, 1), -1, 1),
      new Geom2d_TrimmedCurve(new Geom2d_Hyperbola(axis, 2, 1), -1, 1),
      new Geom2d_BezierCurve(poles, weights),
      new Geom2d_BezierCurve(poles),
      new Geom2d_BSplineCurve(poles, weights, knots, multiplicities, 2),
      new Geom2d_BSplineCurve(poles, knots, multiplicities, 2)};
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (const Handle(Geom2d_Curve)& c : curves) {
    // Each 2D curve bounds an edge on the plane over its own parameters. BuildCurves3d adds the 3D
    // curve, so the edge carries both representations.
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(c, plane, c->FirstParameter(), c->LastParameter()).Edge();
    BRepLib::BuildCurves3d(edge);
    builder.Add(compound, edge);
  }
  // A 3×2 pole grid whose z alternates as (i·j) % 2; the rational patch weights pole (2,1) by 2.
  TColgp_Array2OfPnt grid(1, 3, 1, 2);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) grid(i, j) = gp_Pnt(i, j, (i * j) % 2);
  }
  TColStd_Array2OfReal gridWeights(1, 3, 1, 2);
  gridWeights.Init(1);
  gridWeights(2, 1) = 2;
  const Handle(Geom_BezierSurface) patch = new Geom_BezierSurface(grid);
  const Handle(Geom_BezierSurface) rationalPatch = new Geom_BezierSurface(grid, gridWeights);
  const Handle(Geom_Surface) surfaces[] = {
      GeomConvert::SurfaceToBSplineSurface(rationalPatch),
      GeomConvert::SurfaceToBSplineSurface(patch),
      Handle(Geom_Surface)(patch),
      Handle(Geom_Surface)(rationalPatch),
      new Geom_OffsetSurface(patch, 0.2),
      new Geom_RectangularTrimmedSurface(new Geom_CylindricalSurface(gp::XOY(), 2), 0.0, 1.0, 0.0, 1.0)};
  // Each surface becomes a face over its natural bounds.
  for (const Handle(Geom_Surface)& s : surfaces) builder.Add(compound, BRepBuilderAPI_MakeFace(s, 1e-7).Shape());
  return compound;
}

// Vertices on a curve, on a curve on a surface and on a surface.
TopoDS_Shape vertexRepresentations() {
  BRep_Builder builder;
  const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), -20, 20, -20, 20).Face();
  const Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
  TopoDS_Edge onPlane = BRepBuilderAPI_MakeEdge(new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1)), plane, 0, 4).Edge();
  BRepLib::BuildCurves3d(onPlane);
  const TopoDS_Vertex onCurve = BRepBuilderAPI_MakeVertex(gp_Pnt(5, 0, 0)).Vertex();
  const TopoDS_Vertex onSurface = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 1, 0)).Vertex();
  const TopoDS_Vertex onCurveOnSurface = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 2, 0)).Vertex();
  // Attaches a parameter on the line at 5, a (u, v) of (1, 1) on the face, and a parameter of 2 on
  // onPlane's 2D curve. The last one refers to a separate face built on the same plane.
  builder.UpdateVertex(onCurve, 5.0, line, 1e-7);
  builder.UpdateVertex(onSurface, 1.0, 1.0, face, 1e-7);
  builder.UpdateVertex(onCurveOnSurface, 2.0, onPlane, BRepBuilderAPI_MakeFace(plane, -1, 1, -1, 1, 1e-7).Face(), 1e-7);
  return compoundOf({line, onCurve, onSurface, face, onCurveOnSurface, onPlane});
}

std::vector<std::pair<std::string, TopoDS_Shape>> shapesOfEveryKind() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  TopoDS_Shape regular = filletedBox();
  // Marks the continuity across edges, so regularity data is written too.
  BRepLib::EncodeRegularity(regular);
  TopoDS_CompSolid compSolid;
  BRep_Builder().MakeCompSolid(compSolid);
  // A compound solid holding the box's one solid.
  BRep_Builder().Add(compSolid, TopExp_Explorer(box, TopAbs_SOLID).Current());
  TopoDS_Compound empty;
  BRep_Builder().MakeCompound(empty);
  return {{"cone", BRepPrimAPI_MakeCone(2, 1, 3).Shape()},
          {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()},
          {"sphere", BRepPrimAPI_MakeSphere(2).Shape()},
          {"reversed sphere", BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 2).Shape().Reversed()},
          {"extruded Bezier curve", BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeEdge(bezier(false)).Shape(),
                                                          gp_Vec(0, 0, 5)).Shape()},
          {"revolved B-spline curve",
           BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(bezier(true))).Shape(),
                                 gp_Ax1(gp_Pnt(0, -5, 0), gp_Dir(1, 0, 0)))
               .Shape()},
          {"3D curves", curves3d()},
          {"2D curves and surfaces", curves2dAndSurfaces()},
          {"located boxes", located(box)},
          {"fillet with regularity", regular},
          {"vertex representations", vertexRepresentations()},
          {"compound solid", compSolid},
          {"empty compound", empty}};
}

TEST(SavedBodyShape, ShapesOfEveryKindTheKernelWritesLoadBack) {
  for (const auto& [name, shape] : shapesOfEveryKind()) {
    SCOPED_TRACE(name);
    const Body body(shape);
    // Compares face and edge counts, the size of the kernel's own bytes, and bounds within 1e-9.
    // Bounds are skipped when there are no faces or edges, as for the empty compound.
    const Body back = expectValue(loadBody(expectValue(saveBody(body))));
    EXPECT_EQ(back.faceCount(), body.faceCount());
    EXPECT_EQ(back.edgeCount(), body.edgeCount());
    EXPECT_EQ(kernelBytes(back.shape()).size(), kernelBytes(shape).size());
    if (body.faceCount() + body.edgeCount() > 0) {
      expectBounds(back.bounds(), body.bounds().min, body.bounds().max, 1e-9);
    }
  }
}

}  // namespace
}  // namespace torv::geom
