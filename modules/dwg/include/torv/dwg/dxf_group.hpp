#pragma once

#include <cstdint>
#include <string>

namespace kdraw {

// One group of a DXF file as the library's DXF reader keeps it: the code and
// the value as read. Record parsers read only those two; the last two
// members are a reader's own and are zero in a group just made.
struct DxfGroup {
  std::int32_t code = 0;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
};

[[nodiscard]] DxfGroup makeDxfGroup(std::int32_t code, std::string text);

[[nodiscard]] double degreesToRadians(double degrees) noexcept;

}  // namespace kdraw
