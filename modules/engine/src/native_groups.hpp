#pragma once

// The drawing's groups in the native drawing file: members travel as
// entity handles and come back as the ids of the entities read.

#include "native_members.hpp"

namespace torv::engine {
[[nodiscard]] Json groupToJson(const Group& group, const Drawing& drawing);
}  // namespace torv::engine

namespace torv::io::native {
void readGroups(const Json& value, LoadContext& context);
void writeGroups(const engine::Drawing& drawing, Json& root);
}  // namespace torv::io::native
