/*
 * Converts update policies to and from their text names. It keeps a drawing's policy in the
 * "update" field of the app record attached to the sheet frame. Reading falls back to open
 * whenever the frame, the record or the field is missing, or the text names no policy. Setting
 * does nothing unless both the frame and the record already exist.
 */
#include "torv/drawing/update_policy.hpp"

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_links.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::kest::drawing {

// Any value other than request or automatic is named "open", matching the read fallback.
std::string updatePolicyName(UpdatePolicy policy) {
  if (policy == UpdatePolicy::request) return "request";
  if (policy == UpdatePolicy::automatic) return "automatic";
  return "open";
}

// The exact inverse of updatePolicyName for its three names. Any other text, including a different
// letter case, gives nullopt.
std::optional<UpdatePolicy> updatePolicyNamed(const std::string& text) {
  if (text == "request") return UpdatePolicy::request;
  if (text == "open") return UpdatePolicy::open;
  if (text == "automatic") return UpdatePolicy::automatic;
  return std::nullopt;
}

UpdatePolicy DrawingFile::updatePolicy() const {
  const engine::Entity* frame = sheetFrameOf(drawing());
  if (frame == nullptr) return UpdatePolicy::open;
  const auto record = detail::appRecordOf(*frame);
  const auto text = record ? record->text("update") : std::nullopt;
  if (!text) return UpdatePolicy::open;
  return updatePolicyNamed(*text).value_or(UpdatePolicy::open);
}

void DrawingFile::setUpdatePolicy(UpdatePolicy policy) {
  engine::Entity* frame = sheetFrameOf(drawing());
  if (frame == nullptr) return;
  auto record = detail::appRecordOf(*frame);
  if (!record) return;
  // The change is stored by handing the whole updated record to writeAppRecord for the frame.
  record->fields["update"] = updatePolicyName(policy);
  detail::writeAppRecord(drawing(), *frame, *record);
}

}  // namespace torv::kest::drawing
