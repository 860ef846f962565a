#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::script {

// A model transaction that a script's `with design.transaction()` block
// opened, shared by the Transaction objects of that block. `ended` is set
// when the block's exit (or the design's closing) has ended it.
struct ScriptTransaction {
  model::Design::Transaction handle;
  bool ended = false;
};

// The design holder every script wrapper of one design shares. `design` is
// null once the design is closed; wrappers hold ids only, so a closed or
// changed design never leaves one dangling.
struct DesignRef {
  model::Design* design = nullptr;
  std::unique_ptr<model::Design> owned;  // set when a script made or opened it
  std::filesystem::path path;            // empty for a design with no file yet
  std::int64_t openTransactions = 0;     // script transactions open on it
  // Those transactions, so that closing the design cancels them before
  // their holders could reach a design that is gone.
  std::vector<std::weak_ptr<ScriptTransaction>> scriptTransactions;
  std::vector<std::string> notes;        // what loading its file noted
  model::LoadReport loadReport;
};

// Cancels the script transactions still open on the holder's design, while
// the design is there to restore; their holders then find them ended.
void cancelScriptTransactions(DesignRef& holder);

// Makes the design current for scripts (null for none), closing the previous
// one for every wrapper that still shares it. The design stays the caller's.
void setCurrentDesign(model::Design* design, const std::filesystem::path& path);
// The current-design holder: empty, or a DesignRef that owns nothing.
[[nodiscard]] std::shared_ptr<DesignRef>& currentDesignRef();

// The feature registry that designs made by scripts are built on, with the
// feature catalogue registered once.
[[nodiscard]] model::FeatureRegistry* scriptRegistry();

// "Quorvane " followed by the program's version.
[[nodiscard]] std::string versionText();

}  // namespace torv::kest::script
