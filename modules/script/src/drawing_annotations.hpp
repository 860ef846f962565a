/*
 * Declares the script bindings that annotate drawing files. Design members take a drawing path and
 * a view. Module functions add, reattach or remove dimensions, marks and symbols, set title fields
 * and add revisions. Listings read all of these back. Ids cross to the script as 64-bit ints,
 * while the drawing holds ints. The changing functions defined alongside each open the file, check
 * their arguments, run one operation and save.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// The bindings that annotate a drawing file and read its annotations back.
// Each opens the file anew; those that change it save it to the same path
// after the operation, and a refusal leaves the file as it was.
namespace torv::kest::script {

// Design's members: they read the design, never change it.
[[nodiscard]] std::vector<std::int64_t> retrieveDimensionsOn(const PyDesign& self, const std::string& drawingPath,
                                                             const std::string& view);
// The object parameters take any Python value and are converted when the call runs, so a wrong
// type is refused then and not by the binding's signature.
[[nodiscard]] std::int64_t addHoleNoteOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                                         const pybind11::object& onHole, const pybind11::object& textAt);
[[nodiscard]] std::int64_t addHoleTableOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                                          const pybind11::object& datum, const pybind11::object& at);
[[nodiscard]] std::int64_t addPartsListOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                                          const pybind11::object& at, const std::string& structure,
                                          const pybind11::object& columns, const std::string& sortBy,
                                          bool descending, bool renumber);
[[nodiscard]] std::int64_t addBalloonOn(const PyDesign& self, const std::string& drawingPath, const std::string& view,
                                        const pybind11::object& on, const pybind11::object& at);
[[nodiscard]] std::vector<std::int64_t> autoBalloonOn(const PyDesign& self, const std::string& drawingPath,
                                                      const std::string& view);
void fillTitleBlocksOf(const PyDesign& self, const std::string& drawingPath, const std::string& author);

// The module's functions that change a drawing.
[[nodiscard]] std::int64_t addDimensionTo(const std::string& path, const std::string& view, const std::string& kind,
                                          const pybind11::object& points, const pybind11::object& place,
                                          const pybind11::object& tolerance, const pybind11::object& inspection,
                                          const std::string& text);
// Returns one id per dimension created, in the order addChain or addBaseline gives them; spacing
// matters only when baseline is true.
[[nodiscard]] std::vector<std::int64_t> chainDimensionsTo(const std::string& path, const std::string& view,
                                                          const pybind11::object& points,
                                                          const pybind11::object& place, const std::string& kind,
                                                          bool baseline, double spacing);
// The dimension keeps its kind and its first anchor's view, and only its anchors change. An id
// that matches no dimension, or one without anchors, is refused.
void reattachDimensionIn(const std::string& path, std::int64_t id, const pybind11::object& points);
// An id outside the int range is refused with the same wording as an unknown id.
void removeDimensionFrom(const std::string& path, std::int64_t id);
// Returns (centre marks added, centrelines added); the second is 0 unless centrelines is true.
[[nodiscard]] pybind11::tuple addCentreMarksTo(const std::string& path, const std::string& view, bool centrelines);
// points must be a sequence of exactly two sheet points, each snapped to a centre in the view; the
// new centreline's id is returned.
[[nodiscard]] std::int64_t addCentrelineTo(const std::string& path, const std::string& view,
                                           const pybind11::object& points);
void removeMarkFrom(const std::string& path, std::int64_t id);
void removeSymbolFrom(const std::string& path, std::int64_t id);
// Sets one tag's value in the named sheet; refusals come from drawing::setTitleField.
void setTitleFieldOf(const std::string& path, const std::string& tag, const std::string& value,
                     const std::string& sheet);
// date is None for today's text or a str; any other type raises TypeError before the file is
// opened. Returns the revision's letter.
[[nodiscard]] std::string addRevisionTo(const std::string& path, const std::string& description,
                                        const pybind11::object& date, const std::string& approved);
// at is a sheet point, not a view point; letter is passed to addRevisionTag as given.
void addRevisionTagTo(const std::string& path, const pybind11::object& at, const std::string& letter,
                      const std::string& sheet);

// The module's drawing symbols: each added on its own, anchored to a view's
// curve or (a note) standing on a sheet.
[[nodiscard]] std::int64_t addNoteTo(const std::string& path, const std::string& text, const pybind11::object& at,
                                     const pybind11::object& view, const pybind11::object& on,
                                     const std::string& sheet);
[[nodiscard]] std::int64_t addToleranceFrameTo(const std::string& path, const std::string& view,
                                               const pybind11::object& on, const pybind11::object& at,
                                               const std::string& characteristic, const std::string& tolerance,
                                               bool diameter, const std::string& modifier,
                                               const std::vector<std::string>& datums);
[[nodiscard]] std::int64_t addDatumTo(const std::string& path, const std::string& view, const pybind11::object& on,
                                      const pybind11::object& at, const std::string& letter);
[[nodiscard]] std::int64_t addSurfaceTextureTo(const std::string& path, const std::string& view,
                                               const pybind11::object& on, const pybind11::object& at,
                                               const std::string& value, const std::string& removal);
[[nodiscard]] std::vector<std::string> toleranceCharacteristics();

// The module's listings; they never save.
[[nodiscard]] pybind11::list dimensionsOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list marksOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list holeNotesOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list holeTablesOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list symbolsOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list partsListsOfDrawing(const std::string& path);
[[nodiscard]] pybind11::list balloonsOfDrawing(const std::string& path);
[[nodiscard]] pybind11::dict titleFieldsOfDrawing(const std::string& path, const std::string& sheet);
[[nodiscard]] pybind11::list revisionsOfDrawing(const std::string& path);

}  // namespace torv::kest::script
