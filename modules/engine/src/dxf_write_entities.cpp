#include "dxf_writer_context.hpp"

namespace torv::io::dxf {

// Entity records are not written yet: a file from this writer holds the
// drawing's structure and handle plan only, so callers that must keep the
// entities do not save DXF through it yet.
void writeEntityRecord(std::ostream&, WriterContext&, const engine::Entity&) {}

}  // namespace torv::io::dxf
