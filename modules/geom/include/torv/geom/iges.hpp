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

[[nodiscard]] core::Result<step::Model> read(const std::filesystem::path& file,
                                             const step::ReadOptions& options);
// A failed write leaves an existing file as it was.
[[nodiscard]] core::Result<bool> write(const std::filesystem::path& file, const step::Model& model,
                                       const WriteOptions& options);

}  // namespace torv::geom::iges
