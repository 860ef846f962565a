#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

namespace torv::geom {
class Body;
struct History;
struct ProfileSweep;
}  // namespace torv::geom

// Persistent names of faces, edges and corners. Every regeneration builds the
// bodies anew, so an index says nothing from one regeneration to the next; a
// face is named by tags that say which feature made it and from what. All
// functions here are pure, never fail and may run on any thread.
namespace torv::kest::model {

using TagList = std::vector<std::string>;

// The persistent names of a body's faces and edges: one list of tag texts per
// face in the body's face order, and either no rims or one list per edge
// (filled only for edges that bound exactly one face).
struct Naming {
  std::vector<TagList> faces;
  std::vector<TagList> rims;

  [[nodiscard]] bool operator==(const Naming&) const = default;
};

// A face (0), edge (1) or vertex (2) named so that it is found again after the
// body is built anew. `tags` holds sorted lists of tag texts, sorted as lists.
struct SubshapeName {
  std::int32_t kind = 0;
  BodyId body;  // 0 for none
  std::vector<TagList> tags;
  std::optional<math::Vector3> near;

  // The point it was picked near does not take part.
  [[nodiscard]] bool operator==(const SubshapeName& o) const {
    return kind == o.kind && body == o.body && tags == o.tags;
  }
  // No tag list, or an empty one among them: it names nothing.
  [[nodiscard]] bool isUnnamed() const;
};

// One input of an operation as carried naming sees it; either may be null.
struct NamedInput {
  const geom::Body* body = nullptr;
  const Naming* naming = nullptr;
};

// Texts for a profile piece (loop, piece) and for a path piece.
using PieceNamer = std::function<std::string(std::int32_t loop, std::int32_t piece)>;
using PathNamer = std::function<std::string(std::int32_t pathPiece)>;

// "f" + id + ":" + text.
[[nodiscard]] std::string numberedTag(FeatureId feature, std::string_view text);

// Making namings.
// Face i of the body gets the one tag prefix + "#" + i; no rims. An empty body
// gets no lists.
[[nodiscard]] Naming namingByIndex(std::string_view prefix, const geom::Body& body);
// One tag per face from the sweep's face origins; either namer may be empty.
[[nodiscard]] Naming sweepNaming(FeatureId feature, const geom::ProfileSweep& sweep, const PieceNamer& pieceNamer,
                                 const PathNamer& pathNamer);
// Adds the start, end, first and last tags of the sweep's free edges.
void sweepRimNaming(Naming& naming, FeatureId feature, const geom::ProfileSweep& sweep);
// The result's faces keep the tags of the input faces they came from; faces
// made from input faces, edges or corners get one tag naming those. `word`
// is the operation's own ("copy", "join", "cut" ...); `inputs` count as the
// history's input numbers do.
[[nodiscard]] Naming carryNaming(FeatureId feature, std::string_view word, const geom::History& history,
                                 const std::vector<NamedInput>& inputs, const geom::Body& result);
// Every tag with the prefix and "_" before it and before every feature
// reference inside it, so that another design's tags never name a feature
// of this one; sorted without duplicates.
[[nodiscard]] TagList prefixedTags(const TagList& tags, std::string_view prefix);
[[nodiscard]] Naming prefixedNaming(const Naming& naming, std::string_view prefix);

// Reading tags.
// Whether one tag says the feature made it in `role` (of `of`, when given).
// An empty role matches every tag of the feature.
[[nodiscard]] bool tagMatches(const TagList& tags, FeatureId feature, std::string_view role, std::string_view of);
// The feature referred to by "f", 1 to 19 digits and ":" starting at
// `position`, when no letter, digit, "_" or "." stands before it; `end` is
// set just past the ":".
[[nodiscard]] std::optional<FeatureId> featureRefAt(std::string_view tag, std::size_t position, std::size_t& end);

}  // namespace torv::kest::model
