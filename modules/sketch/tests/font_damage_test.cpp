// Damaged fonts of every kind: cut short anywhere, bytes overwritten anywhere.
// None may crash, hang or read outside the file (the sanitizer build checks
// the last); each is either refused with the font's own messages or read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "font_fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fontfixture;

const std::string kParsePrefix = "the font cannot be read: ";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Parses and, when that works, draws the characters; every failure must be
// one the font code words itself.
void readWhatever(Bytes bytes, std::u32string_view characters, const std::string& what) {
  auto font = Font::parse(std::move(bytes));
  if (core::isError(font)) {
    const auto& e = core::errorOf(font);
    EXPECT_EQ(e.code, core::code::refused) << what;
    EXPECT_TRUE(startsWith(e.message, kParsePrefix)) << what << ": " << e.message;
    return;
  }
  for (char32_t c : characters) {
    auto glyph = core::valueOf(font).glyph(std::uint32_t(c));
    if (!core::isError(glyph)) continue;
    EXPECT_EQ(core::errorOf(glyph).message, "the font's outline of a character cannot be read") << what;
  }
}

// A font that holds a composite glyph as well, so that damage reaches
// component records too.
Bytes richSmallFont() {
  FontSpec spec = smallFont();
  spec.glyphs.push_back(compositeGlyph({{kGlyphH, 10, 20}, {kGlyphO, 0, 0, 0.5}}));
  spec.advances.push_back(900);
  spec.characters.push_back({'g', kSmallGlyphs});
  return fontBytes(spec);
}

constexpr std::u32string_view kSmallText = U" HOgZ";
constexpr std::u32string_view kDejaVuText = U"Hag@é€\U0001F600";

// The tables of a font file, in directory order.
std::vector<Table> tablesOfFile(const Bytes& font) {
  std::vector<Table> tables;
  std::size_t count = std::size_t(font.at(4)) << 8 | font.at(5);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t record = 12 + 16 * i;
    std::size_t start = get32(font, record + 8);
    std::size_t length = get32(font, record + 12);
    tables.push_back({std::string(font.begin() + long(record), font.begin() + long(record) + 4),
                      Bytes(font.begin() + long(start), font.begin() + long(start + length))});
  }
  return tables;
}

// The font with the table of this tag moved last, so that cutting the file
// cuts that table alone.
struct TableLast {
  Bytes file;
  std::size_t record = 0;  // of the table in the directory
  std::size_t start = 0;
  std::size_t length = 0;

  TableLast(std::vector<Table> tables, const std::string& tag) {
    auto it = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.tag == tag; });
    EXPECT_NE(it, tables.end()) << tag;
    if (it == tables.end()) return;
    std::rotate(it, it + 1, tables.end());
    length = tables.back().bytes.size();
    file = assemble(tables);
    record = 12 + 16 * (tables.size() - 1);
    start = get32(file, record + 8);
  }

  // The file ending after the table's first `n` bytes, the directory saying
  // so: its reads run off the file's end.
  [[nodiscard]] Bytes cutAt(std::size_t n) const {
    Bytes cut(file.begin(), file.begin() + long(start + n));
    set32(cut, record + 12, std::uint32_t(n));
    return cut;
  }
};

const char* const kTablesRead[] = {"head", "maxp", "hhea", "hmtx", "cmap", "loca", "glyf"};

// Every length of the whole file, and every length of each table it reads.
TEST(FontDamage, SmallFontCutAtEveryLength) {
  const Bytes whole = richSmallFont();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    readWhatever(Bytes(whole.begin(), whole.begin() + long(n)), kSmallText, "cut at " + std::to_string(n));
  }
  const auto tables = tablesOfFile(whole);
  for (const char* tag : kTablesRead) {
    const TableLast font(tables, tag);
    for (std::size_t n = 0; n < font.length; ++n) {
      readWhatever(font.cutAt(n), kSmallText, std::string(tag) + " cut at " + std::to_string(n));
    }
  }
}

TEST(FontDamage, SmallFontWithEveryByteOverwritten) {
  const Bytes whole = richSmallFont();
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      Bytes bytes = whole;
      bytes[at] = value;
      readWhatever(std::move(bytes), kSmallText, "byte " + std::to_string(at) + " = " + std::to_string(value));
    }
  }
}

// A file cut inside its directory, and files cut inside each table the reader
// uses: every length through the table's first fields, then lengths spread
// over the rest.
TEST(FontDamage, DejaVuCutShortInEveryTable) {
  const Bytes whole = dejaVuBytes();
  for (std::size_t n = 0; n < 12 + 16 * 30 && n < whole.size(); ++n) {
    readWhatever(Bytes(whole.begin(), whole.begin() + long(n)), kDejaVuText, "cut at " + std::to_string(n));
  }
  const auto tables = tablesOfFile(whole);
  for (const char* tag : kTablesRead) {
    const TableLast font(tables, tag);
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < 56 && n < font.length; ++n) cuts.push_back(n);
    for (std::size_t k = 1; k <= 150; ++k) cuts.push_back(font.length * k / 151);
    for (std::size_t n : cuts) {
      readWhatever(font.cutAt(n), kDejaVuText, std::string(tag) + " cut at " + std::to_string(n));
    }
  }
}

// Random bytes written over the tables that the reader uses, a few at a time,
// from a fixed seed.
TEST(FontDamage, DejaVuWithRandomBytesInItsTables) {
  const Bytes whole = dejaVuBytes();
  std::size_t tables = std::size_t(whole[4]) << 8 | whole[5];
  struct Span {
    std::size_t start, length;
  };
  std::vector<Span> spans{{0, 12 + 16 * tables}};
  for (std::size_t i = 0; i < tables; ++i) {
    std::string tag(whole.begin() + long(12 + 16 * i), whole.begin() + long(12 + 16 * i + 4));
    if (tag == "head" || tag == "maxp" || tag == "hhea" || tag == "hmtx" || tag == "cmap" || tag == "loca") {
      spans.push_back({get32(whole, 12 + 16 * i + 8), get32(whole, 12 + 16 * i + 12)});
    }
    if (tag == "glyf") {
      // The glyphs of the sample text lie all over glyf; its first part holds
      // the basic Latin letters.
      spans.push_back({get32(whole, 12 + 16 * i + 8), 40000});
    }
  }
  std::mt19937 random(20240611);
  for (int round = 0; round < 1500; ++round) {
    Bytes bytes = whole;
    const Span& span = spans[random() % spans.size()];
    for (int k = 0; k < 4; ++k) {
      std::size_t at = span.start + random() % span.length;
      if (at < bytes.size()) bytes[at] = std::uint8_t(random());
    }
    readWhatever(std::move(bytes), kDejaVuText, "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace torv::kest::sketch
