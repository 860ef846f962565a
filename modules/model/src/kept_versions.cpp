#include "torv/model/kept_versions.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "torv/core/platform.hpp"

namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;

// Nine digits reach at most 999,999,999, below the largest 32-bit int, so std::stoi cannot
// overflow.
constexpr std::size_t kMaxVersionDigits = 9;  // keeps every number inside an int

// printf's "%04d", five or more digits printed in full.
std::string versionDigits(int number) {
  // Widening before negating keeps the lowest int from overflowing.
  std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
  // For example 7 gives "0007", 12345 gives "12345" and -5 gives "-005", because the sign takes
  // one place of the width.
  const std::size_t width = number < 0 ? 3 : 4;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return number < 0 ? "-" + digits : digits;
}

std::uint64_t sizeOrUnknown(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // All bits set stands for a size that could not be read.
  return ec ? ~std::uint64_t{0} : static_cast<std::uint64_t>(size);
}

Timestamp modificationTime(const fs::path& file) {
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(file, ec);
  // Zero when the time cannot be read.
  if (ec) return Timestamp{0};
  return std::chrono::duration_cast<Timestamp>(std::chrono::file_clock::to_sys(written).time_since_epoch());
}

// Members of the wrong kind leave the defaults; the number comes from the
// file name alone.
void readVersionNote(const fs::path& design, KeptVersion& version) {
  // The note is found by the number from the file name, so a "number" member inside the note is
  // never read.
  const std::optional<nlohmann::ordered_json> note = readJsonObjectFile(versionNotePath(design, version.number));
  bool timed = false;
  if (note) {
    const auto comment = note->find("comment");
    if (comment != note->end() && comment->is_string()) version.comment = comment->get<std::string>();
    const auto automatic = note->find("automatic");
    if (automatic != note->end() && automatic->is_boolean()) version.automatic = automatic->get<bool>();
    const auto time = note->find("time");
    if (time != note->end() && time->is_string()) {
      const std::optional<Timestamp> parsed = parseIsoTime(time->get<std::string>());
      if (parsed) version.time = *parsed;
      timed = parsed.has_value();
    }
  }
  // A note that is missing, or has no readable time, falls back to the copy's modification time.
  if (!timed) version.time = modificationTime(version.file);
}

bool syncToDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // A failed close also counts as not synced.
  return ::close(fd) == 0 && synced;
}

// Never replaces `target`: two keeps that picked the same number must not
// overwrite each other's version. A link serves where the file system has
// no no-replace rename.
bool moveWithoutReplacing(const fs::path& from, const fs::path& target) {
  // RENAME_NOREPLACE fails if the target exists. EINVAL and ENOSYS mean the file system or kernel
  // cannot do it, and only those fall through to link(), which also refuses an existing target.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), target.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

// "/a/part.kxdesign" keeps its versions in "/a/.history/part.kxdesign/".
fs::path versionsFolder(const fs::path& design) { return design.parent_path() / ".history" / design.filename(); }

fs::path versionFilePath(const fs::path& design, int number) {
  return versionsFolder(design) / ("v" + versionDigits(number) + ".kxdesign");
}

fs::path versionNotePath(const fs::path& design, int number) {
  return versionsFolder(design) / ("v" + versionDigits(number) + ".json");
}

int versionNumberOf(const fs::path& file) {
  const std::string name = file.filename().string();
  // Ten characters is "v" plus ".kxdesign" with no digits, so at least one digit is required.
  if (name.size() <= 10 || name.front() != 'v' || file.extension() != ".kxdesign") return 0;
  const std::string digits = file.stem().string().substr(1);
  if (digits.empty() || digits.size() > kMaxVersionDigits) return 0;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  // "v0000.kxdesign" yields 0, which callers treat as not a version.
  return std::stoi(digits);
}

std::vector<KeptVersion> listVersions(const fs::path& design) {
  std::vector<KeptVersion> versions;
  std::error_code ec;
  const fs::path folder = versionsFolder(design);
  if (!fs::is_directory(folder, ec)) return versions;
  fs::directory_iterator entry(folder, ec);
  // A listing that fails part way keeps what it gathered.
  for (; !ec && entry != fs::directory_iterator(); entry.increment(ec)) {
    std::error_code kindError;
    if (!entry->is_regular_file(kindError)) continue;
    KeptVersion version;
    version.number = versionNumberOf(entry->path());
    if (version.number <= 0) continue;
    version.file = entry->path();
    version.size = sizeOrUnknown(version.file);
    readVersionNote(design, version);
    versions.push_back(std::move(version));
  }
  // Stable, so files with equal numbers such as "v12" and "v0012" keep their listing order;
  // keepVersion only reads the last number.
  std::stable_sort(versions.begin(), versions.end(),
                   [](const KeptVersion& a, const KeptVersion& b) { return a.number < b.number; });
  return versions;
}

bool copyThroughTemporary(const fs::path& source, const fs::path& target) {
  // The process's own temporary name: two programs keeping the same number at
  // once must not write into one copy.
  const fs::path temporary = core::platform::neighbourOf(target, ".tmp" + std::to_string(::getpid()));
  std::error_code ec;
  // Overwriting replaces a temporary left by an earlier failed keep of this same process.
  const bool copied = fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec) && !ec;
  // Syncing before the move means the version's name only appears once its bytes are on disk.
  if (copied && syncToDisk(temporary) && moveWithoutReplacing(temporary, target)) return true;
  fs::remove(temporary, ec);
  return false;
}

bool writeVersionNote(const fs::path& design, const KeptVersion& version) {
  const nlohmann::ordered_json note{{"number", version.number},
                                    {"comment", version.comment},
                                    {"automatic", version.automatic},
                                    {"time", isoTime(version.time)}};
  std::string text;
  try {
    // The strict handler throws on invalid UTF-8 rather than writing replacement text.
    text = note.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict) + "\n";
  } catch (const nlohmann::json::exception&) {
    return false;  // a comment that is not UTF-8
  }
  return !core::isError(core::platform::writeWhole(versionNotePath(design, version.number), text, ".tmp"));
}

core::Error versionsRefused(std::string message) { return core::refused(std::move(message)); }

core::Result<KeptVersion> keepVersion(const fs::path& design, const std::string& comment, bool automatic,
                                      Timestamp time) {
  std::error_code ec;
  if (!fs::is_regular_file(design, ec))
    return versionsRefused("There is no saved file to keep a version of: save the design first.");
  const fs::path folder = versionsFolder(design);
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec))
    return versionsRefused("The versions folder could not be made: " + core::platform::pathText(folder));
  const std::vector<KeptVersion> kept = listVersions(design);
  KeptVersion version;
  // Starts at 1 with no versions. Two keeps that list at once pick the same number;
  // moveWithoutReplacing then fails the second one, which is refused rather than renumbered.
  version.number = kept.empty() ? 1 : kept.back().number + 1;
  version.comment = comment;
  version.automatic = automatic;
  version.time = time;
  version.file = versionFilePath(design, version.number);
  if (!copyThroughTemporary(design, version.file))
    return versionsRefused("The version could not be written: " + core::platform::pathText(version.file));
  if (!writeVersionNote(design, version)) {
    // The copy is removed so that a failed keep leaves no version behind.
    fs::remove(version.file, ec);
    return versionsRefused("The version's note could not be written: " +
                           core::platform::pathText(versionNotePath(design, version.number)));
  }
  version.size = sizeOrUnknown(version.file);
  return version;
}

}  // namespace torv::kest::model
