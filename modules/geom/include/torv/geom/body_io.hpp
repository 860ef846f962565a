#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"

namespace torv::geom {

// What the header of a saved-body record says.
struct SavedBodyInfo {
  std::uint32_t version = 0;
  std::string kernel;
  // The stored kernel text equals the running kernel's, byte for byte.
  bool sameKernel = false;
};

// The self-checking "TORVBREP" record of a body: kernel shape, tags,
// markers and an FNV-1a 64 hash. A record that saves always loads.
[[nodiscard]] core::Result<std::vector<std::uint8_t>> saveBody(const Body& body);
// Code 10 for anything that is not a sound record, 5 for a newer format.
[[nodiscard]] core::Result<Body> loadBody(std::span<const std::uint8_t> record);
// Nothing when the header check fails; never reads the shape.
[[nodiscard]] std::optional<SavedBodyInfo> savedBodyInfo(std::span<const std::uint8_t> record);

}  // namespace torv::geom
