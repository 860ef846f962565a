#pragma once

#include <filesystem>
#include <istream>
#include <string_view>

#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_pairs.hpp"

// The section readers and resolution steps of the DXF load, in the order
// the load calls them.
namespace torv::io::dxf {

// HEADER and TABLES read into the driver's pair and leave in it what they
// read last; the other sections read with pairs of their own. Each stops at
// 0 "ENDSEC" (the own-pair ones also at 0 "EOF") or when a read fails.
void readHeaderSection(std::istream& in, GroupCodePair& pair, engine::Drawing& drawing);
void readTablesSection(std::istream& in, GroupCodePair& pair, engine::Drawing& drawing);
void readBlocksSection(std::istream& in, engine::Drawing& drawing);
void readEntitiesSection(std::istream& in, engine::Drawing& drawing);
void readAcdsDataSection(std::istream& in, engine::Drawing& drawing);
void readObjectsSection(std::istream& in, engine::Drawing& drawing);

// Whether a HEADER variable (with its "$") is a dimension variable, which
// waits for the dimension styles instead of being set at once.
[[nodiscard]] bool isDimensionHeaderVariable(std::string_view name) noexcept;

// Turns what the sections left pending into drawing content, step by step
// in this order; a reference that matches nothing is skipped.
void resolvePendingContent(engine::Drawing& drawing, const std::filesystem::path& folder);
// The first resolution step: annotation scales, named page setups, the
// model page setup, layouts and their paper-space entities.
void resolveLayouts(engine::Drawing& drawing);

}  // namespace torv::io::dxf
