/*
 * Copies a drawing's annotation records into new Python lists of dicts or tuples for the script
 * listings. Each function asks a drawing service for one kind of record, walks the records in the
 * order the service returns them, and copies their fields. Changing a result therefore touches
 * nothing in the file. A record's view comes from its anchor where it has one, and hole-table
 * coordinates pass through params::roundTo15Digits.
 */
#include "drawing_listings.hpp"

#include <pybind11/stl.h>

#include "torv/core/error.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// The view of an annotation: that of its first anchor, empty without one.
std::string firstAnchorView(const std::vector<drawing::Anchor>& anchors) {
  return anchors.empty() ? std::string() : anchors.front().view;
}

}  // namespace

py::list markList(const drawing::DrawingFile& file) {
  py::list marks;
  for (const auto& mark : drawing::marksOf(file)) {
    // Any kind other than MarkKind::centreline is reported as "centre_mark".
    const char* kind = mark.kind == drawing::MarkKind::centreline ? "centreline" : "centre_mark";
    // A mark with no anchors is listed with an empty view string, through firstAnchorView.
    marks.append(py::dict("id"_a = mark.id, "view"_a = firstAnchorView(mark.anchors), "kind"_a = kind,
                          "detached"_a = mark.detached));
  }
  return marks;
}

py::list holeNoteList(const drawing::DrawingFile& file) {
  py::list notes;
  for (const auto& note : drawing::holeNotesOf(file)) {
    notes.append(py::dict("id"_a = note.id, "view"_a = note.hole.view, "text"_a = note.text,
                          "detached"_a = note.detached));
  }
  return notes;
}

py::list holeTableList(const drawing::DrawingFile& file) {
  py::list tables;
  for (const auto& table : drawing::holeTablesOf(file)) {
    py::list rows;
    for (const auto& row : table.rows) {
      // Only x and y go through params::roundTo15Digits; tag and size are copied as they are.
      rows.append(py::make_tuple(row.tag, params::roundTo15Digits(row.x), params::roundTo15Digits(row.y), row.size));
    }
    tables.append(py::dict("id"_a = table.id, "view"_a = table.view, "rows"_a = rows));
  }
  return tables;
}

py::list symbolList(const drawing::DrawingFile& file) {
  py::list symbols;
  for (const auto& symbol : drawing::symbolsOf(file)) {
    const auto& description = symbol.description;
    py::object view = py::none();
    // A symbol without an anchor keeps None as its view, where a mark without one gets an empty
    // string.
    if (description.anchor) view = py::str(description.anchor->view);
    symbols.append(py::dict("id"_a = symbol.id, "kind"_a = drawing::symbolKindName(description.kind),
                            "view"_a = view, "text"_a = description.text, "detached"_a = symbol.detached));
  }
  return symbols;
}

py::list partsListList(const drawing::DrawingFile& file) {
  py::list lists;
  for (const auto& list : drawing::partsListsOf(file)) {
    py::list rows;
    // Each row's cells are cast to a Python list through pybind11/stl.h, and the header is cast
    // the same way below.
    for (const auto& row : list.rows) rows.append(py::cast(row.cells));
    lists.append(py::dict("id"_a = list.id, "view"_a = list.spec.view, "header"_a = py::cast(list.header),
                          "rows"_a = rows));
  }
  return lists;
}

py::list balloonList(const drawing::DrawingFile& file) {
  py::list balloons;
  for (const auto& balloon : drawing::balloonsOf(file)) {
    balloons.append(py::dict("id"_a = balloon.id, "view"_a = balloon.anchor.view, "item"_a = balloon.item,
                             "detached"_a = balloon.detached));
  }
  return balloons;
}

py::list revisionList(const drawing::DrawingFile& file) {
  py::list revisions;
  for (const auto& revision : drawing::revisionsOf(file)) {
    revisions.append(py::make_tuple(revision.letter, revision.description, revision.date, revision.approved));
  }
  return revisions;
}

py::dict titleFieldDict(const drawing::DrawingFile& file, const std::string& sheet) {
  const auto fields = drawing::titleFields(file, sheet);
  // fields is an optional. When it is empty, raiseScriptError stops the call here and no dict is
  // returned.
  if (!fields) raiseScriptError("The sheet " + core::quoted(sheet) + " has no title block.");
  py::dict values;  // a std::map walks its tags in ascending byte order
  for (const auto& [tag, value] : *fields) values[py::str(tag)] = value;
  return values;
}

}  // namespace torv::kest::script
