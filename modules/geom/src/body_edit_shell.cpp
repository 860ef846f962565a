/*
 * Hollows a solid into walls of a given thickness, leaving a closed inner void or opening the
 * walls at chosen faces, and returns the new body with its history. shellBodyTraced checks the
 * request and runs shellLump for a single solid. shellLump offsets the solid by -t and checks that
 * the offset fits. It then joins the outer and reversed inner shells into a closed void, or hands
 * the face list to the thick-solid builder. For several solids, shellLumps shells each lump on its
 * own with face indices moved into that lump's numbering. It gathers the results into one compound
 * and renumbers their tags, markers and history into the compound's and the whole body's
 * numbering.
 */
#include <algorithm>
#include <cmath>

#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>

#include "body_edit_internal.hpp"
#include "numbered_copy.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "single_or_compound.hpp"
#include "surface_history.hpp"
#include "torv/geom/body_edit.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kShell = "SHELL";
constexpr const char* kNoFit = "the walls do not fit the solid";
// The same tolerance is passed to both the offset and the thick-solid builder.
constexpr double kOffsetTolerance = 1e-6;
// Below this the walls would enclose nothing worth keeping.
constexpr double kLeastVolume = 1e-9;
// This lets the box comparison pass when the offset's box is short of the thickness by no more
// than this.
constexpr double kBoundsSlack = 1e-6;

bool checksOut(const TopoDS_Shape& shape) { return BRepCheck_Analyzer(shape, true).IsValid(); }

// An inward offset must lie inside the body's box shrunk by the thickness.
bool insideShrunk(const math::Bounds3& offset, const math::Bounds3& body, double t) {
  // For a body spanning x 0..10, thickness 1 and an offset spanning x 1..9, lo and hi are both 1,
  // so the test passes. An offset starting at x 0.5 gives lo 0.5 and fails.
  const double lo[3] = {offset.min.x - body.min.x, offset.min.y - body.min.y, offset.min.z - body.min.z};
  const double hi[3] = {body.max.x - offset.max.x, body.max.y - offset.max.y, body.max.z - offset.max.z};
  for (int i = 0; i < 3; ++i) {
    if (lo[i] < t - kBoundsSlack || hi[i] < t - kBoundsSlack) return false;
  }
  return true;
}

bool offsetFits(BRepOffsetAPI_MakeOffsetShape& offset, const Body& body, double volume, double t) {
  if (!offset.IsDone() || offset.Shape().IsNull() || !checksOut(offset.Shape())) return false;
  // A negative thickness grows the walls outward, so only the offset's validity is checked.
  if (t <= 0) return true;
  const double w = occt::volumeOf(offset.Shape());
  // An inward offset must keep some volume, be smaller than the body, and sit inside the body's
  // box shrunk by t.
  return w > kLeastVolume && volume > w && insideShrunk(Body(offset.Shape()).bounds(), body.bounds(), t);
}

core::Result<TracedBody> closedVoid(const Body& body, BRepOffsetAPI_MakeOffsetShape& offset, double t) {
  // With t > 0 the offset lies inside the body; with t < 0 it wraps the body, so the roles swap.
  const TopoDS_Shape& outer = t > 0 ? body.shape() : offset.Shape();
  const TopoDS_Shape& inner = t > 0 ? offset.Shape() : body.shape();
  TopoDS_Solid solid;
  BRep_Builder builder;
  builder.MakeSolid(solid);
  for (TopExp_Explorer it(outer, TopAbs_SHELL); it.More(); it.Next()) builder.Add(solid, it.Current());
  // The inner shells are reversed so that their faces bound the void instead of a second solid.
  for (TopExp_Explorer it(inner, TopAbs_SHELL); it.More(); it.Next()) builder.Add(solid, it.Current().Reversed());
  if (!checksOut(solid) || !(occt::volumeOf(solid) > kLeastVolume)) return occt::kernelError(kShell, kNoFit);
  // The input's own shells appear unchanged in the new solid, so its tags are found by identity
  // without images.
  return TracedBody{carryTags(body, solid, noImages()), historyFromBuilder(offset, {body.shape()}, solid)};
}

core::Result<TracedBody> opened(const Body& input, const std::vector<int>& faces, double volume, double t) {
  // The thick-solid builder widens the tolerances of the shape it is given.
  const Body body = occt::numberedCopy(input);
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
  TopTools_ListOfShape removed;
  for (const int f : faces) {
    // A single bad index refuses the whole shell before any building starts.
    if (f < 0 || f >= map.Extent()) return refused("SHELL: no such face");
    removed.Append(map(f + 1));
  }
  BRepOffsetAPI_MakeThickSolid thick;
  thick.MakeThickSolidByJoin(body.shape(), removed, -t, kOffsetTolerance, BRepOffset_Skin, false, false,
                             GeomAbs_Intersection, false);
  if (!thick.IsDone() || thick.Shape().IsNull() || !checksOut(thick.Shape())) return occt::kernelError(kShell, kNoFit);
  const double w = occt::volumeOf(thick.Shape());
  // Inward walls must come out smaller than the body; outward walls need only a positive volume.
  if (!(w > kLeastVolume) || (t > 0 && !(w < volume))) return occt::kernelError(kShell, kNoFit);
  return TracedBody{carryTags(body, thick.Shape(), imagesOf(thick)),
                    historyFromBuilder(thick, {body.shape()}, thick.Shape())};
}

core::Result<TracedBody> shellLump(const Body& body, const std::vector<int>& faces, double t) {
  const double volume = occt::volumeOf(body.shape());
  BRepOffsetAPI_MakeOffsetShape offset;
  offset.PerformByJoin(body.shape(), -t, kOffsetTolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                       false);
  // The offset is built and checked even when faces are to be removed. It then serves only as a
  // fit test before opened builds the result.
  if (!offsetFits(offset, body, volume, t)) return occt::kernelError(kShell, kNoFit);
  if (faces.empty()) return closedVoid(body, offset, t);
  return opened(body, faces, volume, t);
}

// The given body face indices that name faces of `lump`, in its numbering.
std::vector<int> lumpFaces(const std::vector<int>& faces, const TopTools_IndexedMapOfShape& bodyFaces,
                           const Body& lump) {
  // For example, body face 7 that is face 0 of this lump gives 0. Faces of other lumps are
  // skipped, and a lump with none of the chosen faces is hollowed to a closed void.
  const TopTools_IndexedMapOfShape own = occt::indexedFaces(lump.shape());
  std::vector<int> mine;
  for (const int f : faces) {
    if (f < 0 || f >= bodyFaces.Extent()) continue;
    if (const int p = own.FindIndex(bodyFaces(f + 1)); p > 0) mine.push_back(p - 1);
  }
  return mine;
}

// The maps of one shape, indexed by SubshapeRef::Kind.
struct Maps {
  // The order faces, edges, vertices is what makes index o.kind pick the right map.
  TopTools_IndexedMapOfShape of[3];
  explicit Maps(const TopoDS_Shape& s)
      : of{occt::indexedFaces(s), occt::indexedEdges(s), occt::indexedVertices(s)} {}
};

using Entries = std::vector<std::vector<History::Origin>>;

// Carries one kind of a lump's history into the whole body's history.
void mergeLumpHistory(const Entries& lumpList, const TopTools_IndexedMapOfShape& lumpResult,
                      const TopTools_IndexedMapOfShape& compound, const Maps& lump, const Maps& body,
                      Entries& combined) {
  // lumpList is numbered by the lump result's sub-shapes, and each is found again in the compound.
  // Origins are given in the lump's numbering and are moved to the whole body's, with 0 written as
  // each entry's first field.
  for (int i = 0; i < static_cast<int>(lumpList.size()) && i < lumpResult.Extent(); ++i) {
    const int c = compound.FindIndex(lumpResult(i + 1));
    if (c == 0) continue;
    for (const History::Origin& o : lumpList[i]) {
      // An origin of an unknown kind or out-of-range index is dropped rather than looked up.
      if (o.kind < 0 || o.kind > 2) continue;
      const auto& from = lump.of[o.kind];
      if (o.index < 0 || o.index >= from.Extent()) continue;
      if (const int m = body.of[o.kind].FindIndex(from(o.index + 1)); m > 0) {
        combined[c - 1].push_back({0, m - 1, o.relation, o.kind});
      }
    }
  }
}

void appendDeleted(const std::vector<std::int32_t>& indices, const TopTools_IndexedMapOfShape& lump,
                   const TopTools_IndexedMapOfShape& body, std::vector<std::int32_t>& to) {
  for (const std::int32_t j : indices) {
    if (j < 0 || j >= lump.Extent()) continue;
    if (const int m = body.FindIndex(lump(j + 1)); m > 0) to.push_back(m - 1);
  }
}

// Tags and markers of each lump result, moved to the compound's numbering.
Body compoundBody(const TopoDS_Shape& compound, const std::vector<TracedBody>& results, const Maps& all) {
  // The result shapes went into the compound unchanged, so FindIndex finds their sub-shapes there.
  std::vector<SubshapeTag> faceTags(all.of[0].Extent()), edgeTags(all.of[1].Extent());
  std::vector<std::int32_t> markers;
  for (const TracedBody& r : results) {
    const Maps own(r.body.shape());
    const auto copy = [&](const std::vector<SubshapeTag>& tags, int kind, std::vector<SubshapeTag>& to) {
      for (int k = 0; k < static_cast<int>(tags.size()) && k < own.of[kind].Extent(); ++k) {
        const int p = all.of[kind].FindIndex(own.of[kind](k + 1));
        if (tags[k] && p > 0) to[p - 1] = tags[k];
      }
    };
    copy(r.body.faceTags(), 0, faceTags);
    copy(r.body.edgeTags(), 1, edgeTags);
    for (const std::int32_t m : r.body.markers()) {
      if (m < 0 || m >= own.of[1].Extent()) continue;
      if (const int p = all.of[1].FindIndex(own.of[1](m + 1)); p > 0) markers.push_back(p - 1);
    }
  }
  return Body(compound).withFaceTags(std::move(faceTags)).withEdgeTags(std::move(edgeTags)).withMarkers(std::move(markers));
}

History compoundHistory(const Body& body, const std::vector<Body>& lumps, const std::vector<TracedBody>& results,
                        const Maps& all) {
  const Maps whole(body.shape());
  History h;
  h.faces.resize(all.of[0].Extent());
  h.edges.resize(all.of[1].Extent());
  h.vertices.resize(all.of[2].Extent());
  // There is one input body, so a single deleted list each is enough.
  h.deletedFaces.resize(1);
  h.deletedEdges.resize(1);
  // lumps and results pair by index, because shellLumps pushes one result per lump in order.
  for (size_t l = 0; l < lumps.size(); ++l) {
    const Maps lump(lumps[l].shape()), result(results[l].body.shape());
    const History& part = results[l].history;
    mergeLumpHistory(part.faces, result.of[0], all.of[0], lump, whole, h.faces);
    mergeLumpHistory(part.edges, result.of[1], all.of[1], lump, whole, h.edges);
    mergeLumpHistory(part.vertices, result.of[2], all.of[2], lump, whole, h.vertices);
    if (!part.deletedFaces.empty()) appendDeleted(part.deletedFaces[0], lump.of[0], whole.of[0], h.deletedFaces[0]);
    if (!part.deletedEdges.empty()) appendDeleted(part.deletedEdges[0], lump.of[1], whole.of[1], h.deletedEdges[0]);
  }
  // The lists are appended lump by lump, so they are sorted once at the end.
  std::sort(h.deletedFaces[0].begin(), h.deletedFaces[0].end());
  std::sort(h.deletedEdges[0].begin(), h.deletedEdges[0].end());
  return h;
}

core::Result<TracedBody> shellLumps(const Body& body, const std::vector<int>& faces, double t) {
  const std::vector<Body> lumps = lumpsOf(body);
  const TopTools_IndexedMapOfShape bodyFaces = occt::indexedFaces(body.shape());
  std::vector<TracedBody> results;
  std::vector<TopoDS_Shape> shapes;
  for (const Body& lump : lumps) {
    // A lump is a single solid, so this call takes the shellLump branch. It still refuses if every
    // face of that lump is chosen. The first failing lump's error is returned with no partial
    // result.
    auto r = shellBodyTraced(lump, lumpFaces(faces, bodyFaces, lump), t);
    if (core::isError(r)) return core::errorOf(r);
    shapes.push_back(core::valueOf(r).body.shape());
    results.push_back(std::move(core::valueOf(r)));
  }
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& s : shapes) builder.Add(compound, s);
  const Maps all(compound);
  return TracedBody{compoundBody(compound, results, all), compoundHistory(body, lumps, results, all)};
}

}  // namespace

core::Result<TracedBody> shellBodyTraced(const Body& body, const std::vector<int>& faces, double thickness) {
  if (body.kind() != Body::Kind::solid) return refused("only a solid can be shelled");
  // A thickness that is not finite is no thickness the kernel could offset by.
  if (thickness == 0 || !std::isfinite(thickness)) return refused("the shell needs a thickness");
  // This compares the plain count, with duplicates and bad indices included. For example, six
  // indices on a six-faced cube are refused even if some repeat.
  if (static_cast<long long>(faces.size()) >= body.faceCount()) return occt::kernelError(kShell, "no face would be left");
  return occt::guarded<TracedBody>(kShell, [&]() -> core::Result<TracedBody> {
    // Two or more solids are shelled lump by lump and then gathered into one compound.
    if (body.solidCount() < 2) return shellLump(body, faces, thickness);
    return shellLumps(body, faces, thickness);
  });
}

}  // namespace torv::geom
