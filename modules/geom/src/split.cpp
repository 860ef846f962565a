/*
 * Divides a solid body and its faces, and takes a solid apart into its lumps, and reports for each
 * result where its faces, edges and vertices came from. The public calls check their inputs first.
 * They then run the kernel work inside occt::guarded. splitBodyTraced hands the body and tools to
 * a general splitter. splitFacesTraced gathers the chosen faces, sections them with each tool and
 * splits the body along the edges it gets back. A result of a single piece returns the input body
 * itself with an identity history.
 */
#include "torv/geom/split.hpp"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include "body_edit_internal.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kSplit = "split";
constexpr const char* kSeparate = "separate";

// Each sub-shape of `piece` traced to itself in `input`; untraced ones stay empty.
History sameHistory(const TopoDS_Shape& piece, const TopoDS_Shape& input) {
  const TopTools_IndexedMapOfShape source[3] = {occt::indexedFaces(input), occt::indexedEdges(input),
                                                occt::indexedVertices(input)};
  const TopTools_IndexedMapOfShape own[3] = {occt::indexedFaces(piece), occt::indexedEdges(piece),
                                             occt::indexedVertices(piece)};
  History h;
  std::vector<std::vector<History::Origin>>* lists[3] = {&h.faces, &h.edges, &h.vertices};
  // Kind 0 is faces, 1 is edges and 2 is vertices, matching the order of both map arrays and of
  // lists. FindIndex is one-based and gives 0 when the sub-shape is absent, so p > 0 means found.
  // For example, the input's third face gives p = 3 and origin index 2, from input 0.
  for (std::int32_t kind = 0; kind < 3; ++kind) {
    lists[kind]->resize(own[kind].Extent());
    for (int i = 0; i < own[kind].Extent(); ++i) {
      const int p = source[kind].FindIndex(own[kind](i + 1));
      if (p > 0) (*lists[kind])[i] = {{0, p - 1, History::Relation::Same, kind}};
    }
  }
  // The deleted lists get one slot, matching the single input that the origins above name as index
  // 0.
  h.deletedFaces.resize(1);
  h.deletedEdges.resize(1);
  return h;
}

// Each solid becomes a piece traced to itself in the body, with its centre of mass. A solid that
// yields an empty Body fails the whole call, and so does a body with no solid at all.
core::Result<std::vector<SplitPiece>> lumpPieces(const Body& body) {
  std::vector<SplitPiece> pieces;
  for (TopExp_Explorer it(body.shape(), TopAbs_SOLID); it.More(); it.Next()) {
    Body piece(it.Current());
    if (piece.isEmpty()) return occt::kernelError(kSeparate, "a lump is not a solid");
    pieces.push_back({piece, sameHistory(it.Current(), body.shape()), occt::centreOfMass(it.Current(), true)});
  }
  if (pieces.empty()) return occt::kernelError(kSeparate, "the body has no solid");
  return pieces;
}

// One piece is the body left whole: the input itself, unchanged.
std::vector<SplitPiece> wholeIfOne(std::vector<SplitPiece> pieces, const Body& body) {
  // The piece's centre of mass is kept. Only the body and history are replaced, so the caller gets
  // the very input back.
  if (pieces.size() == 1) {
    pieces[0].body = body;
    pieces[0].history = identityHistory(body);
  }
  return pieces;
}

// inputs[0] is the body and the rest are tools, so only index 1 onward goes into the tool list.
// The whole vector goes to historyFromBuilder, so origin indices follow this order.
core::Result<std::vector<SplitPiece>> runSplit(const Body& body, const std::vector<TopoDS_Shape>& inputs,
                                               const Progress* progress) {
  TopTools_ListOfShape arguments, tools;
  arguments.Append(body.shape());
  for (size_t i = 1; i < inputs.size(); ++i) tools.Append(inputs[i]);
  BRepAlgoAPI_Splitter splitter;
  occt::prepareSplitter(splitter, arguments, tools);
  occt::ProgressRun run(progress);
  splitter.Build(run.range());
  // Cancellation is checked before success, so a stopped run is reported as cancelled rather than
  // as a kernel failure.
  if (run.cancelled()) return core::Error(core::code::cancelled, "split cancelled");
  if (!splitter.IsDone() || splitter.HasErrors()) return occt::kernelError(kSplit, "the body could not be divided");
  std::vector<SplitPiece> pieces;
  for (TopExp_Explorer it(splitter.Shape(), TopAbs_SOLID); it.More(); it.Next()) {
    Body piece(it.Current());
    // One bad piece fails the split instead of returning a partial set.
    if (piece.isEmpty() || !piece.isValid()) return occt::kernelError(kSplit, "a piece is not a valid solid");
    pieces.push_back({piece, historyFromBuilder(splitter, inputs, it.Current()), occt::centreOfMass(it.Current(), true)});
  }
  if (pieces.empty()) return occt::kernelError(kSplit, "nothing is left of the body");
  return wholeIfOne(std::move(pieces), body);
}

// The chosen faces in one compound; an empty list chooses every face.
core::Result<TopoDS_Compound> chosenFaces(const Body& body, const std::vector<int>& faces) {
  // Face indices are zero-based and the map is one-based, so face f is map(f + 1). For example,
  // faces {0, 4} add map(1) and map(5). An index that is out of range refuses the call, and a
  // duplicate index adds the face twice.
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  // This runs only for an empty list. The loop below then adds nothing.
  for (int i = 0; i < map.Extent() && faces.empty(); ++i) builder.Add(compound, map(i + 1));
  for (const int f : faces) {
    if (f < 0 || f >= map.Extent()) return refused("no such face");
    builder.Add(compound, map(f + 1));
  }
  return compound;
}

// The curves where the tools meet the faces, as edges. A section the kernel
// cannot compute is a failure: reporting it as "nothing was cut" would leave
// faces uncut that should have been.
core::Result<TopTools_ListOfShape> cuttingEdges(const TopoDS_Shape& faces, const std::vector<Body>& tools) {
  TopTools_ListOfShape edges;
  for (const Body& tool : tools) {
    if (tool.isEmpty()) return refused("a tool to split with is empty");
    // Passing false defers the work, so the options below take effect when Build runs. Edges from
    // every tool collect in one list.
    BRepAlgoAPI_Section section(faces, tool.shape(), false);
    // The faces are the body's own and the tool is shared: a destructive
    // section would widen their tolerances to the loosest of the two.
    section.SetNonDestructive(true);
    section.SetRunParallel(false);
    section.Build();
    if (!section.IsDone() || section.HasErrors()) return occt::kernelError(kSplit, "the faces could not be sectioned");
    for (TopExp_Explorer it(section.Shape(), TopAbs_EDGE); it.More(); it.Next()) edges.Append(it.Current());
  }
  return edges;
}

// The body must come out as one solid. If the face count did not grow, no face was cut, and the
// input comes back unchanged with the flag false. For example, a six-face box whose top face is
// crossed by one edge returns seven faces and the flag true.
core::Result<SplitFaces> splitAlong(const Body& body, const TopTools_ListOfShape& edges) {
  TopTools_ListOfShape arguments;
  arguments.Append(body.shape());
  BRepAlgoAPI_Splitter splitter;
  occt::prepareSplitter(splitter, arguments, edges);
  splitter.Build();
  if (!splitter.IsDone() || splitter.HasErrors()) return occt::kernelError(kSplit, "the faces could not be divided");
  const TopTools_IndexedMapOfShape solids = occt::indexedSolids(splitter.Shape());
  if (solids.Extent() != 1) return occt::kernelError(kSplit, "the body did not stay one solid");
  Body result(solids(1));
  if (result.isEmpty() || !result.isValid()) return occt::kernelError(kSplit, "the result is not a valid solid");
  if (result.faceCount() <= body.faceCount()) return SplitFaces{body, identityHistory(body), false};
  return SplitFaces{result, historyFromBuilder(splitter, {body.shape()}, solids(1)), true};
}

core::Result<SplitFaces> splitFaces(const Body& body, const std::vector<int>& faces, const std::vector<Body>& tools) {
  auto compound = chosenFaces(body, faces);
  if (core::isError(compound)) return core::errorOf(compound);
  auto edges = cuttingEdges(core::valueOf(compound), tools);
  if (core::isError(edges)) return core::errorOf(edges);
  // Tools that meet none of the chosen faces give an unchanged body, not an error.
  if (core::valueOf(edges).IsEmpty()) return SplitFaces{body, identityHistory(body), false};
  return splitAlong(body, core::valueOf(edges));
}

}  // namespace

// Checks run in the order normal, point, body. The 1e-12 length floor keeps unitOrZero from being
// handed a zero normal.
core::Result<Body> planeSheet(const Body& body, const math::Vector3& point, const math::Vector3& normal) {
  // A normal that is not finite has no direction either.
  if (!isFinite(normal) || !(normal.length() >= 1e-12)) return refused("the plane has no normal");
  if (!isFinite(point)) return refused("the plane's point is not a number");
  if (body.isEmpty()) return refused("the body is empty");
  return occt::guarded<Body>(kSplit, [&] { return Body(occt::coveringPlaneFace(body, point, occt::unitOrZero(normal))); });
}

core::Result<std::vector<SplitPiece>> separateLumps(const Body& body) {
  if (body.isEmpty() || body.kind() != Body::Kind::solid) return refused("only a solid has lumps");
  return occt::guarded<std::vector<SplitPiece>>(kSeparate, [&]() -> core::Result<std::vector<SplitPiece>> {
    auto pieces = lumpPieces(body);
    if (core::isError(pieces)) return pieces;
    return wholeIfOne(std::move(core::valueOf(pieces)), body);
  });
}

core::Result<std::vector<SplitPiece>> splitBodyTraced(const Body& body, const std::vector<Body>& tools,
                                                      const Progress* progress) {
  if (body.kind() != Body::Kind::solid) return refused("only a solid can be split");
  if (tools.empty()) return refused("there is nothing to split it with");
  // The body must be first, because runSplit treats index 0 as the argument. Every tool is checked
  // before any kernel work.
  std::vector<TopoDS_Shape> inputs{body.shape()};
  for (const Body& tool : tools) {
    if (tool.isEmpty()) return refused("a tool to split with is empty");
    inputs.push_back(tool.shape());
  }
  return occt::guarded<std::vector<SplitPiece>>(kSplit, [&] { return runSplit(body, inputs, progress); });
}

core::Result<SplitFaces> splitFacesTraced(const Body& body, const std::vector<int>& faces,
                                          const std::vector<Body>& tools) {
  // Face indices and empty tools are checked later, inside the guarded run.
  if (body.kind() != Body::Kind::solid) return refused("only a solid's faces can be split");
  if (tools.empty()) return refused("there is nothing to split them with");
  return occt::guarded<SplitFaces>(kSplit, [&] { return splitFaces(body, faces, tools); });
}

}  // namespace torv::geom
