#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "torv/dwg/database.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/version.hpp"

// The steps a DWG read runs once the container handed out its sections.
namespace kdraw {

// Handle-to-name maps that the object pass fills and the header steps read.
struct SymbolNames {
  std::map<std::uint64_t, std::string> blocks;
  std::map<std::uint64_t, std::string> textStyles;
  std::map<std::uint64_t, std::string> layers;
  std::map<std::uint64_t, std::string> linetypes;
  std::map<std::uint64_t, std::string> dimStyles;
  std::map<std::uint64_t, std::string> ucs;
  std::map<std::uint64_t, std::string> mlineStyles;
  std::map<std::uint64_t, std::string> shapeFiles;
  std::map<std::uint64_t, std::string> materials;
};

// Builds the database from the objects (the whole file for R2000, where the
// object map holds file offsets) and the object map. False, with the
// message set, when either is missing; `result.ok` carries the outcome.
bool buildDatabase(Database& database, std::span<const std::uint8_t> objects, std::span<const std::uint8_t> handles,
                   const dwg::DwgClasses* classes, DwgVersion version, DwgReadResult& result, SymbolNames& names);

// The header steps: values of the header-variables section, the records
// that its handle-valued variables name, MEASUREMENT from the template
// section, and the ACIS data of the R2013-and-later data store. None
// reports a message; a failure leaves the database as it was.
void applyHeaderValues(Database& database, std::span<const std::uint8_t> header, DwgVersion version,
                       DwgReadResult& result);
void applyHeaderHandles(Database& database, std::span<const std::uint8_t> header, DwgVersion version,
                        const SymbolNames& names);
void applyTemplateMeasurement(Database& database, std::span<const std::uint8_t> section, DwgVersion version);
void applyAcDsData(Database& database, std::span<const std::uint8_t> section);

// The R2007 reading steps, from the file's own section directory; `result`
// arrives with its version set.
[[nodiscard]] DwgReadResult decodeR2007(const std::uint8_t* data, std::uint64_t size, Database& database,
                                        DwgReadResult result);

}  // namespace kdraw
