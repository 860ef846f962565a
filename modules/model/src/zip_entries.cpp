#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "torv/model/design_file.hpp"

// The entries of a design file and the bytes of a file on disk.
namespace torv::kest::model {
namespace {

constexpr std::uint64_t kLargestEntry = std::uint64_t{1} << 30;
// The most that is taken out of one package in all. A deflated entry can
// be a thousand times its packed size; without a total, a small file that
// names its entries many times over could keep a load inflating for hours.
constexpr std::uint64_t kLargestTotal = std::uint64_t{4} << 30;
constexpr std::size_t kFileReadSize = 65536;
constexpr int kDeflateLevel = 6;
// Every entry carries this time, never the clock's: a design saved twice
// gives the same bytes.
constexpr core::zip::EntryTime kEntryTime{2026, 1, 1, 0, 0, 0};

struct ReadDescriptor {
  int fd = -1;
  ~ReadDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ZipReader::readEntry(std::string_view name) {
  auto size = zip_.entrySize(name);
  if (!size || *size > kLargestEntry || *size > kLargestTotal - taken_) return std::nullopt;
  auto bytes = zip_.read(name, kLargestEntry);
  if (bytes) taken_ += bytes->size();
  return bytes;
}

std::optional<std::string> ZipReader::readText(std::string_view name) {
  auto bytes = readEntry(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

void ZipWriter::add(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (!ok()) return;
  // An entry the reader would take as absent fails the package instead.
  if (bytes.size() > kLargestEntry) {
    tooLarge_ = true;
    return;
  }
  zip_.add(name, bytes, kDeflateLevel, kEntryTime);
}

void ZipWriter::add(std::string_view name, std::string_view text) {
  add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> ZipWriter::finish() {
  auto bytes = zip_.finish();
  if (tooLarge_) return std::nullopt;
  return bytes;
}

// Only a regular file counts as opened: a folder gives no bytes, and a pipe
// or a device could block or never end.
FileRead readFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  ReadDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return FileRead::notOpened;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::notOpened;
  try {
    for (;;) {
      const std::size_t at = bytes.size();
      bytes.resize(at + kFileReadSize);
      const ssize_t n = ::read(file.fd, bytes.data() + at, kFileReadSize);
      if (n < 0 && errno == EINTR) {
        bytes.resize(at);
        continue;
      }
      bytes.resize(at + static_cast<std::size_t>(n < 0 ? 0 : n));
      if (n < 0) return FileRead::readError;
      if (n == 0) return FileRead::whole;
    }
  } catch (const std::bad_alloc&) {
    return FileRead::readError;
  }
}

}  // namespace torv::kest::model
