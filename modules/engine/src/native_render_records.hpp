#pragma once

// The drawing file's visual styles, render materials and current material,
// kept in their group-list form.

#include "native_members.hpp"

namespace torv::io::native {

void readMaterials(const Json& value, LoadContext& context);
// Every style read is completed; one without a name is dropped.
void readVisualStyles(const Json& value, LoadContext& context);
void readCurrentMaterial(const Json& value, LoadContext& context);
void writeRenderRecords(const engine::Drawing& drawing, Json& root);

}  // namespace torv::io::native
