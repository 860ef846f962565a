/*
 * Registers the module's drawing functions on a pybind11 module. Each m.def binds a Python name to
 * a C++ function, names its keyword arguments with their defaults, and gives its help text. The
 * bound functions do the work; defineDrawingFunctions only names, defaults and documents them, so
 * it must run on the module before a script can call any of them. pybind11/stl.h is included first
 * so that std::vector and std::string arguments, defaults and results cross to and from Python
 * lists and str.
 */
#include <pybind11/stl.h>

#include "drawing_annotations.hpp"
#include "drawing_file_functions.hpp"
#include "member_tables.hpp"
#include "torv/script/script_error.hpp"

// The module's drawing functions, in their order after Design. Each works
// on a drawing file named by its path; their work arrives with the drawing
// services and the drawing symbols.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

// Called on the module being built. A second def under a name already defined adds an overload to
// it in pybind11; it does not replace the first.
void defineDrawingFunctions(py::module_& m) {
  // sheets defaults to a one-item list holding "A3", converted to a Python list when this def
  // runs, because newDrawing takes a pybind11 list. template defaults to None and reaches
  // newDrawing as a plain object that it can test with is_none.
  m.def("new_drawing", &newDrawing,
      "path"_a, "sheets"_a = std::vector<std::string>{"A3"}, "standard"_a = "iso", "template"_a = py::none(), "title_block"_a = true,
      "A new drawing file (.dwg, .dxf, .dwt or .kxcad) of these sheets - each a size (\"A3\", \"ANSI "
      "B\", \"420 x 297\") or {size, name, landscape} - to a drafting standard (iso, asme), or from a "
      "template file (its sheets, then these); each sheet with a title block (title_block=False: "
      "none). Returns its sheets.");
  m.def("drawing_sheets", &drawingSheets,
      "path"_a,
      "The sheets of a drawing file: {name, size, width, height, landscape, standard}.");
  // size defaults to "A3", name to the empty string and landscape to true. addDrawingSheet decides
  // what an empty name becomes.
  m.def("add_sheet", &addDrawingSheet,
      "path"_a, "size"_a = "A3", "name"_a = "", "landscape"_a = true,
      "One more sheet in a drawing file, saved. Returns its sheets.");
  m.def("drawing_views", &drawingViews,
      "path"_a,
      "The views on a drawing's sheets: {name, sheet, kind, parent, at, scale, style, to_eye, size "
      "(true size), design, design_id}; a section also {label, section (full, half, offset, aligned)}, "
      "a detail its label; every view cropped, breaks, break_outs.");
  // search_paths defaults to an empty list, and drawingStatus receives it as an empty
  // std::vector<std::string>.
  m.def("drawing_status", &drawingStatus,
      "path"_a, "search_paths"_a = std::vector<std::string>{},
      "Each view of a drawing and its state: up_to_date, out_of_date (its design's file has changed "
      "since), unlinked (the file cannot be found: the view shows what it last drew), other_design "
      "(the file found is another design). {name, state, design}.");
  // everything defaults to false and search_paths to an empty list. Both go to updateDrawingFile
  // as they are, with the path.
  m.def("update_drawing", &updateDrawingFile,
      "path"_a, "everything"_a = false, "search_paths"_a = std::vector<std::string>{},
      "A drawing's views computed again from their designs' files: those out of date, or every one "
      "found. Unlinked views are left as they are. The drawing is saved when a view changed. Returns "
      "{updated: [names], left: [{name, state, design}], failed: [(name, why)]}.");
  // policy defaults to None so that a call with only a path is accepted. drawingUpdatePolicy
  // receives it as a plain object and returns the policy as a string.
  m.def("drawing_update_policy", &drawingUpdatePolicy,
      "path"_a, "policy"_a = py::none(),
      "When a drawing's views are brought up to date: \"request\", \"open\" (the default) or "
      "\"automatic\". Given: set and saved. Returns it.");
  // tolerance and inspection default to None and text to the empty string. path, view, kind,
  // points and place have no default and must always be given.
  m.def("add_dimension", &addDimensionTo,
      "path"_a, "view"_a, "kind"_a, "points"_a, "place"_a, "tolerance"_a = py::none(),
      "inspection"_a = py::none(), "text"_a = "",
      "A dimension on a view, attached to its curves by name: kind horizontal, vertical, aligned (two "
      "points: the curves' ends or round curves' centres nearest them), radius, diameter (a point on "
      "an arc or circle), angular (a point on each of two lines), ordinate_x, ordinate_y (the datum, "
      "then the feature); place=(x, y) where its line or text goes - all in sheet mm. Its value is the "
      "model's size whatever the view's scale. tolerance={deviation: (0.1, -0.05)} | {limits: (...)} | "
      "{symmetric: 0.02} | {fit: \"H7\"}; inspection={label, rate, angular}; text= written instead "
      "(\"<>\" is the value). The drawing is saved. Returns its id.");
  // kind defaults to "horizontal", baseline to false and spacing to 7.0 mm, so a call with only
  // path, view, points and place makes a horizontal chain.
  m.def("chain_dimensions", &chainDimensionsTo,
      "path"_a, "view"_a, "points"_a, "place"_a, "kind"_a = "horizontal", "baseline"_a = false, "spacing"_a = 7.0,
      "Dimensions between each point and the next (a chain), or from the first to each other "
      "(baseline=True, each line spacing mm further out). The drawing is saved. Returns their ids.");
  m.def("dimensions", &dimensionsOfDrawing,
      "path"_a,
      "A drawing's dimensions: {id, view, kind, value (the model's size, mm or radians), text (as "
      "drawn), detached (its curve is gone: kept, in magenta)}.");
  m.def("reattach_dimension", &reattachDimensionIn,
      "path"_a, "id"_a, "points"_a,
      "A dimension attached again to the curves at these sheet points (on its view). The drawing is "
      "saved.");
  m.def("remove_dimension", &removeDimensionFrom,
      "path"_a, "id"_a,
      "A dimension deleted. The drawing is saved.");
  // centrelines defaults to true, so a call with only path and view adds both centre marks and
  // centrelines.
  m.def("add_centre_marks", &addCentreMarksTo,
      "path"_a, "view"_a, "centrelines"_a = true,
      "A centre mark on every circle and arc of half a turn or more of the view, and "
      "(centrelines=True) a centreline between every cylinder's or cone's two outlines seen side on, "
      "that have none yet. The drawing is saved. Returns (marks added, centrelines added).");
  m.def("add_centreline", &addCentrelineTo,
      "path"_a, "view"_a, "points"_a,
      "A centreline through the centres of the two round curves at these sheet points (holes in a "
      "row). The drawing is saved. Returns its id.");
  m.def("marks", &marksOfDrawing,
      "path"_a,
      "A drawing's centre marks and centrelines: {id, view, kind, detached}.");
  // moveDrawingView declares `at` as a pybind11 sequence. pybind11's argument matching therefore
  // refuses a non-sequence with a type error before the function runs.
  m.def("move_view", &moveDrawingView,
      "path"_a, "view"_a, "at"_a,
      "A view moved to `at` on its sheet (mm): its caption, marks and the annotations on it go with "
      "it. The drawing is saved.");
  m.def("remove_mark", &removeMarkFrom,
      "path"_a, "id"_a,
      "A centre mark or centreline deleted. The drawing is saved.");
  m.def("hole_notes", &holeNotesOfDrawing,
      "path"_a,
      "A drawing's hole notes: {id, view, text (MText: \\P between lines), detached}.");
  m.def("hole_tables", &holeTablesOfDrawing,
      "path"_a,
      "A drawing's hole tables: {id, view, rows: [(tag, x, y, size)]}.");
  // view and on both default to None. addNoteTo places a free note on the sheet (default "Sheet1")
  // unless both are given.
  m.def("add_note", &addNoteTo,
      "path"_a, "text"_a, "at"_a, "view"_a = py::none(), "on"_a = py::none(), "sheet"_a = "Sheet1",
      "A note: with view= and on=(x, y) a leader from that point of the view's curve to the text at "
      "at; else the text at at on sheet. \\P breaks a line. The drawing is saved. Returns its id.");
  // diameter defaults to false, modifier to the empty string and datums to an empty list. view,
  // on, at, characteristic and tolerance must always be given.
  m.def("add_tolerance_frame", &addToleranceFrameTo,
      "path"_a, "view"_a, "on"_a, "at"_a, "characteristic"_a, "tolerance"_a, "diameter"_a = false,
      "modifier"_a = "", "datums"_a = std::vector<std::string>{},
      "A geometric tolerance frame (the platform's TOLERANCE) at at, its leader to the view's curve at "
      "on: characteristic position, flatness, perpendicularity, ... "
      "(quorvane.tolerance_characteristics()), tolerance \"0.05\", diameter=True for a cylindrical "
      "zone, modifier \"M\" or \"L\", up to three datums. The drawing is saved. Returns its id.");
  // Takes no arguments. The std::vector of names it returns becomes a new Python list on each
  // call.
  m.def("tolerance_characteristics", &toleranceCharacteristics,
      "The geometric characteristics a tolerance frame takes.");
  m.def("add_datum", &addDatumTo,
      "path"_a, "view"_a, "on"_a, "at"_a, "letter"_a,
      "A datum identifier: the letter in a box at at, its triangle on the view's curve at on. The "
      "drawing is saved. Returns its id.");
  // at defaults to None, which symbolAnchorFrom turns into a zero offset from the anchor. value
  // defaults to empty and removal to "required".
  m.def("add_surface_texture", &addSurfaceTextureTo,
      "path"_a, "view"_a, "on"_a, "at"_a = py::none(), "value"_a = "", "removal"_a = "required",
      "A surface texture symbol (ISO 1302) standing on the view's curve at on (or at at, with a leader "
      "to it): value \"Ra 1.6\" over its long leg, removal \"required\" (a bar), \"prohibited\" (a "
      "circle) or \"any\". The drawing is saved. Returns its id.");
  m.def("symbols", &symbolsOfDrawing,
      "path"_a,
      "A drawing's notes and symbols: {id, kind (note, tolerance, datum, surface_texture), view, text, "
      "detached}.");
  m.def("remove_symbol", &removeSymbolFrom,
      "path"_a, "id"_a,
      "A note or symbol deleted. The drawing is saved.");
  m.def("parts_lists", &partsListsOfDrawing,
      "path"_a,
      "A drawing's parts lists: {id, view, header, rows (each the cells as shown)}.");
  m.def("balloons", &balloonsOfDrawing,
      "path"_a,
      "A drawing's balloons: {id, view, item, detached}.");
  // sheet defaults to "Sheet1" here, and in set_title_field, add_revision_tag and add_note.
  m.def("title_fields", &titleFieldsOfDrawing,
      "path"_a, "sheet"_a = "Sheet1",
      "A sheet's title block fields by tag: TITLE, DWGNO, MATERIAL, MASS, SCALE, SHEET, REV, DRAWN, "
      "DATE, COMPANY.");
  m.def("set_title_field", &setTitleFieldOf,
      "path"_a, "tag"_a, "value"_a, "sheet"_a = "Sheet1",
      "A title block field typed: kept as typed from now on (an empty value gives it back to the "
      "design). The drawing is saved.");
  // date defaults to None and approved to the empty string. description must always be given.
  m.def("add_revision", &addRevisionTo,
      "path"_a, "description"_a, "date"_a = py::none(), "approved"_a = "",
      "One more revision (A, B, C ... without I, O, Q, S, X, Z), in the revision table at the top "
      "right of the first sheet and every title block's REV; date today when not given. The drawing is "
      "saved. Returns its letter.");
  m.def("revisions", &revisionsOfDrawing,
      "path"_a,
      "A drawing's revisions: [(letter, description, date, approved)].");
  m.def("add_revision_tag", &addRevisionTagTo,
      "path"_a, "at"_a, "letter"_a, "sheet"_a = "Sheet1",
      "A revision tag (a triangle with the letter) at at on the sheet. The drawing is saved.");
  // sheets defaults to an empty list and colour to false. exportDrawingPdf receives the sheet
  // names as a std::vector<std::string>.
  m.def("export_pdf", &exportDrawingPdf,
      "path"_a, "pdf"_a, "sheets"_a = std::vector<std::string>{}, "colour"_a = false,
      "A drawing written as a PDF: a page a sheet (or the sheets given, in that order) at its paper "
      "size, lines in their weights and linetypes, black unless colour=True; shaded views painted from "
      "their designs' files.");
  m.def("export_dxf", [](const std::string&, const std::string&) -> void { notAvailableYet("quorvane.export_dxf"); },
      "path"_a, "dxf"_a,
      "A drawing written as DXF (the DWG is the drawing itself).");
  // Only the folder is taken. The file names come back as a std::vector<std::string>, converted to
  // a Python list.
  m.def("write_templates", &writeDrawingTemplates,
      "folder"_a,
      "The built-in drawing templates (ISO A4 ... A0, ASME A ... E, each a sheet with its frame and "
      "title block) written to a folder as .dwt. Returns the files.");
  // Both the drawing's path and the view's name are required. viewCurveDicts builds one dict per
  // curve.
  m.def("view_curves", &viewCurveDicts,
      "path"_a, "view"_a,
      "The curves of a view: {layer, hidden, name (the model edge's or face's persistent name, JSON), "
      "silhouette, cut (a section's line across that face), hatch (a section's hatch: its pattern), "
      "material}.");
}

}  // namespace torv::kest::script
