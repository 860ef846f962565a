#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/table_style_records.hpp"

// What the object pass collects while it builds a database; it lives for
// one call. Maps keep the first record stored for a handle unless the step
// that fills them says that it assigns. Decoded records keep the handle
// references that later steps follow already made absolute.
namespace kdraw::detail {

struct BuildState {
  Database& database;
  std::span<const std::uint8_t> objects;
  const dwg::DwgClasses* classes = nullptr;
  DwgVersion version = DwgVersion::Unknown;
  dwg::ReleaseFlags flags;
  DwgReadResult& result;
  SymbolNames& names;

  HandleNames appNames;                  // APPID records
  std::optional<std::uint64_t> acadApp;  // R2000: the "ACAD" application

  // Pass 1, R2010 and later.
  std::map<std::uint64_t, std::vector<std::uint64_t>> blockOwnedOrder;  // appends
  std::map<std::uint64_t, std::int32_t> blockInsertUnits;               // assigns
  std::map<std::uint64_t, std::int64_t> sectionSettings;                // assigns: the section type
  std::map<std::uint64_t, dwg::AcshHistoryData> historyRecords;
  std::map<std::uint64_t, std::vector<std::uint64_t>> evaluationGraphs;  // the node objects
  std::map<std::uint64_t, dwg::AcshNodeData> historyClasses;
  std::vector<std::pair<std::uint64_t, dwg::SunData>> suns;  // with the owner handle
  std::vector<dwg::VportData> viewportRecords;  // read while the database has no active viewport
  std::map<std::uint64_t, dwg::MaterialData> materials;
  std::map<std::uint64_t, dwg::VisualStyleData> visualStyles;
  std::map<std::uint64_t, dwg::MLeaderStyleData> mleaderStyles;
  std::map<std::uint64_t, dwg::TableStyleData> tableStyles;
};

}  // namespace kdraw::detail
