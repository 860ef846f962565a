/*
 * Reads the paged container of an R2004 file image. readR2004Container decodes the masked header
 * at 0x80 and reads the page map system section to learn each page number's file address. It then
 * reads the section map into named section descriptions. readR2004Section uses both to assemble
 * one section from its pages, and the container's running count of assembled bytes puts one limit
 * on all such reads. On failure these return early, with an empty vector or with a container
 * filled only up to the failed step.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "torv/dwg/r2004_container.hpp"

namespace kdraw::dwg {
namespace {

constexpr std::uint64_t kHeaderOffset = 0x80;
constexpr std::uint64_t kHeaderLength = 108;
constexpr char kFileIdentifier[] = "AcFssFcAJMB";
constexpr std::uint64_t kPageMapBase = 0x100;
constexpr std::uint64_t kSystemHeaderLength = 20;
constexpr std::uint64_t kMaxSystemSection = 0x4000000;  // 64 MiB
constexpr std::uint64_t kMaxSection = 0x10000000;       // 256 MiB
constexpr std::uint64_t kMaxAssembled = 0x40000000;     // 1 GiB per read
constexpr std::uint64_t kDataPageHeaderLength = 32;
constexpr std::uint32_t kDataPageMask = 0x4164536B;
constexpr std::uint64_t kDescriptionLength = 96;
constexpr std::uint64_t kPageRecordLength = 16;
constexpr std::uint64_t kSectionNameLength = 64;

// Little-endian reads; callers check beforehand that the bytes lie inside their buffer.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

// True when `length` bytes from `offset` lie inside `size`; written so that
// no sum can wrap.
bool spanFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && size - offset >= length;
}

// Each map entry is a page number and a size. Page addresses run on from 0x100, with each entry's
// size moving the next address along. A negative number marks a gap, whose entry is 24 bytes long,
// and page number 0 gets no address. Example: entries (1, 0x7400) and (2, 0x100) place page 1 at
// 0x100 and page 2 at 0x7500.
void parsePageMap(const std::vector<std::uint8_t>& map, R2004Container& container) {
  std::uint64_t address = kPageMapBase;
  std::uint64_t at = 0;
  while (spanFits(at, 8, map.size())) {
    const auto number = static_cast<std::int32_t>(le32(map.data() + at));
    const std::uint32_t pageSize = le32(map.data() + at + 4);
    if (number < 0) {
      if (!spanFits(at, 24, map.size())) break;  // a gap carries 16 further bytes
      at += 24;
    } else {
      if (number > 0) container.pageAddresses[number] = address;
      at += 8;
    }
    address += pageSize;
  }
}

// One description at `at`; returns the offset after its last page record.
std::uint64_t parseDescription(const std::vector<std::uint8_t>& map, std::uint64_t at, R2004SectionInfo& info) {
  // The caller has checked that 96 bytes fit at at. The name is the first 64 bytes up to a NUL,
  // and bytes 16 to 19 are not read.
  const std::uint8_t* d = map.data() + at;
  info.size = le64(d);
  const std::uint32_t pageCount = le32(d + 8);
  info.maxPageSize = le32(d + 12);
  info.compressed = le32(d + 20);
  info.sectionId = le32(d + 24);
  info.encrypted = le32(d + 28);
  const char* name = reinterpret_cast<const char*>(d + 32);
  info.name.assign(name, static_cast<std::size_t>(std::find(name, name + kSectionNameLength, '\0') - name));
  at += kDescriptionLength;
  // Reserving no more records than the rest of the map can hold keeps a huge page count from
  // allocating memory.
  const std::uint64_t available = (map.size() - at) / kPageRecordLength;
  info.pages.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(pageCount, available)));
  // Records are read until the count is reached or the map ends, so a short map yields fewer pages
  // than counted.
  while (info.pages.size() < pageCount && spanFits(at, kPageRecordLength, map.size())) {
    R2004PageRef page;
    page.pageNumber = static_cast<std::int32_t>(le32(map.data() + at));
    page.dataSize = le32(map.data() + at + 4);
    page.startOffset = le64(map.data() + at + 8);
    info.pages.push_back(page);
    at += kPageRecordLength;
  }
  return at;
}

void parseSectionMap(const std::vector<std::uint8_t>& map, R2004Container& container) {
  // Descriptions start at byte 20. readR2004Container only calls this on a map of at least 20
  // bytes, and the loop stops at the first description that would not fit.
  const std::uint32_t count = le32(map.data());
  std::uint64_t at = 20;
  for (std::uint32_t i = 0; i < count && spanFits(at, kDescriptionLength, map.size()); ++i) {
    R2004SectionInfo info;
    at = parseDescription(map, at, info);
    container.sections.push_back(std::move(info));
  }
}

// Where one page's data goes and where it comes from, after its checks.
struct PagePlan {
  // start is the page's offset in the section, length is the bytes it fills there, and
  // storedLength is the bytes its data takes in the file.
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::uint64_t dataAddress = 0;  // past the page header
  std::uint64_t storedLength = 0;
};

// Pages are laid out by start offset: each runs to the next page's start, and the last runs to the
// section size, capped at maxPageSize. Example: size 0x9000 with pages at 0 and 0x7400 gives
// lengths 0x7400 and 0x1C00. Of several pages sharing a start, all but the last get length 0 and
// are skipped.
bool planPages(const std::uint8_t* image, std::uint64_t size, const R2004Container& container,
               const R2004SectionInfo& info, std::vector<PagePlan>& plans) {
  std::vector<R2004PageRef> pages = info.pages;
  std::stable_sort(pages.begin(), pages.end(),
                   [](const R2004PageRef& a, const R2004PageRef& b) { return a.startOffset < b.startOffset; });
  plans.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::uint64_t start = pages[i].startOffset;
    const std::uint64_t end = i + 1 < pages.size() ? pages[i + 1].startOffset : info.size;
    // Because end never passes info.size, each plan's start plus length stays inside the section
    // buffer.
    if (start > end || end > info.size) return false;
    std::uint64_t length = end - start;
    if (info.maxPageSize != 0 && info.maxPageSize < length) length = info.maxPageSize;
    if (length == 0) continue;
    const auto found = container.pageAddresses.find(pages[i].pageNumber);
    // A page with no address in the page map, a header past the file's end, or stored data past it
    // fails the whole section.
    if (found == container.pageAddresses.end()) return false;
    const std::uint64_t a = found->second;
    if (!spanFits(a, kDataPageHeaderLength, size)) return false;
    // The page header is masked word by word with its own address.
    const std::uint32_t mask = kDataPageMask ^ static_cast<std::uint32_t>(a);
    // The word at byte 8 of the header, once unmasked, is the length of the page's stored data.
    const std::uint64_t stored = le32(image + a + 8) ^ mask;
    if (!spanFits(a + kDataPageHeaderLength, stored, size)) return false;
    plans.push_back({start, length, a + kDataPageHeaderLength, stored});
  }
  return true;
}

}  // namespace

R2004Header readR2004Header(const std::uint8_t* image, std::uint64_t size) {
  R2004Header header;
  if (image == nullptr || !spanFits(kHeaderOffset, kHeaderLength, size)) return header;
  std::uint8_t h[kHeaderLength];
  // Each header byte is XORed with bits 16 to 23 of a linear congruential sequence that starts at
  // 1.
  std::uint32_t seed = 1;
  for (std::uint64_t i = 0; i < kHeaderLength; ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    h[i] = static_cast<std::uint8_t>(image[kHeaderOffset + i] ^ ((seed >> 16) & 0xFF));
  }
  // Only the identifier's characters are compared, not its terminating NUL.
  if (std::memcmp(h, kFileIdentifier, sizeof kFileIdentifier - 1) != 0) return header;
  header.ok = true;
  header.lastPageId = le32(h + 0x28);
  header.lastPageEndAddress = le64(h + 0x2C);
  header.pageCount = le32(h + 0x40);
  header.pageMapId = le32(h + 0x50);
  // The page map address is stored relative to 0x100.
  const std::uint64_t stored = le64(h + 0x54);
  // A stored value that would wrap past zero names no place in any file.
  header.pageMapAddress = stored <= std::numeric_limits<std::uint64_t>::max() - kPageMapBase
                              ? stored + kPageMapBase
                              : std::numeric_limits<std::uint64_t>::max();
  header.sectionMapId = le32(h + 0x5C);
  header.pageArraySize = le32(h + 0x60);
  header.gapArraySize = le32(h + 0x64);
  return header;
}

// A system section starts with a 20-byte header whose first three words are its type, its
// decompressed size and its compressed size. The output is sized to the decompressed size, and the
// result is whatever decompressR2004 returns.
bool readR2004SystemSection(const std::uint8_t* image, std::uint64_t size, std::uint64_t address,
                            std::uint32_t expectedType, std::vector<std::uint8_t>& out) {
  if (image == nullptr || !spanFits(address, kSystemHeaderLength, size)) return false;
  const std::uint8_t* h = image + address;
  if (le32(h) != expectedType) return false;
  const std::uint64_t decompressed = le32(h + 4);
  const std::uint64_t compressed = le32(h + 8);
  if (decompressed == 0 || decompressed > kMaxSystemSection) return false;
  if (!spanFits(address + kSystemHeaderLength, compressed, size)) return false;
  out.assign(static_cast<std::size_t>(decompressed), 0);
  return decompressR2004(h + kSystemHeaderLength, compressed, out.data(), out.size());
}

R2004Container readR2004Container(const std::uint8_t* image, std::uint64_t size) {
  R2004Container container;
  const R2004Header header = readR2004Header(image, size);
  if (!header.ok) return container;
  std::vector<std::uint8_t> pageMap;
  if (!readR2004SystemSection(image, size, header.pageMapAddress, kR2004PageMapType, pageMap)) return container;
  parsePageMap(pageMap, container);
  // The section map lives in the page whose number is the header's section map id.
  const auto found = container.pageAddresses.find(static_cast<std::int32_t>(header.sectionMapId));
  if (found == container.pageAddresses.end()) return container;
  std::vector<std::uint8_t> sectionMap;
  if (!readR2004SystemSection(image, size, found->second, kR2004SectionMapType, sectionMap) ||
      sectionMap.size() < 20)
    return container;
  parseSectionMap(sectionMap, container);
  return container;
}

std::vector<std::uint8_t> readR2004Section(const std::uint8_t* image, std::uint64_t size,
                                           R2004Container& container, const std::string& name) {
  if (image == nullptr) return {};
  const auto info = std::find_if(container.sections.begin(), container.sections.end(),
                                 [&](const R2004SectionInfo& s) { return s.name == name; });
  if (info == container.sections.end()) return {};
  // assembledBytes accumulates across calls and is only raised once every page has passed its
  // checks, so kMaxAssembled bounds the total of all sections read through this container.
  if (info->size == 0 || info->size > kMaxSection) return {};
  if (!spanFits(container.assembledBytes, info->size, kMaxAssembled)) return {};
  // Every page is checked before the buffer is allocated, so a damaged
  // description costs no memory.
  std::vector<PagePlan> plans;
  if (!planPages(image, size, container, *info, plans)) return {};
  container.assembledBytes += info->size;
  std::vector<std::uint8_t> section(static_cast<std::size_t>(info->size), 0);
  for (const PagePlan& page : plans) {
    // Sections whose compressed value is not 2 are copied raw, at most the page's length, and
    // bytes a short page leaves uncopied stay zero. Compressed pages are decompressed into their
    // own slot, and any failure discards the whole section.
    if (info->compressed != 2) {
      std::memcpy(section.data() + page.start, image + page.dataAddress, std::min(page.storedLength, page.length));
    } else if (!decompressR2004(image + page.dataAddress, page.storedLength, section.data() + page.start,
                                page.length)) {
      return {};
    }
  }
  return section;
}

}  // namespace kdraw::dwg
