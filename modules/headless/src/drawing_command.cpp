#include <ostream>
#include <string>
#include <utility>

#include "command_checks.hpp"
#include "command_support.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/headless/drawing_command.hpp"
#include "torv/headless/failure.hpp"

namespace torv::kest::headless {
namespace {

drawing::DrawingFile openDrawing(const std::string& word) {
  auto opened = drawing::DrawingFile::open(filePath(word));
  if (core::isError(opened)) throw Failure("The drawing cannot be opened: " + core::errorOf(opened).message + ".");
  return std::move(core::valueOf(opened));
}

// Shaded views keep their line work: shading needs the views' design files
// opened and rendered, which the drawing module cannot do yet. A view whose
// picture is missing never stops the PDF, so the document stays complete.
drawing::PdfOptions pdfOptions(const Options& options) {
  drawing::PdfOptions pdf;
  pdf.sheets = options.sheets;
  pdf.paint.black = true;
  return pdf;
}

int writePdf(const drawing::DrawingFile& file, const Options& options, std::ostream& out) {
  auto written = drawing::exportPdf(file, filePath(*options.output), pdfOptions(options));
  if (core::isError(written)) throw Failure("The PDF could not be written: " + core::errorOf(written).message + ".");
  const std::size_t pages = options.sheets.empty() ? file.sheets().size() : options.sheets.size();
  out << "Wrote " << pages << (pages == 1 ? " page" : " pages") << " to " << *options.output << "\n";
  return 0;
}

int writeDxf(const drawing::DrawingFile& file, const Options& options, std::ostream& out) {
  auto saved = file.save(filePath(*options.output));
  if (core::isError(saved)) throw Failure("The DXF could not be written: " + core::errorOf(saved).message + ".");
  out << "Wrote " << *options.output << "\n";
  return 0;
}

}  // namespace

int drawingCommand(const Options& options, std::ostream& out) {
  checkDrawingWords(options);
  // Opened before the output's kind is looked at, so an unreadable drawing
  // is what gets reported even when the output name is wrong too.
  const drawing::DrawingFile file = openDrawing(options.positional.front());
  if (drawingOutputKind(*options.output) == ".pdf") return writePdf(file, options, out);
  return writeDxf(file, options, out);
}

}  // namespace torv::kest::headless
