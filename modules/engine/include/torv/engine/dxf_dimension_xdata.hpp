#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace torv::engine {
class DimensionEntity;
}

namespace torv::io::dxf {

// The name of the record of a table ("STYLE", "BLOCK_RECORD", "LTYPE") with
// that handle; empty when there is none.
using TableRecordNameResolver = std::function<std::string(std::string_view table, const std::string& handle)>;

// Turns the style overrides a dimension carries in its "ACAD" application
// data (the "DSTYLE" block) and the program's own "TORV_DIM" data into the
// dimension's own values, and drops both from its application data. The
// resolver names referenced records; it may be empty.
void applyDimensionXdata(engine::DimensionEntity& dimension, const TableRecordNameResolver& resolver);

}  // namespace torv::io::dxf
