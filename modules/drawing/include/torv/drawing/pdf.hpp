#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/sheet_painter.hpp"

// Sheets published as one PDF 1.4 file, one page per sheet, written without
// a PDF library.
namespace torv::kest::drawing {

class DrawingFile;

// The painter of one PDF page: its content stream and its pictures.
// Coordinates arrive in sheet millimetres and are written in points.
class PageWriter final : public SheetPainter {
 public:
  struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string rgb;    // zlib-compressed samples, 3 bytes a pixel
    std::string alpha;  // zlib-compressed samples, 1 byte a pixel
  };

  std::string content = "1 J 1 j\n";  // rounded caps and joins
  std::vector<Image> images;
  // Some picture's samples could not be compressed; the page is unusable.
  bool compressionFailed = false;

  // Colour, width and dashes, written before every stroke.
  void setPen(const Pen& pen);

  void stroke(const std::vector<math::Vector2>& points, const Pen& pen) override;
  void fill(const std::vector<std::vector<math::Vector2>>& loops, std::uint32_t colour) override;
  void text(const TextRun& run) override;
  // A picture with no pixels, a pixel count other than width x height or a
  // corner that is not finite is not painted.
  void image(const ShadedPicture& picture) override;

 private:
  void point(math::Vector2 p, const char* op);
};

// Three decimals at most, trailing zeros and point dropped, "-0" as "0";
// NaN and infinities as "0".
[[nodiscard]] std::string pdfNumber(double value);
// "r g b <op>\n" with each component in 0 to 1; bits 24 to 31 ignored.
[[nodiscard]] std::string pdfColour(std::uint32_t colour, std::string_view op);
// The bytes of a literal string without its parentheses, in WinAnsi: what
// that encoding lacks becomes "?".
[[nodiscard]] std::string pdfText(std::string_view text);
// The zlib stream at level 6; empty when compression fails.
[[nodiscard]] std::string deflated(std::string_view bytes);

struct PdfOptions {
  std::vector<std::string> sheets;  // in page order; empty: every sheet
  PaintOptions paint{true, {}};
  std::string title;  // exportPdf takes the file's stem when empty
};

// The whole file in memory.
[[nodiscard]] core::Result<std::string> pdfOf(const DrawingFile& file, const PdfOptions& options);
// Built whole in memory first, so a failure leaves no file behind.
[[nodiscard]] core::Result<bool> exportPdf(const DrawingFile& file, const std::filesystem::path& path,
                                           PdfOptions options);

}  // namespace torv::kest::drawing
