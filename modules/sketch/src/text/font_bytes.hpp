#pragma once

#include <cstdint>
#include <vector>

namespace torv::kest::sketch::detail {

// Big-endian reads at absolute offsets of a font file, each bounded by the
// file's end. Offsets are 64-bit so that a 32-bit offset plus a 32-bit length
// from the file cannot wrap. A read that does not fit yields 0 and leaves the
// reader unsound; callers test `sound` once after a run of reads.
class FontBytes {
 public:
  explicit FontBytes(const std::vector<std::uint8_t>& bytes) noexcept
      : data_(bytes.data()), size_(bytes.size()) {}

  [[nodiscard]] std::uint64_t size() const noexcept { return size_; }
  // Whether `length` bytes from `offset` lie inside the file.
  [[nodiscard]] bool fits(std::uint64_t offset, std::uint64_t length) const noexcept {
    return offset <= size_ && length <= size_ - offset;
  }
  [[nodiscard]] bool sound() const noexcept { return sound_; }
  void markUnsound() noexcept { sound_ = false; }

  [[nodiscard]] std::uint8_t u8(std::uint64_t at) noexcept {
    if (!fits(at, 1)) return fail();
    return data_[at];
  }
  [[nodiscard]] std::int8_t i8(std::uint64_t at) noexcept { return static_cast<std::int8_t>(u8(at)); }
  [[nodiscard]] std::uint16_t u16(std::uint64_t at) noexcept {
    if (!fits(at, 2)) return fail();
    return static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1]);
  }
  [[nodiscard]] std::int16_t i16(std::uint64_t at) noexcept { return static_cast<std::int16_t>(u16(at)); }
  [[nodiscard]] std::uint32_t u32(std::uint64_t at) noexcept {
    if (!fits(at, 4)) return fail();
    return std::uint32_t(data_[at]) << 24 | std::uint32_t(data_[at + 1]) << 16 |
           std::uint32_t(data_[at + 2]) << 8 | std::uint32_t(data_[at + 3]);
  }

 private:
  std::uint8_t fail() noexcept {
    sound_ = false;
    return 0;
  }

  const std::uint8_t* data_;
  std::uint64_t size_;
  bool sound_ = true;
};

}  // namespace torv::kest::sketch::detail
