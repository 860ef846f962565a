/*
 * Builds each body's face, edge and vertex maps and its three holder tables lazily, each behind
 * its own once flag, so concurrent lookups share one build. holders() first builds the two maps it
 * relates through of(). A body without an Impl gets one static empty instance, whose maps stay
 * empty.
 */
#include "subshape_maps.hpp"

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "body_impl.hpp"

namespace torv::geom {
namespace {

// Any type other than a face or an edge lands in the vertex slot.
int mapSlotOf(TopAbs_ShapeEnum type) { return type == TopAbs_FACE ? 0 : type == TopAbs_EDGE ? 1 : 2; }

bool isPointEdge(const TopoDS_Shape& shape) {
  return BRep_Tool::Degenerated(TopoDS::Edge(shape));
}

}  // namespace

const TopTools_IndexedMapOfShape& SubshapeMaps::of(TopAbs_ShapeEnum type) const {
  const int slot = mapSlotOf(type);
  std::call_once(mapsBuilt_[slot], [&] {
    TopTools_IndexedMapOfShape map;
    if (!shape_.IsNull()) TopExp::MapShapes(shape_, type, map);
    maps_[slot] = std::move(map);
  });
  return maps_[slot];
}

const std::vector<std::vector<int>>& SubshapeMaps::holders(TopAbs_ShapeEnum own, TopAbs_ShapeEnum wanted) const {
  // An edge owner always means faces of an edge, whatever `wanted` is; otherwise an edge wanted
  // means edges of a vertex, and anything else means faces of a vertex.
  const Holding which = own == TopAbs_EDGE ? kFacesOfEdge : wanted == TopAbs_EDGE ? kEdgesOfVertex : kFacesOfVertex;
  std::call_once(holdersBuilt_[which], [&] {
    const TopTools_IndexedMapOfShape& owned = of(own);
    const TopTools_IndexedMapOfShape& candidates = of(wanted);
    std::vector<std::vector<int>> found(owned.Extent());
    for (int i = 1; i <= candidates.Extent(); ++i) {
      if (wanted == TopAbs_EDGE && isPointEdge(candidates(i))) continue;
      for (TopExp_Explorer it(candidates(i), own); it.More(); it.Next()) {
        const int at = owned.FindIndex(it.Current());
        // Zero means the explorer met a shape outside the owned map, so it is skipped.
        if (at == 0) continue;
        std::vector<int>& list = found[at - 1];
        // Candidates come in ascending order; a seam meets its face twice.
        if (list.empty() || list.back() != i - 1) list.push_back(i - 1);
      }
    }
    holders_[which] = std::move(found);
  });
  return holders_[which];
}

const SubshapeMaps& subshapeMaps(const Body& body) {
  static const SubshapeMaps empty{TopoDS_Shape()};
  return body.impl() ? body.impl()->maps : empty;
}

}  // namespace torv::geom
