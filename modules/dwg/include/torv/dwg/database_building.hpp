#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/xdata_app.hpp"

// Helpers of the object pass that builds a database (buildDatabase, in
// read_steps.hpp) which other steps share.
namespace kdraw {

namespace dwg {
struct DwgClasses;
struct DwgEed;
}  // namespace dwg

// The DXF name of the custom class of a type number: entry (type - 500) of
// the class list, by position. Empty without a decoded class list, below
// 500 or past the list.
[[nodiscard]] std::string classDxfName(const dwg::DwgClasses* classes, std::int64_t type);

// Extended-data blocks as applications: a block of an application that
// `appNames` does not know is dropped. `unicode` (R2007 and later) reads
// texts as UTF-16; layer items are named from `layerNames`, or empty when
// it is null or lacks the handle.
[[nodiscard]] std::vector<XdataApp> xdataAppsFromEed(const std::vector<dwg::DwgEed>& eed, const HandleNames& appNames,
                                                     bool unicode, const HandleNames* layerNames);

}  // namespace kdraw
