/*
 * Reads DXF text as pairs of lines, a group code then its value, and parses the values leniently.
 * DxfPairReader::next first returns the one pair held by pushBack before reading more. A code line
 * that is not an integer is recorded in failure_ and ends all later reads. The parse helpers trim
 * blanks and return 0 on text they cannot read.
 */
#include "torv/dwg/dxf_pairs.hpp"

#include <charconv>
#include <istream>
#include <streambuf>
#include <system_error>
#include <utility>

namespace kdraw {
namespace {

constexpr std::size_t kMaxDxfLine = 16384;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isDxfBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A base-10 integer as the C library's strtol reads one: a sign, digits,
// anything after them ignored.
std::errc leadingInt32(std::string_view text, std::int32_t& value) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars accepts no plus sign, so it is stripped here, and "+-5" is refused rather than
    // read as -5.
    if (!text.empty() && text.front() == '-') return std::errc::invalid_argument;
  }
  // Parsing stops at the first non-digit without error, so "12abc" gives 12; "3000000000" gives
  // result_out_of_range and empty text invalid_argument.
  return std::from_chars(text.data(), text.data() + text.size(), value).ec;
}

}  // namespace

DxfPairReader::DxfPairReader(std::istream& input) : input_(&input) {}

// Keeps the first `keep` bytes of the line; the rest is read and dropped.
// Like getline, a last line without its line feed counts, nothing at all
// before the end does not.
bool DxfPairReader::readLine(std::string& line, std::size_t keep) {
  line.clear();
  std::streambuf* buffer = input_->rdbuf();
  if (!buffer || !input_->good()) return false;
  bool tookAny = false;
  for (;;) {
    const auto c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // End of input with nothing read also sets failbit, so the next call fails at the good()
      // check.
      input_->setstate(tookAny ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      return tookAny;
    }
    tookAny = true;
    if (c == '\n') return true;
    // Bytes past keep are still consumed so that the next call starts on the next line.
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  }
}

bool DxfPairReader::next(DxfPair& pair) {
  if (hasPushedBack_) {
    pair = pushedBack_;
    hasPushedBack_ = false;
    return true;
  }
  if (!failure_.empty()) return false;

  std::string line;
  // The first line may hold three more bytes so a byte order mark plus a full-length code still
  // fits before the cut below.
  if (!readLine(line, firstLine_ ? kMaxDxfLine + kByteOrderMark.size() : kMaxDxfLine)) return false;
  if (firstLine_ && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  firstLine_ = false;
  if (line.size() > kMaxDxfLine) line.resize(kMaxDxfLine);

  std::int32_t code = 0;
  const std::errc parsed = leadingInt32(trimDxfText(line), code);
  if (parsed == std::errc::result_out_of_range) {
    failure_ = "stoi argument out of range";
    return false;
  }
  if (parsed != std::errc()) {
    failure_ = "invalid stoi argument";
    return false;
  }
  pair.code = code;

  if (!readLine(line, kMaxDxfLine)) return false;
  // Only one trailing carriage return is removed; other blanks stay in the value.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pair.value = std::move(line);
  return true;
}

void DxfPairReader::pushBack(const DxfPair& pair) {
  pushedBack_ = pair;
  hasPushedBack_ = true;
}

std::string_view trimDxfText(std::string_view text) noexcept {
  while (!text.empty() && isDxfBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isDxfBlank(text.back())) text.remove_suffix(1);
  return text;
}

double parseDxfReal(std::string_view value) noexcept {
  value = trimDxfText(value);
  if (!value.empty() && value.front() == '+') {
    value.remove_prefix(1);
    // "+-1" gives 0; trailing text is ignored, so "1.5abc" gives 1.5.
    if (!value.empty() && value.front() == '-') return 0.0;
  }
  double result = 0.0;
  const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
  return parsed.ec == std::errc() ? result : 0.0;
}

std::int32_t parseDxfInt(std::string_view value) noexcept {
  std::int32_t result = 0;
  return leadingInt32(trimDxfText(value), result) == std::errc() ? result : 0;
}

std::uint64_t parseDxfHandle(std::string_view value) noexcept {
  value = trimDxfText(value);
  // "0x1A" and "1A" both give 26; "0x" alone is not stripped and reads as 0.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.remove_prefix(2);
  std::uint64_t result = 0;
  const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result, 16);
  return parsed.ec == std::errc() ? result : 0;
}

}  // namespace kdraw
