#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/sheet_painter.hpp"
#include "torv/drawing/view_links.hpp"

namespace torv::kest::model {
class Design;
class FeatureRegistry;
}  // namespace torv::kest::model

// Bringing placed views up to date with their designs, and shading them
// from their design files. None of these saves the drawing.
namespace torv::kest::drawing {

struct UpdateOptions {
  bool all = false;  // false: only views whose design changed
  std::vector<std::filesystem::path> folders;  // searched after the drawing's folder
};

struct UpdateReport {
  std::vector<std::string> updated;  // in view order
  std::vector<ViewStatus> left;      // unlinked or of another design
  std::vector<std::pair<std::string, std::string>> failed;  // view name, reason
};

// Given a view, the design to compute it from (not owned) or null to leave
// it alone. The updater empties `stamp` and sets `status` to the view's
// name, "up_to_date" and no path before each call.
using DesignSource = std::function<const model::Design*(const PlacedView& view, std::string& stamp,
                                                         ViewStatus& status)>;

// Recomputes and replaces every view the source gives a design for. A view
// that fails, by error or exception, is reported and the others go on.
[[nodiscard]] UpdateReport updateWith(DrawingFile& file, const DesignSource& source);

// From the design files the views link to, each opened at most once while
// it opens. Never an error: failures are in the report.
[[nodiscard]] core::Result<UpdateReport> updateViews(DrawingFile& file, const std::filesystem::path& drawingPath,
                                                     const model::FeatureRegistry& registry,
                                                     const UpdateOptions& options);

// From one open design, for the views of its identifier. Only the design's
// stamp can fail, and then nothing changes.
[[nodiscard]] core::Result<UpdateReport> updateViewsFrom(DrawingFile& file, const model::Design& design, bool all);

// Shaded pictures from the views' design files. Each file is opened once
// for the function and all its copies, which share the opened designs; the
// registry must outlive them. Safe to call from more than one thread.
[[nodiscard]] ShadingFunction shadingFromFiles(const std::filesystem::path& drawingPath,
                                               const model::FeatureRegistry& registry,
                                               const std::vector<std::filesystem::path>& folders, int resolution);

}  // namespace torv::kest::drawing
