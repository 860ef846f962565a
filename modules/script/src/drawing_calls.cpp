#include "drawing_calls.hpp"

#include <system_error>
#include <utility>

#include "parameter_kind_and_folders.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace fs = std::filesystem;

std::unique_ptr<drawing::DrawingFile> openDrawing(const fs::path& path) {
  return std::make_unique<drawing::DrawingFile>(movedValueOf(drawing::DrawingFile::open(path)));
}

CallDrawing::CallDrawing(std::string text, fs::path path, std::unique_ptr<drawing::DrawingFile> file, Seen seen)
    : text_(std::move(text)), path_(std::move(path)), file_(std::move(file)), seen_(seen) {}

// A file that cannot be looked at reads as size 0 and the earliest time, so
// one that vanished after the open differs from what was seen.
CallDrawing::Seen CallDrawing::seenOf(const fs::path& path) {
  Seen seen;
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!error) seen.size = size;
  const auto time = fs::last_write_time(path, error);
  if (!error) seen.time = time;
  return seen;
}

CallDrawing CallDrawing::open(const std::string& path) {
  fs::path filePath = pathFromText(path);
  // Seen before reading, so a change during the read is caught too.
  const Seen seen = seenOf(filePath);
  auto file = openDrawing(filePath);
  return CallDrawing(path, std::move(filePath), std::move(file), seen);
}

void CallDrawing::save() {
  if (!(seenOf(path_) == seen_)) {
    raiseScriptError(text_ + " was changed by another program during this call: nothing was written.");
  }
  (void)script::valueOf(file_->save(path_));
  seen_ = seenOf(path_);
}

std::int64_t addDrawingSymbol(const std::string& path, const SymbolFiller& fill) {
  CallDrawing opened = CallDrawing::open(path);
  drawing::SymbolSpec symbol;  // every field empty, the removal "required"
  fill(symbol, opened.file());
  const int id = script::valueOf(drawing::addSymbol(opened.file(), std::move(symbol)));
  opened.save();
  return id;
}

}  // namespace torv::kest::script
