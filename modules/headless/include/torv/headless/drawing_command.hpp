#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

namespace torv::kest::headless {

// A drawing file (.dwg, .dxf, .dwt or .kxcad) written as a PDF of every
// sheet, or of the sheets named by --sheet in their order, or as a DXF file;
// the kind comes from --output's extension. Exit codes: 0 written, 1 refused.
[[nodiscard]] int drawingCommand(const Options& options, std::ostream& out);

}  // namespace torv::kest::headless
