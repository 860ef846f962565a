/*
 * Builds a complete PDF file from sheets of a drawing. Objects 1–4 are fixed: catalog, page tree,
 * Helvetica font and info. They are filled in last, because the page tree needs every page's
 * number. After them, each sheet adds its page dictionary, its content stream and two objects per
 * image. Object numbers are position plus one in objects, and assembled writes them in that order
 * with a cross-reference table of byte offsets. pdfOf turns exceptions into errors, and exportPdf
 * writes the result to a file.
 */
#include <cstdio>
#include <exception>
#include <system_error>

#include "torv/core/platform.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"

namespace torv::kest::drawing {
namespace {

constexpr double kPdfPointsPerMm = 72.0 / 25.4;

// n is the object count before this page is added. So the page is object n+1, its content is n+2,
// and image i takes n+3+2i, with its mask at n+4+2i. For the first page n is 4: page 5, content 6,
// /Im1 object 7, mask 8.
std::string pageBody(math::Vector2 size, std::size_t n, const PageWriter& page) {
  std::string resources;
  if (!page.images.empty()) {
    resources = " /XObject << ";
    for (std::size_t i = 0; i < page.images.size(); ++i) {
      resources += "/Im" + std::to_string(i + 1) + ' ' + std::to_string(n + 3 + 2 * i) + " 0 R ";
    }
    resources += ">>";
  }
  return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pdfNumber(size.x * kPdfPointsPerMm) + ' ' +
         pdfNumber(size.y * kPdfPointsPerMm) + "] /Resources << /Font << /F1 3 0 R >>" + resources +
         " >> /Contents " + std::to_string(n + 2) + " 0 R >>";
}

// Length counts only data. Image streams get a line end before endstream, while content streams
// end right after their data.
std::string streamBody(std::string dictionary, const std::string& data, bool lineBeforeEnd) {
  dictionary += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
  dictionary += data;
  dictionary += lineBeforeEnd ? "\nendstream" : "endstream";
  return dictionary;
}

// The colour object names the very next object, n+4+2i, as its soft mask, matching the order the
// two are pushed in.
void appendImages(std::vector<std::string>& objects, std::size_t n, const PageWriter& page) {
  for (std::size_t i = 0; i < page.images.size(); ++i) {
    const PageWriter::Image& image = page.images[i];
    const std::string d = " /Width " + std::to_string(image.width) + " /Height " + std::to_string(image.height) +
                          " /BitsPerComponent 8 /Filter /FlateDecode";
    objects.push_back(streamBody("<< /Type /XObject /Subtype /Image" + d + " /ColorSpace /DeviceRGB /SMask " +
                                     std::to_string(n + 4 + 2 * i) + " 0 R",
                                 image.rgb, true));
    objects.push_back(streamBody("<< /Type /XObject /Subtype /Image" + d + " /ColorSpace /DeviceGray", image.alpha,
                                 true));
  }
}

// The second header line carries bytes above 127, the usual sign that the file holds binary data.
// Each offset is taken just before "k 0 obj". Every xref entry is exactly 20 bytes, and entry 0
// heads the free list. Size counts the objects plus that entry, and startxref gives the byte
// offset of "xref".
std::string assembled(const std::vector<std::string>& objects) {
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  offsets.reserve(objects.size());
  for (std::size_t k = 0; k < objects.size(); ++k) {
    offsets.push_back(file.size());
    file += std::to_string(k + 1) + " 0 obj\n";
    file += objects[k];
    file += "\nendobj\n";
  }
  const std::size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (std::size_t offset : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// Sheets come from options, or from every sheet of the file when none are named. The first sheet
// that fails to paint, or whose pictures fail to compress, aborts the whole file.
core::Result<std::string> pdfOfPages(const DrawingFile& file, const PdfOptions& options) {
  std::vector<std::string> names = options.sheets;
  if (names.empty()) {
    for (const SheetInfo& sheet : file.sheets()) names.push_back(sheet.name);
  }
  if (names.empty()) return core::refused("the drawing has no sheet to print");
  std::vector<std::string> objects(4);
  std::string kids;
  for (const std::string& name : names) {
    PageWriter page;
    auto size = paintSheet(file, name, page, options.paint);
    if (core::isError(size)) return core::errorOf(size);
    if (page.compressionFailed) {
      return core::Error(core::code::writeFailed, "a shaded picture could not be compressed");
    }
    const std::size_t n = objects.size();
    objects.push_back(pageBody(core::valueOf(size), n, page));
    objects.push_back(streamBody("<<", page.content, false));
    appendImages(objects, n, page);
    // Each page's own number, n+1, joins the Kids array in the order the sheets were named.
    kids += std::to_string(n + 1) + " 0 R ";
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(names.size()) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  // The title goes through pdfText, so parentheses and backslashes in it are escaped.
  objects[3] = "<< /Producer (Quorvane) /Title (" + pdfText(options.title) + ") >>";
  return assembled(objects);
}

core::Error pdfFailure(const char* what) {
  return core::Error(core::code::writeFailed, std::string("the PDF could not be made: ") + what);
}

}  // namespace

// Any exception from painting or assembling, such as an allocation failure, becomes a writeFailed
// error instead of leaving the function.
core::Result<std::string> pdfOf(const DrawingFile& file, const PdfOptions& options) {
  try {
    return pdfOfPages(file, options);
  } catch (const std::exception& e) {
    return pdfFailure(e.what());
  } catch (...) {
    return pdfFailure("an unknown failure");
  }
}

// An empty title defaults to the file name without its extension. Only a failure at the move step
// adds the system's message for the error code. Other write failures report just the target.
core::Result<bool> exportPdf(const DrawingFile& file, const std::filesystem::path& path, PdfOptions options) {
  try {
    if (options.title.empty()) {
      const auto stem = path.filename().stem().u8string();
      options.title.assign(stem.begin(), stem.end());
    }
    auto text = pdfOf(file, options);
    if (core::isError(text)) return core::errorOf(text);
    const std::string target = core::quoted(path.u8string().empty() ? std::string() : path.string());
    const auto failure = core::platform::replaceWhole(path, core::valueOf(text), ".part");
    if (!failure) return true;
    if (failure->step == core::platform::WriteFailure::move) {
      return core::Error(core::code::writeFailed,
                         target + " cannot be written: " + std::generic_category().message(failure->error));
    }
    return core::Error(core::code::writeFailed, target + " cannot be written");
  } catch (const std::exception& e) {
    return pdfFailure(e.what());
  }
}

}  // namespace torv::kest::drawing
