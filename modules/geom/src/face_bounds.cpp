#include "torv/geom/face_bounds.hpp"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "occt_bridge.hpp"
#include "subshape_maps.hpp"

namespace torv::geom {
namespace {

math::Bounds3 everywhere() {
  constexpr double inf = math::Bounds3::kInf;
  return math::Bounds3{{-inf, -inf, -inf}, {inf, inf, inf}};
}

// Without the triangulation: a mesh's box is only as close as its deflection
// and a face may carry none; the surface and edge boxes always hold the face.
math::Bounds3 boxOf(const TopoDS_Shape& face) {
  Bnd_Box box;
  BRepBndLib::Add(face, box, false);
  if (box.IsVoid()) return everywhere();
  double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  return math::Bounds3{{xmin, ymin, zmin}, {xmax, ymax, zmax}};
}

}  // namespace

std::vector<math::Bounds3> faceBoxes(const Body& body) {
  // The shared maps are built under a lock: taken before any kernel guard.
  const TopTools_IndexedMapOfShape& faces = subshapeMaps(body).faces();
  std::vector<math::Bounds3> boxes;
  boxes.reserve(static_cast<std::size_t>(faces.Extent()));
  for (int index = 1; index <= faces.Extent(); ++index) {
    boxes.push_back(occt::guardedOr(everywhere(), [&] { return boxOf(faces(index)); }));
  }
  return boxes;
}

}  // namespace torv::geom
