#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/engine/raw_group.hpp"
#include "torv/math/vector.hpp"

namespace torv::io::dxf {

// One entry of a DICTIONARY object, in file order.
struct DictionaryEntry {
  std::string name;
  std::string handle;
};

// The working record of one DXF load: what the sections read and what
// waits for the resolution steps after the last section. One per thread;
// every load starts and ends with a fresh one.
struct DxfReadState {
  // HEADER values applied once the tables are known.
  std::string currentMaterialHandle;  // $CMATERIAL
  std::string currentLayerName;  // $CLAYER
  std::string currentTextStyleName;  // $TEXTSTYLE
  std::string currentDimStyleName;  // $DIMSTYLE
  std::string currentLinetypeName;  // $CELTYPE
  // Dimension variables by name without "$", and which came as integers.
  std::vector<std::pair<std::string, double>> headerDimValues;
  std::vector<std::string> headerDimIntNames;
  std::optional<math::Vector3> ucsOrigin;
  std::optional<math::Vector3> ucsXAxis;
  std::optional<math::Vector3> ucsYAxis;
  std::int32_t ucsOrthoView = 0;
  std::string ucsName;
  // Lower-cased names of the DIMSTYLE records read.
  std::set<std::string> dimStyleNamesRead;
  // Dimension text variables by name without "$".
  std::vector<std::pair<std::string, std::string>> headerDimTexts;
  bool maintenanceVersionSeen = false;
  // XRECORD objects: their data groups, by handle.
  std::unordered_map<std::string, std::vector<engine::RawGroup>> xrecords;
  // DICTIONARY objects: their entries in file order, by handle.
  std::unordered_map<std::string, std::vector<DictionaryEntry>> dictionaries;
};

// The calling thread's record, built on first use.
[[nodiscard]] DxfReadState& readState() noexcept;
// Replaces the calling thread's record by a fresh one.
void resetReadState();

}  // namespace torv::io::dxf
