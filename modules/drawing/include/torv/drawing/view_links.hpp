#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "torv/drawing/record_tags.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

// Where the design file of each placed view is, and whether the view still
// shows that design as it now is.
namespace torv::kest::drawing {

class DrawingFile;

enum class LinkState { upToDate = 0, outOfDate = 1, unlinked = 2, otherDesign = 3 };

// "up_to_date", "out_of_date", "other_design"; any other value "unlinked".
[[nodiscard]] std::string linkStateName(LinkState state);

struct ViewStatus {
  std::string name;
  LinkState state = LinkState::unlinked;
  std::filesystem::path design;  // as resolved
};

namespace detail {

struct ResolvedLink {
  // The accepted file; else the first file of another design; else the
  // first place looked at; empty when there was nowhere to look.
  std::filesystem::path path;
  LinkState state = LinkState::unlinked;
  std::string stamp;  // read from the accepted file; empty otherwise
};

}  // namespace detail

// The first entity carrying a "sheet" record, sheets in tab order; null
// when there is none.
[[nodiscard]] engine::Entity* sheetFrameOf(engine::Drawing& drawing);
[[nodiscard]] const engine::Entity* sheetFrameOf(const engine::Drawing& drawing);

// Looks at the stored path, then the drawing's folder, then each search
// folder. Candidates are only read, and only when they are regular files.
[[nodiscard]] detail::ResolvedLink resolveLink(const ViewLink& link, const std::filesystem::path& drawingFolder,
                                               const std::vector<std::filesystem::path>& folders);

// One a placed view, in view order. The drawing's folder is that of
// `drawingPath` made absolute.
[[nodiscard]] std::vector<ViewStatus> viewStatuses(const DrawingFile& file, const std::filesystem::path& drawingPath,
                                                   const std::vector<std::filesystem::path>& folders);

// The folder links are resolved against.
[[nodiscard]] std::filesystem::path drawingFolderOf(const std::filesystem::path& drawingPath);

}  // namespace torv::kest::drawing
