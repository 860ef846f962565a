#pragma once

#include <cstdint>
#include <iosfwd>

#include "torv/engine/dxf_writer_context.hpp"

namespace torv::engine {
class Entity;
}  // namespace torv::engine

namespace torv::io::dxf {

// The context of the write running on this thread; null otherwise.
[[nodiscard]] WriterContext* currentWriter() noexcept;
// Makes the context the running write's on this thread (null: none); gives
// back the one before. For writing records outside a whole-file write.
WriterContext* setCurrentWriter(WriterContext* context) noexcept;
// Raised while a DWG export's intermediate file is written.
[[nodiscard]] bool dwgBoundOutput() noexcept;

// Gathers the entities and draws every handle chosen before the header.
void planHandles(WriterContext& context);

// One entity's records under the context's owner and paper-space flag.
void writeEntityRecord(std::ostream& out, WriterContext& context, const engine::Entity& entity);

}  // namespace torv::io::dxf
