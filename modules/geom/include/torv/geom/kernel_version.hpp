#pragma once

#include <string>

namespace torv::geom {

// The identity of the geometry kernel, as saved bodies and design files record it.
struct KernelVersion {
  bool known = false;
  std::string name;
  std::string version;
};

[[nodiscard]] KernelVersion kernelVersion();

}  // namespace torv::geom
