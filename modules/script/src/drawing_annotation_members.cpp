/*
 * Binds the Design-side calls that annotate a drawing file. Each function follows the same order.
 * CallDrawing::open loads the drawing and the point arguments are parsed. The design is then read
 * through designOf, one drawing function adds the annotation, and opened.save() writes the file.
 * Results pass through valueOf before the save, so a refused annotation never reaches the save
 * call. Ids come back to Python as 64-bit integers.
 */
#include <pybind11/stl.h>

#include "conversions.hpp"
#include "drawing_annotation_arguments.hpp"
#include "drawing_annotations.hpp"
#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/retrieved_dimensions.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/script/script_error.hpp"

// Design's drawing annotations: each reads the design for what the drawing
// shows of it (sizes, holes, the bill of materials, title values) and
// changes only the drawing file.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Widens each int id to std::int64_t and keeps the order; an empty list stays empty.
std::vector<std::int64_t> designAnnotationIds(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }

}  // namespace

std::vector<std::int64_t> retrieveDimensionsOn(const PyDesign& self, const std::string& drawingPath,
                                               const std::string& view) {
  // retrieveDimensions returns a list of ids, so this call returns every new id.
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  const auto& design = designOf(self.ref);
  const auto ids = script::valueOf(drawing::retrieveDimensions(file, design, view));
  opened.save();
  return designAnnotationIds(ids);
}

std::int64_t addHoleNoteOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                           const py::object& onHole, const py::object& textAt) {
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  // textAt is parsed before onHole, so when both are bad the message is about where the note goes.
  const auto place = sheetPointArg(textAt, "Where the note goes");
  const auto rim = sheetPointArg(onHole, "A point on the hole's rim");
  const auto& design = designOf(self.ref);
  // addHoleNote takes the rim point before the text point, the reverse of the parsing order above.
  const int id = script::valueOf(drawing::addHoleNote(file, design, view, rim, place));
  opened.save();
  return id;
}

std::int64_t addHoleTableOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                            const py::object& datum, const py::object& at) {
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  const auto corner = sheetPointArg(at, "Where the table goes");
  const auto datumCorner = sheetPointArg(datum, "The datum corner");
  const auto& design = designOf(self.ref);
  const int id = script::valueOf(drawing::addHoleTable(file, design, view, datumCorner, corner));
  opened.save();
  return id;
}

std::int64_t addPartsListOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                            const py::object& at, const std::string& structure, const py::object& columns,
                            const std::string& sortBy, bool descending, bool renumber) {
  drawing::PartsListSpec settings;
  // The structure word is checked before the drawing is opened, so "Parts_Only" raises without
  // loading the file.
  settings.partsOnly = partsOnlyArg(structure);
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  settings.view = view;
  settings.at = sheetPointArg(at, "Where the parts list goes");
  settings.columns = columnsArg(columns);
  // sortBy, descending and renumber are copied as given.
  settings.sortBy = sortBy;
  settings.descending = descending;
  settings.renumber = renumber;
  const auto& design = designOf(self.ref);
  const int id = script::valueOf(drawing::addPartsList(file, design, settings));
  opened.save();
  return id;
}

std::int64_t addBalloonOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                          const py::object& on, const py::object& at) {
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  const auto centre = sheetPointArg(at, "Where the balloon goes");
  const auto onPart = sheetPointArg(on, "A point on the part");
  const auto& design = designOf(self.ref);
  const int id = script::valueOf(drawing::addBalloon(file, design, view, onPart, centre));
  opened.save();
  return id;
}

// Unlike addBalloonOn, no point is given: autoBalloon works on the whole view and returns the list
// of new ids.
std::vector<std::int64_t> autoBalloonOn(const PyDesign& self, const std::string& drawingPath, const std::string& view) {
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  const auto& design = designOf(self.ref);
  const auto ids = script::valueOf(drawing::autoBalloon(file, design, view));
  opened.save();
  return designAnnotationIds(ids);
}

void fillTitleBlocksOf(const PyDesign& self, const std::string& drawingPath, const std::string& author) {
  auto opened = CallDrawing::open(drawingPath);
  auto& file = opened.file();
  // The date text is taken once and passed with the author and the design to fillTitleBlocks.
  const auto today = drawing::todayText();
  const auto& design = designOf(self.ref);
  drawing::fillTitleBlocks(file, design, today, author);
  opened.save();
}

}  // namespace torv::kest::script
