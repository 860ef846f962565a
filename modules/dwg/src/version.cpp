/*
 * Maps each DwgVersion to a display name and to the six-byte magic that opens a file of that
 * release, and maps from a magic back to a version. A version outside the table falls back to the
 * Unknown entry.
 */
#include "torv/dwg/version.hpp"

#include <cstring>

namespace kdraw {
namespace {

struct Release {
  const char* name;
  const char* magic;
};

// Indexed by the DwgVersion value.
constexpr Release kReleases[] = {
    {"Unknown", ""},     {"R11/R12", "AC1009"}, {"R13", "AC1012"},   {"R14", "AC1014"},   {"R2000", "AC1015"},
    {"R2004", "AC1018"}, {"R2007", "AC1021"},   {"R2010", "AC1024"}, {"R2013", "AC1027"}, {"R2018", "AC1032"},
};
constexpr int kReleaseCount = sizeof kReleases / sizeof kReleases[0];

const Release& releaseOf(DwgVersion version) noexcept {
  const auto n = static_cast<std::int32_t>(version);
  // Any value at or below 0, or past the end of the table, reads as Unknown.
  return kReleases[n > 0 && n < kReleaseCount ? n : 0];
}

}  // namespace

const char* versionName(DwgVersion version) noexcept { return releaseOf(version).name; }

const char* versionMagic(DwgVersion version) noexcept { return releaseOf(version).magic; }

DwgVersion versionFromMagic(const void* bytes, std::size_t length) noexcept {
  if (bytes == nullptr || length < 6) return DwgVersion::Unknown;
  // The loop starts at 1, so the Unknown entry's empty magic is never compared. The first six
  // bytes must match exactly.
  for (int n = 1; n < kReleaseCount; ++n)
    if (std::memcmp(bytes, kReleases[n].magic, 6) == 0) return static_cast<DwgVersion>(n);
  return DwgVersion::Unknown;
}

}  // namespace kdraw
