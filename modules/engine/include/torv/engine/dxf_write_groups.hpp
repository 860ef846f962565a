#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// One DXF group at a time: a code line and a value line, each ended by a
// line feed. Every value the DXF writer puts out goes through these.
namespace torv::io::dxf {

// Control bytes become "^" + (byte + 64) and "^" becomes "^ ", so a value
// always stays on its one line; other bytes pass unchanged.
std::ostream& writeString(std::ostream& out, std::int32_t code, std::string_view text);
std::ostream& writeInt(std::ostream& out, std::int32_t code, std::int32_t value);
// Fixed notation rounded to 12 decimals, trailing zeros dropped down to one
// ("1.0"). Not finite values are written as 0.0 by every real writer.
std::ostream& writeDouble(std::ostream& out, std::int32_t code, double value);
// 17 significant digits, for values that must read back exactly.
std::ostream& writeDoubleG17(std::ostream& out, std::int32_t code, double value);
// The shortest text that reads back as the same double.
std::ostream& writeDoubleShortest(std::ostream& out, std::int32_t code, double value);

// Upper-case hexadecimal without padding: 26 is "1A", 0 is "0".
[[nodiscard]] std::string handleToHex(std::uint64_t handle);
// Two upper-case digits per byte of bytes[start, start + count), cut at the
// buffer's end.
[[nodiscard]] std::string bytesToHex(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t count);

}  // namespace torv::io::dxf
