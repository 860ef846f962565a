#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// The group pairs of a DXF text and the conversion of their values. Every
// reader of the library's DXF reader takes its input pair by pair from one
// DxfPairReader.
namespace kdraw {

struct DxfPair {
  std::int32_t code = 0;
  std::string value;  // as read, blanks included
};

// Reads pairs from a stream it borrows: a group-code line, then a value
// line. Lines are cut to 16384 bytes so that a damaged file cannot make a
// line of any length; a value line loses one carriage return at its end.
class DxfPairReader {
 public:
  explicit DxfPairReader(std::istream& input);

  // The pushed-back pair if there is one, else the next pair of the stream.
  // False at the end of the input (the pair is then left as it was, or with
  // only its code replaced when the value line is missing) and once a
  // group-code line is no 32-bit number, which ends the read.
  bool next(DxfPair& pair);
  // The next call of next gives this pair. How a record reader hands back
  // the code-0 pair that belongs to its caller.
  void pushBack(const DxfPair& pair);

  // Empty while the read goes well; "invalid stoi argument" or "stoi
  // argument out of range" when a group-code line stopped it.
  [[nodiscard]] const std::string& failure() const noexcept { return failure_; }

 private:
  bool readLine(std::string& line, std::size_t keep);

  std::istream* input_;
  DxfPair pushedBack_;
  bool hasPushedBack_ = false;
  bool firstLine_ = true;  // may start with a UTF-8 byte-order mark
  std::string failure_;
};

// Without the blanks, tabs, carriage returns and line feeds at either end.
[[nodiscard]] std::string_view trimDxfText(std::string_view text) noexcept;

// The number at the start of the trimmed value, text after it ignored; 0
// (0.0) when nothing parses or the number does not fit.
[[nodiscard]] double parseDxfReal(std::string_view value) noexcept;
[[nodiscard]] std::int32_t parseDxfInt(std::string_view value) noexcept;
// Hexadecimal, an optional "0x" first; 0 means no handle.
[[nodiscard]] std::uint64_t parseDxfHandle(std::string_view value) noexcept;

}  // namespace kdraw
