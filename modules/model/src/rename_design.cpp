#include "torv/model/rename_design.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "resave_options.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/pack_and_go.hpp"

// Renaming a design file and rewriting the design files that link to it.
// Referring files are recognised by the moved design's identifier, not by
// the path their links store, and are all found before anything moves.
namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;

bool isDesignFileName(const fs::path& path) {
  std::string extension = core::platform::pathText(path.extension());
  for (char& ch : extension)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return extension == ".kxdesign";
}

bool linksTo(const fs::path& file, const std::string& identifier) {
  auto links = readDesignLinks(file);
  if (core::isError(links)) return false;
  const auto& list = core::valueOf(links);
  return std::any_of(list.begin(), list.end(), [&](const DesignLink& l) { return l.design == identifier; });
}

// In the walk's order, which is the file system's. Unreadable folders are
// passed over, no symbolic link is followed, and an error ends the walk with
// what it found so far.
std::vector<fs::path> referringFiles(const fs::path& project, const fs::path& source, const std::string& identifier) {
  std::vector<fs::path> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(project, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code statusError;
    const fs::file_status status = it->symlink_status(statusError);
    if (statusError || !fs::is_regular_file(status) || !isDesignFileName(it->path())) continue;
    if (normalPath(it->path()) == source) continue;
    if (linksTo(it->path(), identifier)) found.push_back(it->path());
  }
  return found;
}

// Points every link of the loaded design that names the identifier at the
// moved file; true when one did.
bool repointLinks(Design& design, const std::vector<LinkStatus>& links, const std::string& identifier,
                  const fs::path& moved) {
  bool changed = false;
  for (const LinkStatus& s : links) {
    if (s.feature) {
      const Feature* f = design.feature(s.feature);
      if (f && f->derived && f->derived->link.design == identifier)
        changed = setDeriveLinkPath(design, s.feature, moved, true, false) || changed;
      continue;
    }
    const Component* c = design.findComponent(s.component);
    if (c && c->external && c->external->design == identifier)
      changed = setComponentLinkPath(design, s.component, moved, true, false) || changed;
  }
  return changed;
}

}  // namespace

core::Result<std::vector<fs::path>> renameWithReferences(const fs::path& source, const fs::path& destination,
                                                         const fs::path& project) {
  auto stamp = readDesignStamp(source);
  if (core::isError(stamp))
    return core::refused(core::platform::pathText(source.filename()) + " is not a Quorvane design");
  const std::string identifier = core::valueOf(stamp).design;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(destination, ec)))
    return core::refused(core::platform::pathText(destination) + " exists already");
  const std::vector<fs::path> referring = referringFiles(project, normalPath(source), identifier);
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  fs::rename(source, destination, ec);
  if (ec)
    return core::refused(core::platform::pathText(source) + " cannot be moved to " +
                         core::platform::pathText(destination) + ": " + ec.message());
  const fs::path moved = normalPath(destination);
  std::vector<fs::path> rewritten;
  for (const fs::path& file : referring) {
    Design design(featureRegistry());
    auto loaded = loadDesign(design, file, ResolveOptions{});
    if (core::isError(loaded)) continue;
    const LoadReport& report = core::valueOf(loaded);
    if (!repointLinks(design, report.externals, identifier, moved)) continue;
    auto saved = saveDesign(design, file, resaveOptions(file, report));
    if (core::isError(saved))
      return core::refused(core::platform::pathText(file.filename()) + ": " + core::errorOf(saved).message);
    rewritten.push_back(file);
  }
  return rewritten;
}

}  // namespace torv::kest::model
