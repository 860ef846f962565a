#pragma once

#include <memory>

#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/dxf_pairs.hpp"

// The DXF readers of ATTDEF and ATTRIB entities.
namespace kdraw {

// Take one pair of an attribute's own groups; other codes are ignored. An
// ATTRIB ignores the prompt (3).
void readAttDefGroup(AttDefEntity& entity, const DxfPair& pair);
void readAttribGroup(AttribEntity& entity, const DxfPair& pair);

// Read an entity from the pair after its name up to the next code-0 pair,
// which they hand back to the reader for the caller, or to the end of the
// input. They return what they read even when the input ended early.
[[nodiscard]] std::unique_ptr<AttDefEntity> readDxfAttDef(DxfPairReader& reader);
[[nodiscard]] std::unique_ptr<AttribEntity> readDxfAttrib(DxfPairReader& reader);

}  // namespace kdraw
