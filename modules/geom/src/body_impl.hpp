#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "subshape_maps.hpp"
#include "torv/geom/body.hpp"

namespace torv::geom {

// What a Body refers to. Never changed after it is made. Meshing, which
// writes into the kernel shape, is serialised by the kernel faces and edges
// it writes (see MeshLock), since bodies share those far beyond one Impl.
struct Body::Impl {
  TopoDS_Shape shape;
  std::vector<SubshapeTag> faceTags;
  std::vector<SubshapeTag> edgeTags;
  std::vector<std::int32_t> markers;
  // Built on first use; see SubshapeMaps.
  SubshapeMaps maps{shape};

  explicit Impl(TopoDS_Shape s) : shape(std::move(s)) {}
  Impl(TopoDS_Shape s, std::vector<SubshapeTag> faces, std::vector<SubshapeTag> edges,
       std::vector<std::int32_t> marks)
      : shape(std::move(s)), faceTags(std::move(faces)), edgeTags(std::move(edges)), markers(std::move(marks)) {}
};

}  // namespace torv::geom
