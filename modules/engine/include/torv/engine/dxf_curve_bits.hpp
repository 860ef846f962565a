#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "torv/engine/procedural_records.hpp"
#include "torv/math/vector.hpp"

// The small bit-coded curve records that solid history keeps for its
// profiles, paths and sections, decoded into profile records.
namespace torv::io::dxf {

// A cursor over one record. Bits run from the most significant bit of each
// byte down, bytes in order. A read past the limit delivers 0 bits for what
// is missing and clears `ok` for good.
class CurveBitReader {
 public:
  // The limit is the smaller of the bytes' bits and `bitCount`.
  CurveBitReader(std::span<const std::uint8_t> bytes, std::int32_t bitCount) noexcept;

  [[nodiscard]] double readBitDouble() noexcept;
  [[nodiscard]] std::int32_t readBitLong() noexcept;
  [[nodiscard]] std::int32_t readBitShort() noexcept;
  // `count` bytes, the first read the least significant; at most 8.
  [[nodiscard]] std::uint64_t readRawBytes(std::size_t count) noexcept;
  [[nodiscard]] double readRawDouble() noexcept;

  [[nodiscard]] bool ok() const noexcept { return ok_; }
  [[nodiscard]] std::size_t bitLimit() const noexcept { return limit_; }

 private:
  [[nodiscard]] std::uint32_t readBits(std::size_t count) noexcept;

  std::span<const std::uint8_t> bytes_;
  std::size_t limit_ = 0;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// Types 17 (arc), 18 (circle), 19 (line) and 77 (light-weight polyline);
// empty for any other type and for a record that does not decode.
[[nodiscard]] std::optional<engine::ProfileRecord> readCurveData(std::int32_t type,
                                                                 std::span<const std::uint8_t> bytes,
                                                                 std::int32_t bitCount);
// The type 77 decoder.
[[nodiscard]] std::optional<engine::ProfileRecord> readPolylineCurve(std::span<const std::uint8_t> bytes,
                                                                     std::int32_t bitCount);
// A profile from points in the object coordinate system of `normal`. Bulges,
// when any are given, are padded with zeros or cut to one per point.
[[nodiscard]] engine::ProfileRecord profileFromOcsPoints(math::Vector3 normal, double elevation,
                                                         const std::vector<math::Vector2>& points,
                                                         std::vector<double> bulges, bool closed,
                                                         double constantWidth);

}  // namespace torv::io::dxf
