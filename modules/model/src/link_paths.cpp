#include <algorithm>
#include <system_error>

#include "torv/model/external_link.hpp"

// The path text a link is saved with. Paths are only worked on as text:
// nothing here looks at the file system beyond the current folder.
namespace torv::kest::model {
namespace {

std::string forwardSlashes(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  std::string out(text.begin(), text.end());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

std::filesystem::path fullPath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || absolute.empty()) return path.lexically_normal();
  return absolute.lexically_normal();
}

// No Linux path carries a long-path prefix, so none is taken off here.
std::filesystem::path relativePath(const std::filesystem::path& path, const std::filesystem::path& base) {
  return path.lexically_relative(base);
}

std::string linkPathText(const ExternalLink& link, const std::filesystem::path& folder) {
  if (link.found.empty()) return link.path;
  if (folder.empty()) return link.path.empty() ? forwardSlashes(link.found) : link.path;
  const std::filesystem::path file = fullPath(link.found);
  // Empty when the two have different roots: the file is then written whole.
  const std::filesystem::path relative = relativePath(file, fullPath(folder));
  return forwardSlashes(relative.empty() ? file : relative);
}

}  // namespace torv::kest::model
