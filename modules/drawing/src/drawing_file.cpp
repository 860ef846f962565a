/*
 * Opens, creates and saves drawing files, and picks the reader or writer from the lowercased file
 * extension. open checks the path with std::filesystem, reads the file into a fresh
 * engine::Drawing and then ensures its layouts. create builds one sheet per SheetSpec through
 * makeSheet and then sets header variables. save never writes to the target directly: it creates a
 * new neighbour file exclusively, writes into it, then moves it over the target, and it removes
 * the neighbour on any failure. Errors come back as core::Error values whose message starts with
 * the file name.
 */
#include "torv/drawing/drawing_file.hpp"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "sheet_making.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/core/error.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/platform.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/native_file.hpp"
#include "torv/io/dwg/dwg_bridge.hpp"

namespace torv::kest::drawing {
namespace {

constexpr int kDwgRelease2018 = 2;

// Takes the extension of the file name only, lowercased, so "Plan.DXF" gives ".dxf". A name
// without an extension gives an empty string, which every extension check refuses.
std::string lowerExtension(const std::filesystem::path& path) {
  return core::asciiLower(core::platform::pathText(path.filename().extension()));
}

// An unnamed spec is named by its number, so the third sheet with no name becomes "Sheet3".
std::string sheetName(const SheetSpec& spec, std::int32_t number) {
  return spec.name.empty() ? "Sheet" + std::to_string(number) : spec.name;
}

// Empty on success, else why the file could not be read.
std::string readInto(engine::Drawing& drawing, const std::filesystem::path& path, const std::string& ext) {
  if (ext == ".dwg") {
    const auto summary = io::dwg::readDwgIntoDrawing(drawing, path);
    if (summary.ok) return {};
    return summary.message.empty() ? "it could not be read" : summary.message;
  }
  // A .dwt file is read by the same DXF loader as a .dxf file.
  if (ext == ".dxf" || ext == ".dwt") return io::dxf::loadDxf(drawing, path);
  if (ext == ".kxcad") return io::native::loadNative(drawing, path);
  return "a drawing is a .dwg, .dxf, .dwt or .kxcad file";
}

// A solid the DXF writer leaves out would be lost while the save reports
// success, so the file is refused and the drawing kept for a .kxcad save.
std::string writeDxfFile(const engine::Drawing& drawing, const std::filesystem::path& path) {
  std::string message = io::dxf::saveDxf(drawing, path);
  if (!message.empty()) return message;
  // Read right after saveDxf, as the writer's count for this thread; zero means every solid was
  // written.
  const std::uint64_t leftOut = io::dxf::lastSolidsLeftOutOfThread();
  if (leftOut == 0) return {};
  return std::to_string(leftOut) +
         " of its 3D solids cannot be written as DXF (no ACIS data could be made); save it as .kxcad to keep them";
}

// Empty on success, else why the file could not be written.
std::string writeOut(const engine::Drawing& drawing, const std::filesystem::path& path, const std::string& ext) {
  if (ext == ".dwg") {
    const auto result = io::dwg::writeDrawingAsDwg(drawing, path, kDwgRelease2018);
    if (result.ok) return {};
    return result.message.empty() ? "it could not be written" : result.message;
  }
  if (ext == ".dxf" || ext == ".dwt") return writeDxfFile(drawing, path);
  if (ext == ".kxcad") return io::native::saveNative(drawing, path);
  return "a drawing is saved as .dwg, .dxf, .dwt or .kxcad";
}

// Creates the file only when nothing is at the path, so that no file of the
// user's is ever written over or removed afterwards.
bool createExclusively(const std::filesystem::path& path, bool& taken) {
  // The "x" mode makes fopen fail when the file already exists, so the check and the creation
  // happen in one step.
  std::FILE* file = std::fopen(path.c_str(), "wx");
  // taken is true only for the already-exists failure; any other failure stops createNeighbour
  // from retrying.
  taken = file == nullptr && errno == EEXIST;
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string randomTag() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string tag;
  // Eight hex digits, each drawn separately from random_device.
  for (int i = 0; i < 8; ++i) tag += "0123456789abcdef"[digit(device)];
  return tag;
}

// The neighbour the drawing is written to before it is moved over the
// target: stem + ".part" + ext, or with a random tag when that name is taken.
// Empty when no neighbour could be created.
std::filesystem::path createNeighbour(const std::filesystem::path& target, const std::string& ext) {
  const std::filesystem::path folder = target.parent_path();
  const std::string stem = core::platform::pathText(target.filename().stem());
  const std::string extension = core::platform::pathText(target.filename().extension());
  bool taken = false;
  // For "plan.dwg" the first try is "plan.part.dwg"; the extension keeps the case it has in the
  // target's name.
  std::filesystem::path neighbour = folder / std::filesystem::u8path(stem + ".part" + extension);
  if (createExclusively(neighbour, taken)) return neighbour;
  // Only a name that is already taken leads to a retry with "plan.part-" plus eight random hex
  // digits, and there are at most 16 retries.
  for (int attempt = 0; taken && attempt < 16; ++attempt) {
    neighbour = folder / std::filesystem::u8path(stem + ".part-" + randomTag() + extension);
    if (createExclusively(neighbour, taken)) return neighbour;
  }
  return {};
}

core::Error fileError(const std::filesystem::path& path, const std::string& message) {
  return core::refused(core::platform::pathText(path.filename()) + ": " + message);
}

core::Result<std::unique_ptr<engine::Drawing>> load(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A not_found error is not a failure here; it falls through to the cannotFind case below.
  if (error && status.type() != std::filesystem::file_type::not_found) {
    return core::Error(core::code::cannotOpen, core::platform::pathText(path) + " cannot be examined: " + error.message());
  }
  if (!std::filesystem::exists(status)) {
    return core::Error(core::code::cannotFind, core::platform::pathText(path) + " cannot be found");
  }
  auto drawing = std::make_unique<engine::Drawing>();
  const std::string message = readInto(*drawing, path, lowerExtension(path));
  if (!message.empty()) return fileError(path, message);
  // Runs after every successful read, whatever the format.
  drawing->ensureLayouts();
  return drawing;
}

}  // namespace

DrawingFile::DrawingFile() : drawing_(std::make_unique<engine::Drawing>()) {}
DrawingFile::DrawingFile(std::unique_ptr<engine::Drawing> drawing) : drawing_(std::move(drawing)) {}
DrawingFile::DrawingFile(DrawingFile&&) noexcept = default;
DrawingFile& DrawingFile::operator=(DrawingFile&&) noexcept = default;
DrawingFile::~DrawingFile() = default;

core::Result<DrawingFile> DrawingFile::create(Standard standard, const std::vector<SheetSpec>& sheets) {
  if (sheets.empty()) return core::refused("a drawing has one sheet or more");
  auto drawing = std::make_unique<engine::Drawing>();
  // Sheets are numbered from 1 in the order given. The first sheet that cannot be made stops the
  // whole drawing, and the partly built drawing is discarded.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const auto number = static_cast<std::int32_t>(i + 1);
    auto made = makeSheet(*drawing, sheets[i], sheetName(sheets[i], number), number, standard);
    if (core::isError(made)) return core::errorOf(made);
  }
  // The drawing opens on the first sheet.
  drawing->layouts.setCurrentName(sheetName(sheets.front(), 1));
  // TILEMODE 0 opens the file in paper space, and INSUNITS 4 sets its units to millimetres.
  drawing->setIntVariable("TILEMODE", 0);
  drawing->setIntVariable("MEASUREMENT", 1);
  drawing->setIntVariable("INSUNITS", 4);
  drawing->setIntVariable("PSLTSCALE", 1);
  return DrawingFile(std::move(drawing));
}

core::Result<DrawingFile> DrawingFile::open(const std::filesystem::path& path) {
  auto loaded = load(path);
  if (core::isError(loaded)) return core::errorOf(loaded);
  return DrawingFile(std::move(core::valueOf(loaded)));
}

core::Result<bool> DrawingFile::addSheet(const SheetSpec& spec) {
  std::int32_t highest = 0;
  // The new sheet takes one past the highest tab order of any layout. With tab orders 0, 1 and 2
  // it gets number 3 and, if unnamed, the name "Sheet3".
  for (const auto& [key, layout] : drawing_->layouts.records) highest = std::max(highest, layout->tabOrder);
  const std::int32_t number = highest + 1;
  return makeSheet(*drawing_, spec, sheetName(spec, number), number, standard());
}

core::Result<bool> DrawingFile::save(const std::filesystem::path& path) const {
  const std::string ext = lowerExtension(path);
  // Checked before anything is created, so an unknown extension leaves no neighbour file behind.
  if (ext != ".dwg" && ext != ".dxf" && ext != ".dwt" && ext != ".kxcad") {
    return fileError(path, "a drawing is saved as .dwg, .dxf, .dwt or .kxcad");
  }
  const std::filesystem::path neighbour = createNeighbour(path, ext);
  if (neighbour.empty()) return fileError(path, "it cannot be written beside " + core::platform::pathText(path));
  std::string message = writeOut(*drawing_, neighbour, ext);
  // The target is replaced only after the write succeeded; a failed write never moves the
  // neighbour.
  if (message.empty() && core::isError(core::platform::moveOver(neighbour, path))) {
    message = "it cannot be put at " + core::platform::pathText(path);
  }
  if (message.empty()) return true;
  // Any failure removes the neighbour. A removal error is ignored so that the original message is
  // the one returned.
  std::error_code ignored;
  std::filesystem::remove(neighbour, ignored);
  return fileError(path, message);
}

}  // namespace torv::kest::drawing
