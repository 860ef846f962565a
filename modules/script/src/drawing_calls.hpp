#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/script/script_error.hpp"

// Drawing files as the bindings open and save them within one call.
namespace torv::kest::script {

// The value of a result that cannot be copied, moved out; its error's
// message raised otherwise.
template <class T>
[[nodiscard]] T movedValueOf(core::Result<T>&& result) {
  if (const auto* error = std::get_if<core::Error>(&result)) raiseScriptError(error->message);
  return std::move(std::get<0>(result));
}

// The drawing file at the path, opened by its extension; a refusal raises
// the drawing core's message.
[[nodiscard]] std::unique_ptr<drawing::DrawingFile> openDrawing(const std::filesystem::path& path);

// A drawing opened for one call. Nothing holds the file in between (an
// update can run long), so it remembers the file's size and modification
// time and saves only while both are as they were: another program's
// change in the meantime is not overwritten.
class CallDrawing {
 public:
  // `path` is the script's UTF-8 text; the refusal names it as given.
  [[nodiscard]] static CallDrawing open(const std::string& path);

  [[nodiscard]] drawing::DrawingFile& file() noexcept { return *file_; }
  [[nodiscard]] const drawing::DrawingFile& file() const noexcept { return *file_; }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  // Back to the same path by its extension; raises, writing nothing, when
  // the file changed on disk since the open.
  void save();

 private:
  struct Seen {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    [[nodiscard]] bool operator==(const Seen&) const = default;
  };
  CallDrawing(std::string text, std::filesystem::path path, std::unique_ptr<drawing::DrawingFile> file, Seen seen);
  [[nodiscard]] static Seen seenOf(const std::filesystem::path& path);

  std::string text_;
  std::filesystem::path path_;
  std::unique_ptr<drawing::DrawingFile> file_;
  Seen seen_;
};

// Sets a symbol's fields from the script's arguments, reading the open
// drawing as it needs; raises its own refusals.
using SymbolFiller = std::function<void(drawing::SymbolSpec& symbol, const drawing::DrawingFile& file)>;

// Opens the drawing, lets `fill` describe one symbol (removal "required"
// unless it sets one), adds it and saves. Nothing is written unless every
// step before the save succeeded. The new symbol's id.
[[nodiscard]] std::int64_t addDrawingSymbol(const std::string& path, const SymbolFiller& fill);

}  // namespace torv::kest::script
