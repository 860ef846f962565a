#pragma once

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace torv::geom {

class Body;

// The indexed maps of one body's faces, edges and vertices (map index minus
// one is the position used everywhere outside the kernel), and which edges
// and faces hold each edge and vertex. Each is built on first use, once, and
// then shared by every lookup on the body from any thread: rebuilding them
// per lookup made walking a large body's faces quadratic.
class SubshapeMaps {
 public:
  explicit SubshapeMaps(TopoDS_Shape shape) : shape_(std::move(shape)) {}
  SubshapeMaps(const SubshapeMaps&) = delete;
  SubshapeMaps& operator=(const SubshapeMaps&) = delete;

  // `type` is TopAbs_FACE, TopAbs_EDGE or TopAbs_VERTEX.
  [[nodiscard]] const TopTools_IndexedMapOfShape& of(TopAbs_ShapeEnum type) const;
  [[nodiscard]] const TopTools_IndexedMapOfShape& faces() const { return of(TopAbs_FACE); }
  [[nodiscard]] const TopTools_IndexedMapOfShape& edges() const { return of(TopAbs_EDGE); }
  [[nodiscard]] const TopTools_IndexedMapOfShape& vertices() const { return of(TopAbs_VERTEX); }

  // For each position of `own`, the ascending positions of the `wanted`
  // sub-shapes holding it: faces of an edge, edges of a vertex (degenerate
  // edges left out) or faces of a vertex.
  [[nodiscard]] const std::vector<std::vector<int>>& holders(TopAbs_ShapeEnum own, TopAbs_ShapeEnum wanted) const;

 private:
  enum Holding { kFacesOfEdge, kEdgesOfVertex, kFacesOfVertex, kHoldings };

  TopoDS_Shape shape_;
  mutable std::array<std::once_flag, 3> mapsBuilt_;
  mutable std::array<TopTools_IndexedMapOfShape, 3> maps_;
  mutable std::array<std::once_flag, kHoldings> holdersBuilt_;
  mutable std::array<std::vector<std::vector<int>>, kHoldings> holders_;
};

// The body's shared maps; empty ones for the empty body. The maps live as
// long as the body's Impl (every copy of the body shares them).
[[nodiscard]] const SubshapeMaps& subshapeMaps(const Body& body);

}  // namespace torv::geom
