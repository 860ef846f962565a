#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "torv/geom/body.hpp"

namespace torv::geom {

// What a Body refers to. Never changed after it is made.
//
// Meshing writes triangulations into the kernel shape, and bodies derived by
// re-tagging or by a rigid move share that kernel shape. The lock therefore
// belongs to the kernel shape, not to one body: derived Impls share their
// source's lock (use the `sharingShapeOf` forms), fresh shapes get a new one.
struct Body::Impl {
  TopoDS_Shape shape;
  std::shared_ptr<std::mutex> meshLock;
  std::vector<SubshapeTag> faceTags;
  std::vector<SubshapeTag> edgeTags;
  std::vector<std::int32_t> markers;

  explicit Impl(TopoDS_Shape s) : shape(std::move(s)), meshLock(std::make_shared<std::mutex>()) {}
  Impl(TopoDS_Shape s, std::vector<SubshapeTag> faces, std::vector<SubshapeTag> edges,
       std::vector<std::int32_t> marks)
      : Impl(std::move(s), std::make_shared<std::mutex>(), std::move(faces), std::move(edges),
             std::move(marks)) {}
  Impl(TopoDS_Shape s, std::shared_ptr<std::mutex> lock, std::vector<SubshapeTag> faces,
       std::vector<SubshapeTag> edges, std::vector<std::int32_t> marks)
      : shape(std::move(s)), meshLock(std::move(lock)), faceTags(std::move(faces)),
        edgeTags(std::move(edges)), markers(std::move(marks)) {}
};

// A body over `shape` (the same kernel shape as `source`'s, possibly moved)
// carrying the given lists as stored, and sharing `source`'s mesh lock.
[[nodiscard]] Body sharingShapeOf(const Body::Impl& source, TopoDS_Shape shape,
                                  std::vector<SubshapeTag> faces, std::vector<SubshapeTag> edges,
                                  std::vector<std::int32_t> markers);

}  // namespace torv::geom
