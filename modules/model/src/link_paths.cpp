#include <algorithm>
#include <system_error>

#include "torv/model/external_link.hpp"

// The path text a link is saved with. Paths are only worked on as text:
// nothing here looks at the file system beyond the current folder.
namespace torv::kest::model {
namespace {

// Absolute and lexically normal; only normal when no absolute form can be made.
std::filesystem::path fullLinkPath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || absolute.empty()) return path.lexically_normal();
  return absolute.lexically_normal();
}

std::string forwardSlashes(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  std::string out(text.begin(), text.end());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

std::string linkPathText(const ExternalLink& link, const std::filesystem::path& folder) {
  if (link.found.empty()) return link.path;
  if (folder.empty()) return link.path.empty() ? forwardSlashes(link.found) : link.path;
  const std::filesystem::path file = fullLinkPath(link.found);
  // Empty when the two have different roots: the file is then written whole.
  const std::filesystem::path relative = file.lexically_relative(fullLinkPath(folder));
  return forwardSlashes(relative.empty() ? file : relative);
}

}  // namespace torv::kest::model
