#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

// Little-endian values of SAB data, read and written byte by byte so that
// neither the host's byte order nor alignment matters.
namespace torv::geom::acis::detail {

[[nodiscard]] inline std::uint16_t le16(const std::uint8_t* p) noexcept { return std::uint16_t(p[0] | (p[1] << 8)); }
[[nodiscard]] inline std::uint32_t le32(const std::uint8_t* p) noexcept {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
[[nodiscard]] inline std::uint64_t le64(const std::uint8_t* p) noexcept {
  return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}
[[nodiscard]] inline double leDouble(const std::uint8_t* p) noexcept { return std::bit_cast<double>(le64(p)); }
[[nodiscard]] inline float leFloat(const std::uint8_t* p) noexcept { return std::bit_cast<float>(le32(p)); }

inline void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void putLe32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
}
inline void putLeDouble(std::vector<std::uint8_t>& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  putLe32(out, std::uint32_t(bits));
  putLe32(out, std::uint32_t(bits >> 32));
}

// Tagged values as the converter and the transform rewriter write them.
inline void putTagInt(std::vector<std::uint8_t>& out, std::uint8_t tag, std::int32_t v) {
  out.push_back(tag);
  putLe32(out, std::uint32_t(v));
}
inline void putTagDouble(std::vector<std::uint8_t>& out, std::uint8_t tag, double v) {
  out.push_back(tag);
  putLeDouble(out, v);
}
// A text of at most 255 bytes behind a one-byte length (identifiers, short strings).
inline void putTagShortText(std::vector<std::uint8_t>& out, std::uint8_t tag, std::string_view text) {
  out.push_back(tag);
  out.push_back(std::uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace torv::geom::acis::detail
