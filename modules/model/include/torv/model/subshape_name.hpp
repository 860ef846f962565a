#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

namespace torv::geom {
class Body;
}

// Making, matching and describing the name of a face, edge or corner. Pure:
// none of these fails, and they may run on any thread.
namespace torv::kest::model {

// The name of face, edge or vertex `index` (by `kind`, 0 to 2) of the body,
// made from its naming; none when the body is empty, the naming does not
// fit it, or there is no such sub-shape held by a face.
[[nodiscard]] std::optional<SubshapeName> subshapeNameOf(const geom::Body& body, const Naming& naming,
                                                         std::int32_t kind, std::int32_t index, BodyId bodyId);
// A face's centroid, an edge's middle point or a vertex's position; none
// when the geometry cannot be read.
[[nodiscard]] std::optional<math::Vector3> subshapePoint(const geom::Body& body, std::int32_t kind, std::int32_t index);
// The indices, ascending, of every face, edge or vertex (by the name's kind)
// that the name finds in the body now.
[[nodiscard]] std::vector<std::int32_t> matchSubshapes(const geom::Body& body, const Naming& naming,
                                                       const SubshapeName& name);

// A feature's name by id; empty when unknown.
using FeatureNamer = std::function<std::string(FeatureId)>;
// "the face ...", "the edge of ...", "the edge between ... and ..." or "the
// corner of ...", with feature references in the features' names.
[[nodiscard]] std::string describeSubshapeName(const SubshapeName& name, const FeatureNamer& namer);
// The features the name's tags refer to, ascending, each once.
[[nodiscard]] std::vector<FeatureId> referencedFeatures(const SubshapeName& name);

}  // namespace torv::kest::model
