#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/object_records.hpp"
#include "torv/dwg/table_records.hpp"
#include "torv/dwg/xdata_app.hpp"

// Decoded symbol-table records filed into a database's named tables, and
// the small conversions of table records that the object pass makes.
namespace kdraw {

struct Database;

namespace dwg {
struct DecodedTableRecord;
}

// The last number given out per upper-case letter of an anonymous block
// name; one map serves a whole read.
using AnonymousNameCounters = std::map<char, std::int32_t>;

// Adds a block, layer, text style, linetype or dimension style to its table
// of the database (insert or replace; a name already present in another
// letter case keeps its key). A shape-file text style adds its font file to
// the shape files instead. Other kinds add nothing. A replaced block is
// empty afterwards.
void addTableRecord(Database& database, const dwg::DecodedTableRecord& record);

// An asterisk and one ASCII letter become the asterisk, the letter in upper
// case and the letter's next number that names no block of the database;
// any other name comes back as it is.
[[nodiscard]] std::string uniqueAnonymousBlockName(const Database& database, const std::string& name,
                                                   AnonymousNameCounters& counters);

// The text of a text dash: UTF-16 in a 512-byte strings area (at twice the
// index), else one byte per character; empty when the index lies outside.
[[nodiscard]] std::string linetypeDashText(const std::vector<std::uint8_t>& stringsArea, std::uint16_t index);

// Takes the layer's description ("AcAecLayerStandard": the second 1000
// item) or transparency ("AcCmTransparency": the last 1071 item) from the
// application's data; false, changing nothing, for any other application.
bool applyLayerXdata(Layer& layer, const XdataApp& app);

// The view of a decoded VPORT record's values; with fewer than 14 values,
// a view of height 1 and aspect 1 looking down the Z axis with lens 50.
[[nodiscard]] ActiveViewport activeViewportFromValues(const std::vector<dwg::TypedValue>& values);

// The properties a visual style of the release is read onto: 58 from R2013,
// 28 before, each of its fixed kind with every value zero.
[[nodiscard]] std::vector<dwg::VisualStylePropData> blankVisualStyleProperties(bool r2013OrLater);

}  // namespace kdraw
