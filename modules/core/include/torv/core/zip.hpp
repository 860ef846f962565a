#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Zip archives held whole in memory: reading entries out of a byte buffer and
// building a new archive into one. Entries are stored or Deflate-compressed.
namespace torv::core::zip {

namespace detail {
struct MemorySource;
struct MemorySink;
}  // namespace detail

// The modification time an entry carries, as zip stores it (a DOS date and
// time, no time zone): year 1980 to 2107, month 1 to 12.
struct EntryTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Reads entries by name out of an archive that it does not copy: the bytes
// must outlive the reader. Names are matched without regard to ASCII letter
// case; of two entries that match, the first in the archive's directory wins.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> archive);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  // False when the bytes are not a zip archive.
  [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
  [[nodiscard]] std::size_t entryCount() const { return index_.size(); }
  // The entry's uncompressed size as its directory record gives it.
  [[nodiscard]] std::optional<std::uint64_t> entrySize(std::string_view name) const;
  // The entry's bytes; nothing when there is no such entry, its size is above
  // `maxSize`, or its data is damaged (a bad stream, a wrong length or CRC).
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> read(std::string_view name, std::uint64_t maxSize);

 private:
  struct Place {
    std::uint64_t directoryOffset = 0;
    std::uint64_t number = 0;
    std::uint64_t size = 0;
  };
  std::unique_ptr<detail::MemorySource> source_;
  void* handle_ = nullptr;  // the zip library's reader
  std::map<std::string, Place> index_;  // by lower-case name
};

// Builds an archive in memory. After one failed `add` the writer stays
// failed and `finish` gives nothing.
class Writer {
 public:
  explicit Writer(std::size_t initialCapacity = 65536);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer();

  // `level` 0 stores the bytes, 1 to 9 deflates them. No comment and no
  // extra fields are written.
  bool add(std::string_view name, std::span<const std::uint8_t> bytes, int level, const EntryTime& time);
  [[nodiscard]] bool ok() const { return ok_; }
  // Writes the central directory and hands the archive out; the writer is
  // then ended and takes no more entries.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> finish();

 private:
  std::unique_ptr<detail::MemorySink> sink_;
  void* handle_ = nullptr;  // the zip library's writer
  std::uint64_t entries_ = 0;
  bool ok_ = false;
};

}  // namespace torv::core::zip
