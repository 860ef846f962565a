#include "torv/model/pack_and_go.hpp"

#include <stdlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "resave_options.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"

// Pack and Go: every file of the pack is loaded twice, once to find its
// links and once to write its copy with the links re-pointed; only one
// loaded design is held at a time.
namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;

std::string packNameText(const fs::path& path) { return core::platform::pathText(path.filename()); }

bool isZipPath(const fs::path& destination) {
  std::string extension = core::platform::pathText(destination.extension());
  for (char& ch : extension)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return extension == ".zip";
}

std::uint64_t fnv1a64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char ch : text) {
    hash ^= static_cast<std::uint8_t>(ch);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// A fresh folder only this user can enter, named after the ZIP path: a
// fixed name in the shared temporary folder could be made first by someone
// else, or be a link leading elsewhere, and it would be cleared and written.
std::optional<fs::path> privateWorkFolder(const fs::path& zip, fs::path& tried) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  tried = temp / ("quorvane-pack-" + std::to_string(fnv1a64(core::platform::pathText(zip))) + "-XXXXXX");
  std::string name = tried.string();
  if (ec || !::mkdtemp(name.data())) return std::nullopt;
  return fs::path(name);
}

// Removes the ZIP's work folder however the run ends.
struct WorkFolderRemoval {
  fs::path folder;
  ~WorkFolderRemoval() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
};

// The pack list with each file's copy name.
struct Pack {
  std::vector<fs::path> files;
  std::map<fs::path, std::string> copyNames;
  std::set<std::string> taken;  // lower case

  void add(const fs::path& file) {
    if (copyNames.count(file)) return;
    copyNames.emplace(file, uniqueCopyName(file, taken));
    files.push_back(file);
  }
};

ResolveOptions searchingIn(const std::vector<fs::path>& searchPaths) {
  ResolveOptions options;
  options.searchFolders = searchPaths;
  return options;
}

// Breadth first: the list grows while it is walked, each file once.
core::Result<bool> gatherPack(Pack& pack, const std::vector<fs::path>& searchPaths, PackReport& report) {
  for (std::size_t i = 0; i < pack.files.size(); ++i) {
    const fs::path file = pack.files[i];
    Design design(featureRegistry());
    auto loaded = loadDesign(design, file, searchingIn(searchPaths));
    if (core::isError(loaded)) return core::refused(packNameText(file) + ": " + core::errorOf(loaded).message);
    for (const LinkStatus& s : core::valueOf(loaded).externals) {
      if (s.resolved)
        pack.add(normalPath(s.found));
      else
        report.missing.push_back(packNameText(file) + ": " + s.path);
    }
  }
  return true;
}

// Loads the file again, points each link found at its copy and saves the copy.
core::Result<bool> writeCopy(const Pack& pack, const fs::path& file, const fs::path& work,
                             const std::vector<fs::path>& searchPaths) {
  Design design(featureRegistry());
  auto loaded = loadDesign(design, file, searchingIn(searchPaths));
  if (core::isError(loaded)) return core::errorOf(loaded);
  const LoadReport& report = core::valueOf(loaded);
  for (const LinkStatus& s : report.externals) {
    if (!s.resolved) continue;
    // A file that appeared between the passes has no copy: its link stays as loaded.
    const auto copy = pack.copyNames.find(normalPath(s.found));
    if (copy == pack.copyNames.end()) continue;
    const fs::path found = work / copy->second;
    if (s.feature)
      (void)setDeriveLinkPath(design, s.feature, found, true, s.outOfDate);
    else
      (void)setComponentLinkPath(design, s.component, found, true, s.outOfDate);
  }
  const std::string& name = pack.copyNames.at(file);
  auto saved = saveDesign(design, work / name, resaveOptions(file, report));
  if (core::isError(saved)) return core::refused(name + ": " + core::errorOf(saved).message);
  return true;
}

// The copies, in order and at the top level, into a new ZIP written whole
// beside its place and then moved there.
core::Result<bool> zipFolder(const fs::path& folder, const std::vector<std::string>& names, const fs::path& zip) {
  const std::string at = core::platform::pathText(zip);
  ZipWriter writer;
  for (const std::string& name : names) {
    std::vector<std::uint8_t> bytes;
    if (readFileBytes(folder / fs::path(std::u8string(name.begin(), name.end())), bytes) != FileRead::whole)
      return core::refused("the ZIP could not be written whole at " + at);
    writer.add(name, bytes);
  }
  const auto archive = writer.finish();
  if (!archive) return core::refused("the ZIP could not be written whole at " + at);
  const auto failure = core::platform::replaceWhole(
      zip, std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size()), ".part");
  if (!failure) return true;
  if (failure->step == core::platform::WriteFailure::create) return core::refused("the ZIP cannot be written at " + at);
  if (failure->step == core::platform::WriteFailure::move) return core::refused("the ZIP cannot be put at " + at);
  return core::refused("the ZIP could not be written whole at " + at);
}

// The work folder: the destination itself, or a private temporary one for a ZIP.
core::Result<fs::path> workFolderFor(const fs::path& destination, bool zip) {
  std::error_code ec;
  if (zip) {
    fs::path tried;
    if (auto made = privateWorkFolder(destination, tried)) return *made;
    return core::refused(core::platform::pathText(tried) + " cannot be made as a folder");
  }
  fs::create_directories(destination, ec);
  if (!fs::is_directory(destination, ec))
    return core::refused(core::platform::pathText(destination) + " cannot be made as a folder");
  return destination;
}

core::Result<bool> refuseOverwrites(const Pack& pack, const fs::path& work) {
  for (const fs::path& file : pack.files) {
    const fs::path copy = work / pack.copyNames.at(file);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(copy, ec)))
      return core::refused(core::platform::pathText(copy) + " exists already: Pack and Go does not write over files");
  }
  return true;
}

}  // namespace

SaveOptions resaveOptions(const fs::path& file, const LoadReport& report) {
  SaveOptions options;
  options.writeCache = true;
  options.application = report.application.empty() ? "Quorvane" : report.application;
  auto thumbnail = readThumbnail(file);
  if (!core::isError(thumbnail)) options.thumbnailPng = core::valueOf(std::move(thumbnail));
  return options;
}

fs::path normalPath(const fs::path& path) {
  std::error_code ec;
  fs::path normal = fs::weakly_canonical(path, ec);
  if (!ec) return normal;
  normal = fs::absolute(path, ec);
  return ec ? path : normal;
}

std::string uniqueCopyName(const fs::path& path, std::set<std::string>& taken) {
  const std::string stem = core::platform::pathText(path.stem());
  const std::string extension = core::platform::pathText(path.extension());
  auto lower = [](std::string text) {
    for (char& ch : text)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
  };
  std::string name = stem + extension;
  for (int n = 2; taken.count(lower(name)); ++n) name = stem + "-" + std::to_string(n) + extension;
  taken.insert(lower(name));
  return name;
}

core::Result<PackReport> packAndGo(const fs::path& design, const fs::path& destination,
                                   const std::vector<fs::path>& searchPaths) {
  const bool zip = isZipPath(destination);
  std::error_code ec;
  if (zip && fs::exists(fs::symlink_status(destination, ec)))
    return core::refused(core::platform::pathText(destination) + " exists already: Pack and Go writes a new ZIP");
  auto work = workFolderFor(destination, zip);
  if (core::isError(work)) return core::errorOf(work);
  WorkFolderRemoval removal{zip ? core::valueOf(work) : fs::path()};
  const fs::path& w = core::valueOf(work);
  const fs::path first = normalPath(design);
  if (!fs::exists(first, ec)) return core::Error(core::code::cannotFind, core::platform::pathText(design) + " cannot be found");
  PackReport report;
  Pack pack;
  pack.add(first);
  if (auto gathered = gatherPack(pack, searchPaths, report); core::isError(gathered)) return core::errorOf(gathered);
  if (!zip)
    if (auto free = refuseOverwrites(pack, w); core::isError(free)) return core::errorOf(free);
  for (const fs::path& file : pack.files) {
    auto written = writeCopy(pack, file, w, searchPaths);
    if (core::isError(written)) return core::errorOf(written);
    report.files.emplace_back(file, pack.copyNames.at(file));
  }
  if (!zip) return report;
  std::vector<std::string> names;
  for (const auto& entry : report.files) names.push_back(entry.second);
  auto zipped = zipFolder(w, names, destination);
  if (core::isError(zipped)) return core::errorOf(zipped);
  return report;
}

}  // namespace torv::kest::model
