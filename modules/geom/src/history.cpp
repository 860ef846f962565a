/*
 * Builds a History that records, for each face, edge and vertex of a result shape, which input
 * sub-shapes it came from and whether it is the same shape, a modification or a generation.
 * historyFromAnswers indexes the result's faces, edges and vertices and gives each one an entry
 * list. A Tracer then walks every face, edge and vertex of each input, asks the became function
 * for that shape's images, and appends the origin to every image found in the result. Input faces
 * and edges left with no image of their own kind are listed as deleted. The progress classes
 * forward the kernel's cancel and report calls to an optional Progress.
 */
#include <algorithm>

#include <TopTools_ListOfShape.hxx>

#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "surface_history.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using Entries = std::vector<std::vector<History::Origin>>;

struct ResultMaps {
  TopTools_IndexedMapOfShape faces, edges, vertices;
};

// The result list and map for the type of `x`; null for other types.
std::pair<Entries*, const TopTools_IndexedMapOfShape*> slotFor(const TopoDS_Shape& x, History& h,
                                                               const ResultMaps& maps) {
  switch (x.ShapeType()) {
    case TopAbs_FACE: return {&h.faces, &maps.faces};
    case TopAbs_EDGE: return {&h.edges, &maps.edges};
    case TopAbs_VERTEX: return {&h.vertices, &maps.vertices};
    default: return {nullptr, nullptr};
  }
}

// Any kind other than face or edge is taken as a vertex.
TopAbs_ShapeEnum typeOf(std::int32_t kind) {
  return kind == SubshapeRef::face ? TopAbs_FACE : kind == SubshapeRef::edge ? TopAbs_EDGE : TopAbs_VERTEX;
}

class Tracer {
 public:
  Tracer(const BecameFunction& became, bool skipSelfModified, History& history, const ResultMaps& maps)
      : became_(became), skipSelfModified_(skipSelfModified), history_(history), maps_(maps) {}

  // Notes the images of one input sub-shape; true when one of its own kind remains.
  bool trace(const TopoDS_Shape& s, History::Origin origin) {
    bool kept = false;
    origin.relation = History::Relation::Same;
    // The input shape itself is noted first: when it survives unchanged in the result, it counts
    // as kept.
    kept |= note(s, origin);
    const Became images = became_(s);
    origin.relation = History::Relation::Modified;
    for (const TopoDS_Shape& x : images.modified) {
      // Some builders list a shape as modified into itself. With skipSelfModified, that image is
      // left out, so it keeps only its Same origin.
      if (!(skipSelfModified_ && x.IsSame(s))) kept |= note(x, origin);
    }
    origin.relation = History::Relation::Generated;
    for (const TopoDS_Shape& x : images.generated) kept |= note(x, origin);
    return kept;
  }

 private:
  bool note(const TopoDS_Shape& x, const History::Origin& origin) {
    const auto [entries, map] = slotFor(x, history_, maps_);
    if (entries == nullptr) return false;
    const int p = map->FindIndex(x);
    // FindIndex gives 0 for a shape that is not in the result; such an image is ignored.
    if (p == 0) return false;
    // The maps are 1-based and the entry lists 0-based.
    auto& entry = (*entries)[p - 1];
    // An image reached twice from the same origin, for example as both modified and generated,
    // keeps that origin once.
    if (std::find(entry.begin(), entry.end(), origin) == entry.end()) entry.push_back(origin);
    // Only an image of the input's own kind keeps it. A face whose only images are edges still
    // counts as deleted.
    return x.ShapeType() == typeOf(origin.kind);
  }

  const BecameFunction& became_;
  bool skipSelfModified_;
  History& history_;
  const ResultMaps& maps_;
};

void traceInput(Tracer& tracer, const TopoDS_Shape& input, int i, History& history) {
  const TopTools_IndexedMapOfShape maps[3] = {occt::indexedFaces(input), occt::indexedEdges(input),
                                              occt::indexedVertices(input)};
  for (std::int32_t kind = 0; kind < 3; ++kind) {
    for (int j = 0; j < maps[kind].Extent(); ++j) {
      // The origin holds input i, the 0-based position j in that input's map of this kind, and the
      // kind.
      const bool kept = tracer.trace(maps[kind](j + 1), {i, j, History::Relation::Same, kind});
      // Vertices are never listed as deleted, because History has no list for them.
      if (kept || kind == SubshapeRef::vertex) continue;
      (kind == SubshapeRef::face ? history.deletedFaces : history.deletedEdges)[i].push_back(j);
    }
  }
}

std::vector<TopoDS_Shape> listed(const TopTools_ListOfShape& list) { return {list.begin(), list.end()}; }

}  // namespace

History historyFromAnswers(const BecameFunction& became, const std::vector<TopoDS_Shape>& inputs,
                           const TopoDS_Shape& result, bool skipSelfModified) {
  const ResultMaps maps{occt::indexedFaces(result), occt::indexedEdges(result), occt::indexedVertices(result)};
  History history;
  history.faces.resize(maps.faces.Extent());
  history.edges.resize(maps.edges.Extent());
  history.vertices.resize(maps.vertices.Extent());
  history.deletedFaces.resize(inputs.size());
  history.deletedEdges.resize(inputs.size());
  Tracer tracer(became, skipSelfModified, history, maps);
  for (size_t i = 0; i < inputs.size(); ++i) traceInput(tracer, inputs[i], static_cast<int>(i), history);
  return history;
}

History historyFromBuilder(BRepBuilderAPI_MakeShape& builder, const std::vector<TopoDS_Shape>& inputs,
                           const TopoDS_Shape& result) {
  const BecameFunction asked = [&builder](const TopoDS_Shape& s) {
    return Became{listed(builder.Modified(s)), listed(builder.Generated(s))};
  };
  return historyFromAnswers(asked, inputs, result, false);
}

History identityHistory(const Body& body) {
  const auto same = [](int count, std::int32_t kind) {
    std::vector<std::vector<History::Origin>> entries(count);
    for (int i = 0; i < count; ++i) entries[i] = {{0, i, History::Relation::Same, kind}};
    return entries;
  };
  History h;
  h.faces = same(body.faceCount(), SubshapeRef::face);
  h.edges = same(body.edgeCount(), SubshapeRef::edge);
  h.vertices = same(body.vertexCount(), SubshapeRef::vertex);
  // One input with nothing deleted: each result sub-shape is its own origin at the same index.
  h.deletedFaces = {{}};
  h.deletedEdges = {{}};
  return h;
}

}  // namespace torv::geom

namespace torv::geom::occt {

Standard_Boolean ProgressIndicator::UserBreak() {
  // Once cancel answers true, cancelled_ stays set and cancel is not asked again.
  if (!cancelled_ && progress_ != nullptr && progress_->cancel) cancelled_ = progress_->cancel();
  return cancelled_;
}

void ProgressIndicator::Show(const Message_ProgressScope&, const Standard_Boolean) {
  if (progress_ != nullptr && progress_->report) progress_->report(GetPosition());
}

ProgressRun::ProgressRun(const Progress* progress) {
  if (progress != nullptr) indicator_ = new ProgressIndicator(progress);
}

Message_ProgressRange ProgressRun::range() {
  // Without a Progress, an empty range is returned, so the kernel reports to nobody.
  return indicator_.IsNull() ? Message_ProgressRange() : indicator_->Start();
}

bool ProgressRun::cancelled() const { return !indicator_.IsNull() && indicator_->cancelled(); }

}  // namespace torv::geom::occt
