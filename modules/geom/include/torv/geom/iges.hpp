#pragma once

#include <filesystem>

#include "torv/core/result.hpp"
#include "torv/geom/step_model.hpp"

namespace torv::geom::iges {

struct WriteOptions {
  // Solids as B-rep solids, else as faces.
  bool brep = true;
  // Millimetres per unit of the file; the model's lengths are in this unit.
  double unit = 1;
};

// A file from outside is read by the reader program in a process of its own,
// so that a damaged file cannot end this one: a file it cannot read gives
// "Cannot read IGES file P.".
[[nodiscard]] core::Result<step::Model> read(const std::filesystem::path& file,
                                             const step::ReadOptions& options);
// A failed write leaves an existing file as it was.
[[nodiscard]] core::Result<bool> write(const std::filesystem::path& file, const step::Model& model,
                                       const WriteOptions& options);

}  // namespace torv::geom::iges
