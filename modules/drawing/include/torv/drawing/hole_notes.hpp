#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

namespace torv::kest::model {
class Design;
}

// Hole notes: callouts whose arrow touches a hole's rim on a view and whose
// text says what the Hole feature that made the hole is.
namespace torv::kest::drawing {

class DrawingFile;

struct HoleNote {
  int id = 0;
  Anchor hole;          // role curve; `at` the centre, view coordinates
  math::Vector2 place;  // the text's point relative to the view, view units
  std::uint64_t feature = 0;
  std::string text;  // lines separated by "\P"
  bool detached = false;
};

// One hole of a view; `curve` is the view block's circle, not owned.
struct ViewHole {
  std::uint64_t feature = 0;
  const engine::Entity* curve = nullptr;
  std::string name;
  math::Vector2 centre;
  double radius = 0;
};

using HoleLookup = std::function<std::optional<std::uint64_t>(const std::string& key)>;

// The note on the round curve nearest the sheet point `at`, its text at the
// sheet point `place`; the note's id.
[[nodiscard]] core::Result<int> addHoleNote(DrawingFile& file, const model::Design& design, const std::string& view,
                                            math::Vector2 at, math::Vector2 place);
// Sorted by id.
[[nodiscard]] std::vector<HoleNote> holeNotesOf(const DrawingFile& file);
// After the view's curves or position changed: notes re-anchored or
// detached, tables drawn again.
void redrawHoleAnnotations(DrawingFile& file, const std::string& view);

// The callout of a Hole feature; none for another feature or a hole
// without a size.
[[nodiscard]] std::optional<std::vector<std::string>> calloutLines(const model::Design& design,
                                                                   std::uint64_t feature, int count);
// The lines joined by "\P".
[[nodiscard]] std::optional<std::string> calloutText(const model::Design& design, std::uint64_t feature, int count);
// Two decimals at most, trailing zeros and point dropped: 6.6, 8, 12.35.
[[nodiscard]] std::string shortNumber(double value);
// The lowest Hole feature the curve key's naming tags mention.
[[nodiscard]] std::optional<std::uint64_t> holeFeatureOf(const model::Design& design, const std::string& key);
// The full circles of the view the lookup traces to a feature; concentric
// circles of one feature count once, by the smallest.
[[nodiscard]] std::vector<ViewHole> holesOf(const detail::ViewCurvesByName& curves, const HoleLookup& lookup);
// Raises `running` to one more than the greatest "id" of the records of the
// kind; refused when no id is left.
[[nodiscard]] core::Result<bool> nextRecordId(const engine::Drawing& drawing, const std::string& kind, int& running);

// Empty for another kind or a description that does not read.
[[nodiscard]] std::optional<HoleNote> readHoleNote(const detail::AppRecord& record);
void writeHoleNote(engine::Drawing& drawing, engine::Entity& entity, const HoleNote& note);
[[nodiscard]] std::string holeNoteSpec(const HoleNote& note);
// Rim point (the arrow) then landing point, sheet coordinates.
[[nodiscard]] std::vector<math::Vector2> noteLeader(const detail::ViewCurvesByName& curves,
                                                    const detail::Resolved& resolved, math::Vector2 place);

namespace detail {
// The feature ids a curve key's naming mentions, ascending; none when the
// key is no name.
[[nodiscard]] std::vector<std::uint64_t> featuresOfKey(const std::string& key);
}  // namespace detail

}  // namespace torv::kest::drawing
