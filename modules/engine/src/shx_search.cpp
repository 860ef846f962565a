/*
 * Works out which folders may hold SHX files and finds a file in them by name, ignoring ASCII
 * case. shxSearchFolders builds the default list from a fonts folder under the user data folder, a
 * semicolon-separated environment list, and release font folders under the data roots. findShxFile
 * tries the name as a direct path first, then the caller's folders, then the default list, and
 * returns an empty path when nothing matches. Filesystem errors are caught through error codes and
 * only cause a folder to be skipped.
 */
#include "torv/io/dwg/shx_search.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <system_error>

namespace torv::io::dwg {
namespace {

namespace fs = std::filesystem;

std::string shxLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// An error counts as not a folder instead of throwing.
bool isShxFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

std::string shxUtf8Name(const fs::path& p) {
  // Takes the file name part only, as UTF-8 bytes.
  const auto u8 = p.filename().u8string();
  return std::string(u8.begin(), u8.end());
}

// On Linux the user's data folder stands in for the roaming application
// data, and the first system data folder for the program files.
std::optional<fs::path> shxUserDataFolder() {
  // An unset or empty variable means there is no folder.
  const auto home = environmentValue("XDG_DATA_HOME");
  if (!home || home->empty()) return std::nullopt;
  return fs::path(*home);
}

std::optional<fs::path> shxSystemDataFolder() {
  const auto dirs = environmentValue("XDG_DATA_DIRS");
  if (!dirs || dirs->empty()) return std::nullopt;
  // Only the entry before the first ':' is used, and with no ':' the whole value is used.
  return fs::path(dirs->substr(0, dirs->find(':')));
}

// The Fonts folders of the Dravix releases in <root>/Velmora.
void releaseFontFolders(const fs::path& root, std::vector<fs::path>& candidates) {
  std::error_code ec;
  // A directory-read error just ends the scan and keeps the candidates found so far.
  fs::directory_iterator it(root / "Velmora", ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    // Only entries whose names start with the release prefix count, and each one adds its Fonts
    // subfolder, which the caller later checks for existence.
    if (shxUtf8Name(it->path()).rfind("Dravix", 0) == 0) candidates.push_back(it->path() / "Fonts");
  }
}

}  // namespace

std::optional<std::string> environmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::vector<fs::path> shxSearchFolders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  // Without a user data folder, the temporary folder becomes the base. If that also fails, the
  // path is empty and the user font folder is skipped.
  const fs::path base = shxUserDataFolder().value_or(fs::temp_directory_path(ec));
  if (const fs::path user = base / "Ardentix" / "Skelmar" / "Fonts"; !base.empty() && isShxFolder(user))
    folders.push_back(user);
  if (const auto list = environmentValue("TORV_SHX_PATH")) {
    std::size_t start = 0;
    for (;;) {
      // Splits on ';', dropping empty pieces and pieces that are not folders; the last piece runs
      // to the end of the string.
      const std::size_t end = std::min(list->find(';', start), list->size());
      const std::string piece = list->substr(start, end - start);
      if (!piece.empty() && isShxFolder(piece)) folders.emplace_back(piece);
      if (end == list->size()) break;
      start = end + 1;
    }
  }
  std::vector<fs::path> candidates;
  for (const auto& root : {shxUserDataFolder(), shxSystemDataFolder()})
    if (root) releaseFontFolders(*root, candidates);
  // Descending order puts the release folders that sort later first, and folders already listed
  // are not added again.
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  for (const fs::path& c : candidates)
    if (!c.empty() && std::find(folders.begin(), folders.end(), c) == folders.end() && isShxFolder(c))
      folders.push_back(c);
  return folders;
}

fs::path findFileInFolder(std::string_view lowerName, const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return {};
    std::error_code kind;
    // The name is compared without regard to ASCII case, and the caller passes it in already
    // lowered.
    if (it->is_regular_file(kind) && shxLowerAscii(shxUtf8Name(it->path())) == lowerName) return it->path();
  }
  return {};
}

fs::path findShxFile(std::string_view name, const std::vector<fs::path>& folders) {
  if (name.empty()) return {};
  const fs::path given{std::u8string(name.begin(), name.end())};
  std::error_code ec;
  // A name with a folder part that points at an existing file is used as given and skips the
  // search.
  if (given.has_parent_path() && fs::is_regular_file(given, ec)) return given;
  std::string wanted = shxLowerAscii(shxUtf8Name(given));
  if (wanted.empty()) return {};
  // A bare name gets .shx added, so "Name" is looked up as "name.shx".
  if (!given.filename().has_extension()) wanted += ".shx";
  // The caller's folders come before the default ones, and the first folder holding a match wins.
  for (const fs::path& folder : folders)
    if (fs::path hit = findFileInFolder(wanted, folder); !hit.empty()) return hit;
  for (const fs::path& folder : shxSearchFolders())
    if (fs::path hit = findFileInFolder(wanted, folder); !hit.empty()) return hit;
  return {};
}

}  // namespace torv::io::dwg
