// Reading a TrueType file into a Font: the table directory, the few header
// numbers the outlines need, the character map and the cap height. Every read
// is bounded by the file's end, not by the table it belongs to.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "text/font_bytes.hpp"
#include "text/font_data.hpp"
#include "torv/core/error.hpp"
#include "torv/core/platform.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using detail::FontBytes;

// Larger than any real font; keeps a hostile file from filling memory.
constexpr std::uint64_t kMostFontBytes = std::uint64_t(64) << 20;

// A table tag or file signature: four characters as one big-endian number.
constexpr std::uint32_t tagOf(std::string_view text) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

constexpr std::string_view kCffOutlines =
    "its outlines are PostScript (CFF), which is not read here - use a TrueType font (.ttf)";

core::Error unreadableFont(std::string_view reason,
                           core::SourceLocation where = core::SourceLocation::current()) {
  return refused("the font cannot be read: " + std::string(reason), where);
}

using TableMap = std::map<std::uint32_t, FontTable>;

// Where the font begins: 0, or the first font of a collection.
core::Result<std::uint64_t> fontStart(FontBytes& in) {
  if (in.size() < 4) return unreadableFont("it is too short to be a font");
  if (in.u32(0) != tagOf("ttcf")) return std::uint64_t(0);
  if (in.size() < 16) return unreadableFont("it is too short to be a font");
  std::uint64_t first = in.u32(12);
  if (!in.fits(first, 4)) return unreadableFont("it is too short to be a font");
  return first;
}

core::Result<bool> checkVersion(FontBytes& in, std::uint64_t start) {
  std::uint32_t version = in.u32(start);
  if (version == 0x00010000 || version == tagOf("true")) return true;
  if (version == tagOf("OTTO")) return unreadableFont(kCffOutlines);
  return unreadableFont("it is not a TrueType font");
}

// Later records of a tag replace earlier ones.
core::Result<TableMap> readTableDirectory(FontBytes& in, std::uint64_t start) {
  TableMap tables;
  std::uint32_t count = in.u16(start + 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t record = start + 12 + 16 * std::uint64_t(i);
    if (!in.fits(record, 16)) return unreadableFont("a table lies outside the file");
    FontTable table{in.u32(record + 8), in.u32(record + 12)};
    if (!in.fits(table.offset, table.length)) return unreadableFont("a table lies outside the file");
    tables[in.u32(record)] = table;
  }
  return tables;
}

core::Result<bool> checkTablesPresent(const TableMap& tables) {
  auto has = [&](std::string_view tag) { return tables.count(tagOf(tag)) != 0; };
  if (!has("glyf") || !has("loca")) {
    return unreadableFont(has("CFF ") ? kCffOutlines : std::string_view("it has no outlines"));
  }
  for (std::string_view tag : {"head", "maxp", "hhea", "cmap", "hmtx"}) {
    if (!has(tag)) return unreadableFont("a table it needs is missing");
  }
  return true;
}

// Units per em, loca format, glyph and metric counts.
core::Result<bool> readHeader(Font::Data& font, const TableMap& tables) {
  FontBytes in(font.bytes);
  std::uint64_t head = tables.at(tagOf("head")).offset;
  std::uint16_t unitsPerEm = in.u16(head + 18);
  font.longOffsets = in.i16(head + 50) != 0;
  font.glyphCount = in.u16(tables.at(tagOf("maxp")).offset + 4);
  font.metricCount = in.u16(tables.at(tagOf("hhea")).offset + 34);
  if (!in.sound() || unitsPerEm < 16 || font.glyphCount == 0) {
    return unreadableFont("its header is not a font's");
  }
  font.unitsPerEm = unitsPerEm;
  font.glyf = tables.at(tagOf("glyf"));
  font.loca = tables.at(tagOf("loca"));
  font.hmtx = tables.at(tagOf("hmtx"));
  std::uint64_t entries = std::uint64_t(font.glyphCount) + 1;
  if (font.loca.length < entries * (font.longOffsets ? 4 : 2)) {
    return unreadableFont("its index of glyphs is too short");
  }
  font.metricCount = std::uint32_t(std::min<std::uint64_t>(font.metricCount, font.hmtx.length / 4));
  return true;
}

// The top of "H": the highest outline point, off-curve ones included.
void measureCapHeight(Font::Data& font) {
  std::uint32_t glyph = detail::glyphIndexOf(font, 'H');
  if (glyph == 0) {
    font.capHeight = 0.7 * font.unitsPerEm;
    return;
  }
  auto contours = detail::glyphContours(font, glyph);
  if (!contours) return;
  double top = 0;
  for (const auto& contour : *contours) {
    for (const auto& p : contour) top = std::max(top, p.y);
  }
  font.capHeight = top > 0 ? top : 0.7 * font.unitsPerEm;
}

}  // namespace

core::Result<Font> Font::load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return refused("the font file cannot be opened: " + core::platform::pathText(path));
  // Read no more than one chunk past the limit: that is enough to refuse.
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  std::vector<std::uint8_t> bytes;
  // The size is only a hint that saves growing; the read decides.
  std::error_code unknown;
  if (auto size = std::filesystem::file_size(path, unknown); !unknown) {
    bytes.reserve(std::size_t(std::min<std::uintmax_t>(size, kMostFontBytes) + kChunk));
  }
  while (bytes.size() <= kMostFontBytes) {
    std::size_t had = bytes.size();
    bytes.resize(had + kChunk);
    file.read(reinterpret_cast<char*>(bytes.data() + had), std::streamsize(kChunk));
    bytes.resize(had + std::size_t(file.gcount()));
    if (!file) break;
  }
  // A folder opens on Linux but cannot be read.
  if (file.bad()) return refused("the font file cannot be opened: " + core::platform::pathText(path));
  if (bytes.size() > kMostFontBytes) {
    return refused("the font file is too large: " + core::platform::pathText(path));
  }
  return parse(std::move(bytes));
}

core::Result<Font> Font::parse(std::vector<std::uint8_t> bytes) {
  auto data = std::make_shared<Data>();
  data->bytes = std::move(bytes);
  FontBytes in(data->bytes);
  auto start = fontStart(in);
  if (core::isError(start)) return core::errorOf(start);
  if (auto v = checkVersion(in, core::valueOf(start)); core::isError(v)) return core::errorOf(v);
  auto tables = readTableDirectory(in, core::valueOf(start));
  if (core::isError(tables)) return core::errorOf(tables);
  const TableMap& found = core::valueOf(tables);
  if (auto r = checkTablesPresent(found); core::isError(r)) return core::errorOf(r);
  if (auto r = readHeader(*data, found); core::isError(r)) return core::errorOf(r);
  auto ranges = detail::readCharacterMap(data->bytes, found.at(tagOf("cmap")));
  if (core::isError(ranges)) return core::errorOf(ranges);
  data->ranges = std::move(core::valueOf(ranges));
  measureCapHeight(*data);
  Font font;
  font.data_ = std::move(data);
  return font;
}

double Font::capHeight() const noexcept { return data_ ? data_->capHeight : 700; }

double Font::unitsPerEm() const noexcept { return data_ ? data_->unitsPerEm : 1000; }

}  // namespace torv::kest::sketch
