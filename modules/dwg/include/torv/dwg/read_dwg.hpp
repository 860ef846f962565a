#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/read_result.hpp"

namespace kdraw {

// Reads a DWG file (a regular file of at most 512 MiB) into the database.
// Every failure, also of a damaged file, comes back in the result.
[[nodiscard]] DwgReadResult readDwg(const std::filesystem::path& file, Database& database);

// Decodes a file image already in memory; no exception escapes. On success
// $ACADVER becomes the file's version string.
[[nodiscard]] DwgReadResult readDwgBytes(const std::uint8_t* data, std::uint64_t size, Database& database);

// The release dispatch behind readDwgBytes; exceptions pass through.
[[nodiscard]] DwgReadResult decodeDwg(const std::uint8_t* data, std::uint64_t size, Database& database);

namespace dwg {

// The thumbnail of an AcDb:Preview section: the first bitmap (kind 2) or PNG
// (kind 6) whose bytes lie inside the section; empty with kind 0 otherwise.
[[nodiscard]] std::vector<std::uint8_t> extractPreviewImage(const std::vector<std::uint8_t>& section,
                                                            std::int32_t& kind);

}  // namespace dwg
}  // namespace kdraw
