#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "torv/dwg/version.hpp"

namespace kdraw {

// What reading a DWG file reports. The counts describe the database after
// reading.
struct DwgReadResult {
  bool ok = false;
  std::string message;  // the failure text; empty when read
  DwgVersion version = DwgVersion::Unknown;
  std::uint64_t layerCount = 0;
  std::uint64_t linetypeCount = 0;
  std::uint64_t textStyleCount = 0;
  std::uint64_t blockCount = 0;
  std::uint64_t entityCount = 0;       // of model space and paper space
  std::uint64_t blockEntityCount = 0;  // inside blocks
  std::uint64_t attributeCount = 0;    // attached to block references
  std::uint64_t clipCount = 0;         // block references given a clip boundary
  std::uint64_t resolvedLayerCount = 0;  // entities whose layer handle was named
  // Entity records that yielded no entity, by class name.
  std::map<std::string, std::uint64_t> unsupportedByClass;
  std::uint64_t undecodedCount = 0;  // further records that yielded no entity
};

}  // namespace kdraw
