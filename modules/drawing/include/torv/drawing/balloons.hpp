#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

namespace torv::engine {
class Entity;
class Layout;
}  // namespace torv::engine

namespace torv::kest::model {
class Design;
}

// Balloons: a numbered circle with a leader to one component of a view,
// showing that component's item number in the view's parts list. Every
// entity of a balloon carries the same "balloon" record, from which the
// whole balloon can be drawn again.
namespace torv::kest::drawing {

class DrawingFile;

struct PlacedBalloon {
  int id = 0;
  Anchor anchor;       // always of the role on
  math::Vector2 place;  // sheet offset from the anchor's sheet point to the centre
  model::ComponentId component;
  std::string item = "?";
  bool detached = false;
};

// `on`: a sheet point on the component's curve; `at`: the circle's centre.
[[nodiscard]] core::Result<int> addBalloon(DrawingFile& file, const model::Design& design, const std::string& view,
                                           math::Vector2 on, math::Vector2 at);
// A balloon for every listed component the view shows that has none yet,
// on a ring around the view; the ids in the order made.
[[nodiscard]] core::Result<std::vector<int>> autoBalloon(DrawingFile& file, const model::Design& design,
                                                         const std::string& view);
// One per id, sorted by id.
[[nodiscard]] std::vector<PlacedBalloon> balloonsOf(const DrawingFile& file);
// Draws the view's balloons again at their anchors, with their stored items.
void refreshBalloons(DrawingFile& file, const std::string& view);
// Compact JSON of the anchor, place and component.
[[nodiscard]] std::string balloonSpecToJson(const PlacedBalloon& balloon);

namespace detail {

// None unless a "balloon" record whose description is an object with an "anchor".
// A key of the wrong JSON type throws the library's type error.
[[nodiscard]] std::optional<PlacedBalloon> balloonFromRecord(const AppRecord& record);
// True when drawn at its anchor; false when the anchor is lost, which
// leaves the balloon where it was, magenta and marked detached.
bool placeBalloon(DrawingFile& file, PlacedBalloon& balloon);
void writeBalloonRecord(DrawingFile& file, engine::Entity& entity, const PlacedBalloon& balloon);
[[nodiscard]] std::vector<std::pair<engine::Layout*, std::uint64_t>> balloonEntities(DrawingFile& file, int id);
[[nodiscard]] int nextBalloonId(const DrawingFile& file);
// The curve's body's component, then the components of the occurrences on
// its path from the innermost outwards.
[[nodiscard]] std::vector<model::ComponentId> componentsOfCurve(const model::Design& design,
                                                                const engine::Entity& curve);
// The radius of the ring auto balloons are set on: 15 beyond half the
// view's diagonal on the sheet, 20 + 15 when the view has no bounds.
[[nodiscard]] double balloonRingRadius(const PlacedView& view);
// The view's balloons take the items its parts list now gives them and are
// drawn again; after the view was brought up to date.
void refreshBalloonItems(DrawingFile& file, const std::string& view);

}  // namespace detail
}  // namespace torv::kest::drawing
