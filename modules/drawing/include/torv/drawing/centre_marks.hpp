#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

// Centre marks and centrelines: plain lines on the view's sheet, tied to the
// view's curves by anchors so that they are drawn again when the view is.
namespace torv::kest::drawing {

class DrawingFile;

enum class MarkKind : std::int32_t { centreMark = 0, centreline = 1 };

struct Mark {
  int id = 0;
  MarkKind kind = MarkKind::centreMark;
  // A centre mark has one anchor of role center; a centreline two, both
  // center or both curve. The mark's view is its first anchor's.
  std::vector<Anchor> anchors;
  double extension = 2.0;  // sheet millimetres past the rim or outlines
  bool detached = false;
};

// How many centre marks were added; 0 when there is no such view.
int addCentreMarks(DrawingFile& file, const std::string& view);
// How many centrelines were added between parallel outlines of a face.
int addCentrelines(DrawingFile& file, const std::string& view);
// One centreline through two centres; the new mark's id.
[[nodiscard]] core::Result<int> addCentreline(DrawingFile& file, const Anchor& first, const Anchor& second);
[[nodiscard]] core::Result<bool> removeMark(DrawingFile& file, int id);
// One per id, the first entity found winning; sorted by id.
[[nodiscard]] std::vector<Mark> marksOf(const DrawingFile& file);
// Draws the view's marks again; how many could not be drawn (now detached).
unsigned refreshMarks(DrawingFile& file, const std::string& view);
// "center" 1, "curve" 2, "on" 3, anything else end.
[[nodiscard]] Anchor::Role roleFromKey(const std::string& key);

namespace detail {

using Segment = std::pair<math::Vector2, math::Vector2>;

// Draws the mark again from its anchors, or leaves its lines magenta and
// detached; true when drawn.
bool drawMark(DrawingFile& file, Mark& mark);
// The mark's lines in sheet coordinates; its anchors take their resolved points.
[[nodiscard]] std::optional<std::vector<Segment>> markGeometry(Mark& mark, const ViewCurvesByName& curves);
[[nodiscard]] std::vector<std::pair<std::string, std::uint64_t>> markEntities(const engine::Drawing& drawing, int id);
[[nodiscard]] bool hasMark(const DrawingFile& file, const std::string& view, const std::vector<std::string>& keys,
                           MarkKind kind);
[[nodiscard]] core::Result<int> nextMarkId(const DrawingFile& file);
// The centre linetype and layer, each only when missing.
void ensureCentreStyle(engine::Drawing& drawing);
// Empty for another kind or a description that is not a JSON object of the right types.
[[nodiscard]] std::optional<Mark> markFromRecord(const AppRecord& record);
[[nodiscard]] std::string markSpecText(const Mark& mark);
void writeMarkRecord(engine::Drawing& drawing, engine::Entity& entity, const Mark& mark);

}  // namespace detail
}  // namespace torv::kest::drawing
