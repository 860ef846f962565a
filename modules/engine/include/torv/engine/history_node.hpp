#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/procedural_records.hpp"

namespace torv::engine {

// One node of a solid's creation history as a file keeps it.
struct ProceduralRecords {
  std::string className;  // e.g. "ACSH_BOX_CLASS"
  // Row by row; elements 3, 7 and 11 are the translation.
  RecordMatrix nodeMatrix = kIdentityRecordMatrix;
  std::vector<double> values;  // a primitive's dimensions
  std::int32_t sideCount = 0;  // of a pyramid
  std::optional<SweepRecord> sweep;
  std::optional<RevolveRecord> revolve;
  std::optional<LoftRecord> loft;
};

}  // namespace torv::engine
