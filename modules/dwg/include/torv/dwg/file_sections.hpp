#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/version.hpp"

// The container pieces that come before the objects: the section locators of
// R2000 files and the CLASSES section of every release read.
namespace kdraw::dwg {

// The sections an R2000 file header locates, as copies of their bytes.
struct R2000Sections {
  bool ok = false;  // records 0, 1 and 2 were present and inside the file
  std::vector<std::uint8_t> header;       // record 0: header variables
  std::vector<std::uint8_t> classes;      // record 1
  std::vector<std::uint8_t> objectMap;    // record 2: handles
  std::vector<std::uint8_t> measurement;  // record 4; empty when absent or out of range
};

[[nodiscard]] R2000Sections readR2000Locators(const std::uint8_t* image, std::uint64_t size);

// One custom class: the object type 500 + k names its DXF record.
struct DwgClass {
  std::int16_t classNumber = 0;
  std::int16_t proxyFlags = 0;
  std::uint16_t itemClassId = 0;  // 0x1F2 entity, 0x1F3 object
  std::uint32_t instanceCount = 0;       // R2004 and later
  std::uint32_t dwgVersion = 0;          // R2004 and later
  std::int32_t maintenanceVersion = 0;   // R2004 and later
  bool wasProxy = false;
  bool isEntity = false;
  std::string appName;
  std::string cppClassName;
  std::string dxfName;
};

struct DwgClasses {
  bool ok = false;  // at least one class record decoded
  std::int16_t maxClassNumber = 0;
  std::vector<DwgClass> classes;  // element k has class number 500 + k
};

// An empty result (ok false) when the section does not decode.
[[nodiscard]] DwgClasses decodeClasses(const std::uint8_t* data, std::uint64_t size, DwgVersion version);

// One all-or-nothing attempt at the R2004-and-later records from byte
// `startByte`; `endBit` is where the last record ended.
struct ClassRecords {
  DwgClasses classes;
  std::uint64_t endBit = 0;
};
[[nodiscard]] ClassRecords decodeClassRecords(const std::uint8_t* data, std::uint64_t size, std::uint64_t startByte,
                                              bool inlineNames);

// The names of R2007-and-later classes, stored as UTF-16 after the records.
void readClassNamesR2007(const std::uint8_t* data, std::uint64_t size, std::uint64_t endBit, DwgClasses& classes);

}  // namespace kdraw::dwg
