/*
 * Cuts, fuses or splits a sweep's solid with kernel booleans and keeps its per-face records
 * (FaceOrigin) in step with the result. combine picks the builder, and runBuilder returns the
 * shape with a history in which input 0 is the object and the tools follow. piecesOf lists the
 * result's solids, with their cap flags and their span along the sweep axis. keepPieces gathers
 * chosen pieces into one body and gives each face either the record it inherits or a cap record
 * chosen by NewFaceRule. joinSides fuses two sides and takes each face's record from the first
 * side, else from the second.
 */
#include "combine.hpp"

#include <cmath>
#include <limits>
#include <memory>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "profile_sweep_internal.hpp"

namespace torv::geom {
namespace {

constexpr double kCombineSimplifyAngle = 1e-12;
constexpr double kCombineOnAxis = 1e-7;
constexpr const char* kCombineWord = "sweep";

// Serves fuse, cut, common and the splitter alike; the object is the only argument. Simplifying is
// optional, and the history is taken after it, so it describes the shape that is returned.
template <class Builder>
core::Result<Done> runBuilder(Builder& builder, const TopoDS_Shape& object, const std::vector<TopoDS_Shape>& tools,
                              const BooleanOptions& options, bool simplify) {
  TopTools_ListOfShape arguments, toolList;
  arguments.Append(object);
  for (const TopoDS_Shape& t : tools) toolList.Append(t);
  builder.SetArguments(arguments);
  builder.SetTools(toolList);
  builder.SetNonDestructive(true);
  builder.SetRunParallel(false);
  if (options.fuzzyValue > 0) builder.SetFuzzyValue(options.fuzzyValue);
  occt::ProgressRun progress(options.progress);
  builder.Build(progress.range());
  // Tested before IsDone, so a cancelled run reports cancelled rather than a kernel failure.
  if (progress.cancelled()) return core::Error(core::code::cancelled, "cancelled");
  if (!builder.IsDone() || builder.HasErrors()) {
    return occt::kernelError(kCombineWord, "the sweep could not be cut to its extent");
  }
  if (simplify) builder.SimplifyResult(true, true, kCombineSimplifyAngle);
  // The object first, then the tools: the history's input indices count in this order, so input 0
  // always means the object.
  std::vector<TopoDS_Shape> inputs{object};
  inputs.insert(inputs.end(), tools.begin(), tools.end());
  return Done{builder.Shape(), historyFromBuilder(builder, inputs, builder.Shape())};
}

math::Vector3 vectorOf(const gp_Pnt& p) { return occt::toVector(p); }

// Position of a point on the axis; none for a point on an angular axis's line.
std::optional<double> positionOf(const math::Vector3& p, const SweepAxis& axis) {
  const math::Vector3 d = p - axis.origin;
  if (!axis.angular) return math::dot(d, axis.direction);
  const double x = math::dot(d, axis.u), y = math::dot(d, axis.v);
  if (std::hypot(x, y) < kCombineOnAxis) return std::nullopt;
  double a = std::atan2(y, x);
  if (a < -kCombineOnAxis) a += 2 * M_PI;
  return std::max(0.0, a);
}

// The origin of every Done face the sweep explains, by Done face index.
std::optional<FaceOrigin> sweepOrigin(const Done& done, int face, const ProfileSweep& sweep) {
  return originFromInput(done.history, face, sweep.faces, 0);
}

// For a face the sweep does not explain, a fixed rule picks the cap directly. Otherwise the
// midpoints are compared: a piece spanning 0 to 10 (middle 5) with a face at 0 (middle 0) gives a
// start cap. A face with no sampled points has a > b and gets an end cap.
FaceOrigin newFaceOrigin(const TopoDS_Shape& face, const Piece& piece, NewFaceRule rule, const SweepAxis& axis) {
  if (rule == NewFaceRule::EndCap) return kEndCap;
  if (rule == NewFaceRule::StartCap) return kStartCap;
  const auto [a, b] = spanAlong(face, axis);
  return a <= b && (piece.min + piece.max) / 2 > (a + b) / 2 ? kStartCap : kEndCap;
}

// Records of a kept shape's faces, read from the Done's face order.
std::vector<FaceOrigin> recordsOf(const Body& body, const TopTools_IndexedMapOfShape& doneFaces,
                                  const std::vector<FaceOrigin>& doneOrigins) {
  // The kept body's faces are matched to the Done's faces by shape, since their orders can differ.
  // FindIndex gives 0 for a face that is not in the map, and such a face keeps a default record.
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
  std::vector<FaceOrigin> records(faces.Extent());
  for (int i = 0; i < faces.Extent(); ++i) {
    const int d = doneFaces.FindIndex(faces(i + 1));
    if (d > 0) records[i] = doneOrigins[d - 1];
  }
  return records;
}

// The second side's end cap becomes a start cap, and records of kind 3 are marked side 1; all
// other records are kept as they are.
FaceOrigin asSecondSide(FaceOrigin o) {
  if (o.kind == kEndCap.kind) return kStartCap;
  if (o.kind == 3) o.side = 1;
  return o;
}

}  // namespace

// Each builder lives only for its own call. An op outside the four cases gives the same kernel
// error as a failed build.
core::Result<Done> combine(Bop op, const TopoDS_Shape& object, const std::vector<TopoDS_Shape>& tools,
                           const BooleanOptions& options, bool simplify) {
  switch (op) {
    case Bop::Fuse: {
      BRepAlgoAPI_Fuse b;
      return runBuilder(b, object, tools, options, simplify);
    }
    case Bop::Cut: {
      BRepAlgoAPI_Cut b;
      return runBuilder(b, object, tools, options, simplify);
    }
    case Bop::Common: {
      BRepAlgoAPI_Common b;
      return runBuilder(b, object, tools, options, simplify);
    }
    case Bop::Split: {
      BRepAlgoAPI_Splitter b;
      return runBuilder(b, object, tools, options, simplify);
    }
  }
  return occt::kernelError(kCombineWord, "the sweep could not be cut to its extent");
}

// Samples 9 points on each edge. Degenerated edges are skipped because they have no 3D curve to
// sample. With no usable point, the result is {inf, -inf}, so lo > hi, which newFaceOrigin tests.
std::pair<double, double> spanAlong(const TopoDS_Shape& shape, const SweepAxis& axis) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    for (int i = 0; i <= 8; ++i) {
      const std::optional<double> t = positionOf(vectorOf(curve.Value(first + i * (last - first) / 8)), axis);
      if (!t) continue;
      lo = std::min(lo, *t);
      hi = std::max(hi, *t);
    }
  }
  return {lo, hi};
}

// Only origins of kind 0 from the given input that are not Generated are used, and the first one
// in range wins. A face index outside the history, or no match, gives none.
std::optional<FaceOrigin> originFromInput(const History& history, int face, const std::vector<FaceOrigin>& origins,
                                          int input) {
  if (face < 0 || face >= static_cast<int>(history.faces.size())) return std::nullopt;
  for (const History::Origin& o : history.faces[face]) {
    if (o.input != input || o.kind != 0 || o.relation == History::Relation::Generated) continue;
    if (o.index < 0 || o.index >= static_cast<int>(origins.size())) continue;
    return origins[o.index];
  }
  return std::nullopt;
}

// One Piece per solid in the Done. A piece is flagged as holding a cap when any of its faces
// traces back to that cap's record. A face missing from the map gives index -1, which
// originFromInput rejects.
std::vector<Piece> piecesOf(const Done& done, const ProfileSweep& sweep, const SweepAxis& axis) {
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(done.shape);
  std::vector<Piece> pieces;
  for (TopExp_Explorer solid(done.shape, TopAbs_SOLID); solid.More(); solid.Next()) {
    Piece piece;
    piece.solid = TopoDS::Solid(solid.Current());
    for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next()) {
      const std::optional<FaceOrigin> o = sweepOrigin(done, faces.FindIndex(f.Current()) - 1, sweep);
      piece.startCap |= o && o->kind == kStartCap.kind;
      piece.endCap |= o && o->kind == kEndCap.kind;
    }
    std::tie(piece.min, piece.max) = spanAlong(piece.solid, axis);
    pieces.push_back(piece);
  }
  return pieces;
}

// Records are kept for every Done face, but only the faces of kept pieces are filled in. A single
// piece stays a solid, and several are put into a compound. The body must be valid before its
// records are read off in its own face order.
core::Result<ProfileSweep> keepPieces(const Done& done, const std::vector<Piece>& pieces, const ProfileSweep& sweep,
                                      NewFaceRule rule, const SweepAxis& axis) {
  if (pieces.empty()) return occt::kernelError(kCombineWord, "nothing is left of the sweep");
  const TopTools_IndexedMapOfShape doneFaces = occt::indexedFaces(done.shape);
  std::vector<FaceOrigin> origins(doneFaces.Extent());
  for (const Piece& piece : pieces) {
    for (TopExp_Explorer f(piece.solid, TopAbs_FACE); f.More(); f.Next()) {
      const int index = doneFaces.FindIndex(f.Current()) - 1;
      if (index < 0) continue;
      const std::optional<FaceOrigin> o = sweepOrigin(done, index, sweep);
      origins[index] = o ? *o : newFaceOrigin(f.Current(), piece, rule, axis);
    }
  }
  TopoDS_Shape shape = pieces[0].solid;
  if (pieces.size() > 1) {
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const Piece& p : pieces) builder.Add(compound, p.solid);
    shape = compound;
  }
  ProfileSweep result;
  result.body = Body(shape);
  if (result.body.isEmpty() || !result.body.isValid()) {
    return occt::kernelError(kCombineWord, "the sweep cut to its extent is not a valid solid");
  }
  result.faces = recordsOf(result.body, doneFaces, origins);
  return result;
}

// Fused with simplifying, so side1 is input 0 and side2 is input 1. A face that both sides explain
// takes side1's record.
core::Result<ProfileSweep> joinSides(const ProfileSweep& side1, const ProfileSweep& side2,
                                     const BooleanOptions& options) {
  auto done = combine(Bop::Fuse, side1.body.shape(), {side2.body.shape()}, options, true);
  if (core::isError(done)) return core::errorOf(done);
  const Done& d = core::valueOf(done);
  ProfileSweep result;
  result.body = Body(d.shape);
  if (result.body.isEmpty() || !result.body.isValid()) {
    return occt::kernelError(kCombineWord, "the two sides do not make a valid solid");
  }
  const TopTools_IndexedMapOfShape doneFaces = occt::indexedFaces(d.shape);
  std::vector<FaceOrigin> origins(doneFaces.Extent());
  for (int i = 0; i < doneFaces.Extent(); ++i) {
    if (auto o = originFromInput(d.history, i, side1.faces, 0)) {
      origins[i] = *o;
    } else if (auto o2 = originFromInput(d.history, i, side2.faces, 1)) {
      origins[i] = asSecondSide(*o2);
    }
  }
  result.faces = recordsOf(result.body, doneFaces, origins);
  return result;
}

}  // namespace torv::geom
