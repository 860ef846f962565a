/*
 * Finds the design file that a placed view's link points to, and judges whether the view is
 * current against that file. resolveLink builds candidate paths from the stored path, the
 * drawing's folder and the extra search folders. It reads the design stamp of each regular file in
 * that order, and the first file whose design id matches settles the state. viewStatuses runs this
 * for every view of a drawing file. sheetFrameOf separately looks up the entity that carries the
 * "sheet" record.
 */
#include "torv/drawing/view_links.hpp"

#include <system_error>

#include "sheet_records.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/model/design_file.hpp"

namespace torv::kest::drawing {
namespace fs = std::filesystem;
namespace {

// Paths stored in a drawing come from elsewhere: the candidates they make
// are only ever read, and only when they are regular files.
std::vector<fs::path> linkCandidates(const fs::path& stored, const fs::path& drawingFolder,
                                     const std::vector<fs::path>& folders) {
  const fs::path name = stored.filename();
  std::vector<fs::path> list;
  // The stored path comes first: as given when absolute, otherwise taken relative to the drawing's
  // folder. Then the bare file name is tried in the drawing's folder and in each search folder, in
  // their given order.
  list.push_back(stored.is_absolute() ? stored : drawingFolder / stored);
  list.push_back(drawingFolder / name);
  for (const fs::path& folder : folders) list.push_back(folder / name);
  return list;
}

bool isRegularLinkFile(const fs::path& path) {
  std::error_code ec;
  // The error_code overload reports a path that cannot be examined as not a regular file instead
  // of throwing.
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::string linkStateName(LinkState state) {
  switch (state) {
    case LinkState::upToDate:
      return "up_to_date";
    case LinkState::outOfDate:
      return "out_of_date";
    case LinkState::otherDesign:
      return "other_design";
    // Any state not listed above, unlinked included, gets this name.
    default:
      return "unlinked";
  }
}

const engine::Entity* sheetFrameOf(const engine::Drawing& drawing) {
  const engine::Entity* frame = nullptr;
  (void)detail::anySheetRecord(drawing, [&](const engine::Entity& entity, const detail::AppRecord& record) {
    // Returning true once a frame is set stops the search, so the first "sheet" record found is
    // the one kept.
    if (record.kind == "sheet") frame = &entity;
    return frame != nullptr;
  });
  return frame;
}

engine::Entity* sheetFrameOf(engine::Drawing& drawing) {
  // The non-const overload reuses the const lookup and only casts the result back.
  return const_cast<engine::Entity*>(sheetFrameOf(static_cast<const engine::Drawing&>(drawing)));
}

detail::ResolvedLink resolveLink(const ViewLink& link, const fs::path& drawingFolder,
                                 const std::vector<fs::path>& folders) {
  detail::ResolvedLink out;
  // A link with no design path gets the default ResolvedLink.
  if (link.design.empty()) return out;
  // The stored bytes are taken as UTF-8 when they are turned into a path.
  const fs::path stored(std::u8string(link.design.begin(), link.design.end()));
  const auto candidates = linkCandidates(stored, drawingFolder, folders);
  // If no candidate matches, the reported path stays the first candidate, which is where the link
  // points.
  out.path = candidates.front().lexically_normal();
  bool otherFound = false;
  for (const fs::path& candidate : candidates) {
    if (!isRegularLinkFile(candidate)) continue;
    auto read = model::readDesignStamp(candidate);
    if (core::isError(read)) continue;
    const model::DesignStamp& stamp = core::valueOf(read);
    // An empty designId accepts any design. The first match wins, and the view counts as up to
    // date only when both stamps are non-empty and equal: a stored stamp "" against a file stamp
    // "" gives outOfDate.
    if (link.designId.empty() || link.designId == stamp.design) {
      out.path = candidate.lexically_normal();
      out.stamp = stamp.stamp;
      out.state = !link.stamp.empty() && link.stamp == stamp.stamp ? LinkState::upToDate : LinkState::outOfDate;
      return out;
    }
    // Of the files holding another design, only the first is reported.
    if (!otherFound) out.path = candidate.lexically_normal();
    otherFound = true;
  }
  out.state = otherFound ? LinkState::otherDesign : LinkState::unlinked;
  return out;
}

fs::path drawingFolderOf(const fs::path& drawingPath) {
  std::error_code ec;
  fs::path full = fs::absolute(drawingPath, ec);
  // If the absolute path cannot be formed, the path is used as given, so its parent may be
  // relative or empty.
  if (ec) full = drawingPath;
  return full.parent_path();
}

std::vector<ViewStatus> viewStatuses(const DrawingFile& file, const fs::path& drawingPath,
                                     const std::vector<fs::path>& folders) {
  const fs::path folder = drawingFolderOf(drawingPath);
  std::vector<ViewStatus> out;
  for (const PlacedView& view : viewsOf(file)) {
    const auto resolved = resolveLink(view.link, folder, folders);
    out.push_back({view.name, resolved.state, resolved.path});
  }
  return out;
}

}  // namespace torv::kest::drawing
