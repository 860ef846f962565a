#pragma once

// The kernel document shared by the STEP and IGES readers and writers.

#include <mutex>

#include <TDocStd_Document.hxx>
#include <gp_Trsf.hxx>

#include "torv/math/matrix.hpp"

namespace torv::geom::step {

// One XCAF document, closed through its application when the holder ends;
// the handle is null when the kernel made no document. The first holder of
// the process sets up the kernel's exchange controllers.
class Doc {
 public:
  Doc();
  ~Doc();
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  [[nodiscard]] const Handle(TDocStd_Document)& handle() const noexcept { return doc_; }

 private:
  Handle(TDocStd_Document) doc_;
};

// The kernel's exchange session, its XCAF application and its static writing
// parameters are process-wide: every reading and writing holds this lock.
[[nodiscard]] std::mutex& exchangeMutex();

// The kernel transformation in the upper three rows of a matrix, and back
// (the bottom row is not read).
[[nodiscard]] math::Matrix4 toMatrix(const gp_Trsf& t);
[[nodiscard]] gp_Trsf toTrsf(const math::Matrix4& m);

}  // namespace torv::geom::step
