#include <charconv>
#include <string_view>
#include <system_error>

#include "torv/engine/dxf_pairs.hpp"

namespace torv::io::dxf {
namespace {

thread_local std::uint64_t tLinesRead = 0;

bool isTrimmed(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads up to the next line feed (consumed, not kept) into `line`, keeping
// at most kMaxLineLength characters. False when the input ends before a
// character was read; a last line without its line feed still counts.
bool readBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.good() ? in.rdbuf() : nullptr;
  if (buffer == nullptr) {
    in.setstate(std::ios::failbit);
    return false;
  }
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      if (any) ++tLinesRead;
      return any;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(c));
  }
  ++tLinesRead;
  return true;
}

// The code as a base-10 integer with the prefix rules of a C++ string to
// integer conversion; false when the line holds none or it does not fit.
bool parseCode(std::string_view line, std::int32_t& code) {
  std::size_t i = 0;
  while (i < line.size() && (isTrimmed(line[i]) || line[i] == '\v' || line[i] == '\f')) ++i;
  line.remove_prefix(i);
  if (!line.empty() && line.front() == '+') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == '-') return false;
  }
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), code);
  (void)end;
  return error == std::errc{};
}

// Caret escapes in place: the text never grows, so no second buffer is needed.
void decodeCarets(GroupCodePair& pair) {
  std::string& text = pair.value;
  std::size_t out = 0;
  for (std::size_t in = 0; in < text.size(); ++in) {
    const char c = text[in];
    if (c != '^') {
      text[out++] = c;
      continue;
    }
    const bool last = in + 1 == text.size();
    if (last) {
      // A blank the trim cut off still escapes: the caret stays a caret.
      if (pair.trailingBlanks > 0) --pair.trailingBlanks;
      text[out++] = '^';
      continue;
    }
    const auto next = static_cast<unsigned char>(text[in + 1]);
    if (next == ' ') {
      text[out++] = '^';
      ++in;
    } else if (next >= 64 && next <= 95) {
      text[out++] = static_cast<char>(next - 64);
      ++in;
    } else {
      text[out++] = '^';
    }
  }
  text.resize(out);
}

}  // namespace

std::uint64_t linesRead() noexcept { return tLinesRead; }
void resetLinesRead() noexcept { tLinesRead = 0; }

bool readGroupCodePair(std::istream& in, GroupCodePair& pair) {
  if (!readBoundedLine(in, pair.codeLine)) return false;
  std::string_view line = pair.codeLine;
  std::size_t first = 0;
  while (first < line.size() && isTrimmed(line[first])) ++first;
  if (first < line.size()) {
    std::size_t last = line.size();
    while (isTrimmed(line[last - 1])) --last;
    line = line.substr(first, last - first);
  }
  std::int32_t code = 0;
  if (!parseCode(line, code)) return false;
  pair.code = code;
  if (!readBoundedLine(in, pair.value)) {
    pair.value.clear();
    return false;
  }
  std::string& value = pair.value;
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
  std::size_t kept = value.size();
  while (kept > 0 && isTrimmed(value[kept - 1])) --kept;
  pair.trailingBlanks = static_cast<std::int32_t>(value.size() - kept);
  value.resize(kept);
  if (value.find('^') != std::string::npos) decodeCarets(pair);
  return true;
}

}  // namespace torv::io::dxf
