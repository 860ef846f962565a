#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace torv::kest::drawing {
class DrawingFile;
}

// A drawing's annotations as fresh Python values, one dict (or tuple) for
// each record in the order the drawing lists them; changing them changes
// nothing in the file.
namespace torv::kest::script {

// {id, view, kind ("centreline" or "centre_mark"), detached}
[[nodiscard]] pybind11::list markList(const drawing::DrawingFile& file);
// {id, view, text, detached}
[[nodiscard]] pybind11::list holeNoteList(const drawing::DrawingFile& file);
// {id, view, rows: [(tag, x, y, size)]}
[[nodiscard]] pybind11::list holeTableList(const drawing::DrawingFile& file);
// {id, kind, view (None without anchor), text, detached}
[[nodiscard]] pybind11::list symbolList(const drawing::DrawingFile& file);
// {id, view, header, rows}
[[nodiscard]] pybind11::list partsListList(const drawing::DrawingFile& file);
// {id, view, item, detached}
[[nodiscard]] pybind11::list balloonList(const drawing::DrawingFile& file);
// [(letter, description, date, approved)]
[[nodiscard]] pybind11::list revisionList(const drawing::DrawingFile& file);
// Tag to value in ascending byte order of the tag; refused when the sheet
// or its title block is missing.
[[nodiscard]] pybind11::dict titleFieldDict(const drawing::DrawingFile& file, const std::string& sheet);

}  // namespace torv::kest::script
