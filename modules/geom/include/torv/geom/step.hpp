#pragma once

#include <cstdint>
#include <filesystem>

#include "torv/core/result.hpp"
#include "torv/geom/step_model.hpp"

namespace torv::geom::step {

struct WriteOptions {
  // 0 AP203, 1 AP214, 2 AP242; any other value AP214.
  std::int32_t schema = 1;
  // Millimetres per unit of the file; the model's lengths are in this unit.
  double unit = 1;
};

// A file from outside is read by the reader program in a process of its own,
// so that a damaged file cannot end this one: a file it cannot read gives
// "Cannot read STEP file P.". A point with a coordinate that is not finite or
// lies beyond 1e10 of the file's units is refused before the shapes are made.
[[nodiscard]] core::Result<Model> read(const std::filesystem::path& file, const ReadOptions& options);
// A failed write leaves an existing file as it was.
[[nodiscard]] core::Result<bool> write(const std::filesystem::path& file, const Model& model,
                                       const WriteOptions& options);

}  // namespace torv::geom::step
