/*
 * Parses SAT text into a Model. parseSat joins the lines, each followed by a newline, into
 * model.bytes, takes the version from the first line's leading integer, and starts SatScanner at
 * the first line after the header that begins with a letter. The scanner splits the text on
 * separators, treats the first token outside a record as its type, collects tokens until "#"
 * closes the record, and reads "@"-prefixed strings by their stated length. It succeeds through
 * finishParse at an End-of-/Begin-of- token, or at the end of the text when at least one record
 * was read and none is open.
 */
#include <iterator>
#include <string_view>

#include "acis_text_numbers.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom::acis {
namespace {

// The SAT words that read as true. "F" is among them: it marks a finite
// interval bound, which SAB writes as a true logical.
bool satTruth(std::string_view word) noexcept {
  // Matches are exact and case-sensitive; any other word is false.
  for (std::string_view t : {"reversed", "double", "in", "F", "reversed_v", "rotate", "reflect", "shear", "T", "TRUE",
                             "true"})
    if (word == t) return true;
  return false;
}

Token satToken(std::string_view text) {
  Token t;
  // "$" with at least one more character is a pointer read from the text after it, e.g. "$12" from
  // "12"; a lone "$" becomes a Word.
  if (text.size() >= 2 && text[0] == '$') {
    t.kind = TokenKind::Pointer;
    t.pointer = detail::integerOrZero(text.substr(1));
  } else if (text == "{") {
    t.kind = TokenKind::SubtypeBegin;
  } else if (text == "}") {
    t.kind = TokenKind::SubtypeEnd;
  } else if (detail::isDigit(text[0]) || text[0] == '-' || text[0] == '+' || text[0] == '.') {
    t.kind = TokenKind::Number;
    t.number = detail::numberOrZero(text);
  } else {
    t.kind = TokenKind::Word;
    t.text = text;
    t.truth = satTruth(text);
  }
  return t;
}

bool isSatEndMarker(std::string_view token) noexcept {
  return token.starts_with("End-of-") || token.starts_with("Begin-of-");
}

// Offset of the first record: past the first line and every following line
// that does not begin with a letter.
std::size_t firstRecordOffset(const std::vector<std::string>& lines) noexcept {
  // Requires a non-empty lines, which parseSat checks first; each line counts one extra byte for
  // the newline parseSat adds. E.g. a 9-character first line and a 20-character second line
  // starting with a digit give 31 when the third begins with a letter.
  std::size_t pos = lines[0].size() + 1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty() && detail::isLetter(lines[i][0])) break;
    pos += lines[i].size() + 1;
  }
  return pos;
}

class SatScanner {
 public:
  SatScanner(Model& model, std::size_t pos)
      : model_(model), text_(reinterpret_cast<const char*>(model.bytes.data()), model.bytes.size()), pos_(pos) {}

  bool run() {
    for (;;) {
      while (pos_ < text_.size() && detail::isSeparator(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) {
        // Text that ends inside a record, or holds no record, fails.
        if (open_ || model_.records.empty()) return false;
        model_.recordsEnd = static_cast<std::int64_t>(text_.size());
        return model_.finishParse();
      }
      // "@" is recognised only at the start of a token.
      if (text_[pos_] == '@') {
        readString();
        continue;
      }
      const std::size_t start = pos_;
      while (pos_ < text_.size() && !detail::isSeparator(text_[pos_])) ++pos_;
      const std::string_view token = text_.substr(start, pos_ - start);
      // Inside a record every token, even one looking like an end marker, is data.
      if (open_) {
        inRecord(token);
      } else if (isSatEndMarker(token)) {
        model_.recordsEnd = static_cast<std::int64_t>(start);
        if (model_.records.empty()) model_.recordsBegin = model_.recordsEnd;
        return model_.finishParse();
      } else {
        if (model_.records.empty()) model_.recordsBegin = static_cast<std::int64_t>(start);
        current_ = Record{};
        scratch_.clear();
        current_.type = token;
        current_.begin = static_cast<std::int64_t>(start);
        open_ = true;
      }
    }
  }

 private:
  // "@", a decimal length, one separator character, then that many characters.
  void readString() {
    // A stated length past the end is cut to what remains, e.g. "@9 abc" at the end takes "abc". A
    // string outside a record is skipped.
    ++pos_;
    const std::size_t length = detail::digitsUpTo(text_, pos_, text_.size());
    if (pos_ < text_.size()) ++pos_;
    const std::size_t taken = std::min(length, text_.size() - pos_);
    if (open_) {
      Token t;
      t.kind = TokenKind::String;
      t.text = text_.substr(pos_, taken);
      scratch_.push_back(std::move(t));
    }
    pos_ += taken;
  }

  void inRecord(std::string_view token) {
    if (token == "#") {
      // The end offset lies just past the "#".
      current_.end = static_cast<std::int64_t>(pos_);
      // One allocation of the final size: growing each record's own list
      // token by token fragments the heap badly on large models.
      current_.tokens.assign(std::make_move_iterator(scratch_.begin()), std::make_move_iterator(scratch_.end()));
      scratch_.clear();
      model_.records.push_back(std::move(current_));
      open_ = false;
      return;
    }
    scratch_.push_back(satToken(token));
  }

  Model& model_;
  std::string_view text_;
  std::size_t pos_;
  bool open_ = false;
  Record current_;
  std::vector<Token> scratch_;
};

}  // namespace

bool parseSat(Model& model, const std::vector<std::string>& lines) {
  model = Model{};
  model.binary = false;
  std::size_t total = 0;
  // Every line gets a newline, the last too, so offsets from firstRecordOffset line up with
  // model.bytes.
  for (const std::string& line : lines) total += line.size() + 1;
  model.bytes.reserve(total);
  for (const std::string& line : lines) {
    model.bytes.insert(model.bytes.end(), line.begin(), line.end());
    model.bytes.push_back('\n');
  }
  // The model is rebuilt before this check, so even empty input leaves it reset with binary false.
  if (lines.empty()) return false;
  std::size_t at = 0;
  std::int64_t version = 0;
  // A first line without a leading integer gives version 0; a larger value is clamped to 32 bits.
  model.version = detail::leadingInteger(lines[0], at, version) ? detail::clampedToInt32(version) : 0;
  return SatScanner(model, firstRecordOffset(lines)).run();
}

}  // namespace torv::geom::acis
