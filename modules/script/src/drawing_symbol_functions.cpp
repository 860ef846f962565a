/*
 * Builds the four kinds of drawing symbol for the script functions. Each function hands
 * addDrawingSymbol a lambda that fills a drawing::SymbolSpec from the call's arguments and the
 * opened file. The anchored kinds take their anchor and offset from symbolAnchorFrom, which reads
 * the view's curve at `on` and the sheet point `at`. The lambda captures the arguments by
 * reference, so it must be run before the call returns.
 */
#include <pybind11/stl.h>

#include "conversions.hpp"
#include "drawing_annotations.hpp"
#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "torv/drawing/symbols.hpp"

// Notes, feature control frames, datum identifiers and surface texture
// symbols, each added through the shared open, describe, add and save.
namespace torv::kest::script {

namespace py = pybind11;

std::int64_t addNoteTo(const std::string& path, const std::string& text, const py::object& at,
                       const py::object& view, const py::object& on, const std::string& sheet) {
  // Unless both view and on are given, the note is free on the named sheet, at the sheet point
  // `at`, with no anchor.
  return addDrawingSymbol(path, [&](drawing::SymbolSpec& note, const drawing::DrawingFile& file) {
    note.kind = drawing::SymbolKind::note;
    note.text = text;
    if (view.is_none() || on.is_none()) {
      note.sheet = sheet;
      note.place = sheetPointArg(at, "Where the note goes");
      return;
    }
    // view is read through str(), so a name that is not a string is used in its string form. The
    // note's text is kept either way.
    symbolAnchorFrom(file, note, py::str(view).cast<std::string>(), on, at);
  });
}

std::int64_t addToleranceFrameTo(const std::string& path, const std::string& view, const py::object& on,
                                 const py::object& at, const std::string& characteristic,
                                 const std::string& tolerance, bool diameter, const std::string& modifier,
                                 const std::vector<std::string>& datums) {
  return addDrawingSymbol(path, [&](drawing::SymbolSpec& frame, const drawing::DrawingFile& file) {
    frame.kind = drawing::SymbolKind::tolerance;
    // Anchoring comes first: when `on` lies farther than anchorReach from every curve of the view,
    // the call ends before the other fields are set.
    symbolAnchorFrom(file, frame, view, on, at);
    frame.characteristic = characteristic;
    frame.tolerance = tolerance;
    frame.diameter = diameter;
    frame.modifier = modifier;
    frame.datums = datums;
  });
}

std::int64_t addDatumTo(const std::string& path, const std::string& view, const py::object& on, const py::object& at,
                        const std::string& letter) {
  return addDrawingSymbol(path, [&](drawing::SymbolSpec& datum, const drawing::DrawingFile& file) {
    datum.kind = drawing::SymbolKind::datum;
    symbolAnchorFrom(file, datum, view, on, at);
    datum.text = letter;
  });
}

std::int64_t addSurfaceTextureTo(const std::string& path, const std::string& view, const py::object& on,
                                 const py::object& at, const std::string& value, const std::string& removal) {
  return addDrawingSymbol(path, [&](drawing::SymbolSpec& texture, const drawing::DrawingFile& file) {
    texture.kind = drawing::SymbolKind::surfaceTexture;
    symbolAnchorFrom(file, texture, view, on, at);
    texture.text = value;
    texture.removal = removal;
  });
}

// The names come back as a std::vector<std::string>, converted to a Python list.
std::vector<std::string> toleranceCharacteristics() { return drawing::characteristicNames(); }

}  // namespace torv::kest::script
