#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "dxf_writer_context.hpp"

namespace torv::engine {
struct VisualStyle;
}  // namespace torv::engine

// The MATERIAL and VISUALSTYLE objects with their dictionaries.
namespace torv::io::dxf {

// A style's name, or "*A" and a count for the styles whose name starts
// with "*".
[[nodiscard]] std::vector<std::string> visualStyleDictionaryKeys(const std::vector<engine::VisualStyle>& styles);

// The ACAD_MATERIAL dictionary, sorted by name without regard to case, then
// every material in list order with its extension dictionary and records,
// whose handles are drawn now.
void writeMaterialObjects(std::ostream& out, WriterContext& context);
// The ACAD_VISUALSTYLE dictionary, sorted by key, then every style.
void writeVisualStyleObjects(std::ostream& out, const WriterContext& context);

}  // namespace torv::io::dxf
