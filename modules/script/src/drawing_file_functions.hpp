#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/drawing/drawing_file.hpp"

// The module functions that work on drawing files alone: making them,
// their sheets, views and links, updates, PDF pages and the templates.
// Each opens its file afresh and saves it only when it changed it.
namespace torv::kest::script {

// A list of sizes and {size, name, landscape} dicts.
[[nodiscard]] std::vector<drawing::SheetSpec> sheetSpecsArg(const pybind11::list& sheets);
// {name, size, width, height, landscape, standard} per sheet.
[[nodiscard]] pybind11::list sheetDicts(const drawing::DrawingFile& file);
// One per placed view, as `drawing_views` lists them.
[[nodiscard]] pybind11::list viewDicts(const drawing::DrawingFile& file);

[[nodiscard]] pybind11::list newDrawing(const std::string& path, const pybind11::list& sheets,
                                        const std::string& standard, const pybind11::object& templateFile,
                                        bool titleBlock);
[[nodiscard]] pybind11::list drawingSheets(const std::string& path);
[[nodiscard]] pybind11::list addDrawingSheet(const std::string& path, const std::string& size,
                                             const std::string& name, bool landscape);
[[nodiscard]] pybind11::list drawingViews(const std::string& path);
[[nodiscard]] pybind11::list drawingStatus(const std::string& path, const std::vector<std::string>& searchPaths);
[[nodiscard]] pybind11::dict updateDrawingFile(const std::string& path, bool everything,
                                               const std::vector<std::string>& searchPaths);
[[nodiscard]] std::string drawingUpdatePolicy(const std::string& path, const pybind11::object& policy);
void moveDrawingView(const std::string& path, const std::string& view, const pybind11::sequence& at);
void exportDrawingPdf(const std::string& path, const std::string& pdf, const std::vector<std::string>& sheets,
                      bool colour);
[[nodiscard]] std::vector<std::string> writeDrawingTemplates(const std::string& folder);
[[nodiscard]] pybind11::list viewCurveDicts(const std::string& path, const std::string& view);

}  // namespace torv::kest::script
