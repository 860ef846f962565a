#pragma once

// The root of the native drawing file: the ordered steps of reading and the
// writers of its members.

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json_encodings.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::io::native {

using engine::Json;

// What one load carries from step to step.
struct LoadContext {
  const Json& root;
  engine::Drawing& drawing;
  // The folder of the file, where shapes and fonts are also looked for.
  std::filesystem::path folder;
  // Dimension values of "systemVariables", held back until the styles are
  // read and then given to every style.
  std::optional<double> pendingDimScale;
  std::map<std::string, double> pendingDimValues;
};

// One step of reading, in its binding order. A step with a member runs only
// when the root holds it and gets the member's value; a step without one
// always runs and gets the root. A step without a reader is a member whose
// contents are not read yet.
struct LoadStep {
  std::string_view member;
  void (*read)(const Json& value, LoadContext& context);
};

[[nodiscard]] std::span<const LoadStep> loadSteps() noexcept;

// Each adds its members to the root; the root's sorted keys fix the order.
using RootWriter = void (*)(const engine::Drawing& drawing, Json& root);
[[nodiscard]] std::span<const RootWriter> rootWriters() noexcept;

// Marks the drawing as the one being saved on this thread (what
// `drawingBeingSaved` answers) until the mark goes, on every way out.
class SavingMark {
 public:
  explicit SavingMark(const engine::Drawing& drawing);
  ~SavingMark();
  SavingMark(const SavingMark&) = delete;
  SavingMark& operator=(const SavingMark&) = delete;
};

}  // namespace torv::io::native
