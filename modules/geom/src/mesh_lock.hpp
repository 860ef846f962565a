#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace torv::geom {

// Meshing writes triangulations into kernel faces and polygons into kernel
// edges, and many bodies hold the very same faces and edges: copies,
// re-tagged and rigidly moved bodies, but also boolean results that keep the
// faces they do not cut, the lumps of a body and healed bodies. The lock
// therefore follows the shared faces and edges, not the body: a fixed set of
// mutexes, one picked by the address of each face and edge the shape holds.
// All of a shape's stripes are taken at once in ascending order, so two
// holders never wait on each other in a cycle; the stripes outlive every
// shape, so an address reused after its shape is freed costs at most a
// needless wait.
class MeshLock {
 public:
  explicit MeshLock(const TopoDS_Shape& shape);

 private:
  std::vector<std::unique_lock<std::mutex>> held_;
};

// The stripes a MeshLock over `shape` takes, ascending without repeats.
[[nodiscard]] std::vector<std::size_t> meshStripes(const TopoDS_Shape& shape);

}  // namespace torv::geom
