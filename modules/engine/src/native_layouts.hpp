#pragma once

// The drawing file's "layouts" and "namedPageSetups".

#include "native_members.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/page_setup.hpp"

namespace torv::engine {

// Adds "plotWindow" only for a window that is not empty.
void plotWindowToJson(Json& object, const PageSetup& setup);
// Only an array of exactly four numbers changes the window.
void plotWindowFromMember(const Json& object, PageSetup& setup);
// Appends one named page setup's record, lengths in millimetres.
void pageSetupToJson(Json& setups, const PageSetup& setup);
// The layout's entity records in draw order; entities of no record kind are
// left out.
void layoutEntitiesToJson(const Layout& layout, Json& records);

}  // namespace torv::engine

namespace torv::io::native {

// Layouts already present are updated in place and keep their entities.
void readLayouts(const Json& value, LoadContext& context);
void readNamedPageSetups(const Json& value, LoadContext& context);
void writeLayoutsAndPageSetups(const engine::Drawing& drawing, Json& root);

}  // namespace torv::io::native
