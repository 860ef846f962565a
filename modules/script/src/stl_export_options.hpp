#pragma once

#include <string>

#include "torv/interop/mesh_export.hpp"

namespace torv::kest::script {

// The one place that reads the scope word of an STL export. Deviation, angle
// and unit pass as given: the exporter checks them.
[[nodiscard]] interop::StlExportOptions stlExportOptionsFrom(bool binary, const std::string& scope, double deviation,
                                                             double angle, const std::string& unit);

}  // namespace torv::kest::script
