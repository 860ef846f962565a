#pragma once

#include <cstddef>
#include <cstdint>

namespace kdraw {

// DWG releases. The numbers are fixed: results, files and the engine's bridge
// carry them, and release tests compare them (R2010 and later is >= R2010).
enum class DwgVersion : std::int32_t {
  Unknown = 0,
  R11R12 = 1,
  R13 = 2,
  R14 = 3,
  R2000 = 4,
  R2004 = 5,
  R2007 = 6,
  R2010 = 7,
  R2013 = 8,
  R2018 = 9,
};

// "R2018", "R11/R12"...; "Unknown" for any value outside the releases.
[[nodiscard]] const char* versionName(DwgVersion version) noexcept;

// The six-character version string that starts a file ("AC1032"); empty for
// Unknown and for values outside the releases.
[[nodiscard]] const char* versionMagic(DwgVersion version) noexcept;

// The release whose version string the first six bytes are; bytes after the
// sixth are ignored. Null, fewer than six bytes or no match give Unknown.
[[nodiscard]] DwgVersion versionFromMagic(const void* bytes, std::size_t length) noexcept;

}  // namespace kdraw
