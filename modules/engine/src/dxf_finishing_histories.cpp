#include "dxf_finishing.hpp"
#include "torv/engine/dxf_history_primitives.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"

// Procedural records of 3D solids made from the solid history the file
// kept for them.
namespace torv::io::dxf {
namespace {

// Records the file gave as xdata are the solid's own and win over its
// history.
bool holdsProceduralRecord(const engine::Entity& solid) {
  return solid.primitiveRecord() || solid.sweepRecord() || solid.revolveRecord() || solid.loftRecord();
}

// The one node a history's graph holds; null when the chain breaks or the
// graph holds several nodes (a history of several steps describes no single
// record).
const engine::ProceduralRecords* singleHistoryNode(const DxfReadState& state, const std::string& history) {
  const auto graph = state.historyGraphOf.find(history);
  if (graph == state.historyGraphOf.end()) return nullptr;
  const auto nodes = state.graphNodes.find(graph->second);
  if (nodes == state.graphNodes.end() || nodes->second.size() != 1) return nullptr;
  const auto node = state.historyNodes.find(nodes->second.front());
  return node == state.historyNodes.end() ? nullptr : &node->second;
}

void applyHistoryNode(engine::Drawing& drawing, engine::Solid3DEntity& solid, const engine::ProceduralRecords& node) {
  if (node.loft) {
    drawing.appIds.insert(engine::kLoftApplication);
    solid.setLoftRecord(*node.loft);
  } else if (node.revolve) {
    drawing.appIds.insert(engine::kRevolveApplication);
    solid.setRevolveRecord(*node.revolve);
  } else if (node.sweep) {
    drawing.appIds.insert(engine::kSweepApplication);
    solid.setSweepRecord(*node.sweep);
  } else if (const std::optional<engine::PrimitiveRecord> primitive = primitiveFromHistoryNode(node)) {
    drawing.appIds.insert(engine::kPrimitiveApplication);
    solid.setPrimitiveRecord(*primitive);
  }
  // Also without a record: the solid's model came from a history, and the
  // writer adds no frame record for it.
  solid.hasHistory = true;
}

}  // namespace

void applySolidHistories(engine::Drawing& drawing, const EntityIdIndex& index) {
  const DxfReadState& state = readState();
  for (const auto& [id, history] : state.pendingSolidHistories) {
    auto* solid = index.find<engine::Solid3DEntity>(id);
    if (solid == nullptr || holdsProceduralRecord(*solid)) continue;
    if (const engine::ProceduralRecords* node = singleHistoryNode(state, history)) applyHistoryNode(drawing, *solid, *node);
  }
}

}  // namespace torv::io::dxf
