#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/sketch/outline.hpp"

namespace torv::kest::sketch {

// A TrueType font (a .ttf file, or the first font of a .ttc collection), read
// for the outlines of its letters and nothing else. Immutable once loaded:
// copies share the parsed file, also between threads. A default font holds no
// data and draws nothing.
class Font {
 public:
  // The parsed file; defined inside the module.
  struct Data;

  // The outline of one character in font units (y up, baseline at 0).
  struct Glyph {
    std::vector<std::vector<OutlinePiece>> loops;  // closed, in the font's contour order
    double advance = 0;
  };

  // Refused (code 1) when the file cannot be opened or is larger than 64 MiB,
  // and as parse refuses.
  [[nodiscard]] static core::Result<Font> load(const std::filesystem::path& path);
  // The whole font file; every refusal reads "the font cannot be read: " and why.
  [[nodiscard]] static core::Result<Font> parse(std::vector<std::uint8_t> bytes);

  // A character the font lacks gets the font's glyph for missing characters.
  [[nodiscard]] core::Result<Glyph> glyph(std::uint32_t codePoint) const;

  [[nodiscard]] bool empty() const noexcept { return !data_; }
  // The height of a capital letter in font units; 700 when there is no data.
  [[nodiscard]] double capHeight() const noexcept;
  // 1000 when there is no data.
  [[nodiscard]] double unitsPerEm() const noexcept;
  // Null when there is no data.
  [[nodiscard]] const Data* data() const noexcept { return data_.get(); }

 private:
  std::shared_ptr<const Data> data_;
};

// The file of a font given as a path to a regular file or by name ("arial",
// "Arial.ttf"), looked up in the system's font folders; nothing when no
// regular file matches.
[[nodiscard]] std::optional<std::filesystem::path> findFont(std::string_view name);

}  // namespace torv::kest::sketch
