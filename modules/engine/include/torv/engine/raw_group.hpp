#pragma once

#include <cstdint>
#include <string>

namespace torv::engine {

// One group of a record kept as it came: its group code and its value as text.
struct RawGroup {
  std::int32_t code = 0;
  std::string value;

  [[nodiscard]] bool operator==(const RawGroup&) const = default;
};

}  // namespace torv::engine
