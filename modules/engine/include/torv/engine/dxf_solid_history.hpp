#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "torv/engine/procedural_records.hpp"

// The creation history a 3D solid's procedural record becomes when the solid
// is written as a 3DSOLID: a history object, its evaluation graph and one
// node, written in the OBJECTS section and linked from the solid.
namespace torv::io::dxf {

struct SolidHistory {
  std::string className;  // "ACSH_BOX_CLASS" ... "ACSH_LOFT_CLASS"
  engine::RecordMatrix transform = engine::kIdentityRecordMatrix;  // row by row
  std::vector<double> values;  // a primitive's dimensions
  std::int32_t sides = 0;      // a pyramid's
  std::optional<engine::SweepRecord> sweep;
  std::optional<engine::RevolveRecord> revolve;
  std::optional<engine::LoftRecord> loft;
};

// A history waiting for the OBJECTS section, its handles drawn when its
// solid was written.
struct PendingHistory {
  std::string historyHandle;
  std::string graphHandle;
  std::string nodeHandle;
  std::string ownerHandle;  // the 3DSOLID's
  SolidHistory history;
  std::int32_t index = 0;  // position in the list, from 1
};

// Empty for degenerate or skew axes and for a kind without a history class.
[[nodiscard]] std::optional<SolidHistory> historyOfPrimitive(const engine::PrimitiveRecord& record);
[[nodiscard]] SolidHistory historyOfSweep(const engine::SweepRecord& record);
[[nodiscard]] SolidHistory historyOfRevolve(const engine::RevolveRecord& record);
[[nodiscard]] SolidHistory historyOfLoft(const engine::LoftRecord& record);

// A profile in the bit coding of a light-weight polyline (object type 77),
// the last byte padded with zero bits.
[[nodiscard]] std::vector<std::uint8_t> encodeProfileCurve(const engine::ProfileRecord& curve);

}  // namespace torv::io::dxf
