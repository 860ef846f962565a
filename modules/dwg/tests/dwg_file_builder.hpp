/*
 * Builds byte images of DWG files for the reader's tests, from little-endian word writers up to
 * whole files. An R2000 image is a locator header padded to 61 bytes, with the sections appended
 * after it in record order at the addresses the records give. CLASSES and preview sections are
 * standalone byte vectors whose counts and sizes are filled in as they are built. R2004FileBuilder
 * appends every page to one growing buffer and logs each page's number and size. build then adds
 * the section map, and finish appends the page map and writes the version string and masked header
 * into the reserved first 0x100 bytes, so finish must be the last step.
 */
#pragma once

// Writes DWG files section by section for the reader's tests: the R2000
// header and locators, CLASSES sections, the R2004 paged container (masked
// header, page map, section map, stored and literal-only compressed pages)
// and preview sections.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/bit_writer.hpp"

namespace kdraw::dwg::testing {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first: 0x12345678 appends 78 56 34 12.
inline void putLe32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The low word goes first, so the 64-bit value is little-endian as a whole.
inline void putLe64(Bytes& out, std::uint64_t v) {
  putLe32(out, static_cast<std::uint32_t>(v));
  putLe32(out, static_cast<std::uint32_t>(v >> 32));
}

// Overwrites four bytes that already exist, so at + 3 must be inside out.
inline void setLe32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// The file's version string, padded with zeros to `length` bytes.
inline Bytes fileStart(const std::string& magic, std::size_t length) {
  Bytes out(magic.begin(), magic.end());
  // A magic longer than length is cut to length, and a shorter one is zero-filled.
  out.resize(length, 0);
  return out;
}

// ---- R2000 ----

struct Locator {
  // The record id is written as one byte, and the address (an absolute file offset) and size as
  // little-endian 32-bit words.
  std::uint8_t number = 0;
  std::uint32_t address = 0;
  std::uint32_t size = 0;
};

// "AC1015", the locator records, then nothing: callers append the sections
// and point the records at them.
inline Bytes r2000Header(const std::vector<Locator>& locators, std::uint32_t count) {
  // 21 bytes of version string, a 32-bit count, then 9 bytes per record, so n records end at 25 +
  // 9n; count is written as given and is not checked against locators.size().
  Bytes out = fileStart("AC1015", 21);
  putLe32(out, count);
  for (const Locator& l : locators) {
    out.push_back(l.number);
    putLe32(out, l.address);
    putLe32(out, l.size);
  }
  return out;
}

// A whole R2000 file whose records 0, 1, 2 (and 4 when given) hold the bytes.
inline Bytes r2000File(const Bytes& header, const Bytes& classes, const Bytes& objectMap, const Bytes& measurement = {}) {
  const std::vector<std::pair<std::uint8_t, const Bytes*>> parts = {
      {0, &header}, {1, &classes}, {2, &objectMap}, {4, &measurement}};
  std::vector<Locator> locators;
  // Sections start after room for four records (25 + 36 = 61), however many are used; a 10-byte
  // header and 20-byte classes get addresses 61 and 71.
  std::uint32_t address = 25 + 9 * 4;
  for (const auto& [number, bytes] : parts) {
    // Empty parts get no record, so measurement is listed only when given, and the count written
    // is the number of records kept.
    if (bytes->empty()) continue;
    locators.push_back({number, address, static_cast<std::uint32_t>(bytes->size())});
    address += static_cast<std::uint32_t>(bytes->size());
  }
  Bytes out = r2000Header(locators, static_cast<std::uint32_t>(locators.size()));
  // Pads a header with fewer than four records out to 61 bytes so the data lands at the addresses
  // computed above.
  out.resize(25 + 9 * 4, 0);
  // Empty parts insert nothing, so the data order matches the running addresses.
  for (const auto& [number, bytes] : parts) out.insert(out.end(), bytes->begin(), bytes->end());
  return out;
}

// ---- CLASSES ----

inline const Bytes kClassesSentinel = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                       0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// One class record: number and itemClassId are written as bit shorts, and dxfName is written bare
// and with an AcDb prefix when names are inline.
struct ClassSpec {
  std::int16_t number = 500;
  std::uint16_t itemClassId = 0x1F3;
  std::string dxfName;
};

// A bit-short length in bytes, then each byte as 8 raw bits with no byte alignment.
inline void writeCodePageText(BitWriter& out, const std::string& text) {
  out.writeBitShort(static_cast<std::uint16_t>(text.size()));
  for (unsigned char c : text) out.writeBits(c, 8);
}

// The length counts characters, and each byte is followed by a zero byte, giving two bytes per
// character.
inline void writeUnicodeText(BitWriter& out, const std::string& ascii) {
  out.writeBitShort(static_cast<std::uint16_t>(ascii.size()));
  for (unsigned char c : ascii) {
    out.writeBits(c, 8);
    out.writeBits(0, 8);
  }
}

// Sentinel, RL size of the data, `padding` bytes (the further RL words of
// R2004 and later), then the bit stream.
inline Bytes classesSection(const BitWriter& stream, std::size_t padding, std::size_t trailing = 0) {
  Bytes out = kClassesSentinel;
  // The size counts padding and stream but not trailing: padding 8 with a 30-byte stream gives 38.
  putLe32(out, static_cast<std::uint32_t>(padding + stream.bytes.size()));
  out.resize(out.size() + padding, 0);
  out.insert(out.end(), stream.bytes.begin(), stream.bytes.end());
  // Trailing zeros lie past the counted size.
  out.resize(out.size() + trailing, 0);
  return out;
}

// R2000 records have no leading maximum: each is the number, a zero bit short, three code-page
// names, a clear bit and itemClassId.
inline BitWriter r2000ClassRecords(const std::vector<ClassSpec>& classes) {
  BitWriter out;
  for (const ClassSpec& c : classes) {
    out.writeBitShort(static_cast<std::uint16_t>(c.number));
    out.writeBitShort(0);
    writeCodePageText(out, "ObjectDBX Classes");
    writeCodePageText(out, "AcDb" + c.dxfName);
    writeCodePageText(out, c.dxfName);
    out.writeBit(false);
    out.writeBitShort(c.itemClassId);
  }
  return out;
}

// R2004 and later: the maximum, two zero RC and a set bit, then the records
// with inline names (R2004) or without (R2007 on).
inline BitWriter laterClassRecords(const std::vector<ClassSpec>& classes, std::int16_t maximum, bool inlineNames) {
  BitWriter out;
  // Written as given, not derived from classes.size().
  out.writeBitShort(static_cast<std::uint16_t>(maximum));
  out.writeBits(0, 8);
  out.writeBits(0, 8);
  out.writeBit(true);
  for (const ClassSpec& c : classes) {
    out.writeBitShort(static_cast<std::uint16_t>(c.number));
    out.writeBitShort(0);
    // Without inline names the record goes straight from the zero bit short to the clear bit.
    if (inlineNames) {
      writeCodePageText(out, "ObjectDBX Classes");
      writeCodePageText(out, "AcDb" + c.dxfName);
      writeCodePageText(out, c.dxfName);
    }
    out.writeBit(false);
    out.writeBitShort(c.itemClassId);
    out.writeBitLong(7);   // instances
    out.writeBitLong(27);  // release
    out.writeBitLong(1);   // maintenance
    out.writeBitLong(0);
    out.writeBitLong(0);
  }
  return out;
}

// ---- R2004 container ----

// Leading literal run covering all of `data` (at least 4 bytes), then 0x11.
inline Bytes literalOnly(const Bytes& data) {
  Bytes out;
  const std::uint64_t n = data.size();
  // Short form, one byte n - 3: 4 to 18 bytes give 1 to 15, so n = 10 writes 7.
  if (n <= 18) {
    out.push_back(static_cast<std::uint8_t>(n - 3));
  } else {
    // Long form: a zero byte, then n - 18 as a zero byte per full 255 and a final remainder; n =
    // 300 writes 0, 0, 27, and a remainder of exactly 255 is written as 255.
    out.push_back(0);
    std::uint64_t rest = n - 18;
    while (rest > 255) {
      out.push_back(0);
      rest -= 255;
    }
    out.push_back(static_cast<std::uint8_t>(rest));
  }
  out.insert(out.end(), data.begin(), data.end());
  // 0x11 ends the stream after the literals.
  out.push_back(0x11);
  return out;
}

// XORs the first 108 bytes with a linear congruential sequence seeded with 1, using bits 16 to 23
// of each new seed; applying it twice restores the bytes, and the buffer must hold at least 108.
inline void maskR2004Header(std::uint8_t* bytes) {
  std::uint32_t seed = 1;
  for (int i = 0; i < 108; ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    bytes[i] ^= static_cast<std::uint8_t>(seed >> 16);
  }
}

// data is cut into pageSize chunks; compressed chunks go through literalOnly and so must be at
// least 4 bytes each.
struct SectionSpec {
  std::string name;
  Bytes data;
  bool compressed = true;
  std::uint32_t pageSize = 0x7400;
};

// Builds the paged container: data pages from 0x100 on, then the section
// map page, then the page map (not listed in itself).
struct R2004FileBuilder {
  // Copied over the start of file by finish.
  std::string magic = "AC1018";
  // Page number and stored size of each page added through addPage, in file order; addresses are
  // implied by that order and the sizes, starting at 0x100.
  std::vector<std::pair<std::int32_t, std::uint32_t>> pageMap;
  Bytes file;
  // Page numbers start at 1 and grow by one per addPage.
  std::int32_t nextPage = 1;
  // Number of the section-map page, set by build and written into the header by finish.
  std::uint32_t sectionMapId = 0;

  // The first 0x100 bytes stay zero until finish writes the version string at 0 and the 108-byte
  // masked header at 0x80.
  R2004FileBuilder() { file.assign(0x100, 0); }

  std::int32_t addPage(const Bytes& content) {
    const std::int32_t number = nextPage++;
    pageMap.emplace_back(number, static_cast<std::uint32_t>(content.size()));
    file.insert(file.end(), content.begin(), content.end());
    return number;
  }

  std::int32_t addDataPage(const Bytes& payload) {
    // Taken before the insert, so it is the page's own file offset.
    const auto address = static_cast<std::uint32_t>(file.size());
    // A 32-byte page header that stays zero except bytes 8 to 11: payload size XOR a fixed
    // constant XOR the page offset.
    Bytes page(32, 0);
    setLe32(page, 8, static_cast<std::uint32_t>(payload.size()) ^ 0x4164536B ^ address);
    page.insert(page.end(), payload.begin(), payload.end());
    return addPage(page);
  }

  // Five 32-bit words (type, raw size, packed size, 2, 0) followed by the literalOnly packing of
  // data, so data must be at least 4 bytes.
  static Bytes systemSection(std::uint32_t type, const Bytes& data) {
    const Bytes packed = literalOnly(data);
    Bytes out;
    putLe32(out, type);
    putLe32(out, static_cast<std::uint32_t>(data.size()));
    putLe32(out, static_cast<std::uint32_t>(packed.size()));
    putLe32(out, 2);
    putLe32(out, 0);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
  }

  // Entry layout: 64-bit size, page count, page size, 0, then 2 if compressed or 1 if stored, two
  // zeros and the name zero-padded to 64 bytes; each page then adds its number, a zero word and
  // its 64-bit start within the section data.
  static void describe(Bytes& map, const SectionSpec& s, const std::vector<std::pair<std::int32_t, std::uint64_t>>& pages) {
    putLe64(map, s.data.size());
    putLe32(map, static_cast<std::uint32_t>(pages.size()));
    putLe32(map, s.pageSize);
    putLe32(map, 0);
    putLe32(map, s.compressed ? 2 : 1);
    putLe32(map, 0);
    putLe32(map, 0);
    Bytes name(64, 0);
    std::copy(s.name.begin(), s.name.end(), name.begin());
    map.insert(map.end(), name.begin(), name.end());
    for (const auto& [number, start] : pages) {
      putLe32(map, number);
      putLe32(map, 0);
      putLe64(map, start);
    }
  }

  Bytes build(const std::vector<SectionSpec>& sections) {
    Bytes map;
    putLe32(map, static_cast<std::uint32_t>(sections.size()));
    // The section count, zero-filled to a 20-byte map header.
    map.resize(20, 0);
    for (const SectionSpec& s : sections) {
      std::vector<std::pair<std::int32_t, std::uint64_t>> pages;
      // 0x8000 bytes with pageSize 0x7400 give chunks of 0x7400 and 0xC00 bytes at 0 and 0x7400;
      // empty data gives no pages and a page count of 0.
      for (std::size_t at = 0; at < s.data.size(); at += s.pageSize) {
        const std::size_t end = std::min<std::size_t>(s.data.size(), at + s.pageSize);
        const Bytes chunk(s.data.begin() + static_cast<std::ptrdiff_t>(at), s.data.begin() + static_cast<std::ptrdiff_t>(end));
        pages.emplace_back(addDataPage(s.compressed ? literalOnly(chunk) : chunk), at);
      }
      describe(map, s, pages);
    }
    // The section map comes after all data pages, and its page number is what the header refers
    // to.
    sectionMapId = static_cast<std::uint32_t>(addPage(systemSection(0x4163003B, map)));
    return finish();
  }

  // The page map as a system section at the end, and the masked header.
  Bytes finish() {
    // Lists every page added through addPage, the section map included; the page map itself is
    // appended directly and so does not list itself.
    Bytes entries;
    for (const auto& [number, size] : pageMap) {
      putLe32(entries, static_cast<std::uint32_t>(number));
      putLe32(entries, size);
    }
    const std::uint64_t pageMapAddress = file.size();
    const Bytes pageMapSection = systemSection(0x41630E3B, entries);
    file.insert(file.end(), pageMapSection.begin(), pageMapSection.end());
    Bytes header;
    putText(header, "AcFssFcAJMB");
    // Header layout: 11 bytes of text, zeros to 0x50, then 1, the page-map offset, the section-map
    // id, and zeros to 108 bytes.
    header.resize(0x50, 0);
    putLe32(header, 1);
    // Stored relative to 0x100, where the pages begin.
    putLe64(header, pageMapAddress - 0x100);
    putLe32(header, sectionMapId);
    header.resize(108, 0);
    // Masked only after every field is in place.
    maskR2004Header(header.data());
    std::copy(magic.begin(), magic.end(), file.begin());
    std::copy(header.begin(), header.end(), file.begin() + 0x80);
    return file;
  }
};

// ---- Preview ----

struct PreviewEntry {
  // Written as one byte ahead of each entry's address and size.
  std::uint8_t code = 2;
  Bytes data;
};

inline Bytes previewSection(const std::vector<PreviewEntry>& entries, std::uint32_t baseAddress = 0x1234) {
  Bytes out = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28, 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  putLe32(out, 0);
  // A count above 255 keeps only its low byte.
  out.push_back(static_cast<std::uint8_t>(entries.size()));
  // Each address is baseAddress plus the sizes of earlier entries: sizes 10 and 20 give 0x1234 and
  // 0x123E.
  std::uint32_t address = baseAddress;
  for (const PreviewEntry& e : entries) {
    out.push_back(e.code);
    putLe32(out, address);
    putLe32(out, static_cast<std::uint32_t>(e.data.size()));
    address += static_cast<std::uint32_t>(e.data.size());
  }
  // The data follows the table in entry order.
  for (const PreviewEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

}  // namespace kdraw::dwg::testing
