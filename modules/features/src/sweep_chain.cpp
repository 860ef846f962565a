// Sketch lines and arcs picked one by one, in any order and either way
// round, put end to end into one loop that may stay open.

#include <cmath>
#include <deque>
#include <optional>
#include <utility>
#include <variant>

#include "sweep_common.hpp"

namespace torv::kest::features::detail {
namespace {

// Ends this close (millimetres, in the sketch's plane) meet.
constexpr double kMeet = 1e-6;

struct Link {
  geom::ProfilePiece piece;
  std::uint64_t id = 0;
};

Link turnedLink(Link link) {
  std::swap(link.piece.start, link.piece.end);
  link.piece.bulge = -link.piece.bulge;
  return link;
}

bool meet(math::Vector2 a, math::Vector2 b) { return math::distance(a, b) < kMeet; }

// The piece of a line or an arc; none for any other kind.
std::optional<geom::ProfilePiece> pieceOf(const sketch::Entity& e) {
  if (const auto* line = std::get_if<sketch::Line>(&e))
    return geom::ProfilePiece{.start = line->start, .end = line->end};
  if (const auto* arc = std::get_if<sketch::Arc>(&e)) {
    const sketch::Circle circle{arc->center, arc->radius};
    return geom::ProfilePiece{.start = circle.pointAt(arc->start),
                              .end = circle.pointAt(arc->end),
                              .bulge = std::tan((arc->end - arc->start) / 4)};
  }
  return std::nullopt;
}

// Places the first piece that fits either end of the chain, trying its end
// before its start; false when none fits.
bool placeLink(std::deque<Link>& chain, std::vector<Link>& left) {
  for (std::size_t i = 0; i < left.size(); ++i) {
    const Link& link = left[i];
    const math::Vector2 head = chain.front().piece.start, tail = chain.back().piece.end;
    if (meet(link.piece.start, tail)) {
      chain.push_back(link);
    } else if (meet(link.piece.end, tail)) {
      chain.push_back(turnedLink(link));
    } else if (meet(link.piece.end, head)) {
      chain.push_front(link);
    } else if (meet(link.piece.start, head)) {
      chain.push_front(turnedLink(link));
    } else {
      continue;
    }
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

}  // namespace

core::Result<Chain> chainOf(RegenContext& context, std::string_view key) {
  const std::string label = labelOf(context, key);
  Chain chain;
  std::vector<Link> left;
  std::optional<model::FeatureId> sketchId;
  for (std::uint64_t id : context.ids(key)) {
    auto found = context.inputEntity(id, key);
    if (core::isError(found)) return core::errorOf(found);
    const RegenContext::InputEntity& entity = core::valueOf(found);
    if (!sketchId) {
      sketchId = entity.sketch.id;
      chain.frame = entity.sketch.frame;
    } else if (entity.sketch.id != *sketchId) {
      return refused(context, label + ": the curves must be of one sketch");
    }
    std::optional<geom::ProfilePiece> piece = pieceOf(entity.entity.geometry);
    if (!piece) {
      return refused(context, label + ": " + std::string(sketch::kindPhrase(sketch::kindOf(entity.entity.geometry))) +
                                  " cannot be used here (lines and arcs can)");
    }
    left.push_back({std::move(*piece), id});
  }
  if (left.empty()) return chain;
  std::deque<Link> chained{left.front()};
  left.erase(left.begin());
  while (!left.empty()) {
    if (!placeLink(chained, left)) return refused(context, label + ": the curves do not follow one another");
  }
  for (Link& link : chained) {
    chain.loop.pieces.push_back(std::move(link.piece));
    chain.curveIds.push_back(link.id);
  }
  chain.loop.open = chained.size() < 2 || !meet(chain.loop.pieces.front().start, chain.loop.pieces.back().end);
  return chain;
}

}  // namespace torv::kest::features::detail
