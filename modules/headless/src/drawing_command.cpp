#include <ostream>
#include <string>
#include <utility>

#include "command_checks.hpp"
#include "command_support.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/view_updates.hpp"
#include "torv/headless/drawing_command.hpp"
#include "torv/headless/failure.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

constexpr int kShadingResolution = 8;

drawing::DrawingFile openDrawing(const std::string& word) {
  auto opened = drawing::DrawingFile::open(filePath(word));
  if (core::isError(opened)) throw Failure("The drawing cannot be opened: " + core::errorOf(opened).message + ".");
  return std::move(core::valueOf(opened));
}

// Shaded views are painted from the design files found beside the drawing,
// each opened once for the whole document. A view whose design is missing
// or will not open keeps its line work and never stops the PDF.
drawing::PdfOptions pdfOptions(const Options& options) {
  drawing::PdfOptions pdf;
  pdf.sheets = options.sheets;
  pdf.paint.black = true;
  pdf.paint.shading =
      drawing::shadingFromFiles(filePath(options.positional.front()), model::featureRegistry(), {}, kShadingResolution);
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
