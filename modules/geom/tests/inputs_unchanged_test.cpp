/*
 * Runs a table of public geometry operations and checks, for each one, that the serialised record
 * of every input body is byte-for-byte the same before and after the call. Each `OperationRow`
 * pairs a name, a factory that builds fresh inputs, and a runner that calls one operation and
 * reports whether it succeeded. Small builders supply the inputs: a cube, sheets and slabs with
 * loose tolerances, a drilled cube, an invalid cube and a two-lump compound. A separate test
 * checks that `occt::numberedCopy` yields a distinct shape whose faces, edges, vertices, tags and
 * markers match the original index for index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures.hpp"
#include "numbered_copy.hpp"
#include "single_or_compound.hpp"
#include "torv/geom/blend.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/emboss.hpp"
#include "torv/geom/extent.hpp"
#include "torv/geom/face_edit.hpp"
#include "torv/geom/hidden_lines.hpp"
#include "torv/geom/hole.hpp"
#include "torv/geom/profile_feature.hpp"
#include "torv/geom/scale.hpp"
#include "torv/geom/section.hpp"
#include "torv/geom/split.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/surface_ops.hpp"
#include "torv/geom/tessellation.hpp"

// Bodies are immutable and shared across threads: no operation may change
// the shapes it is given, down to a tolerance. Each row runs one public
// operation on fresh inputs and compares every input's saved record before
// and after.
namespace torv::geom {
namespace {

using testing::at;
using testing::box;
using testing::expectValue;
using testing::rectangle;
using testing::world;

// A 10 × 10 × 10 cube whose top face has its centroid at (5, 5, 10), as `topFaceOf` expects.
Body cube() { return box(10, 10, 10); }

// The 10 x 10 square sheet at height z.
Body square(double z) { return expectValue(makeRegion(at(0, 0, z), {rectangle(0, 0, 10, 10)})); }

Body loose(const Body& b) {
  TopoDS_Shape shape = b.shape();
  // This sets the tolerance of the shape's sub-shapes to 1.5e-3 in place, far above the kernel's
  // usual confusion value. Operations given these bodies must then cope with tolerant geometry
  // without touching it.
  ShapeFix_ShapeTolerance().SetTolerance(shape, 1.5e-3);
  return Body(shape);
}

// A sheet across the cube at half height, and a slab lying on its top,
// whose tolerances are loose.
Body looseSheet() { return loose(expectValue(makeRegion(at(-5, -5, 5), {rectangle(0, 0, 20, 20)}))); }
// The slab runs from z = 10 to 12, lying on the cube's top and overhanging it by 5 on each side.
Body looseSlab() { return loose(box(20, 20, 2, at(-5, -5, 10))); }

// The cube with a hole of radius 2 through it along z.
Body drilled() { return expectValue(subtract(cube(), {expectValue(makeCylinder(at(5, 5, -1), 2, 12))}, {})).body; }

// A cube with one face's wire reversed inside the solid: not valid.
Body broken() {
  const TopoDS_Shape shape = cube().shape();
  const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(shape, TopAbs_FACE).Current());
  // `EmptyCopied` keeps the face's surface and location but no wires, so the loop below refills it
  // with each wire reversed.
  TopoDS_Face reversed = TopoDS::Face(face.EmptyCopied());
  BRep_Builder builder;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) builder.Add(reversed, it.Current().Reversed());
  // `ReShape` builds a new shape with the face replaced. The "heal" row then feeds this invalid
  // body to `healed()`.
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  reshape->Replace(face, reversed);
  return Body(reshape->Apply(shape));
}

Body twoLumps() {
  // The second cube spans x = 20 to 30, so the two cubes form separate lumps with a gap of 10.
  return Body(occt::singleOrCompound({cube().shape(), box(10, 10, 10, at(20, 0, 0)).shape()}));
}

// The face of `b` whose centroid is `c`.
int faceAt(const Body& b, const math::Vector3& c) {
  // This is a linear search by centroid within 1e-9. On a miss it records a non-fatal failure and
  // returns face 0, so the row still runs and its inputs are still compared.
  for (int f = 0; f < b.faceCount(); ++f) {
    if (math::distance(expectValue(faceGeometry(b, f)).centroid, c) < 1e-9) return f;
  }
  ADD_FAILURE() << "no face at " << c.x << " " << c.y << " " << c.z;
  return 0;
}

int topFaceOf(const Body& b) { return faceAt(b, {5, 5, 10}); }

template <class T>
bool done(const core::Result<T>& r) {
  // The error message is reported for a failed operation. The row's runner returns the flag, so
  // `EXPECT_TRUE(row.run(...))` also fails.
  if (core::isError(r)) ADD_FAILURE() << "the operation failed: " << core::errorOf(r).message;
  return !core::isError(r);
}

// The 2 × 2 square lies at z = -5, below the cube's bottom at z = 0. `side1.value` is 3 for every
// kind, and the callers add targets, faces or an operation as each kind needs.
ExtrudeSpec squareUp(ExtentKind kind) {
  ExtrudeSpec spec;
  spec.frame = at(2, 2, -5);
  spec.loops = {rectangle(0, 0, 2, 2)};
  spec.side1.kind = kind;
  spec.side1.value = 3;
  return spec;
}

using Inputs = std::vector<Body>;

// `make` must build new bodies on each call so that rows never share inputs. `run` receives
// exactly the bodies that `make` returned.
struct OperationRow {
  const char* name;
  std::function<Inputs()> make;
  std::function<bool(const Inputs&)> run;
};

std::vector<OperationRow> everyOperation() {
  const BooleanOptions plain;
  // The boolean rows capture `plain` by copy, so the lambdas stay valid after this function
  // returns.
  return {
      {"unite", [] { return Inputs{cube(), box(10, 10, 10, at(5, 5, 5))}; },
       [=](const Inputs& in) { return done(unite(in, plain)); }},
      {"subtract", [] { return Inputs{cube(), box(2, 2, 12, at(4, 4, -1))}; },
       [=](const Inputs& in) { return done(subtract(in[0], {in[1]}, plain)); }},
      {"intersect", [] { return Inputs{cube(), expectValue(makeSphere(at(10, 10, 10), 6))}; },
       [=](const Inputs& in) { return done(intersect(in, plain)); }},
      {"split body", [] { return Inputs{cube(), looseSheet()}; },
       [](const Inputs& in) { return done(splitBodyTraced(in[0], {in[1]}, nullptr)); }},
      {"split faces with a loose tool", [] { return Inputs{cube(), looseSheet()}; },
       [](const Inputs& in) { return done(splitFacesTraced(in[0], {}, {in[1]})); }},
      {"split faces touched by a loose tool", [] { return Inputs{cube(), looseSlab()}; },
       [](const Inputs& in) { return done(splitFacesTraced(in[0], {}, {in[1]})); }},
      {"separate lumps", [] { return Inputs{twoLumps()}; },
       [](const Inputs& in) { return done(separateLumps(in[0])); }},
      {"plane sheet", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(planeSheet(in[0], {0, 0, 5}, {0, 0, 1})); }},
      {"slice", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(sliceByPlane(in[0], {0, 0, 5}, {0, 1, 1}, nullptr)); }},
      {"slice a sheet", [] { return Inputs{square(0)}; },
       [](const Inputs& in) { return done(sliceByPlane(in[0], {5, 0, 0}, {1, 0, 0}, nullptr)); }},
      {"open shell", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(shellBodyTraced(in[0], {topFaceOf(in[0])}, 1)); }},
      {"closed shell", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(shellBodyTraced(in[0], {}, 1)); }},
      {"open shell of two lumps", [] { return Inputs{twoLumps()}; },
       [](const Inputs& in) { return done(shellBodyTraced(in[0], {faceAt(in[0], {25, 5, 10})}, 1)); }},
      {"fillet", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(filletEdgeSetsTraced(in[0], {FilletSet{{0}, 1, {}, {}}})); }},
      {"chamfer", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(chamferEdgesEachTraced(in[0], {ChamferEdge{0, -1, 1, 0, false, 0}})); }},
      {"face move", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(moveFacesTraced(in[0], {topFaceOf(in[0])}, {0, 0, 2})); }},
      {"face rotate", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(rotateFacesTraced(in[0], {topFaceOf(in[0])}, {0, 0, 10}, {0, 1, 0}, 0.1)); }},
      {"face offset", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(offsetFacesTraced(in[0], {topFaceOf(in[0])}, 1)); }},
      {"face replace", [] { return Inputs{cube(), box(20, 20, 2, at(-5, -5, 11))}; },
       [](const Inputs& in) { return done(replaceFacesTraced(in[0], {topFaceOf(in[0])}, in[1], faceAt(in[1], {5, 5, 13}))); }},
      {"face delete", [] { return Inputs{drilled()}; },
       [](const Inputs& in) { return done(deleteFacesTraced(in[0], {faceAt(in[0], {5, 5, 5})})); }},
      {"draft", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         // The face with its centroid at (5, 0, 5) is the cube's side at y = 0. It is drafted
         // about a neutral plane through the origin, with z as both plane normal and pull
         // direction.
         return done(draftFacesTraced(in[0], {faceAt(in[0], {5, 0, 5})}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0.1));
       }},
      {"fill edge loop", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(fillEdgeLoop(in[0], faceEdges(in[0], topFaceOf(in[0])))); }},
      {"offset faces to a sheet", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(offsetFacesToSheet(in[0], {topFaceOf(in[0])}, 1)); }},
      {"stitch", [] { return Inputs{square(0), expectValue(makeRegion(at(10, 0, 0), {rectangle(0, 0, 10, 10)}))}; },
       [](const Inputs& in) { return done(stitchSheetsTraced(in, 1e-6)); }},
      {"thicken", [] { return Inputs{square(0)}; },
       [](const Inputs& in) { return done(thickenSurfaceTraced(in[0], 2)); }},
      {"trim", [] { return Inputs{square(0)}; },
       [](const Inputs& in) { return done(trimSheetTraced(in[0], {5, 0, 0}, {1, 0, 0})); }},
      {"scale uniformly", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(scaleBodyTraced(in[0], {1, 2, 3}, {2, 2, 2})); }},
      {"stretch", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(scaleBodyTraced(in[0], {1, 2, 3}, {1, 2, 3})); }},
      {"hole", [] { return Inputs{cube(), expectValue(makeHoleTool({5, 5, 10}, {0, 0, -1}, {.diameter = 3, .depth = 4})).body}; },
       [=](const Inputs& in) { return done(combineWithTargets(in[1], ToolOperation::Cut, {in[0]}, plain)); }},
      {"join with targets", [] { return Inputs{cube(), box(2, 2, 12, at(4, 4, 0))}; },
       [=](const Inputs& in) { return done(combineWithTargets(in[1], ToolOperation::Join, {in[0]}, plain)); }},
      {"intersect with targets", [] { return Inputs{cube(), box(2, 2, 12, at(4, 4, 0))}; },
       [=](const Inputs& in) { return done(combineWithTargets(in[1], ToolOperation::Intersect, {in[0]}, plain)); }},
      {"tool touches", [] { return Inputs{cube(), box(2, 2, 12, at(4, 4, 0))}; },
       [=](const Inputs& in) { return done(toolTouches(in[1], in[0], ToolOperation::Join, plain)); }},
      {"extrude through all", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         ExtrudeSpec spec = squareUp(ExtentKind::ThroughAll);
         spec.targets = in;
         spec.operation = ToolOperation::Cut;
         // A through-all cut into the cube as target, from the square below it.
         return done(makeExtrudeTool(spec));
       }},
      {"extrude to the next", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         ExtrudeSpec spec = squareUp(ExtentKind::ToNext);
         spec.targets = in;
         // No operation is set here, so only the extent search reads the target.
         return done(makeExtrudeTool(spec));
       }},
      {"extrude to a face", [] { return Inputs{box(10, 10, 2, at(0, 0, 12))}; },
       [](const Inputs& in) {
         ExtrudeSpec spec = squareUp(ExtentKind::ToFace);
         spec.side1.face = in[0];
         // The extent face is the bottom face of a separate slab at z = 12, above the cube.
         spec.side1.faceIndex = faceAt(in[0], {5, 5, 12});
         return done(makeExtrudeTool(spec));
       }},
      {"extrude from a face", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         ExtrudeSpec spec = squareUp(ExtentKind::Distance);
         spec.startFace = in[0];
         // The extrusion starts from the cube's top face instead of the profile's own frame.
         spec.startFaceIndex = topFaceOf(in[0]);
         return done(makeExtrudeTool(spec));
       }},
      {"revolve through all", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         RevolveSpec spec;
         spec.frame = Frame{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
         spec.loops = {rectangle(12, 2, 14, 4)};
         spec.side1.kind = ExtentKind::ThroughAll;
         // The revolve finds its through-all extent against the cube given as target.
         spec.targets = in;
         return done(makeRevolveTool(spec));
       }},
      {"emboss", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         // An emboss of a 2 × 2 square onto the cube's top face, from a sketch frame placed at z =
         // 20.
         return done(makeEmbossTool(in[0], topFaceOf(in[0]), at(0, 0, 20), {rectangle(2, 2, 4, 4)}, 1, false));
       }},
      {"mirror", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         math::Matrix4 m;
         m.m[0] = -1;
         return done(in[0].transformed(m));
       }},
      {"heal", [] { return Inputs{broken()}; }, [](const Inputs& in) { return done(in[0].healed()); }},
      {"section", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(sectionByPlane(in[0], {0, 0, 5}, {0, 1, 1})); }},
      // Without a copy the mesh is kept in the body's shape, on purpose.
      {"tessellate a copy", [] { return Inputs{cube()}; },
       [](const Inputs& in) { return done(tessellateBody(in[0], {.copyShape = true})); }},
      {"hidden lines", [] { return Inputs{cube()}; },
       [](const Inputs& in) {
         // The piece holds a pointer into `in`, which stays alive for the whole call.
         return done(projectHiddenLines({HiddenLinePiece{1, &in[0], {}, {}}}, HiddenLineView{}, 0, true));
       }},
  };
}

// The saved bytes serve as the body's fingerprint, and the rows compare them before and after each
// call.
std::vector<std::uint8_t> savedRecord(const Body& b) { return expectValue(saveBody(b)); }

TEST(NumberedCopy, NumbersEverySubShapeAsTheOriginalDoes) {
  const Body placed = cube();
  const Body moved = expectValue(placed.transformed(math::Matrix4::translation({20, 0, 0})));
  // Transforming changes only the location, so both bodies share one underlying kernel shape.
  ASSERT_TRUE(moved.shape().TShape() == placed.shape().TShape());
  const Body bodies[] = {
      testing::everyFaceTagged(cube()),
      drilled(),
      twoLumps(),
      // One kernel solid placed twice.
      Body(occt::singleOrCompound({placed.shape(), moved.shape()})).withMarkers({3, 1}),
      expectValue(makeRegion(world, {rectangle(0, 0, 10, 10), testing::circleLoop(5, 5, 2)})),
  };
  for (const Body& b : bodies) {
    SCOPED_TRACE(b.faceCount());
    const Body copy = occt::numberedCopy(b);
    // The copy must be a distinct shape, yet every index below must name the same geometry as in
    // the original.
    EXPECT_FALSE(copy.shape().IsSame(b.shape()));
    ASSERT_EQ(copy.faceCount(), b.faceCount());
    ASSERT_EQ(copy.edgeCount(), b.edgeCount());
    ASSERT_EQ(copy.vertexCount(), b.vertexCount());
    for (int f = 0; f < b.faceCount(); ++f) {
      // A matching centroid at each index shows that face f of the copy is face f of the original.
      testing::expectNear(expectValue(faceGeometry(copy, f)).centroid, expectValue(faceGeometry(b, f)).centroid);
    }
    for (int e = 0; e < b.edgeCount(); ++e) {
      const EdgeGeometry original = expectValue(edgeGeometry(b, e)), copied = expectValue(edgeGeometry(copy, e));
      testing::expectNear(copied.start, original.start);
      testing::expectNear(copied.end, original.end);
    }
    for (int v = 0; v < b.vertexCount(); ++v) {
      testing::expectNear(expectValue(vertexPoint(copy, v)), expectValue(vertexPoint(b, v)));
    }
    // Tags and markers are per-index data, so they carry over only if the numbering matches.
    EXPECT_EQ(copy.faceTags(), b.faceTags());
    EXPECT_EQ(copy.markers(), b.markers());
  }
}

TEST(InputsUnchanged, NoOperationChangesTheBodiesItIsGiven) {
  for (const OperationRow& row : everyOperation()) {
    SCOPED_TRACE(row.name);
    // The bodies are fresh for each row, so an earlier row cannot leave changes that this row
    // would miss.
    const Inputs inputs = row.make();
    std::vector<std::vector<std::uint8_t>> before;
    // Every input is recorded before the run, including tools and target bodies, not just the
    // first.
    for (const Body& b : inputs) before.push_back(savedRecord(b));
    EXPECT_TRUE(row.run(inputs));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      // Comparing whole byte records catches changes to geometry, topology or tolerance alike.
      EXPECT_TRUE(savedRecord(inputs[i]) == before[i]) << "input " << i << " changed";
    }
  }
}

}  // namespace
}  // namespace torv::geom
