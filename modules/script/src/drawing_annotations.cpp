/*
 * Turns the script's annotation calls into drawing operations on a file named by path. Each
 * changing call opens the file through CallDrawing, reads and checks the script's arguments
 * against the open drawing, runs one drawing operation and only then saves. A refusal at any step
 * raises before the save, so nothing is written. Points come in as sheet points and are moved into
 * the named view's coordinates or snapped to anchors before the operation sees them. The listing
 * calls open the file and hand it to the list builders without saving, and ids go back to the
 * script widened to 64 bits.
 */
#include "drawing_annotations.hpp"

#include <limits>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "drawing_annotation_arguments.hpp"
#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "drawing_listings.hpp"
#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Widens each int id the drawing returns to the 64-bit ints the script sees, keeping their order.
std::vector<std::int64_t> annotationIds(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }

// The sheet point read as `what`, in the view's coordinates.
math::Vector2 annotationPlaceInView(const drawing::DrawingFile& file, const std::string& view, const py::handle& place,
                                   const std::string& what) {
  // valueOf raises the drawing core's refusal, so a place that cannot be read in the view stops
  // the call before anything changes; `what` names the argument in the refusal.
  return script::valueOf(drawing::inView(file, view, sheetPointArg(place, what)));
}

// The drawing's ids are ints: a larger script int names nothing in it and
// is refused as the operation refuses an unknown id, never cut down to
// another annotation's id.
int drawingIdOf(std::int64_t id, const char* kind) {
  // Example: 3000000000 lies above the int range, so it is refused with "the drawing has no
  // dimension 3000000000" instead of being cast to some other value.
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
    raiseScriptError(std::string("the drawing has no ") + kind + " " + std::to_string(id));
  }
  return static_cast<int>(id);
}

}  // namespace

std::int64_t addDimensionTo(const std::string& path, const std::string& view, const std::string& kind,
                            const py::object& points, const py::object& place, const py::object& tolerance,
                            const py::object& inspection, const std::string& text) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  drawing::DimensionSpec description;
  description.kind = dimensionKindFrom(kind);
  // The anchors are read with the kind parsed just above, so the kind must be settled first.
  // Anchors, place, tolerance and inspection are all read before addDimension, so an argument
  // refused midway leaves the file untouched.
  description.anchors = dimensionAnchorsFrom(file, view, description.kind, points);
  description.place = annotationPlaceInView(file, view, place, "Where the dimension goes");
  description.tolerance = toleranceArg(tolerance);
  description.inspection = inspectionArg(inspection);
  description.text = text;
  // The drawing returns an int id, which is widened on return; the save runs only after
  // addDimension succeeds.
  const int id = script::valueOf(drawing::addDimension(file, description));
  opened.save();
  return id;
}

std::vector<std::int64_t> chainDimensionsTo(const std::string& path, const std::string& view, const py::object& points,
                                            const py::object& place, const std::string& kind, bool baseline,
                                            double spacing) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  const auto dimKind = dimensionKindFrom(kind);
  const auto anchors = dimensionAnchorsFrom(file, view, dimKind, points);
  const auto where = annotationPlaceInView(file, view, place, "Where the dimensions go");
  // spacing is passed only to addBaseline, and a chain ignores it. Either way every new id comes
  // back from one call, widened by annotationIds.
  const auto ids = baseline ? script::valueOf(drawing::addBaseline(file, dimKind, anchors, where, spacing))
                            : script::valueOf(drawing::addChain(file, dimKind, anchors, where));
  opened.save();
  return annotationIds(ids);
}

void reattachDimensionIn(const std::string& path, std::int64_t id, const py::object& points) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  const auto dimensions = drawing::dimensionsOf(file);
  // The id stays 64-bit here, and comparing it with each int id widens that id, so an out-of-range
  // id matches nothing and is refused below.
  const auto found = std::find_if(dimensions.begin(), dimensions.end(),
                                  [id](const drawing::PlacedDimension& d) { return d.id == id; });
  // A dimension with no anchors has no view to read the new points in, so it is refused with the
  // same wording as an absent one.
  if (found == dimensions.end() || found->spec.anchors.empty()) {
    raiseScriptError("The drawing has no dimension " + std::to_string(id) + ".");
  }
  // The new points are read in the view of the dimension's first anchor and under its current
  // kind, so neither can be changed by this call.
  const auto anchors = dimensionAnchorsFrom(file, found->spec.anchors.front().view, found->spec.kind, points);
  (void)script::valueOf(drawing::reattachDimension(file, found->id, anchors));
  opened.save();
}

void removeDimensionFrom(const std::string& path, std::int64_t id) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  (void)script::valueOf(drawing::removeDimension(file, drawingIdOf(id, "dimension")));
  opened.save();
}

py::tuple addCentreMarksTo(const std::string& path, const std::string& view, bool centrelines) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  (void)viewNamed(file, view);
  // viewNamed is called above only for its refusal, so an unknown view raises before any marks are
  // added. The tuple holds the counts (marks, lines), and lines is 0 without calling
  // addCentrelines when centrelines is false.
  const int marks = drawing::addCentreMarks(file, view);
  const int lines = centrelines ? drawing::addCentrelines(file, view) : 0;
  opened.save();
  return py::make_tuple(marks, lines);
}

std::int64_t addCentrelineTo(const std::string& path, const std::string& view, const py::object& points) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  // Any sequence of exactly two items passes this check; each item is then read as a sheet point,
  // so a malformed item is refused by sheetPointArg.
  if (!PySequence_Check(points.ptr()) || py::len(points) != 2) {
    raiseScriptError("A centreline runs through two centres: two points on the sheet.");
  }
  const auto centres = py::reinterpret_borrow<py::sequence>(points);
  const auto first = sheetPointArg(centres[0], "A centre");
  const auto second = sheetPointArg(centres[1], "A centre");
  using Role = drawing::Anchor::Role;
  // Each point snaps to a centre anchor within anchorReach in the view; if either has none,
  // valueOf raises before addCentreline runs.
  const auto from = script::valueOf(drawing::anchorNear(file, view, first, Role::center, anchorReach));
  const auto to = script::valueOf(drawing::anchorNear(file, view, second, Role::center, anchorReach));
  const int id = script::valueOf(drawing::addCentreline(file, from, to));
  opened.save();
  return id;
}

void removeMarkFrom(const std::string& path, std::int64_t id) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  (void)script::valueOf(drawing::removeMark(file, drawingIdOf(id, "mark")));
  opened.save();
}

void removeSymbolFrom(const std::string& path, std::int64_t id) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  (void)script::valueOf(drawing::removeSymbol(file, drawingIdOf(id, "symbol")));
  opened.save();
}

void setTitleFieldOf(const std::string& path, const std::string& tag, const std::string& value,
                     const std::string& sheet) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  (void)script::valueOf(drawing::setTitleField(file, sheet, tag, value));
  opened.save();
}

std::string addRevisionTo(const std::string& path, const std::string& description, const py::object& date,
                          const std::string& approved) {
  // A date of the wrong type is refused before the file is read.
  if (!date.is_none() && !py::isinstance<py::str>(date)) throw py::type_error("A revision's date is a str.");
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  // None means the text drawing::todayText gives; a str is used as given. The type was checked
  // before the open, so this cast cannot fail.
  const std::string day = date.is_none() ? drawing::todayText() : date.cast<std::string>();
  // The letter is whatever addRevision assigned, and it is handed back as the script's result.
  auto letter = script::valueOf(drawing::addRevision(file, description, day, approved));
  opened.save();
  return letter;
}

void addRevisionTagTo(const std::string& path, const py::object& at, const std::string& letter,
                      const std::string& sheet) {
  auto opened = CallDrawing::open(path);
  auto& file = opened.file();
  // The tag's point stays in sheet coordinates; unlike the dimension places, it is not moved into
  // a view.
  const auto point = sheetPointArg(at, "Where the tag goes");
  (void)script::valueOf(drawing::addRevisionTag(file, sheet, point, letter));
  opened.save();
}

// Each listing opens through CallDrawing but never calls save, so it reads the file as it is on
// disk and writes nothing.
py::list dimensionsOfDrawing(const std::string& path) { return dimensionList(CallDrawing::open(path).file()); }
py::list marksOfDrawing(const std::string& path) { return markList(CallDrawing::open(path).file()); }
py::list holeNotesOfDrawing(const std::string& path) { return holeNoteList(CallDrawing::open(path).file()); }
py::list holeTablesOfDrawing(const std::string& path) { return holeTableList(CallDrawing::open(path).file()); }
py::list symbolsOfDrawing(const std::string& path) { return symbolList(CallDrawing::open(path).file()); }
py::list partsListsOfDrawing(const std::string& path) { return partsListList(CallDrawing::open(path).file()); }
py::list balloonsOfDrawing(const std::string& path) { return balloonList(CallDrawing::open(path).file()); }
py::list revisionsOfDrawing(const std::string& path) { return revisionList(CallDrawing::open(path).file()); }

// `sheet` picks whose title fields are read; titleFieldDict builds the dict from the open file.
py::dict titleFieldsOfDrawing(const std::string& path, const std::string& sheet) {
  return titleFieldDict(CallDrawing::open(path).file(), sheet);
}

}  // namespace torv::kest::script
