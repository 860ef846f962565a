#pragma once

#include <sstream>
#include <string>

#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"

namespace torv::io::dxf::testing {

// An ENTITIES section around the entities a test wrote, then EOF, read
// through the stream entry; the refusal, empty on success.
inline std::string DxfFourLoad(engine::Drawing& drawing, const DxfTextWriter& entities) {
  std::string text = DxfTextWriter().section("ENTITIES").text() + entities.text();
  text += DxfTextWriter().endSection().endOfFile().text();
  std::istringstream in(text);
  return loadDxfStream(drawing, in, text.size(), {});
}

}  // namespace torv::io::dxf::testing
