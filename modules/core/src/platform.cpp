/*
 * Replaces a file's whole content in three steps: write the bytes to a neighbouring path (the
 * target's name plus a suffix), force them to disk, then rename that path over the target and sync
 * the target's folder, so the target holds either its old or its new content. writeWhole reports
 * failure as an Error with a readable message, while replaceWhole returns the failing step and its
 * errno. Once the neighbour has been created, both functions remove it on any failure and ignore
 * errors from that removal.
 */
#include "torv/core/platform.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace torv::core::platform {
namespace {

namespace fs = std::filesystem;

// Names the target, not the neighbour, in the message. Callers capture errno before calling remove
// or close, since either could overwrite it before it reaches strerror.
Error writeFailure(const fs::path& target, const std::string& what, int err) {
  return Error(code::writeFailed, "cannot write " + quoted(pathText(target)) + ": " + what + " (" +
                                      std::strerror(err) + ")");
}

// Closes the descriptor on every path out of a write.
struct Descriptor {
  // -1 means no descriptor, so a failed open leaves the destructor nothing to close.
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Loops because write may take fewer bytes than asked. For example, 10 bytes with a first write of
// 6 leave 4 for the next call. EINTR retries the same call. Any other failure returns false with
// errno still set by write. Empty bytes return true at once.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolderOf(const fs::path& target) {
  // A bare name such as "out.csv" has no parent path, so its folder is the current one, ".".
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
}

}  // namespace

std::string pathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Appends to the whole file name rather than replacing an extension: "a.csv" with ".tmp" gives
// "a.csv.tmp" in the same folder as the target.
fs::path neighbourOf(const fs::path& target, std::string_view suffix) {
  fs::path out = target;
  out += std::string(suffix);
  return out;
}

// Reopens the finished neighbour read-only to fsync it before the rename, so the target's name
// never points at data not yet on disk. The inner block closes that descriptor before the rename.
Result<bool> moveOver(const fs::path& neighbour, const fs::path& target) {
  {
    Descriptor file{::open(neighbour.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0 || ::fsync(file.fd) != 0) {
      const int err = errno;
      std::error_code ignored;
      fs::remove(neighbour, ignored);
      return writeFailure(target, "the written file could not be committed to the disk", err);
    }
  }
  // On failure the target keeps its old content and only the neighbour is removed.
  if (std::rename(neighbour.c_str(), target.c_str()) != 0) {
    const int err = errno;
    std::error_code ignored;
    fs::remove(neighbour, ignored);
    return writeFailure(target, "the written file could not replace it", err);
  }
  syncFolderOf(target);
  return true;
}

// The inner block makes Descriptor close the neighbour before moveOver reopens it. A create
// failure returns before any removal.
Result<bool> writeWhole(const fs::path& target, std::string_view bytes, std::string_view suffix) {
  const fs::path neighbour = neighbourOf(target, suffix);
  {
    Descriptor file{::open(neighbour.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) return writeFailure(target, "the file could not be created", errno);
    if (!writeAll(file.fd, bytes)) {
      const int err = errno;
      std::error_code ignored;
      fs::remove(neighbour, ignored);
      return writeFailure(target, "the file could not be written", err);
    }
  }
  return moveOver(neighbour, target);
}

// Manages the descriptor by hand so that the result of close can be checked. Each failing step
// closes the descriptor itself, then the fail lambda removes the neighbour and pairs the step with
// the errno captured beforehand.
std::optional<WriteFailure> replaceWhole(const fs::path& target, std::string_view bytes, std::string_view suffix) {
  const fs::path neighbour = neighbourOf(target, suffix);
  auto fail = [&](WriteFailure::Step step, int err) {
    std::error_code ignored;
    fs::remove(neighbour, ignored);
    return WriteFailure{step, err};
  };
  const int fd = ::open(neighbour.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return WriteFailure{WriteFailure::create, errno};
  if (!writeAll(fd, bytes)) {
    const int err = errno;
    ::close(fd);
    return fail(WriteFailure::write, err);
  }
  // Syncs through the write descriptor, where writeWhole instead reopens the file after closing
  // it.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(WriteFailure::commit, err);
  }
  // A delayed write error can surface only when the file is closed.
  if (::close(fd) != 0) return fail(WriteFailure::commit, errno);
  if (std::rename(neighbour.c_str(), target.c_str()) != 0) return fail(WriteFailure::move, errno);
  syncFolderOf(target);
  return std::nullopt;
}

}  // namespace torv::core::platform
