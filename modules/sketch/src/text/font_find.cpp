// Finding a font file by name: in the Windows font folders when their
// variables are set, then in the "fonts" trees of the XDG data folders, where
// Linux systems keep their fonts.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {
namespace {

namespace fs = std::filesystem;

bool isRegularFile(const fs::path& path) {
  std::error_code failed;
  return fs::symlink_status(path, failed).type() == fs::file_type::regular;
}

// The last part of a path, either slash separating, in ASCII lower case.
std::string fontKey(std::string_view name) {
  auto slash = name.find_last_of("/\\");
  std::string key(slash == std::string_view::npos ? name : name.substr(slash + 1));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return key;
}

std::string environmentValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::string(value) : std::string();
}

struct FontFolder {
  fs::path path;
  bool recursive = false;
};

// The XDG data folders with their defaults, user's first.
std::vector<fs::path> dataFolders() {
  std::vector<fs::path> folders;
  std::string home = environmentValue("XDG_DATA_HOME");
  if (!home.empty()) folders.emplace_back(home);
  else if (std::string user = environmentValue("HOME"); !user.empty()) {
    folders.push_back(fs::path(user) / ".local" / "share");
  }
  std::string shared = environmentValue("XDG_DATA_DIRS");
  if (shared.empty()) shared = "/usr/local/share:/usr/share";
  for (std::size_t from = 0; from <= shared.size();) {
    std::size_t colon = std::min(shared.find(':', from), shared.size());
    if (colon > from) folders.emplace_back(shared.substr(from, colon - from));
    from = colon + 1;
  }
  return folders;
}

std::vector<FontFolder> fontFolders() {
  std::vector<FontFolder> folders;
  if (std::string windows = environmentValue("WINDIR"); !windows.empty()) {
    folders.push_back({fs::path(windows) / "Fonts"});
  }
  if (std::string local = environmentValue("LOCALAPPDATA"); !local.empty()) {
    folders.push_back({fs::path(local) / "Microsoft" / "Windows" / "Fonts"});
  }
  for (const auto& data : dataFolders()) folders.push_back({data / "fonts", true});
  return folders;
}

bool matchesKey(const fs::path& file, const std::string& key) {
  std::string name = fontKey(file.filename().string());
  return name == key || name == key + ".ttf" || name == key + ".ttc";
}

// The first regular file that matches, in the order the file system lists
// them; a folder that cannot be listed, or read further, ends its search.
template <class Listing>
std::optional<fs::path> searchListing(const fs::path& folder, const std::string& key) {
  std::error_code failed;
  Listing entries(folder, fs::directory_options::skip_permission_denied, failed);
  for (; !failed && entries != Listing(); entries.increment(failed)) {
    std::error_code unknown;
    if (entries->symlink_status(unknown).type() != fs::file_type::regular) continue;
    if (matchesKey(entries->path(), key)) return entries->path();
  }
  return std::nullopt;
}

std::optional<fs::path> searchFolder(const FontFolder& folder, const std::string& key) {
  std::error_code failed;
  if (!fs::is_directory(folder.path, failed)) return std::nullopt;
  if (folder.recursive) return searchListing<fs::recursive_directory_iterator>(folder.path, key);
  return searchListing<fs::directory_iterator>(folder.path, key);
}

}  // namespace

std::optional<std::filesystem::path> findFont(std::string_view name) {
  fs::path asPath{std::string(name)};
  if (!name.empty() && isRegularFile(asPath)) return asPath;
  std::string key = fontKey(name);
  if (key.empty()) return std::nullopt;
  for (const auto& folder : fontFolders()) {
    if (auto found = searchFolder(folder, key)) return found;
  }
  return std::nullopt;
}

}  // namespace torv::kest::sketch
