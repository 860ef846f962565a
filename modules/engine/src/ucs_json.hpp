#pragma once

// The UCS object of the native drawing file, shared by the root members
// and the viewport record.

#include "json_encodings.hpp"
#include "torv/engine/ucs.hpp"

namespace torv::engine {

// Plane values always; Z parts, elevation and "ortho" only when not 0.
[[nodiscard]] Json ucsToJson(const Ucs& ucs);
// Absent members take the world system's values; an "ortho" outside 1 to 6
// reads 0.
[[nodiscard]] Ucs ucsFromJson(const Json& object);

}  // namespace torv::engine
