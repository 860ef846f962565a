// The files this process's STEP and IGES writers have just written. Reading
// one back while its bytes are still those written needs no reader process:
// the kernel reads its own writer's output without trouble, in a tenth of
// the time of starting the program.

#include <array>
#include <deque>
#include <fstream>
#include <mutex>

#include "exchange_read.hpp"

namespace torv::geom::step {
namespace {

namespace fs = std::filesystem;

// A few are enough for reading back what was just written, and checking a
// short list costs nothing.
constexpr std::size_t kRemembered = 8;

struct Written {
  Exchange format = Exchange::step;
  fs::path path;
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
};

std::mutex& writtenMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<Written>& writtenFiles() {
  static std::deque<Written> files;
  return files;
}

std::optional<fs::path> canonicalOf(const fs::path& file) {
  std::error_code failed;
  fs::path path = fs::weakly_canonical(file, failed);
  if (failed) return std::nullopt;
  return path;
}

// FNV-1a 64 of the whole file; nothing unless exactly `size` bytes were read.
std::optional<std::uint64_t> contentHash(const fs::path& path, std::uintmax_t size) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 1 << 16> chunk{};
  std::uint64_t hash = 0xcbf29ce484222325ull;
  std::uintmax_t total = 0;
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i) {
      hash ^= static_cast<std::uint8_t>(chunk[i]);
      hash *= 0x100000001b3ull;
    }
    total += got;
  }
  if (!in.eof() || total != size) return std::nullopt;
  return hash;
}

std::optional<Written> fingerprint(Exchange format, const fs::path& file) {
  auto path = canonicalOf(file);
  std::error_code failed;
  const std::uintmax_t size = path ? fs::file_size(*path, failed) : 0;
  if (!path || failed) return std::nullopt;
  const auto hash = contentHash(*path, size);
  if (!hash) return std::nullopt;
  return Written{format, std::move(*path), size, *hash};
}

std::optional<Written> rememberedAt(Exchange format, const fs::path& path) {
  std::lock_guard<std::mutex> lock(writtenMutex());
  for (const Written& entry : writtenFiles()) {
    if (entry.format == format && entry.path == path) return entry;
  }
  return std::nullopt;
}

}  // namespace

void rememberWritten(Exchange format, const fs::path& file) noexcept {
  try {
    auto print = fingerprint(format, file);
    if (!print) return;
    std::lock_guard<std::mutex> lock(writtenMutex());
    auto& files = writtenFiles();
    std::erase_if(files, [&](const Written& entry) { return entry.path == print->path; });
    files.push_back(std::move(*print));
    if (files.size() > kRemembered) files.pop_front();
  } catch (const std::exception&) {
    // Only a faster way back in is lost.
  }
}

bool isJustWritten(Exchange format, const fs::path& file) {
  const auto path = canonicalOf(file);
  if (!path) return false;
  // Hash only a file that was written here, and only when its size still fits.
  const auto remembered = rememberedAt(format, *path);
  std::error_code failed;
  if (!remembered || fs::file_size(*path, failed) != remembered->size || failed) return false;
  const auto hash = contentHash(*path, remembered->size);
  return hash && *hash == remembered->hash;
}

}  // namespace torv::geom::step
