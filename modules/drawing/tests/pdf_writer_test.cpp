/*
 * Tests whole-document PDF output, through pdfOf, which returns the bytes, and exportPdf, which
 * writes a file. Drawings come from paintDrawing, often with their layouts emptied so that only
 * what a test adds is printed. expectConsistentXref checks every output's cross-reference table
 * against the bytes. The last test also runs qpdf and poppler's tools when the machine has them,
 * and inspects the rendered page with stb_image.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pdf_tools.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;

// Creates a randomly named folder under the system temp directory. The destructor removes it with
// everything inside, ignoring errors so that it never throws.
class PaintTempFolder {
 public:
  PaintTempFolder() {
    path_ = fs::temp_directory_path() / ("torv_paint_pdf_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~PaintTempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// std::get throws if create failed, after the EXPECT has reported it.
DrawingFile paintDrawing(const std::vector<SheetSpec>& specs) {
  auto made = DrawingFile::create(Standard::iso, specs);
  EXPECT_FALSE(core::isError(made));
  return std::move(std::get<DrawingFile>(made));
}

// Removes the front entity until none are left, which clears the sheet's default content.
void emptyLayout(DrawingFile& file, const std::string& sheet) {
  auto* layout = file.drawing().layouts.findByName(sheet);
  while (!layout->entities().empty()) (void)layout->remove(layout->entities().front()->id);
}

// Unwraps a Result: on error it reports the message and gives empty bytes.
std::string paintPdfBytes(const core::Result<std::string>& result) {
  EXPECT_FALSE(core::isError(result)) << (core::isError(result) ? core::errorOf(result).message : "");
  return core::isError(result) ? std::string() : core::valueOf(result);
}

std::string paintReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every object k starts at its recorded offset and startxref points at the table.
void expectConsistentXref(const std::string& pdf) {
  // rfind finds the last "startxref". The xref offset is the number after its 10 characters.
  const auto start = pdf.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t xref = std::stoul(pdf.substr(start + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::istringstream table(pdf.substr(xref + 5));
  std::size_t first = 0, count = 0;
  // The subsection header gives the first object and the entry count. ignore skips the newline
  // that follows.
  table >> first >> count;
  table.ignore(1);
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "0000000000 65535 f ");
  for (std::size_t k = 1; k < count; ++k) {
    std::getline(table, line);
    // Entries are 20 bytes each. getline drops the newline, which leaves 19.
    ASSERT_EQ(line.size(), 19u);
    const std::size_t offset = std::stoul(line.substr(0, 10));
    // Object k's header "k 0 obj\n" is its digits plus 7 bytes.
    EXPECT_EQ(pdf.compare(offset, std::to_string(k).size() + 7, std::to_string(k) + " 0 obj\n"), 0) << k;
  }
}

TEST(PaintPdf, AnEmptySheetGivesSixObjects) {
  DrawingFile file = paintDrawing({{"Sheet1", "A4", false}});
  emptyLayout(file, "Sheet1");
  // With no entities, the content stream holds only the writer's first line, hence /Length 8.
  const std::string pdf = paintPdfBytes(pdfOf(file, {}));
  ASSERT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // Catalog, page tree, Helvetica font, info, page and content. A4 is 210 by 297 mm, which is
  // 595.276 by 841.89 points. /Size 7 counts the six objects plus free entry 0.
  const char* expected[] = {
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
      "2 0 obj\n<< /Type /Pages /Kids [5 0 R ] /Count 1 >>\nendobj\n",
      "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n",
      "4 0 obj\n<< /Producer (Quorvane) /Title () >>\nendobj\n",
      "5 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 6 0 R >>\nendobj\n",
      "6 0 obj\n<< /Length 8 >>\nstream\n1 J 1 j\nendstream\nendobj\n",
      "trailer\n<< /Size 7 /Root 1 0 R /Info 4 0 R >>\nstartxref\n",
  };
  for (const char* part : expected) EXPECT_NE(pdf.find(part), std::string::npos) << part;
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  expectConsistentXref(pdf);
}

TEST(PaintPdf, ShadedViewsBecomeImagesWithSoftMasks) {
  DrawingFile file = paintDrawing({{"Sheet1", "A4", false}, {"Sheet2", "ANSI A", false}});
  emptyLayout(file, "Sheet1");
  emptyLayout(file, "Sheet2");
  auto* layout = file.drawing().layouts.findByName("Sheet1");
  // A block reference carrying a view record styled "shaded". Its name "Front" is what the shading
  // callback sees.
  auto* reference = layout->add(std::make_unique<engine::BlockReferenceEntity>());
  ViewLink link;
  link.definition = R"({"toEye": [0, -1, 0], "up": [0, 0, 1], "style": "shaded"})";
  auto record = detail::viewRecord(link);
  record.fields["name"] = std::string("Front");
  detail::writeAppRecord(file.drawing(), *reference, record);
  PdfOptions options;
  // Called for each shaded view to supply its picture.
  options.paint.shading = [](const PlacedView& view) -> std::optional<ShadedPicture> {
    EXPECT_EQ(view.name, "Front");
    return ShadedPicture{2, 1, {0xFFFF0000, 0x80000000}, {10, 20}, {30, 30}};
  };
  const std::string pdf = paintPdfBytes(pdfOf(file, options));
  // Objects 7 and 8 are the image and its soft mask, so the second page takes 9 and its contents
  // 10. ANSI A is 612 by 792 points.
  EXPECT_NE(pdf.find("/Kids [5 0 R 9 0 R ] /Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 7 0 R >> >> /Contents 6 0 R"),
            std::string::npos);
  EXPECT_NE(pdf.find("7 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                     "/Filter /FlateDecode /ColorSpace /DeviceRGB /SMask 8 0 R /Length "),
            std::string::npos);
  EXPECT_NE(pdf.find("8 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                     "/Filter /FlateDecode /ColorSpace /DeviceGray /Length "),
            std::string::npos);
  EXPECT_NE(pdf.find("9 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                     "/F1 3 0 R >> >> /Contents 10 0 R >>"),
            std::string::npos);
  expectConsistentXref(pdf);
}

TEST(PaintPdf, FailuresNameTheSheetAndWriteNothing) {
  PaintTempFolder folder;
  DrawingFile file = paintDrawing({{"Sheet1", "A4", false}});
  PdfOptions options;
  // One known sheet and one unknown. The error names the unknown sheet, and the folder stays
  // empty.
  options.sheets = {"Sheet1", "Nope"};
  const fs::path target = folder.path() / "out.pdf";
  auto result = exportPdf(file, target, options);
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).code, 1);
  EXPECT_EQ(core::errorOf(result).message, "the drawing has no sheet \"Nope\"");
  EXPECT_TRUE(fs::is_empty(folder.path()));

  // A default DrawingFile has no sheets.
  DrawingFile none;
  auto empty = pdfOf(none, {});
  ASSERT_TRUE(core::isError(empty));
  EXPECT_EQ(core::errorOf(empty).code, 1);
  EXPECT_EQ(core::errorOf(empty).message, "the drawing has no sheet to print");

  // The parent folder does not exist, which gives error code 6.
  const fs::path unwritable = folder.path() / "missing" / "out.pdf";
  auto failed = exportPdf(file, unwritable, {});
  ASSERT_TRUE(core::isError(failed));
  EXPECT_EQ(core::errorOf(failed).code, 6);
  EXPECT_EQ(core::errorOf(failed).message, "\"" + unwritable.string() + "\" cannot be written");
}

TEST(PaintPdf, TitlesComeFromTheFileNameAndAreEscaped) {
  PaintTempFolder folder;
  DrawingFile file = paintDrawing({{"Sheet1", "A4", false}});
  // Without options.title, the title is the file name without its extension.
  ASSERT_FALSE(core::isError(exportPdf(file, folder.path() / "Bracket.pdf", {})));
  EXPECT_NE(paintReadFile(folder.path() / "Bracket.pdf").find("/Title (Bracket)"), std::string::npos);
  PdfOptions options;
  options.title = "a (b)";
  // Parentheses in the title are escaped, and a sheet listed twice is printed twice.
  options.sheets = {"Sheet1", "Sheet1"};
  const std::string pdf = paintPdfBytes(pdfOf(file, options));
  EXPECT_NE(pdf.find("/Title (a \\(b\\))"), std::string::npos);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
}

TEST(PaintPdf, AnA3SheetPassesTheCheckersAndRenders) {
  PaintTempFolder folder;
  DrawingFile file = paintDrawing({{"Sheet1", "A3", true}});
  auto* layout = file.drawing().layouts.findByName("Sheet1");
  // "%%c" becomes the diameter sign, which pdftotext later reads back before "20 (x)".
  layout->add(std::make_unique<engine::TextEntity>(math::Vector2{100, 100}, 5, 0, "%%c20 (x)"));
  const fs::path target = folder.path() / "Sheets.pdf";
  ASSERT_FALSE(core::isError(exportPdf(file, target, {})));
  const std::string pdf = paintReadFile(target);
  // A3 landscape is 420 by 297 mm. The frame runs from 20, 10 mm (56.693, 28.346) to 410, 287 mm
  // (1162.205, 813.543), drawn at 0.25 mm (0.709 w).
  EXPECT_NE(pdf.find("/MediaBox [0 0 1190.551 841.89]"), std::string::npos);
  EXPECT_NE(pdf.find("<< /Producer (Quorvane) /Title (Sheets) >>"), std::string::npos);
  EXPECT_NE(pdf.find("stream\n1 J 1 j\n"), std::string::npos);
  for (const char* line : {"\n0.709 w [] 0 d\n", "\n56.693 28.346 m\n", "\n1162.205 813.543 l\n"}) {
    EXPECT_NE(pdf.find(line), std::string::npos) << line;
  }
  expectConsistentXref(pdf);
  // No ".part" file is left beside the output after a successful export.
  EXPECT_FALSE(fs::exists(folder.path() / "Sheets.pdf.part"));

  // Without the tools, the remaining checks are skipped, and the checks above still count.
  if (!testing::pdfToolPresent("qpdf") || !testing::pdfToolPresent("pdftotext") || !testing::pdfToolPresent("pdftoppm")) {
    GTEST_SKIP() << "qpdf and poppler-utils are not installed (scripts/setup installs them)";
  }
  const std::string quoted = "'" + target.string() + "'";
  EXPECT_NE(testing::commandOutput("qpdf --check " + quoted).find("No syntax or stream encoding errors found"), std::string::npos);
  EXPECT_NE(testing::commandOutput("pdftotext " + quoted + " -").find("\xC3\x98" "20 (x)"), std::string::npos);
  const fs::path prefix = folder.path() / "page";
  // At 25.4 dpi one pixel is one millimetre, so the page renders at about 420 by 297 pixels.
  testing::commandOutput("pdftoppm -r 25.4 -png -singlefile " + quoted + " '" + prefix.string() + "'");
  int width = 0, height = 0, channels = 0;
  // Loaded as a single grey channel, so each pixel is one byte.
  unsigned char* pixels = stbi_load((prefix.string() + ".png").c_str(), &width, &height, &channels, 1);
  ASSERT_NE(pixels, nullptr);
  EXPECT_NEAR(width, 420, 1);
  EXPECT_NEAR(height, 297, 1);
  // The frame's verticals: dark pixels in columns 19 to 21 and 409 to 411 at mid height.
  const auto darkNear = [&](int column) {
    for (int x = column - 1; x <= column + 1; ++x) {
      if (pixels[(height / 2) * width + x] < 128) return true;
    }
    return false;
  };
  EXPECT_TRUE(darkNear(20));
  EXPECT_TRUE(darkNear(410));
  // The middle of the sheet has no dark line.
  EXPECT_FALSE(darkNear(200));
  stbi_image_free(pixels);
}

}  // namespace
}  // namespace torv::kest::drawing
