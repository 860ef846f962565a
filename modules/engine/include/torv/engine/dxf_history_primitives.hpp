#pragma once

#include <optional>

#include "torv/engine/history_node.hpp"
#include "torv/engine/procedural_records.hpp"

namespace torv::io::dxf {

// The primitive a history node describes, placed at the centre of its
// base; empty for other classes, a wrong number of values or a node
// matrix without usable axes.
[[nodiscard]] std::optional<engine::PrimitiveRecord> primitiveFromHistoryNode(const engine::ProceduralRecords& node);

}  // namespace torv::io::dxf
