#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The paged container of R2004, R2010, R2013 and R2018 files: a masked file
// header, a page map (page number to file address) and a section map (named
// sections made of pages, stored or compressed).
namespace kdraw::dwg {

struct R2004Header {
  bool ok = false;  // the header unmasked to the file identifier
  std::uint32_t pageMapId = 0;
  std::uint64_t pageMapAddress = 0;  // already past the 0x100 bytes the stored value leaves out
  std::uint32_t sectionMapId = 0;
  std::uint32_t lastPageId = 0;
  std::uint64_t lastPageEndAddress = 0;
  std::uint32_t pageCount = 0;
  std::uint32_t pageArraySize = 0;
  std::uint32_t gapArraySize = 0;
};

struct R2004PageRef {
  std::int32_t pageNumber = 0;
  std::uint32_t dataSize = 0;
  std::uint64_t startOffset = 0;  // of the page's decompressed data within the section
};

struct R2004SectionInfo {
  std::string name;  // at most 64 bytes
  std::uint64_t size = 0;  // decompressed size of the whole section
  std::uint32_t sectionId = 0;
  std::uint32_t compressed = 0;  // 2: compressed; anything else: stored
  std::uint32_t encrypted = 0;
  std::uint32_t maxPageSize = 0;
  std::vector<R2004PageRef> pages;
};

struct R2004Container {
  std::vector<R2004SectionInfo> sections;  // in section-map order
  std::map<std::int32_t, std::uint64_t> pageAddresses;
  // Bytes of sections handed out so far; a few bytes of a damaged file can
  // declare many large sections, so one read assembles at most 1 GiB.
  std::uint64_t assembledBytes = 0;
};

// The identifiers of the two system sections.
constexpr std::uint32_t kR2004PageMapType = 0x41630E3B;
constexpr std::uint32_t kR2004SectionMapType = 0x4163003B;

[[nodiscard]] R2004Header readR2004Header(const std::uint8_t* image, std::uint64_t size);

// Empty (no sections, no pages) when anything before the section map fails.
[[nodiscard]] R2004Container readR2004Container(const std::uint8_t* image, std::uint64_t size);

// The named section's bytes (exact, case-sensitive name); empty when it is
// missing, too large, past the read's budget or any of its pages fails.
[[nodiscard]] std::vector<std::uint8_t> readR2004Section(const std::uint8_t* image, std::uint64_t size,
                                                         R2004Container& container, const std::string& name);

// The page map or section map at `address`, decompressed into `out`.
bool readR2004SystemSection(const std::uint8_t* image, std::uint64_t size, std::uint64_t address,
                            std::uint32_t expectedType, std::vector<std::uint8_t>& out);

// The format's LZ77 variant. True when the destination was filled exactly.
bool decompressR2004(const std::uint8_t* source, std::uint64_t sourceLength, std::uint8_t* destination,
                     std::uint64_t destinationLength);

}  // namespace kdraw::dwg
