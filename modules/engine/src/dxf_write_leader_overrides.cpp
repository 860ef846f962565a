#include <cmath>

#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/leader.hpp"

// A LEADER takes its arrow from the current dimension style; where the
// leader's own arrow differs, the file carries the difference as
// dimension-style overrides that readers apply to leaders.
namespace torv::io::dxf {
namespace {

constexpr double kDefaultArrowSize = 0.18;

std::string blockRecordHandleOf(const WriterContext& c, std::string_view name) {
  for (const auto& [block, handle] : c.blockRecordHandles) {
    if (engine::equalsCaseFree(block, name)) return handle;
  }
  return {};
}

// The block of the leader's arrowhead, under its name or the built-in "_"
// form of it; empty when the file has neither.
std::string arrowheadHandle(const WriterContext& c, const std::string& name) {
  std::string handle = blockRecordHandleOf(c, name);
  if (handle.empty() && !name.empty() && !name.starts_with('_')) handle = blockRecordHandleOf(c, "_" + name);
  return handle;
}

}  // namespace

std::optional<std::vector<engine::XdataValue>> leaderStyleOverrides(const engine::LeaderEntity& leader) {
  WriterContext* c = currentWriter();
  if (c == nullptr) return std::nullopt;
  const engine::DimStyleTable& styles = c->drawing.dimStyles;
  const engine::DimStyle* style = styles.findByName(styles.currentName.empty() ? "Standard" : styles.currentName);
  const double scale = style != nullptr && style->scaleFactor > 0 ? style->scaleFactor : 1.0;
  const double styleSize = style != nullptr ? style->arrowSize : kDefaultArrowSize;
  const std::string styleArrow = style != nullptr ? style->leaderArrowBlock : std::string();

  std::string handle;
  if (!engine::equalsCaseFree(engine::arrowBlockKey(leader.arrowBlock), engine::arrowBlockKey(styleArrow))) {
    handle = arrowheadHandle(*c, leader.arrowBlock);
  }
  const bool sizeDiffers = std::abs(leader.arrowSize - scale * styleSize) > 1e-9;
  if (!sizeDiffers && handle.empty()) return std::nullopt;

  std::vector<engine::XdataValue> items{{1000, std::string("DSTYLE")}, {1002, std::string("{")}};
  if (sizeDiffers) {
    items.push_back({1070, 41});
    items.push_back({1040, leader.arrowSize / scale});
  }
  if (!handle.empty()) {
    items.push_back({1070, 341});
    items.push_back({1005, handle});
    // The block record is written, so the reference must survive the
    // extended data's handle check.
    c->xdataReferencedHandles.insert(handle);
  }
  items.push_back({1002, std::string("}")});
  return items;
}

}  // namespace torv::io::dxf
