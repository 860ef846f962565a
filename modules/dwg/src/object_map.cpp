#include "torv/dwg/object_map.hpp"

#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

constexpr std::uint16_t kObjectMapCrcSeed = 0xC0C1;
constexpr int kMapMaxCharBytes = 5;

// The byte at `at`, or 0 past the section, which ends a modular char.
std::uint8_t mapByteAt(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t at) {
  return at < size ? bytes[at] : 0;
}

std::uint64_t readMapModularChar(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t& at) {
  std::uint64_t value = 0;
  for (int i = 0; i < kMapMaxCharBytes; ++i) {
    const std::uint8_t byte = mapByteAt(bytes, size, at++);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// The last byte carries six value bits and the sign (0x40, set: negative);
// a fifth byte is the last whatever its continuation bit says.
std::int64_t readMapSignedModularChar(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t& at) {
  std::int64_t value = 0;
  for (int i = 0; i < kMapMaxCharBytes; ++i) {
    const std::uint8_t byte = mapByteAt(bytes, size, at++);
    if ((byte & 0x80) != 0 && i + 1 < kMapMaxCharBytes) {
      value |= static_cast<std::int64_t>(byte & 0x7F) << (7 * i);
      continue;
    }
    value |= static_cast<std::int64_t>(byte & 0x3F) << (7 * i);
    return (byte & 0x40) ? -value : value;
  }
  return value;
}

}  // namespace

ObjectMap readObjectMap(const std::uint8_t* bytes, std::uint64_t size) {
  ObjectMap map;
  if (bytes == nullptr || size < 2) return map;
  std::uint64_t page = 0;
  while (size - page >= 2) {
    const std::uint64_t pageSize = std::uint64_t{bytes[page]} << 8 | bytes[page + 1];
    if (pageSize <= 2) break;
    // The entries and the two CRC bytes after them must be there.
    if (size - page < pageSize + 2) return map;
    const std::uint64_t end = page + pageSize;
    std::uint64_t at = page + 2;
    std::uint64_t handle = 0;
    std::int64_t offset = 0;
    while (at < end) {
      handle += readMapModularChar(bytes, size, at);
      offset += readMapSignedModularChar(bytes, size, at);
      map.entries.push_back({handle, static_cast<std::uint64_t>(offset)});
    }
    const unsigned stored = unsigned{bytes[end]} << 8 | bytes[end + 1];
    if (stored != crc16(bytes + page, static_cast<std::size_t>(pageSize), kObjectMapCrcSeed)) return map;
    page = end + 2;
  }
  map.ok = !map.entries.empty();
  return map;
}

}  // namespace kdraw::dwg
