/*
 * Splits MText content into a flat list of runs, then places the parsed lines and stacked
 * fractions from their measured sizes. RunParser walks the text once. It keeps a stack of format
 * states that braces push and pop, and gathers plain characters in a buffer. Each brace, break,
 * stack or change of format first flushes that buffer as a text run carrying the format then in
 * force, so every text run has one uniform format. mtextLineOffsets and stackLayout work on the
 * parser's output and keep no state of their own.
 */
#include "torv/engine/mtext_runs.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace torv::engine {
namespace {

// The formatting in force inside one pair of braces.
struct MTextFormatState {
  // Stays -1 until a \C or \c code sets a colour; those codes accept any int, negative ones
  // included.
  int color = -1;
  std::string font;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool overline = false;
  bool strike = false;
  // Height, width and tracking are multipliers starting at 1; factor and height only ever replace
  // them with positive values.
  double heightFactor = 1.0;
  double widthFactor = 1.0;
  double oblique = 0;
  double tracking = 1.0;
  // Holds 0 to 2, as set by \A; a value outside that range leaves it unchanged.
  int verticalAlign = 0;
};

// Alignment and indents from \p; align is 0, 'c', 'r' or 'l'.
struct MTextParagraph {
  char align = 0;
  double first = 0;
  double left = 0;
  double right = 0;
};

bool isMTextHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The number a value text starts with, as C's atof reads it but without the
// locale and in one pass however long the text: 0 when it starts with none,
// none when the number is not finite or beyond a double's range.
std::optional<double> mtextLeadingNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  // from_chars takes no plus sign, so one is skipped here, while a minus stays for from_chars to
  // read.
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  (void)end;
  // invalid_argument means the text starts with no number, so "abc" gives 0; result_out_of_range,
  // "inf" and "nan" fall through to the next line and give none.
  if (error == std::errc::invalid_argument) return 0.0;
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The int a value text starts with after spaces and a plus sign; none when
// it starts with no number or one outside int, which atoi would overflow on.
std::optional<int> mtextLeadingInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == '+') ++at;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  (void)end;
  // Both the no-digits case and result_out_of_range land here, so "99999999999" gives none.
  if (error != std::errc()) return std::nullopt;
  return value;
}

// A font's bold or italic flag: the digits it starts with, not 0.
bool mtextFlagOn(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Reading stops at the first non-digit, so "01" is on and "00x5" is off, because the 5 comes
  // after a letter.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') return true;
  }
  return false;
}

// Writes at most three bytes, which covers every code up to 0xFFFF; unicode() never passes more
// than that. For example, 0xE9 gives C3 A9.
void appendMTextUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Always returns at least one part: an empty text gives one empty part, and "a||b" gives "a", ""
// and "b".
std::vector<std::string_view> splitMTextValue(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Removes trailing spaces only; leading ones stay.
void trimMTextSpaces(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

class RunParser {
 public:
  explicit RunParser(std::string_view content) : in_(content) { states_.emplace_back(); }

  // The final flush turns text after the last code into a run; runs_ is then moved out, so a
  // parser yields its runs only once.
  std::vector<MTextRun> run() {
    while (at_ < in_.size()) step();
    flush();
    return std::move(runs_);
  }

 private:
  void step() {
    const char c = in_[at_];
    if (c == '{') {
      flush();
      states_.push_back(states_.back());
      ++at_;
    } else if (c == '}') {
      flush();
      // An unmatched '}' leaves the base state in place.
      if (states_.size() > 1) states_.pop_back();
      ++at_;
    } else if (c == '\\' && at_ + 1 < in_.size()) {
      const char code = in_[at_ + 1];
      at_ += 2;
      escape(code);
    } else {
      buffer_.push_back(c);
      ++at_;
    }
  }

  // Copies the current format and paragraph alignment; flush adds the indents for text runs.
  MTextRun runOfState() const {
    const MTextFormatState& s = states_.back();
    MTextRun r;
    r.color = s.color;
    r.fontName = s.font;
    r.bold = s.bold;
    r.italic = s.italic;
    r.underline = s.underline;
    r.overline = s.overline;
    r.strikeThrough = s.strike;
    r.heightFactor = s.heightFactor;
    r.widthFactor = s.widthFactor;
    r.oblique = s.oblique;
    r.tracking = s.tracking;
    r.verticalAlign = s.verticalAlign;
    r.paragraphAlign = paragraph_.align;
    return r;
  }

  void flush() {
    // An empty buffer makes no run, so codes with no text between them emit nothing.
    if (buffer_.empty()) return;
    MTextRun r = runOfState();
    r.text = std::move(buffer_);
    r.firstIndent = paragraph_.first;
    r.leftIndent = paragraph_.left;
    r.rightIndent = paragraph_.right;
    runs_.push_back(std::move(r));
    // clear leaves the moved-from buffer in a known empty state, since a moved-from string's
    // contents are unspecified.
    buffer_.clear();
  }

  // The value up to the next ";" (or the end), which is consumed.
  std::string_view value() {
    // find gives npos when there is no ';', and min turns that into the end. So "2x;ab" yields
    // "2x" and leaves at_ on 'a', while a value with no ';' takes the rest of the text.
    const std::size_t end = std::min(in_.find(';', at_), in_.size());
    const std::string_view v = in_.substr(at_, end - at_);
    at_ = std::min(end + 1, in_.size());
    return v;
  }

  void toggle(bool MTextFormatState::*flag, bool on) {
    // Toggling to the value already in force neither flushes nor splits the current run.
    if (states_.back().*flag == on) return;
    flush();
    states_.back().*flag = on;
  }

  void escape(char code) {
    switch (code) {
      case '\\': case '{': case '}': buffer_.push_back(code); return;
      case '~': buffer_.push_back(' '); return;
      // Only the code is dropped; no value is read, so the characters after it stay text.
      case 'b': case 'i': return;
      case 'U': unicode(); return;
      case 'N': case 'P': {
        // A break run carries no text and has only isBreak set.
        flush();
        MTextRun br;
        br.isBreak = true;
        runs_.push_back(std::move(br));
        return;
      }
      case 'L': toggle(&MTextFormatState::underline, true); return;
      case 'l': toggle(&MTextFormatState::underline, false); return;
      case 'O': toggle(&MTextFormatState::overline, true); return;
      case 'o': toggle(&MTextFormatState::overline, false); return;
      case 'K': toggle(&MTextFormatState::strike, true); return;
      case 'k': toggle(&MTextFormatState::strike, false); return;
      default: break;
    }
    // Codes outside this list and the cases above stay in the text with their backslash, so "\X"
    // reads as those two characters.
    if (std::string_view("pSAQTWHFfCc").find(code) == std::string_view::npos) {
      buffer_.push_back('\\');
      buffer_.push_back(code);
      return;
    }
    flush();
    // \S reads its own value, because a backslash inside a stack can escape a ';'.
    const std::string_view v = code == 'S' ? std::string_view() : value();
    switch (code) {
      case 'p': paragraph(v); break;
      case 'S': stack(); break;
      case 'A': if (const auto a = mtextLeadingInteger(v); a && *a >= 0 && *a <= 2) states_.back().verticalAlign = *a; break;
      case 'Q': case 'T': case 'W': factor(code, v); break;
      case 'H': height(v); break;
      case 'F': case 'f': font(v); break;
      // Here code is 'C' or 'c'; both set the colour number, and an unreadable number leaves it
      // unchanged.
      default: if (const auto colour = mtextLeadingInteger(v)) states_.back().color = *colour; break;
    }
  }

  void unicode() {
    // Requires "+" and four hex digits after \U. Anything else keeps "\U" as literal text, and
    // parsing resumes at the same spot.
    const bool escaped = at_ + 5 <= in_.size() && in_[at_] == '+' &&
                         std::all_of(in_.begin() + at_ + 1, in_.begin() + at_ + 5, isMTextHex);
    if (!escaped) {
      buffer_ += "\\U";
      return;
    }
    unsigned code = 0;
    for (std::size_t i = at_ + 1; i < at_ + 5; ++i) {
      const char h = in_[i];
      // (h | 0x20) lowers a letter, so "+00E9" and "+00e9" both give 0xE9.
      code = code * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    // A lone surrogate is no character: it stands for the replacement one.
    appendMTextUtf8(buffer_, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
    at_ += 5;
  }

  void paragraph(std::string_view v) {
    // A 'q' counts only at the start or after ',' or 'x'. The next letter sets the alignment: c
    // and r are kept, d, j and l all give 'l', '*' resets to 0, and other letters change nothing.
    // A later q wins.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
      if (v[i] != 'q' || (i > 0 && v[i - 1] != ',' && v[i - 1] != 'x')) continue;
      const char a = v[i + 1];
      if (a == 'c' || a == 'r') paragraph_.align = a;
      else if (a == 'd' || a == 'j' || a == 'l') paragraph_.align = 'l';
      else if (a == '*') paragraph_.align = 0;
    }
    // For example, "xi2,l5,qr" gives a first indent of 2, a left indent of 5 and align 'r'. An
    // item whose number is unreadable or out of range sets 0, and a lone letter is skipped.
    for (std::string_view item : splitMTextValue(v, ',')) {
      if (!item.empty() && item.front() == 'x') item.remove_prefix(1);
      if (item.size() < 2) continue;
      const double number = mtextLeadingNumber(item.substr(1)).value_or(0);
      if (item.front() == 'i') paragraph_.first = number;
      else if (item.front() == 'l') paragraph_.left = number;
      else if (item.front() == 'r') paragraph_.right = number;
    }
  }

  void stack() {
    std::string parts[2];
    int separator = 0;
    // Reads up to the next ';' itself. A backslash copies the following character as is, and only
    // the first '/', '#' or '^' splits top from bottom; later ones are text.
    while (at_ < in_.size() && in_[at_] != ';') {
      char c = in_[at_++];
      if (c == '\\' && at_ < in_.size()) {
        parts[separator ? 1 : 0].push_back(in_[at_++]);
      } else if (!separator && (c == '/' || c == '#' || c == '^')) {
        separator = c;
      } else {
        parts[separator ? 1 : 0].push_back(c);
      }
    }
    // Consumes the ';'; without one, the stack runs to the end of the text.
    if (at_ < in_.size()) ++at_;
    trimMTextSpaces(parts[0]);
    trimMTextSpaces(parts[1]);
    MTextRun r = runOfState();
    // '/' gives kind 1 and '#' kind 3; '^' or no separator gives kind 2, with all the text in the
    // top part.
    r.stackKind = separator == '/' ? 1 : separator == '#' ? 3 : 2;
    r.stackSeparator = separator;
    r.stackTop = std::move(parts[0]);
    r.stackBottom = std::move(parts[1]);
    runs_.push_back(std::move(r));
  }

  // An x anywhere makes W and T relative: with a width of 1.5, "0.8x" gives 1.2, while "2" gives
  // 2. Q sets the oblique angle as read, zero or negative included, and ignores x. W and T ignore
  // values that are not above 0.
  void factor(char code, std::string_view v) {
    std::string digits;
    bool relative = false;
    for (const char c : v) {
      if (c == 'x' || c == 'X') relative = true;
      else digits.push_back(c);
    }
    const auto number = mtextLeadingNumber(digits);
    if (!number) return;
    MTextFormatState& s = states_.back();
    if (code == 'Q') {
      s.oblique = *number;
    } else if (*number > 0) {
      double& target = code == 'W' ? s.widthFactor : s.tracking;
      target = relative ? target * *number : *number;
    }
  }

  // An x is dropped without making the value relative, so "2x" sets the factor to 2, not twice the
  // current one. Values that are non-positive or unreadable leave the factor unchanged.
  void height(std::string_view v) {
    std::string digits;
    for (const char c : v)
      if (c != 'x' && c != 'X') digits.push_back(c);
    const auto number = mtextLeadingNumber(digits);
    if (number && *number > 0) states_.back().heightFactor = *number;
  }

  void font(std::string_view v) {
    // The first non-empty part is the name, so "|b1" names the font "b1". Later parts starting
    // with b or i set bold or italic, and others are ignored. With no non-empty part, nothing
    // changes.
    const auto parts = splitMTextValue(v, '|');
    auto part = std::find_if(parts.begin(), parts.end(), [](std::string_view p) { return !p.empty(); });
    if (part == parts.end()) return;
    MTextFormatState& s = states_.back();
    s.font = std::string(*part);
    for (++part; part != parts.end(); ++part) {
      if (part->size() < 2) continue;
      const char k = (*part)[0];
      if (k == 'b' || k == 'B') s.bold = mtextFlagOn(part->substr(1));
      else if (k == 'i' || k == 'I') s.italic = mtextFlagOn(part->substr(1));
    }
  }

  std::string_view in_;
  std::size_t at_ = 0;
  // Never empty: the constructor pushes the base state and '}' never pops it, so states_.back() is
  // always valid.
  std::vector<MTextFormatState> states_;
  // Kept outside the brace stack, so a \p set inside braces lasts past the closing brace.
  MTextParagraph paragraph_;
  std::string buffer_;
  std::vector<MTextRun> runs_;
};

}  // namespace

// Builds a fresh parser for each call, since a RunParser yields its runs once.
std::vector<MTextRun> parseMTextRuns(std::string_view content) { return RunParser(content).run(); }

std::vector<double> mtextLineOffsets(const std::vector<double>& lineHeights, double textHeight, double spacing,
                                     double* total) {
  std::vector<double> tops;
  tops.reserve(lineHeights.size());
  double top = 0;
  for (std::size_t i = 0; i < lineHeights.size(); ++i) {
    // Each top is the previous top plus a third of textHeight and the previous line's height,
    // scaled by spacing. Heights {2, 3} with textHeight 3 and spacing 1 give tops 0 and 3 and a
    // total of 6.
    if (i > 0) top += (textHeight / 3 + lineHeights[i - 1]) * spacing;
    tops.push_back(top);
  }
  // total may be null; an empty list gives no tops and a total of 0.
  if (total) *total = lineHeights.empty() ? 0 : tops.back() + lineHeights.back();
  return tops;
}

StackPlacement stackLayout(const MTextRun& run, double r, double topAdvance, double bottomAdvance, double topInk,
                           double bottomInk) {
  StackPlacement s;
  // Kind 3 ('#') sets top and bottom side by side with a height of 2r, crossed by a bar of length
  // 2r through (topAdvance - r/6, r), tilted 35 degrees from vertical.
  if (run.stackKind == 3) {
    constexpr double slant = 35 * std::numbers::pi / 180;
    s.topY = r;
    s.bottomX = topAdvance;
    s.width = topAdvance + bottomAdvance;
    s.height = 2 * r;
    s.hasBar = true;
    s.barX1 = topAdvance - r / 6 - r * std::sin(slant);
    s.barY1 = r - r * std::cos(slant);
    s.barX2 = topAdvance - r / 6 + r * std::sin(slant);
    s.barY2 = r + r * std::cos(slant);
    return s;
  }
  // With r = 3 and both parts present, gap is 3, topY is 4 and height is 7. An empty bottom drops
  // the gap, and an empty top drops r from the height.
  const double gap = run.stackBottom.empty() ? 0 : r;
  s.topY = r / 3 + gap;
  s.width = std::max(topAdvance, bottomAdvance);
  s.height = (run.stackTop.empty() ? 0 : r) + r / 3 + gap;
  // Kind 2 stops here, with no bar and no centring.
  if (run.stackKind != 1) return s;
  s.topX = (s.width - topAdvance) / 2;
  s.bottomX = (s.width - bottomAdvance) / 2;
  s.hasBar = true;
  double end = 0;
  // The bar ends at the further right edge of the two parts' ink, both parts being centred in the
  // width; with r = 3 and a bottom part, the bar lies at y = 3.5.
  if (!run.stackBottom.empty()) end = s.bottomX + bottomInk;
  if (!run.stackTop.empty()) end = std::max(end, s.topX + topInk);
  s.barX2 = end;
  s.barY1 = s.barY2 = r / 6 + gap;
  return s;
}

}  // namespace torv::engine
