#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/drawing/view_updates.hpp"
#include "torv/model/design.hpp"

// Readers the drawing bindings share: sheet points turned into anchors on a
// view's curves, dimension kinds, the drawing's dimensions and views as
// scripts see them, and the report of a view update. Every refusal raises
// the module's Error.
namespace torv::kest::script {

// How far from a curve, in sheet millimetres, a script's point may lie.
inline constexpr double anchorReach = 3.0;

// One of the eight kind words, exactly.
[[nodiscard]] drawing::DimKind dimensionKindFrom(const std::string& text);
// One anchor per sheet point, in order: the curve itself for angular, radius
// and diameter; otherwise the nearer end or centre of a round curve, an end
// winning a tie. Raises before anything is changed when a point anchors to
// nothing.
[[nodiscard]] std::vector<drawing::Anchor> dimensionAnchorsFrom(const drawing::DrawingFile& file,
                                                                const std::string& view, drawing::DimKind kind,
                                                                const pybind11::handle& points);
// Sets the symbol's anchor to the point of the view's curve nearest `point`
// and its place to the offset from there to `where` (None: no offset).
void symbolAnchorFrom(const drawing::DrawingFile& file, drawing::SymbolSpec& attachment, const std::string& view,
                      const pybind11::handle& point, const pybind11::handle& where);
// {id, view, place, kind, value, text, detached, parameter, from_model} per
// dimension, by id.
[[nodiscard]] pybind11::list dimensionList(const drawing::DrawingFile& file);

// A copy of the placed view of exactly that name.
[[nodiscard]] drawing::PlacedView viewNamed(const drawing::DrawingFile& file, const std::string& name);
// The link with the design's stamp as it is now, so that a later update can
// tell the design changed since.
[[nodiscard]] drawing::ViewLink stampedViewLink(const model::Design& design, drawing::ViewLink link);
// {updated: [names], left: [{name, state, design}], failed: [(name, reason)]}.
[[nodiscard]] pybind11::dict drawingUpdateDict(const drawing::UpdateReport& report);

}  // namespace torv::kest::script
