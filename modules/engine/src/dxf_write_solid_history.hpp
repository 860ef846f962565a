#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "torv/engine/dxf_solid_history.hpp"
#include "torv/engine/dxf_writer_context.hpp"

namespace torv::engine {
class Entity;
}  // namespace torv::engine

// Writing the creation histories of 3D solids.
namespace torv::io::dxf {

// The history of a solid's procedural records: its primitive record first,
// then its sweep, revolve or loft record.
[[nodiscard]] std::optional<SolidHistory> historyOfSolid(const engine::Entity& solid);

// Group `code` = the type, the bit count under `bitCountCode`, then the bytes
// as 310 lines of at most 254 digits.
void writeCurveData(std::ostream& out, const engine::EncodedCurve& data, std::int32_t code,
                    std::int32_t bitCountCode);
// The curve encoded as a light-weight polyline, type 77.
void writeCurveData(std::ostream& out, const engine::ProfileRecord& curve, std::int32_t code,
                    std::int32_t bitCountCode);

// Called by the 3DSOLID writer after its "AcDb3dSolid" marker: group 350
// with the handle of the solid's history, whose three handles are drawn now
// and which waits in the context for the OBJECTS section; "0" without one.
void writeSolidHistoryLink(std::ostream& out, WriterContext& context, const engine::Entity& solid);

// The history, graph and node objects of every waiting history, in order.
void writeSolidHistoryObjects(std::ostream& out, const WriterContext& context);
void writeSolidHistoryObjects(std::ostream& out, const PendingHistory& pending, const WriterContext& context);

}  // namespace torv::io::dxf
