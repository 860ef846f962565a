/*
 * Declares helpers that open a drawing from the script's path text and save it back, refuse a view
 * name no placed view has, parse a dimension kind from its name and turn sheet points into
 * dimension anchors.
 */
#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/drawing_file.hpp"

// Until the shared drawing readers land.
namespace torv::kest::script {

[[nodiscard]] drawing::DrawingFile openDrawingAt(const std::string& path);
void saveDrawingAt(const drawing::DrawingFile& file, const std::string& path);
void requirePlacedView(const drawing::DrawingFile& file, const std::string& view);
[[nodiscard]] drawing::DimKind dimKindOf(const std::string& kind);
[[nodiscard]] std::vector<drawing::Anchor> dimensionAnchorsOf(const drawing::DrawingFile& file,
                                                              const std::string& view, drawing::DimKind kind,
                                                              const pybind11::handle& points);

}  // namespace torv::kest::script
