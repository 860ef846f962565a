/*
 * Reads and writes STL triangle meshes in both the binary and the ASCII forms. A read loads the
 * whole file into memory and takes the binary form only when the length matches the facet count in
 * the header exactly; anything else is parsed as ASCII words, and polygons with more than three
 * corners are split into triangle fans. A write builds the complete file as one string and hands
 * it to core::platform::replaceWhole. Both directions report failure as message text and return an
 * empty string on success.
 */
#include "torv/interop/stl_file.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>

#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"

namespace torv::kest::interop {
namespace {

// Binary layout: 80 header bytes, then a 4-byte facet count ending at byte 84, then 50 bytes per
// facet. Each facet holds twelve 32-bit floats (normal and three corners, 48 bytes) followed by 2
// attribute bytes.
constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kCountEnd = 84;
constexpr std::size_t kFacetBytes = 50;

std::string pathText(const std::filesystem::path& path) { return core::platform::pathText(path); }

// Returns nullopt only when the file cannot be opened. Running out of memory throws instead, and
// readStlFile catches that.
std::optional<std::string> wholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes;
}

std::uint32_t readU32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  // The bytes are assembled little-endian, so the result does not depend on the host's byte order.
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// The four bytes are taken as the bits of an IEEE float and widened to double.
double readFloat(const char* at) { return double(std::bit_cast<float>(readU32(at))); }

math::Vector3 readVector(const char* at) { return {readFloat(at), readFloat(at + 4), readFloat(at + 8)}; }

// The length alone decides the kind: headers of binary files often begin
// with "solid" too. The product is in 64 bits so a huge count cannot wrap.
bool isBinary(const std::string& bytes) {
  if (bytes.size() < kCountEnd) return false;
  const std::uint64_t count = readU32(bytes.data() + kHeaderBytes);
  // Example: a count of 2 needs exactly 84 + 100 = 184 bytes. A file of 183 or 185 bytes goes to
  // the ASCII reader instead.
  return bytes.size() == kCountEnd + kFacetBytes * count;
}

void readBinary(const std::string& bytes, StlData& data) {
  data.binary = true;
  const std::string_view header(bytes.data(), kHeaderBytes);
  // The name is the header up to its first NUL, or all 80 bytes when there is none.
  data.name = std::string(header.substr(0, header.find('\0')));
  // The count matches the file length, so the reservation is bounded by it.
  const std::uint32_t count = readU32(bytes.data() + kHeaderBytes);
  data.triangles.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The 2 attribute bytes at record + 48 are skipped.
    const char* record = bytes.data() + kCountEnd + kFacetBytes * std::size_t(i);
    data.triangles.push_back({readVector(record), {readVector(record + 12), readVector(record + 24),
                                                   readVector(record + 36)}});
  }
}

// A fixed set of white space, so the locale never changes where words split.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// White-space separated words over the text, with the rest of a line on demand.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  std::optional<std::string_view> next() {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    if (at_ == text_.size()) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && !isSpace(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // Runs from the current position up to, but not including, the next newline, or to the end of
  // the text; the newline is left for next() to skip.
  std::string_view restOfLine() {
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    const std::string_view rest = text_.substr(at_, end - at_);
    at_ = end;
    return rest;
  }

  // "nan" and "inf" are no decimal numbers, though the number reader takes them.
  std::optional<double> number() {
    const auto word = next();
    if (!word) return std::nullopt;
    const auto value = core::parseNumber(*word);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
  }

  // Fails as soon as any of the three numbers fails. The words read by then stay consumed, and
  // every caller stops on failure.
  std::optional<math::Vector3> vector() {
    const auto x = number();
    if (!x) return std::nullopt;
    const auto y = number();
    if (!y) return std::nullopt;
    const auto z = number();
    if (!z) return std::nullopt;
    return math::Vector3{*x, *y, *z};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string solidName(std::string_view rest) {
  // Leading spaces and tabs are cut, and then trailing carriage returns and spaces; trailing tabs
  // stay. Example: "  part1 \r" gives "part1".
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.remove_suffix(1);
  return std::string(rest);
}

// Corners c0 .. c(n-1) become the fan (c0, ci, ci+1).
void emitFan(const std::vector<math::Vector3>& corners, math::Vector3 normal, std::vector<StlTriangle>& out) {
  // Fewer than three corners emit nothing. Four corners give (c0, c1, c2) and (c0, c2, c3).
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) out.push_back({normal, {corners[0], corners[i], corners[i + 1]}});
}

// The first word must be "solid". Words other than the four keywords handled, such as "outer",
// "loop" and "endloop", are passed over. The result is error text, or empty when at least one
// triangle was read.
std::string readAscii(const std::string& bytes, const std::string& path, StlData& data) {
  Words words(bytes);
  const auto first = words.next();
  if (!first || *first != "solid") return "Not an STL file: " + path + ".";
  data.name = solidName(words.restOfLine());

  math::Vector3 normal;
  std::vector<math::Vector3> corners;
  while (const auto word = words.next()) {
    if (*word == "facet") {
      const auto normalWord = words.next();
      const auto value = words.vector();
      if (!normalWord || *normalWord != "normal" || !value) return "Bad facet in " + path + ".";
      normal = *value;
      // Corners are cleared at each facet, so no facet takes up vertices written before it.
      corners.clear();
    } else if (*word == "vertex") {
      const auto corner = words.vector();
      if (!corner) return "Bad vertex in " + path + ".";
      corners.push_back(*corner);
    } else if (*word == "endfacet") {
      emitFan(corners, normal, data.triangles);
    } else if (*word == "endsolid") {
      (void)words.restOfLine();
    }
  }
  // A file whose facets all have fewer than three vertices ends here too.
  if (data.triangles.empty()) return "No facets in " + path + ".";
  return {};
}

void appendU32(std::string& out, std::uint32_t value) {
  // Little-endian, the mirror of readU32.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

void appendVectorFloats(std::string& out, const math::Vector3& v) {
  // Coordinates are narrowed to float, the only precision the binary form holds.
  for (const double c : {v.x, v.y, v.z}) appendU32(out, std::bit_cast<std::uint32_t>(float(c)));
}

std::string binaryBytes(const std::vector<StlTriangle>& triangles, const std::string& name) {
  std::string out;
  out.reserve(kCountEnd + kFacetBytes * triangles.size());
  // Example: name "cube" gives "cube solid" followed by 70 NUL bytes. A name that is too long is
  // cut at 80 bytes.
  std::string header = (name + " solid").substr(0, kHeaderBytes);
  header.resize(kHeaderBytes, '\0');
  out += header;
  // writeStlFile refuses more triangles than a uint32 holds before this, so the count fits.
  appendU32(out, std::uint32_t(triangles.size()));
  for (const auto& t : triangles) {
    appendVectorFloats(out, t.normal);
    for (const auto& corner : t.corners) appendVectorFloats(out, corner);
    // Two zero attribute bytes complete the 50-byte record.
    out.append(2, '\0');
  }
  return out;
}

// "%.7e" without the locale; tiny magnitudes and -0.0 print as plain zero.
void appendCoordinate(std::string& out, double value) {
  if (std::fabs(value) < 1e-300) value = 0.0;
  char buffer[64];
  // std::to_chars ignores the locale. Example: 1.5 prints as "1.5000000e+00", with seven digits
  // after the point.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 7);
  out.append(buffer, result.ptr);
}

void appendVectorText(std::string& out, const math::Vector3& v) {
  appendCoordinate(out, v.x);
  out += ' ';
  appendCoordinate(out, v.y);
  out += ' ';
  appendCoordinate(out, v.z);
  out += '\n';
}

std::string asciiBytes(const std::vector<StlTriangle>& triangles, const std::string& name) {
  // The same name is written after "solid" and after "endsolid".
  std::string out = "solid " + name + "\n";
  for (const auto& t : triangles) {
    out += "   facet normal ";
    appendVectorText(out, t.normal);
    out += "      outer loop\n";
    for (const auto& corner : t.corners) {
      out += "         vertex ";
      appendVectorText(out, corner);
    }
    out += "      endloop\n   endfacet\n";
  }
  out += "endsolid " + name + "\n";
  return out;
}

}  // namespace

std::string readStlFile(const std::filesystem::path& path, StlData& data) {
  // The output is reset first, so nothing from an earlier read remains in it.
  data = StlData{};
  const std::string where = pathText(path);
  try {
    const auto bytes = wholeFile(path);
    if (!bytes) return "Cannot open " + where + ".";
    if (isBinary(*bytes)) {
      readBinary(*bytes, data);
      return {};
    }
    return readAscii(*bytes, where, data);
  } catch (const std::exception&) {
    // A file larger than the memory at hand.
    return "Cannot read " + where + ".";
  }
}

std::string writeStlFile(const std::filesystem::path& path, const std::vector<StlTriangle>& triangles, bool binary,
                         const std::string& name) {
  const std::string where = pathText(path);
  // The binary count is 32 bits; more facets would wrap it into a wrong file.
  if (binary && triangles.size() > std::numeric_limits<std::uint32_t>::max()) return "Cannot write " + where + ".";
  try {
    const std::string bytes = binary ? binaryBytes(triangles, name) : asciiBytes(triangles, name);
    // A failure at the create step is reported as not opening; a failure at any other step is
    // reported as not writing.
    const auto failure = core::platform::replaceWhole(path, bytes, ".part");
    if (!failure) return {};
    if (failure->step == core::platform::WriteFailure::create) return "Cannot open " + where + " for writing.";
    return "Cannot write " + where + ".";
  } catch (const std::exception&) {
    return "Cannot write " + where + ".";
  }
}

}  // namespace torv::kest::interop
