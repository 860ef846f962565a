/*
 * Builds the bytes or lines of a model for writing. spliced does the copying; sabBytes returns its
 * result for binary models, and satLines for text models. When records were appended, each then
 * raises the record count in the header.
 */
#include <algorithm>
#include <limits>

#include "acis_sab_bytes.hpp"
#include "acis_text_numbers.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/acis.hpp"

// Writing a model back: unchanged records are copied byte for byte, replaced
// ones take their new bytes, and new records go just before the end marker.
namespace torv::geom::acis {
namespace {

void appendRange(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes, std::int64_t from,
                 std::int64_t to) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  // Clamping makes an out-of-range or backward span copy nothing: from 5 to 3 becomes 5 to 5.
  from = std::clamp<std::int64_t>(from, 0, size);
  to = std::clamp<std::int64_t>(to, from, size);
  out.insert(out.end(), bytes.begin() + from, bytes.begin() + to);
}

// The first line's record count raised by `added`, when it is positive.
void raiseSatCount(std::string& line, std::size_t added) {
  // The count is the second space-separated field and must be followed by a space: a count of 12
  // with 3 added becomes 15. A missing, zero or unreadable count is left as it is, and the sum
  // stops at the largest int64.
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return;
  const std::size_t start = line.find_first_not_of(' ', space);
  if (start == std::string::npos) return;
  const std::size_t end = line.find(' ', start);
  if (end == std::string::npos) return;
  const std::int64_t count = detail::integerOrZero(std::string_view(line).substr(start, end - start));
  if (count <= 0) return;
  const std::int64_t raised = count > std::numeric_limits<std::int64_t>::max() - std::int64_t(added)
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : count + std::int64_t(added);
  line.replace(start, end - start, core::integerText(raised));
}

}  // namespace

std::vector<std::uint8_t> Model::spliced() const {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  appendRange(out, bytes, 0, recordsBegin);
  std::int64_t previous = recordsBegin;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    // The gap before each record is copied as well, so the separators between records stay as they
    // were.
    appendRange(out, bytes, previous, r.begin);
    // `replaced` runs parallel to `records`; a missing or empty entry keeps the original bytes.
    if (i < replaced.size() && !replaced[i].empty())
      out.insert(out.end(), replaced[i].begin(), replaced[i].end());
    else
      appendRange(out, bytes, r.begin, r.end);
    previous = r.end;
  }
  appendRange(out, bytes, previous, recordsEnd);
  for (const auto& record : appended) out.insert(out.end(), record.begin(), record.end());
  appendRange(out, bytes, recordsEnd, std::int64_t(bytes.size()));
  return out;
}

std::vector<std::uint8_t> Model::sabBytes() const {
  if (!binary) return {};
  std::vector<std::uint8_t> out = spliced();
  // The size test ensures the four bytes at offset 19 exist; a count that is not positive is left
  // alone, and the raised count is clamped to int32.
  if (!appended.empty() && out.size() > 22) {
    const auto count = static_cast<std::int32_t>(detail::le32(out.data() + 19));
    if (count > 0) {
      const std::int64_t raised = std::int64_t(count) + std::int64_t(appended.size());
      detail::putLe32At(out, 19, static_cast<std::uint32_t>(detail::clampedToInt32(raised)));
    }
  }
  return out;
}

std::vector<std::string> Model::satLines() const {
  if (binary) return {};
  const std::vector<std::uint8_t> text = spliced();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each newline ends a line and is not kept; text after the last newline forms a final line,
    // while a trailing newline adds no empty line.
    if (text[i] != '\n') continue;
    lines.emplace_back(text.begin() + std::ptrdiff_t(start), text.begin() + std::ptrdiff_t(i));
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.begin() + std::ptrdiff_t(start), text.end());
  if (!appended.empty() && !lines.empty()) raiseSatCount(lines[0], appended.size());
  return lines;
}

}  // namespace torv::geom::acis
