#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// SAB data written tag by tag, for tests that need binary ACIS data of an
// exact shape: every value is one call, little-endian like the format.
namespace torv::geom::testing {

class AcisSab {
 public:
  std::vector<std::uint8_t> bytes;

  // "ACIS BinaryFile" and the four header integers.
  static AcisSab withHeader(std::int32_t version, std::int32_t count = 0, std::int32_t third = 0,
                            std::int32_t fourth = 0) {
    AcisSab s;
    s.raw("ACIS BinaryFile").int32(version).int32(count).int32(third).int32(fourth);
    return s;
  }

  AcisSab& raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  AcisSab& byte(std::uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  AcisSab& int32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
    return *this;
  }
  AcisSab& float64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(bits >> (8 * i)));
    return *this;
  }
  // A tag alone (logicals, braces, the terminator) or before its payload.
  AcisSab& tag(std::uint8_t t) { return byte(t); }
  AcisSab& integer(std::int32_t v) { return tag(4).int32(v); }
  AcisSab& pointer(std::int32_t v) { return tag(12).int32(v); }
  AcisSab& enumeration(std::int32_t v) { return tag(21).int32(v); }
  AcisSab& number(double v) { return tag(6).float64(v); }
  AcisSab& triple(std::uint8_t t, double x, double y, double z) { return tag(t).float64(x).float64(y).float64(z); }
  // Tag 13 (identifier), 14 (sub-identifier) or 7 (short string): one length byte and the text.
  AcisSab& text(std::uint8_t t, std::string_view s) {
    tag(t).byte(std::uint8_t(s.size()));
    return raw(s);
  }
  AcisSab& identifier(std::string_view s) { return text(13, s); }
  AcisSab& sub(std::string_view s) { return text(14, s); }
  AcisSab& terminator() { return tag(17); }
  // The chain "End-of-<middle>-data".
  AcisSab& endMarker(std::string_view middle = "ACIS") {
    return sub("End").sub("of").sub(middle).identifier("data");
  }
  // A body record: attribute pointer, integer, pointer, then lump, wire and transform.
  AcisSab& body(std::int32_t transform = -1) {
    return identifier("body").pointer(-1).integer(-1).pointer(-1).pointer(1).pointer(-1).pointer(transform).terminator();
  }
};

}  // namespace torv::geom::testing
