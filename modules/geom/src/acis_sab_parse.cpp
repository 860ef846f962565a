/*
 * Parses an SAB byte buffer into a Model. parseSab resets the model, copies the bytes, checks the
 * signature, reads the version at offset 15 and hands the rest to SabScanner. The scanner walks
 * tagged values from offset 31. It joins tag-14 pieces and a closing tag-13 piece into one
 * dash-joined type chain: outside a record a chain opens a new record, inside one it becomes a
 * Word token, and an End-of-/Begin-of- chain between records ends the scan through finishParse.
 * Values gather in scratch_ and move into the record when tag 17 closes it; values outside any
 * record are read for their length and dropped.
 */
#include <cstring>
#include <iterator>
#include <string_view>

#include "acis_sab_bytes.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom::acis {
namespace {

// Fifteen signature bytes plus four little-endian 32-bit header integers: 15 + 4 × 4 = 31, the
// same layout satToSab writes before its product strings.
constexpr std::size_t kSabHeaderEnd = 31;

// The 15-byte compare runs only when at least 15 bytes exist, so a 14-byte buffer can still match
// the shorter signature.
bool sabSignature(const std::vector<std::uint8_t>& b) noexcept {
  if (b.size() < 14) return false;
  if (b.size() >= 15 && std::memcmp(b.data(), "ACIS BinaryFile", 15) == 0) return true;
  return std::memcmp(b.data(), "ASM BinaryFile", 14) == 0;
}

Token numberToken(double value, std::uint8_t tag) {
  Token t;
  t.kind = TokenKind::Number;
  t.number = value;
  t.tag = tag;
  return t;
}

// Reads tagged values into records; every read is bounds-checked against
// what is left, so a damaged length fails instead of reading past the end.
class SabScanner {
 public:
  // Scanning starts past the header; b_ refers to the model's own byte copy, so that copy must
  // stay unchanged while the scanner runs.
  explicit SabScanner(Model& model) : model_(model), b_(model.bytes), pos_(kSabHeaderEnd) {}

  // Fails on a truncated or unknown value, or when the bytes run out before an end marker; success
  // comes only through finishParse after an end-marker chain.
  bool run() {
    for (;;) {
      if (pos_ >= b_.size()) return false;
      const std::size_t at = pos_;
      const std::uint8_t tag = b_[pos_++];
      if (tag == 13 || tag == 14) {
        std::string_view text;
        if (!readText(1, text)) return false;
        if (tag == 14) {
          // chainStart_ keeps the first piece's offset so the record begins at its whole chain;
          // e.g. tag 14 "plane" then tag 13 "surface" gives type "plane-surface" starting at the
          // 14.
          if (prefix_.empty()) chainStart_ = at;
          prefix_.append(text).push_back('-');
          continue;
        }
        // A lone tag-13 piece starts at its own tag byte.
        const std::size_t start = prefix_.empty() ? at : chainStart_;
        std::string chain = std::move(prefix_);
        prefix_.clear();
        chain.append(text);
        if (identifier(std::move(chain), start)) return model_.finishParse();
        continue;
      }
      if (tag == 17) {
        // A 17 seen outside a record is skipped.
        if (open_) {
          current_.end = static_cast<std::int64_t>(pos_);
          // One allocation of the final size: growing each record's own list
          // token by token fragments the heap badly on large models.
          current_.tokens.assign(std::make_move_iterator(scratch_.begin()), std::make_move_iterator(scratch_.end()));
          scratch_.clear();
          model_.records.push_back(std::move(current_));
          open_ = false;
        }
        continue;
      }
      if (!value(tag)) return false;
    }
  }

 private:
  // True when the chain is the end marker.
  bool identifier(std::string chain, std::size_t start) {
    // Inside an open record every chain is data, even one that looks like an end marker; markers
    // count only between records.
    if (open_) {
      Token t;
      t.kind = TokenKind::Word;
      t.text = std::move(chain);
      t.tag = 13;
      scratch_.push_back(std::move(t));
      return false;
    }
    if (chain.starts_with("End-of-") || chain.starts_with("Begin-of-")) {
      model_.recordsEnd = static_cast<std::int64_t>(start);
      // When no record was read, the record range is made empty at the marker.
      if (model_.records.empty() && model_.recordsBegin == 0) model_.recordsBegin = model_.recordsEnd;
      return true;
    }
    // Only the first record opened sets recordsBegin, since a record stays open until its 17 is
    // pushed.
    if (model_.records.empty()) model_.recordsBegin = static_cast<std::int64_t>(start);
    current_ = Record{};
    scratch_.clear();
    current_.type = std::move(chain);
    current_.begin = static_cast<std::int64_t>(start);
    open_ = true;
    return false;
  }

  // Written as a subtraction from what is left so a huge n cannot overflow; pos_ never exceeds
  // b_.size() at this point.
  bool need(std::size_t n) const noexcept { return n <= b_.size() - pos_; }

  // Reads a little-endian length of lengthBytes bytes, then views that many bytes in place; e.g.
  // bytes 03 'a' 'b' 'c' with lengthBytes 1 give "abc" and advance pos_ by 4.
  bool readText(std::size_t lengthBytes, std::string_view& text) {
    if (!need(lengthBytes)) return false;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) n |= std::uint64_t(b_[pos_ + i]) << (8 * i);
    pos_ += lengthBytes;
    if (n > b_.size() - pos_) return false;
    text = std::string_view(reinterpret_cast<const char*>(b_.data()) + pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return true;
  }

  // The whole group is checked before any token is added, so a short buffer fails cleanly; each
  // value becomes its own Number token carrying the same tag.
  bool numbers(std::uint8_t tag, std::size_t width, int count, double (*read)(const std::uint8_t*)) {
    if (!need(width * static_cast<std::size_t>(count))) return false;
    for (int i = 0; i < count; ++i, pos_ += width) add(numberToken(read(b_.data() + pos_), tag));
    return true;
  }

  // Outside a record a value is still parsed so pos_ moves past it, then dropped.
  void add(Token t) {
    if (open_) scratch_.push_back(std::move(t));
  }

  // Any tag not listed fails the parse; tags 19 and 20 give three doubles and 22 gives two.
  bool value(std::uint8_t tag) {
    using namespace detail;
    switch (tag) {
      case 2: return numbers(tag, 1, 1, [](const std::uint8_t* p) { return double(std::int8_t(p[0])); });
      case 3: return numbers(tag, 2, 1, [](const std::uint8_t* p) { return double(std::int16_t(le16(p))); });
      case 4:
      case 21: return numbers(tag, 4, 1, [](const std::uint8_t* p) { return double(std::int32_t(le32(p))); });
      case 5: return numbers(tag, 4, 1, [](const std::uint8_t* p) { return double(leFloat(p)); });
      case 6:
      case 23: return numbers(tag, 8, 1, leDouble);
      case 19:
      case 20: return numbers(tag, 8, 3, leDouble);
      case 22: return numbers(tag, 8, 2, leDouble);
      case 7: return text(tag, 1);
      case 8: return text(tag, 2);
      case 9:
      case 18: return text(tag, 4);
      case 10:
      case 11: return logical(tag);
      case 12: return pointer();
      case 15:
      case 16: return brace(tag);
      default: return false;
    }
  }

  bool text(std::uint8_t tag, std::size_t lengthBytes) {
    std::string_view read;
    if (!readText(lengthBytes, read)) return false;
    Token t;
    t.kind = TokenKind::String;
    t.tag = tag;
    // The text is kept only when the token will be stored.
    if (open_) t.text = read;
    add(std::move(t));
    return true;
  }

  bool logical(std::uint8_t tag) {
    Token t;
    t.kind = TokenKind::Word;
    // Tag 10 is true and 11 is false, mirrored as the words "T" and "F".
    t.truth = tag == 10;
    t.text = t.truth ? "T" : "F";
    t.tag = tag;
    add(std::move(t));
    return true;
  }

  bool pointer() {
    if (!need(4)) return false;
    Token t;
    t.kind = TokenKind::Pointer;
    // A signed 32-bit value, so negative pointers survive.
    t.pointer = std::int32_t(detail::le32(b_.data() + pos_));
    t.tag = 12;
    pos_ += 4;
    add(std::move(t));
    return true;
  }

  bool brace(std::uint8_t tag) {
    Token t;
    t.kind = tag == 15 ? TokenKind::SubtypeBegin : TokenKind::SubtypeEnd;
    t.tag = tag;
    add(std::move(t));
    return true;
  }

  Model& model_;
  const std::vector<std::uint8_t>& b_;
  std::size_t pos_;
  // prefix_ holds pieces read so far, each followed by '-'; scratch_ holds the open record's
  // tokens until its 17.
  std::string prefix_;
  std::size_t chainStart_ = 0;
  bool open_ = false;
  Record current_;
  std::vector<Token> scratch_;
};

}  // namespace

bool parseSab(Model& model, const std::vector<std::uint8_t>& bytes) {
  // On any failure the model stays reset, apart from the flag and the copied bytes.
  model = Model{};
  model.binary = true;
  model.bytes = bytes;
  // The 31-byte check also covers the four-byte version read at offset 15.
  if (!sabSignature(model.bytes) || model.bytes.size() < kSabHeaderEnd) return false;
  model.version = std::int32_t(detail::le32(model.bytes.data() + 15));
  return SabScanner(model).run();
}

}  // namespace torv::geom::acis
