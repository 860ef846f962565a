#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/drawing/sheet_size.hpp"
#include "torv/drawing/update_policy.hpp"

namespace torv::engine {
class Drawing;
}

namespace torv::kest::drawing {

// One sheet asked for.
struct SheetSpec {
  std::string name;  // empty: "Sheet" + its number
  std::string size;  // "A3", "ANSI B", "420 x 297" ...
  bool landscape = false;
};

// The document of a drawing: one engine drawing whose layouts are the sheets.
// It keeps nothing else, so the engine drawing is its whole state.
class DrawingFile {
 public:
  // A new, empty engine drawing without layouts.
  DrawingFile();
  DrawingFile(DrawingFile&&) noexcept;
  DrawingFile& operator=(DrawingFile&&) noexcept;
  DrawingFile(const DrawingFile&) = delete;
  DrawingFile& operator=(const DrawingFile&) = delete;
  ~DrawingFile();

  // One sheet for each entry of `sheets`, in their order; the first is active.
  [[nodiscard]] static core::Result<DrawingFile> create(Standard standard, const std::vector<SheetSpec>& sheets);
  // A ".dwg", ".dxf", ".dwt" or ".kxcad" file, by its extension in any case.
  [[nodiscard]] static core::Result<DrawingFile> open(const std::filesystem::path& path);

  // After the highest tab order, to the drawing's standard.
  [[nodiscard]] core::Result<bool> addSheet(const SheetSpec& spec);
  // In the format of the extension, through a neighbour moved over the target.
  [[nodiscard]] core::Result<bool> save(const std::filesystem::path& path) const;

  [[nodiscard]] std::vector<SheetInfo> sheets() const;
  // That of the first sheet whose frame names one; iso when none does.
  [[nodiscard]] Standard standard() const;

  // Kept in the "update" field of the first sheet's frame; "open" when
  // there is no frame or no readable field.
  [[nodiscard]] UpdatePolicy updatePolicy() const;
  // Without a sheet frame nothing changes.
  void setUpdatePolicy(UpdatePolicy policy);

  [[nodiscard]] engine::Drawing& drawing() noexcept { return *drawing_; }
  [[nodiscard]] const engine::Drawing& drawing() const noexcept { return *drawing_; }

 private:
  explicit DrawingFile(std::unique_ptr<engine::Drawing> drawing);

  std::unique_ptr<engine::Drawing> drawing_;
};

}  // namespace torv::kest::drawing
