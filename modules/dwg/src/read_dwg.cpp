/*
 * Reads a DWG drawing into a Database, either from a path or from a memory image. readDwg accepts
 * only regular files of at most 512 MiB and passes the image to readDwgBytes. readDwgBytes turns
 * any exception into a failed result and records $ACADVER when decoding succeeds. decodeDwg
 * chooses the decoder from the version magic: R2000 reads its sections in place, while R2004,
 * R2010, R2013 and R2018 pull named sections out of the container. Each path builds the database
 * first and then applies header values, header handles and the template measurement.
 */
#include "torv/dwg/read_dwg.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/r2004_container.hpp"
#include "torv/dwg/read_steps.hpp"

namespace kdraw {
namespace {

constexpr std::uint64_t kMaxFileSize = 0x20000000;  // 512 MiB
constexpr const char* kUnsupportedRelease =
    "unsupported DWG version (decoder handles R2000 / R2004 / R2007 / R2010 / R2013 / R2018)";

// Whatever the result already holds, such as the detected version, is kept, so the message is
// attached to a result that may be partly filled.
DwgReadResult failed(DwgReadResult result, std::string message) {
  result.ok = false;
  result.message = std::move(message);
  return result;
}

DwgReadResult cannotOpen(const std::filesystem::path& file) { return failed({}, "cannot open file: " + file.string()); }

DwgReadResult decodeR2000(const std::uint8_t* data, std::uint64_t size, Database& database, DwgReadResult result) {
  const dwg::R2000Sections sections = dwg::readR2000Locators(data, size);
  if (!sections.ok) return failed(std::move(result), "R2000 section locators are invalid");
  const dwg::DwgClasses classes = dwg::decodeClasses(sections.classes.data(), sections.classes.size(), result.version);
  // buildDatabase receives this before applyHeaderHandles reads it, so the build step must stay
  // ahead of the header steps.
  SymbolNames names;
  // The object map holds file offsets, so the objects are read from the
  // file image in place.
  buildDatabase(database, std::span<const std::uint8_t>(data, size), sections.objectMap,
                classes.ok ? &classes : nullptr, result.version, result, names);
  applyHeaderValues(database, sections.header, result.version, result);
  applyHeaderHandles(database, sections.header, result.version, names);
  applyTemplateMeasurement(database, sections.measurement, result.version);
  return result;
}

DwgReadResult decodeR2004Family(const std::uint8_t* data, std::uint64_t size, Database& database,
                                DwgReadResult result) {
  // An unreadable container yields empty sections; the building step names
  // what is missing.
  dwg::R2004Container container = dwg::readR2004Container(data, size);
  const auto section = [&](const char* name) { return dwg::readR2004Section(data, size, container, name); };
  const std::vector<std::uint8_t> objects = section("AcDb:AcDbObjects");
  const std::vector<std::uint8_t> objectMap = section("AcDb:Handles");
  const std::vector<std::uint8_t> classBytes = section("AcDb:Classes");
  dwg::DwgClasses classes;
  // An empty class section leaves classes default-constructed, and buildDatabase sees a class list
  // only when ok is set.
  if (!classBytes.empty()) classes = dwg::decodeClasses(classBytes.data(), classBytes.size(), result.version);
  SymbolNames names;
  buildDatabase(database, objects, objectMap, classes.ok ? &classes : nullptr, result.version, result, names);
  const std::vector<std::uint8_t> header = section("AcDb:Header");
  applyHeaderValues(database, header, result.version, result);
  applyHeaderHandles(database, header, result.version, names);
  applyTemplateMeasurement(database, section("AcDb:Template"), result.version);
  std::int32_t kind = 0;
  std::vector<std::uint8_t> preview = dwg::extractPreviewImage(section("AcDb:Preview"), kind);
  // The preview and its kind replace the database's values only when an image was found. An empty
  // result leaves both as they were.
  if (!preview.empty()) {
    database.previewType = kind;
    database.preview = std::move(preview);
  }
  // The AcDs prototype section is read only for R2013 and R2018.
  if (result.version == DwgVersion::R2013 || result.version == DwgVersion::R2018)
    applyAcDsData(database, section("AcDb:AcDsPrototype_1b"));
  return result;
}

}  // namespace

DwgReadResult decodeDwg(const std::uint8_t* data, std::uint64_t size, Database& database) {
  DwgReadResult result;
  if (data == nullptr || size < 6) return failed(std::move(result), "empty or too-small buffer");
  result.version = versionFromMagic(data, static_cast<std::size_t>(size));
  switch (result.version) {
    case DwgVersion::R2000: return decodeR2000(data, size, database, std::move(result));
    case DwgVersion::R2004:
    case DwgVersion::R2010:
    case DwgVersion::R2013:
    case DwgVersion::R2018: return decodeR2004Family(data, size, database, std::move(result));
    case DwgVersion::R2007: return decodeR2007(data, size, database, std::move(result));
    default: return failed(std::move(result), kUnsupportedRelease);
  }
}

DwgReadResult readDwgBytes(const std::uint8_t* data, std::uint64_t size, Database& database) {
  try {
    DwgReadResult result = decodeDwg(data, size, database);
    // $ACADVER is written only after a successful decode, from the version that was detected.
    if (result.ok) database.setHeaderString("$ACADVER", versionMagic(result.version));
    return result;
  } catch (const std::exception& e) {
    // A throw from any decoder yields a fresh failed result, so the detected version is not
    // carried into it.
    return failed({}, std::string("DWG read failed: ") + e.what());
  } catch (...) {
    return failed({}, "DWG read failed: unrecognised error");
  }
}

DwgReadResult readDwg(const std::filesystem::path& file, Database& database) {
  try {
    std::error_code error;
    // Only regular files: a device or a pipe could hand out bytes without end.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) return cannotOpen(file);
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return cannotOpen(file);
    // 0x20000000 bytes is 512 MiB, and a larger file is refused before anything is allocated.
    if (size > kMaxFileSize) return failed({}, "file exceeds the 512 MiB size cap");
    std::ifstream in(file, std::ios::binary);
    if (!in) return cannotOpen(file);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    // A short read leaves zeros at the end, which the decoders meet as damage.
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // An empty file is passed on as a null pointer, which decodeDwg reports as an empty or
    // too-small buffer.
    return readDwgBytes(image.empty() ? nullptr : image.data(), image.size(), database);
  } catch (const std::exception& e) {
    return failed({}, std::string("DWG read failed: ") + e.what());
  } catch (...) {
    return failed({}, "DWG read failed: unrecognised error");
  }
}

namespace dwg {

// Returns the first usable image in a preview section. After the 16-byte sentinel, byte 20 holds
// the entry count. Each 9-byte entry from byte 21 holds a code byte, a little-endian start and a
// little-endian size. Starts are rebased so that the first entry's start lands on dataStart: with
// two entries dataStart is 39, and a start 0x50 above the first entry's start maps to 119. kind
// receives the code of the returned entry, or 0 when none fits.
std::vector<std::uint8_t> extractPreviewImage(const std::vector<std::uint8_t>& section, std::int32_t& kind) {
  static constexpr std::uint8_t kSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  kind = 0;
  const std::uint64_t length = section.size();
  // The section must reach byte 20 and must open with the sentinel.
  if (length <= 20 || !std::equal(std::begin(kSentinel), std::end(kSentinel), section.begin())) return {};
  const std::uint64_t count = section[20];
  const std::uint64_t dataStart = 21 + 9 * count;
  // With a count of at least 1 the table reaches past byte 29, so reading the base word at byte 22
  // stays inside the section.
  if (count == 0 || length < dataStart) return {};
  const auto entryWord = [&](std::uint64_t at) {
    return static_cast<std::uint32_t>(section[at]) | static_cast<std::uint32_t>(section[at + 1]) << 8 |
           static_cast<std::uint32_t>(section[at + 2]) << 16 | static_cast<std::uint32_t>(section[at + 3]) << 24;
  };
  const std::int64_t base = entryWord(22);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = 21 + 9 * i;
    const std::uint8_t code = section[entry];
    if (code != 2 && code != 6) continue;
    const std::int64_t position = static_cast<std::int64_t>(dataStart) + (entryWord(entry + 1) - base);
    const std::uint64_t size = entryWord(entry + 5);
    if (position < 0) continue;
    const auto at = static_cast<std::uint64_t>(position);
    // An entry that starts past the end, or runs beyond it, is skipped and the next entry is
    // tried.
    if (at > length || length - at < size) continue;
    kind = code;
    return {section.begin() + static_cast<std::ptrdiff_t>(at), section.begin() + static_cast<std::ptrdiff_t>(at + size)};
  }
  return {};
}

}  // namespace dwg
}  // namespace kdraw
