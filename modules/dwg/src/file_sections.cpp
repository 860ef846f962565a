/*
 * Finds and decodes the section locator table and the class section of a DWG image.
 * readR2000Locators reads the locator records that follow the count at byte 21 and copies sections
 * 0 to 2, which are required, plus an optional section 4. decodeClasses checks the class section's
 * opening bytes and size, then decodes R2000 records directly. For R2004 to R2018 it tries several
 * start offsets with decodeClassRecords and, after R2004, reads the names with readClassNamesR2007
 * from where the records end. Damaged input yields an empty or not-ok result.
 */
#include "torv/dwg/file_sections.hpp"

#include <cstring>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/text_fields.hpp"

namespace kdraw::dwg {
namespace {

// Each 9-byte locator record, starting at byte 25, holds a number byte, a 32-bit address and a
// 32-bit length.
constexpr std::uint64_t kLocatorStart = 25;
constexpr std::uint64_t kLocatorLength = 9;
// decodeClasses rejects data that does not open with these 16 bytes.
constexpr std::uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                               0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr std::uint16_t kEntityClassId = 0x1F2;
constexpr std::uint16_t kObjectClassId = 0x1F3;
// Class numbers run up from 500; a declared maximum above 10000 is rejected.
constexpr std::int16_t kFirstClassNumber = 500;
constexpr std::int16_t kMaxClassNumberLimit = 10000;
constexpr std::uint64_t kNamesTailBits = 208;  // the 26 bytes that close the section

// Little-endian.
std::uint32_t readLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Copies the located bytes when they lie inside the image.
bool copyLocated(const std::uint8_t* image, std::uint64_t size, std::uint64_t address, std::uint64_t length,
                 std::vector<std::uint8_t>& out) {
  // Comparing length with size minus address avoids the overflow that address plus length could
  // hit.
  if (length == 0 || address >= size || length > size - address) return false;
  out.assign(image + address, image + address + length);
  return true;
}

bool knownItemClass(std::uint16_t id) { return id == kEntityClassId || id == kObjectClassId; }

// Records start at bit 160, after the 16 opening bytes and the 4-byte size. Reading stops once 32
// bits or fewer remain before the data's end, or at the first record whose number is not 500 plus
// the count so far.
DwgClasses decodeR2000Classes(const std::uint8_t* data, std::uint64_t size, std::uint64_t dataSize) {
  DwgClasses result;
  if (dataSize <= 4) return result;
  BitReader cursor(data, 8 * size);
  cursor.position = 160;
  const std::uint64_t end = 160 + 8 * dataSize;
  do {
    DwgClass c;
    c.classNumber = static_cast<std::int16_t>(cursor.readBitShort());
    c.proxyFlags = static_cast<std::int16_t>(cursor.readBitShort());
    c.appName = readText(cursor);
    c.cppClassName = readText(cursor);
    c.dxfName = readText(cursor);
    c.wasProxy = cursor.readBit() != 0;
    c.itemClassId = cursor.readBitShort();
    c.isEntity = c.itemClassId == kEntityClassId;
    // A damaged record ends the table instead of discarding it.
    if (c.classNumber != kFirstClassNumber + static_cast<std::int64_t>(result.classes.size()) ||
        !knownItemClass(c.itemClassId))
      break;
    result.classes.push_back(std::move(c));
  } while (cursor.position + 32 < end);
  result.ok = !result.classes.empty();
  // 499 plus the count, so three records give 502.
  result.maxClassNumber = static_cast<std::int16_t>(kFirstClassNumber - 1 + result.classes.size());
  return result;
}

}  // namespace

// Requires 3 to 16 records, all inside the image. An out-of-range section 0 to 2 returns at once
// with ok unset, and a repeated number overwrites the earlier copy. Number 3 and numbers above 4
// are ignored.
R2000Sections readR2000Locators(const std::uint8_t* image, std::uint64_t size) {
  R2000Sections sections;
  if (image == nullptr || size < kLocatorStart) return sections;
  const std::uint32_t count = readLe32(image + 21);
  if (count < 3 || count > 16 || size < kLocatorStart + kLocatorLength * count) return sections;
  bool seen[3] = {false, false, false};
  std::vector<std::uint8_t>* targets[3] = {&sections.header, &sections.classes, &sections.objectMap};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* record = image + kLocatorStart + kLocatorLength * i;
    const std::uint8_t number = record[0];
    const std::uint64_t address = readLe32(record + 1);
    const std::uint64_t length = readLe32(record + 5);
    if (number <= 2) {
      if (!copyLocated(image, size, address, length, *targets[number])) return sections;
      seen[number] = true;
    } else if (number == 4) {
      copyLocated(image, size, address, length, sections.measurement);  // one out of range is ignored
    }
  }
  sections.ok = seen[0] && seen[1] && seen[2];
  return sections;
}

// Expects a bit short maximum, two zero bytes and a set bit before the records; a maximum of 505
// gives 6 records numbered 500 to 505. Any record out of order or with an unknown item class
// empties the attempt, so decodeClasses can try its next offset.
ClassRecords decodeClassRecords(const std::uint8_t* data, std::uint64_t size, std::uint64_t startByte,
                                bool inlineNames) {
  ClassRecords attempt;
  if (data == nullptr || startByte >= size) return attempt;
  BitReader cursor(data, 8 * size);
  cursor.position = 8 * startByte;
  const auto maximum = static_cast<std::int16_t>(cursor.readBitShort());
  const std::uint8_t first = cursor.readRawChar();
  const std::uint8_t second = cursor.readRawChar();
  const std::uint8_t flag = cursor.readBit();
  if (first != 0 || second != 0 || flag != 1 || maximum < kFirstClassNumber || maximum > kMaxClassNumberLimit)
    return attempt;
  const auto count = static_cast<std::size_t>(maximum - (kFirstClassNumber - 1));
  std::vector<DwgClass> classes;
  classes.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    DwgClass c;
    c.classNumber = static_cast<std::int16_t>(cursor.readBitShort());
    c.proxyFlags = static_cast<std::int16_t>(cursor.readBitShort());
    if (inlineNames) {
      c.appName = readText(cursor);
      c.cppClassName = readText(cursor);
      c.dxfName = readText(cursor);
    }
    c.wasProxy = cursor.readBit() != 0;
    c.itemClassId = cursor.readBitShort();
    c.isEntity = c.itemClassId == kEntityClassId;
    c.instanceCount = cursor.readBitLong();
    c.dwgVersion = cursor.readBitLong();
    c.maintenanceVersion = static_cast<std::int32_t>(cursor.readBitLong());
    // Two further longs are read only to keep the cursor in step.
    cursor.readBitLong();
    cursor.readBitLong();
    if (c.classNumber != static_cast<std::int64_t>(kFirstClassNumber + k) || !knownItemClass(c.itemClassId))
      return attempt;  // all or nothing
    classes.push_back(std::move(c));
  }
  attempt.classes.ok = true;
  attempt.classes.maxClassNumber = maximum;
  attempt.classes.classes = std::move(classes);
  // Where R2007 and later keep the class names.
  attempt.endBit = cursor.position;
  return attempt;
}

// Reads three Unicode names per class from endBit and stops once the cursor passes the start of
// the 26-byte tail; classes not reached keep whatever names they had.
void readClassNamesR2007(const std::uint8_t* data, std::uint64_t size, std::uint64_t endBit, DwgClasses& classes) {
  if (data == nullptr || classes.classes.empty() || size < 26) return;
  const std::uint64_t limit = 8 * size - kNamesTailBits;
  if (endBit >= limit) return;
  BitReader cursor(data, 8 * size);
  cursor.position = endBit;
  for (DwgClass& c : classes.classes) {
    if (cursor.position > limit) break;
    c.appName = readUnicodeText(cursor);
    c.cppClassName = readUnicodeText(cursor);
    c.dxfName = readUnicodeText(cursor);
  }
}

DwgClasses decodeClasses(const std::uint8_t* data, std::uint64_t size, DwgVersion version) {
  if (data == nullptr || size < 24 || std::memcmp(data, kClassesSentinel, sizeof kClassesSentinel) != 0) return {};
  // Bytes 16 to 19 hold the data size, which must be nonzero and no larger than size.
  const std::uint64_t dataSize = readLe32(data + 16);
  if (dataSize == 0 || dataSize > size) return {};
  if (version == DwgVersion::R2000) return decodeR2000Classes(data, size, dataSize);
  if (version < DwgVersion::R2004 || version > DwgVersion::R2018) return {};
  // Only R2004 carries names inside each record.
  const bool inlineNames = version == DwgVersion::R2004;
  // Up to three further words of the format precede the records; where
  // they start is found by trial.
  for (std::uint64_t start : {20u, 24u, 28u, 32u}) {
    ClassRecords attempt = decodeClassRecords(data, size, start, inlineNames);
    if (!attempt.classes.ok) continue;
    if (!inlineNames) readClassNamesR2007(data, size, attempt.endBit, attempt.classes);
    return std::move(attempt.classes);
  }
  return {};
}

}  // namespace kdraw::dwg
