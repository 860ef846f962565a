/*
 * Converts SAT text lines into SAB bytes. satToSab parses the text with parseSat, then writes the
 * signature, four header integers, three short product texts and three unit doubles taken from the
 * header lines. Each record follows as its tagged type chain, the fields RecordConverter appends,
 * and a closing 17. The data ends with the chain "End-of-ASM-data" or "End-of-ACIS-data". A
 * ConvFail from any record stops the conversion and reports its type, index and field position
 * through error.
 */
#include <array>
#include <string_view>

#include "acis_record_converter.hpp"
#include "acis_sab_bytes.hpp"
#include "acis_text_numbers.hpp"
#include "torv/core/number_text.hpp"

namespace torv::geom::acis {
namespace {

// The lines before the first record: the first line and every following one
// that is empty or does not begin with a letter.
std::size_t headerLineCount(const std::vector<std::string>& lines) noexcept {
  // The first line always counts as header; e.g. a version line, a product line and a units line
  // followed by "body ..." give 3.
  std::size_t i = 1;
  while (i < lines.size() && (lines[i].empty() || !detail::isLetter(lines[i][0]))) ++i;
  return i;
}

// Version, record count (always written as 0) and the two further numbers.
void writeHeaderIntegers(const std::string& line, std::int32_t version, std::vector<std::uint8_t>& out) {
  // Defaults stand in for integers the line lacks; the second integer is read but discarded, so
  // "21800 57 1 0" writes 21800, 0, 1, 0.
  std::array<std::int32_t, 4> values{version, 0, 1, 0};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::int64_t read = 0;
    if (!detail::leadingInteger(line, pos, read)) break;
    if (i != 1) values[i] = detail::clampedToInt32(read);
  }
  for (std::int32_t v : values) detail::putLe32(out, static_cast<std::uint32_t>(v));
}

// Three length-prefixed texts: digits, one separator, then that many characters.
void writeProductStrings(std::string_view line, std::vector<std::uint8_t>& out) {
  // Missing texts stay empty and are still written, so three tag-7 texts always follow; e.g. "3
  // abc 2 de 1 f" gives "abc", "de" and "f".
  std::array<std::string_view, 3> texts{};
  std::size_t pos = 0;
  for (std::string_view& text : texts) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || !detail::isDigit(line[pos])) break;
    const std::size_t length = detail::digitsUpTo(line, pos, line.size());
    if (pos < line.size()) ++pos;
    text = line.substr(pos, std::min(length, line.size() - pos));
    pos += text.size();
  }
  // Cut to 255 bytes so the length fits its one byte.
  for (std::string_view text : texts) detail::putTagShortText(out, 7, text.substr(0, 255));
}

void writeUnits(std::string_view line, std::vector<std::uint8_t>& out) {
  // Values not present on the line keep these defaults; all three are written as tag-6 doubles.
  std::array<double, 3> values{1.0, 0.000001, 1e-10};
  std::size_t pos = 0;
  for (double& v : values)
    if (!detail::leadingNumber(line, pos, v)) break;
  for (double v : values) detail::putTagDouble(out, 6, v);
}

// Every piece but the last gets tag 14 and the last gets 13, the form SabScanner joins back;
// "plane-surface" becomes 14 "plane", 13 "surface".
void writeTypeChain(std::string_view type, std::vector<std::uint8_t>& out) {
  for (;;) {
    const std::size_t dash = type.find('-');
    const std::string_view piece = type.substr(0, dash);
    // One length byte: a longer piece would be written with a wrong length.
    if (piece.size() > 255) throw detail::ConvFail{"identifier too long"};
    detail::putTagShortText(out, dash == std::string_view::npos ? 13 : 14, piece);
    if (dash == std::string_view::npos) return;
    type.remove_prefix(dash + 1);
  }
}

// E.g. "face (record 3, field 2): why".
std::string failureText(const Record& record, std::size_t index, std::size_t field, const std::string& why) {
  return record.type + " (record " + core::integerText(std::int64_t(index)) + ", field " +
         core::integerText(std::int64_t(field)) + "): " + why;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> satToSab(const std::vector<std::string>& lines, std::string* error) {
  Model model;
  if (!parseSat(model, lines)) {
    if (error) *error = "not a SAT file";
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // The text size is only a starting capacity for the output.
  out.reserve(model.bytes.size());
  const std::string_view signature = "ACIS BinaryFile";
  out.insert(out.end(), signature.begin(), signature.end());
  const std::size_t headerLines = headerLineCount(lines);
  writeHeaderIntegers(lines[0], model.version, out);
  // A header with fewer lines uses empty text, which gives the default values.
  writeProductStrings(headerLines > 1 ? std::string_view(lines[1]) : std::string_view(), out);
  writeUnits(headerLines > 2 ? std::string_view(lines[2]) : std::string_view(), out);
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const Record& record = model.records[i];
    // Built outside the try so its position is still readable in the catch.
    detail::RecordConverter converter(record.tokens, model.version, out);
    try {
      writeTypeChain(record.type, out);
      converter.record(record.type);
    } catch (const detail::ConvFail& fail) {
      if (error) *error = failureText(record, i, converter.position, fail.message);
      return std::nullopt;
    }
    out.push_back(17);
  }
  // Version 22300 and above ends with "ASM", lower versions with "ACIS".
  for (std::string_view piece : {"End", "of", model.version >= 22300 ? "ASM" : "ACIS"})
    detail::putTagShortText(out, 14, piece);
  detail::putTagShortText(out, 13, "data");
  return out;
}

}  // namespace torv::geom::acis
