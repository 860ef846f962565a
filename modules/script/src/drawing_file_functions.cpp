/*
 * Creates, reads, updates and exports whole drawing files for a script. Reading calls open the
 * file with openDrawing and write nothing. Calls that change an existing file go through
 * CallDrawing, which saves only while the file on disk is as it was at the open. newDrawing writes
 * its new file directly. Results reach the script as lists of dicts built from sheets, views, link
 * statuses and view curves, with floats passed through number.
 */
#include "drawing_file_functions.hpp"

#include <utility>

#include <pybind11/stl.h>

#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "parameter_kind_and_folders.hpp"
#include "path_text.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/derived_views.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/drawing/view_links.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/drawing/view_updates.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;
namespace fs = std::filesystem;

namespace {

// Every float handed to the script passes through here, so they all get the same
// params::roundTo15Digits rounding.
py::float_ number(double value) { return py::float_(params::roundTo15Digits(value)); }

py::tuple pair(math::Vector2 v) { return py::make_tuple(number(v.x), number(v.y)); }

// Keeps the search folders in the order given, each converted by pathFromText.
std::vector<fs::path> foldersOf(const std::vector<std::string>& texts) {
  std::vector<fs::path> folders;
  for (const auto& text : texts) folders.push_back(pathFromText(text));
  return folders;
}

// Writes with no check of what is on disk at path, unlike CallDrawing::save; newDrawing uses it
// for a file built in memory.
void saveNew(const drawing::DrawingFile& file, const std::string& path) {
  (void)script::valueOf(file.save(pathFromText(path)));
}

// The optional keys of a dict sheet replace the defaults; others are ignored.
drawing::SheetSpec sheetFrom(const py::handle& item) {
  // Defaults are no name, A3 and landscape. Example: "A4" gives {"", "A4", true}, and
  // {"landscape": False} gives {"", "A3", false}. A key holding the wrong type fails its cast.
  drawing::SheetSpec sheet{"", "A3", true};
  if (py::isinstance<py::str>(item)) {
    sheet.size = item.cast<std::string>();
  } else if (py::isinstance<py::dict>(item)) {
    const auto dict = py::reinterpret_borrow<py::dict>(item);
    if (dict.contains("size")) sheet.size = dict["size"].cast<std::string>();
    if (dict.contains("name")) sheet.name = dict["name"].cast<std::string>();
    if (dict.contains("landscape")) sheet.landscape = dict["landscape"].cast<bool>();
  } else {
    raiseScriptError("A sheet is a size (\"A3\") or {size, name, landscape}.");
  }
  return sheet;
}

void addViewKinds(py::dict& item, const drawing::ViewDefinition& definition) {
  // cropped is a bool, breaks and break_outs are counts; label and section appear only for section
  // views.
  item["cropped"] = definition.crop.has_value();
  item["breaks"] = definition.breaks.size();
  item["break_outs"] = definition.breakOuts.size();
  if (!definition.section) return;
  item["label"] = definition.section->label;
  const auto kind = drawing::sectionKindOf(*definition.section);
  // A section whose kind cannot be worked out still gets its label, with section set to None.
  item["section"] =
      core::isError(kind) ? py::object(py::none()) : py::object(py::str(drawing::sectionKindName(core::valueOf(kind))));
}

}  // namespace

std::vector<drawing::SheetSpec> sheetSpecsArg(const py::list& sheets) {
  std::vector<drawing::SheetSpec> asked;
  for (const auto& item : sheets) asked.push_back(sheetFrom(item));
  return asked;
}

py::list sheetDicts(const drawing::DrawingFile& file) {
  py::list list;
  for (const auto& sheet : file.sheets()) {
    py::dict item;
    item["name"] = sheet.name;
    item["size"] = sheet.size;
    item["width"] = number(sheet.width);
    item["height"] = number(sheet.height);
    item["landscape"] = sheet.landscape;
    // standard is None for a sheet with no drafting standard recorded.
    item["standard"] =
        sheet.standard ? py::object(py::str(drawing::standardName(*sheet.standard))) : py::object(py::none());
    list.append(std::move(item));
  }
  return list;
}

py::list viewDicts(const drawing::DrawingFile& file) {
  py::list list;
  for (const auto& view : drawing::viewsOf(file)) {
    const auto& definition = view.definition;
    py::dict item;
    item["name"] = view.name;
    item["sheet"] = view.sheet;
    item["kind"] = definition.kind;
    item["parent"] = definition.parent;
    item["at"] = pair(view.position);
    item["scale"] = number(definition.scale);
    item["style"] = drawing::styleName(definition.style);
    item["to_eye"] = py::make_tuple(number(definition.toEye.x), number(definition.toEye.y), number(definition.toEye.z));
    // size is None when the view's bounds are empty.
    item["size"] = view.bounds.isEmpty() ? py::object(py::none()) : py::object(pair(view.bounds.size()));
    item["design"] = view.link.design;
    item["design_id"] = view.link.designId;
    // A detail view's label is set here. addViewKinds runs after it, so a section's label replaces
    // it when a view has both.
    if (definition.detail) item["label"] = definition.detail->label;
    addViewKinds(item, definition);
    list.append(std::move(item));
  }
  return list;
}

py::list newDrawing(const std::string& path, const py::list& sheets, const std::string& standard,
                    const py::object& templateFile, bool titleBlock) {
  std::unique_ptr<drawing::DrawingFile> file;
  // With a template, the template is opened and each asked sheet is added to it, and `standard` is
  // not read. Without one, the standard must be a known name before the file is created.
  if (!templateFile.is_none()) {
    file = openDrawing(pathFromText(templateFile.cast<std::string>()));
    for (const auto& sheet : sheetSpecsArg(sheets)) (void)script::valueOf(file->addSheet(sheet));
  } else {
    const auto named = drawing::standardNamed(standard);
    if (!named) raiseScriptError("\"" + standard + "\" is not a drafting standard (iso, asme).");
    const auto asked = sheetSpecsArg(sheets);
    file = std::make_unique<drawing::DrawingFile>(movedValueOf(drawing::DrawingFile::create(*named, asked)));
  }
  // Title blocks are added before the only save, so the returned sheets describe the file as
  // written.
  if (titleBlock) drawing::addMissingTitleBlocks(*file);
  saveNew(*file, path);
  return sheetDicts(*file);
}

// Opens without CallDrawing, as nothing is saved.
py::list drawingSheets(const std::string& path) { return sheetDicts(*openDrawing(pathFromText(path))); }

py::list addDrawingSheet(const std::string& path, const std::string& size, const std::string& name, bool landscape) {
  CallDrawing opened = CallDrawing::open(path);
  (void)script::valueOf(opened.file().addSheet(drawing::SheetSpec{name, size, landscape}));
  opened.save();
  return sheetDicts(opened.file());
}

py::list drawingViews(const std::string& path) { return viewDicts(*openDrawing(pathFromText(path))); }

py::list drawingStatus(const std::string& path, const std::vector<std::string>& searchPaths) {
  const fs::path drawingPath = pathFromText(path);
  const auto file = openDrawing(drawingPath);
  py::list list;
  for (const auto& status : drawing::viewStatuses(*file, drawingPath, foldersOf(searchPaths))) {
    py::dict item;
    item["name"] = status.name;
    item["state"] = drawing::linkStateName(status.state);
    item["design"] = genericPathText(status.design);
    list.append(std::move(item));
  }
  return list;
}

py::dict updateDrawingFile(const std::string& path, bool everything, const std::vector<std::string>& searchPaths) {
  CallDrawing opened = CallDrawing::open(path);
  const drawing::UpdateOptions options{everything, foldersOf(searchPaths)};
  const auto report = script::valueOf(drawing::updateViews(opened.file(), opened.path(), *scriptRegistry(), options));
  // The file is written only when some view was updated; an update that changed nothing leaves it
  // untouched, modification time included.
  if (!report.updated.empty()) opened.save();
  return drawingUpdateDict(report);
}

std::string drawingUpdatePolicy(const std::string& path, const py::object& policy) {
  // None reads the policy and writes nothing. A name is checked before the file is opened, and the
  // name returned is read back from the file after the set.
  if (policy.is_none()) return drawing::updatePolicyName(openDrawing(pathFromText(path))->updatePolicy());
  const auto text = policy.cast<std::string>();
  const auto named = drawing::updatePolicyNamed(text);
  if (!named) raiseScriptError("\"" + text + "\" is not when a drawing is updated (request, open, automatic).");
  CallDrawing opened = CallDrawing::open(path);
  opened.file().setUpdatePolicy(*named);
  opened.save();
  return drawing::updatePolicyName(opened.file().updatePolicy());
}

void moveDrawingView(const std::string& path, const std::string& view, const py::sequence& at) {
  // The length is checked before the open; each coordinate must cast to a float, or pybind11
  // raises before the move.
  if (py::len(at) != 2) raiseScriptError("at is (x, y) on the sheet, in millimetres");
  CallDrawing opened = CallDrawing::open(path);
  const math::Vector2 position{at[0].cast<double>(), at[1].cast<double>()};
  (void)script::valueOf(drawing::moveView(opened.file(), view, position));
  opened.save();
}

void exportDrawingPdf(const std::string& path, const std::string& pdf, const std::vector<std::string>& sheets,
                      bool colour) {
  const fs::path drawingPath = pathFromText(path);
  const auto file = openDrawing(drawingPath);
  drawing::PdfOptions options;
  options.sheets = sheets;
  // colour false paints in black; the export writes only the pdf and never saves the drawing.
  options.paint.black = !colour;
  options.paint.shading = drawing::shadingFromFiles(drawingPath, *scriptRegistry(), {}, 8);
  (void)script::valueOf(drawing::exportPdf(*file, pathFromText(pdf), std::move(options)));
}

std::vector<std::string> writeDrawingTemplates(const std::string& folder) {
  std::vector<std::string> written;
  // Returns each written template's path as generic text, in the order writeTemplates gives.
  for (const auto& path : script::valueOf(drawing::writeTemplates(pathFromText(folder)))) {
    written.push_back(genericPathText(path));
  }
  return written;
}

py::list viewCurveDicts(const std::string& path, const std::string& view) {
  const auto file = openDrawing(pathFromText(path));
  // Block names match in any letter case; view names only exactly.
  const std::string blockName = "QV_VIEW_" + view;
  const auto* block = file->drawing().blocks.findByName(blockName);
  if (block == nullptr || block->name != blockName) raiseScriptError("The drawing has no view \"" + view + "\".");
  py::list list;
  for (const auto& entity : block->entities) {
    const auto record = drawing::detail::appRecordOf(*entity);
    // An entity without an app record gets None for name, hatch and material and false for
    // silhouette and cut.
    const auto curve = record ? drawing::detail::curveTagOf(*record) : std::nullopt;
    const auto hatch = record ? drawing::detail::hatchTagOf(*record) : std::nullopt;
    py::dict item;
    item["layer"] = entity->layer;
    // hidden is true only for entities on layer KD_Hidden.
    item["hidden"] = entity->layer == "KD_Hidden";
    item["name"] = curve ? py::object(py::str(curve->name)) : py::object(py::none());
    item["silhouette"] = curve && curve->silhouette;
    item["cut"] = curve && curve->cut;
    item["hatch"] = hatch ? py::object(py::str(hatch->pattern)) : py::object(py::none());
    const bool material = hatch && !hatch->material.empty();
    // material is None when there is no hatch or its material text is empty.
    item["material"] = material ? py::object(py::str(hatch->material)) : py::object(py::none());
    list.append(std::move(item));
  }
  return list;
}

}  // namespace torv::kest::script
