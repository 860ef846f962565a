#include "torv/core/zip.hpp"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "torv/core/ascii_case.hpp"

// The zip library reaches its bytes through a table of file functions; these
// tables point it at a buffer in memory instead of a file. The library copies
// the table when it opens, and it hands the `opaque` pointer back to every
// function, which therefore holds the whole state.
namespace torv::core::zip {

namespace detail {

struct MemorySource {
  std::span<const std::uint8_t> bytes;
  std::uint64_t position = 0;
};

struct MemorySink {
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;
  bool failed = false;
};

}  // namespace detail

namespace {

using detail::MemorySink;
using detail::MemorySource;

// Entry names are 16-bit lengths in the archive; a longer name would be cut
// and the entry's header would no longer match its directory record.
constexpr std::size_t kMaxNameBytes = 0xFFFF;
// The library takes the length of one write as a 32-bit count.
constexpr std::size_t kWriteChunk = std::size_t{1} << 30;
constexpr unsigned kReadChunk = 1u << 16;

// Where a seek lands, or nothing when it would leave [0, limit].
std::optional<std::uint64_t> seekTarget(std::uint64_t position, std::uint64_t limit, ZPOS64_T offset, int origin) {
  std::uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = limit; break;
    default: return std::nullopt;
  }
  if (offset > limit - base) return std::nullopt;  // base <= limit always
  return base + offset;
}

voidpf ZCALLBACK openSource(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK readSource(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* source = static_cast<MemorySource*>(stream);
  const std::uint64_t left = source->bytes.size() - source->position;
  const std::uint64_t n = std::min<std::uint64_t>(size, left);
  if (n > 0) std::memcpy(buffer, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK writeNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellSource(voidpf, voidpf stream) { return static_cast<MemorySource*>(stream)->position; }

long ZCALLBACK seekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* source = static_cast<MemorySource*>(stream);
  auto target = seekTarget(source->position, source->bytes.size(), offset, origin);
  if (!target) return -1;
  source->position = *target;
  return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf) { return 0; }
int ZCALLBACK noError(voidpf, voidpf) { return 0; }

voidpf ZCALLBACK openSink(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK readNothing(voidpf, voidpf, void*, uLong) { return 0; }

uLong ZCALLBACK writeSink(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* sink = static_cast<MemorySink*>(stream);
  try {
    const std::uint64_t end = sink->position + size;
    if (end > sink->bytes.size()) sink->bytes.resize(end);
    if (size > 0) std::memcpy(sink->bytes.data() + sink->position, buffer, size);
    sink->position = end;
    return size;
  } catch (const std::bad_alloc&) {
    sink->failed = true;
    return 0;
  }
}

ZPOS64_T ZCALLBACK tellSink(voidpf, voidpf stream) { return static_cast<MemorySink*>(stream)->position; }

long ZCALLBACK seekSink(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* sink = static_cast<MemorySink*>(stream);
  auto target = seekTarget(sink->position, sink->bytes.size(), offset, origin);
  if (!target) return -1;
  sink->position = *target;
  return 0;
}

int ZCALLBACK sinkError(voidpf, voidpf stream) { return static_cast<MemorySink*>(stream)->failed ? 1 : 0; }

zlib_filefunc64_def sourceFunctions(MemorySource* source) {
  zlib_filefunc64_def f{};
  f.zopen64_file = openSource;
  f.zread_file = readSource;
  f.zwrite_file = writeNothing;
  f.ztell64_file = tellSource;
  f.zseek64_file = seekSource;
  f.zclose_file = closeStream;
  f.zerror_file = noError;
  f.opaque = source;
  return f;
}

zlib_filefunc64_def sinkFunctions(MemorySink* sink) {
  zlib_filefunc64_def f{};
  f.zopen64_file = openSink;
  f.zread_file = readNothing;
  f.zwrite_file = writeSink;
  f.ztell64_file = tellSink;
  f.zseek64_file = seekSink;
  f.zclose_file = closeStream;
  f.zerror_file = sinkError;
  f.opaque = sink;
  return f;
}

void putLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLittle(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[at + i]} << (8 * i);
  return value;
}

// The zip library writes an entry count of 65535 or more as the 16-bit mark
// 0xFFFF but adds the 64-bit end records that hold the true count only to
// archives past 4 GiB, so a smaller archive of many entries could not be
// read again. Puts those two records between the directory and its end
// record. `entries` is the number of entries added.
bool addWideEndRecords(std::vector<std::uint8_t>& archive, std::uint64_t entries) {
  constexpr std::size_t kEndSize = 22;  // no archive comment is written
  constexpr std::uint32_t kEndSignature = 0x06054b50, kWideEndSignature = 0x06064b50, kLocatorSignature = 0x07064b50;
  if (entries < 0xFFFF) return true;
  if (archive.size() < kEndSize) return false;
  const std::size_t end = archive.size() - kEndSize;
  if (getLittle(archive, end, 4) != kEndSignature) return false;
  if (end >= 20 && getLittle(archive, end - 20, 4) == kLocatorSignature) return true;  // written already
  const std::uint64_t directorySize = getLittle(archive, end + 12, 4);
  const std::uint64_t directoryOffset = getLittle(archive, end + 16, 4);
  if (directoryOffset + directorySize != end) return false;
  std::vector<std::uint8_t> tail;
  putLittle(tail, kWideEndSignature, 4);
  putLittle(tail, 44, 8);  // the record's size after this field
  putLittle(tail, 45, 2);  // made by, and needing, version 4.5
  putLittle(tail, 45, 2);
  putLittle(tail, 0, 4);  // this disk, the directory's disk
  putLittle(tail, 0, 4);
  putLittle(tail, entries, 8);
  putLittle(tail, entries, 8);
  putLittle(tail, directorySize, 8);
  putLittle(tail, directoryOffset, 8);
  putLittle(tail, kLocatorSignature, 4);
  putLittle(tail, 0, 4);  // the disk of the 64-bit end record
  putLittle(tail, end, 8);
  putLittle(tail, 1, 4);  // disks in all
  archive.insert(archive.begin() + static_cast<std::ptrdiff_t>(end), tail.begin(), tail.end());
  return true;
}

bool validTime(const EntryTime& t) {
  return t.year >= 1980 && t.year <= 2107 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
         t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

}  // namespace

Reader::Reader(std::span<const std::uint8_t> archive) : source_(std::make_unique<MemorySource>(MemorySource{archive, 0})) {
  if (archive.empty()) return;
  zlib_filefunc64_def functions = sourceFunctions(source_.get());
  unzFile file = unzOpen2_64("", &functions);
  if (!file) return;
  // Every directory record is read once here, so that a lookup costs no walk
  // over the directory: an archive of many entries read by many names would
  // otherwise take the product of the two. The index holds no more than the
  // directory's own bytes.
  try {
    int status = unzGoToFirstFile(file);
    std::string name;
    while (status == UNZ_OK) {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      name.assign(info.size_filename, '\0');
      if (unzGetCurrentFileInfo64(file, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                  0) != UNZ_OK)
        break;
      unz64_file_pos pos{};
      if (unzGetFilePos64(file, &pos) != UNZ_OK) break;
      index_.emplace(asciiLower(name), Place{pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size});
      status = unzGoToNextFile(file);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
      index_.clear();
      unzClose(file);
      return;
    }
  } catch (const std::bad_alloc&) {
    index_.clear();
    unzClose(file);
    return;
  }
  handle_ = file;
}

Reader::~Reader() {
  if (handle_) unzClose(static_cast<unzFile>(handle_));
}

std::optional<std::uint64_t> Reader::entrySize(std::string_view name) const {
  auto it = index_.find(asciiLower(name));
  if (it == index_.end()) return std::nullopt;
  return it->second.size;
}

std::optional<std::vector<std::uint8_t>> Reader::read(std::string_view name, std::uint64_t maxSize) {
  if (!handle_) return std::nullopt;
  auto it = index_.find(asciiLower(name));
  if (it == index_.end() || it->second.size > maxSize) return std::nullopt;
  const std::uint64_t size = it->second.size;
  auto file = static_cast<unzFile>(handle_);
  unz64_file_pos pos{it->second.directoryOffset, it->second.number};
  if (unzGoToFilePos64(file, &pos) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) return std::nullopt;
  std::vector<std::uint8_t> out;
  bool good = true;
  try {
    // The declared size may lie: grow with what actually arrives instead of
    // reserving it all at once. The library never inflates past it.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadChunk)));
    std::vector<std::uint8_t> chunk(kReadChunk);
    for (;;) {
      const int n = unzReadCurrentFile(file, chunk.data(), kReadChunk);
      if (n < 0) good = false;
      if (n <= 0) break;
      out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
  } catch (const std::bad_alloc&) {
    good = false;
  }
  // The CRC is only compared once all the declared bytes were read.
  const bool crcOk = unzCloseCurrentFile(file) == UNZ_OK;
  if (!good || !crcOk || out.size() != size) return std::nullopt;
  return out;
}

Writer::Writer(std::size_t initialCapacity) : sink_(std::make_unique<MemorySink>()) {
  try {
    sink_->bytes.reserve(initialCapacity);
  } catch (const std::bad_alloc&) {
    return;
  }
  zlib_filefunc64_def functions = sinkFunctions(sink_.get());
  handle_ = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
  ok_ = handle_ != nullptr;
}

Writer::~Writer() {
  if (handle_) zipClose(static_cast<zipFile>(handle_), nullptr);
}

bool Writer::add(std::string_view name, std::span<const std::uint8_t> bytes, int level, const EntryTime& time) {
  if (!ok_ || !handle_) return false;
  ok_ = false;
  if (name.empty() || name.size() > kMaxNameBytes || name.find('\0') != std::string_view::npos) return false;
  if (level < 0 || level > 9 || !validTime(time)) return false;
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<uInt>(time.second);
  info.tmz_date.tm_min = static_cast<uInt>(time.minute);
  info.tmz_date.tm_hour = static_cast<uInt>(time.hour);
  info.tmz_date.tm_mday = static_cast<uInt>(time.day);
  info.tmz_date.tm_mon = static_cast<uInt>(time.month - 1);
  info.tmz_date.tm_year = static_cast<uInt>(time.year);
  auto file = static_cast<zipFile>(handle_);
  const std::string entryName(name);
  const int method = level == 0 ? 0 : Z_DEFLATED;
  const int zip64 = bytes.size() >= 0xFFFFFFFFu ? 1 : 0;
  if (zipOpenNewFileInZip64(file, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, zip64) !=
      ZIP_OK)
    return false;
  bool good = true;
  for (std::size_t at = 0; good && at < bytes.size(); at += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - at);
    good = zipWriteInFileInZip(file, bytes.data() + at, static_cast<unsigned>(n)) == ZIP_OK;
  }
  good = zipCloseFileInZip(file) == ZIP_OK && good;
  ok_ = good && !sink_->failed;
  if (ok_) ++entries_;
  return ok_;
}

std::optional<std::vector<std::uint8_t>> Writer::finish() {
  if (!handle_) return std::nullopt;
  const bool closed = zipClose(static_cast<zipFile>(handle_), nullptr) == ZIP_OK;
  handle_ = nullptr;
  const bool good = ok_ && closed && !sink_->failed;
  ok_ = false;
  if (!good) return std::nullopt;
  try {
    if (!addWideEndRecords(sink_->bytes, entries_)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return std::move(sink_->bytes);
}

}  // namespace torv::core::zip
