#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/error.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"

// What the features that edit bodies in place share: the picked faces and
// edges gathered per body, and the check and write-back of each body's
// result. A computation gathers first, refuses bad input before any body
// changes, then runs one geometry operation per body.
namespace torv::kest::features::detail {

// One body as its input found it, with the faces picked on it: each once, in
// the order first picked; none for a body given whole.
struct BodyFaces {
  geom::Body body;
  model::Naming naming;
  std::vector<std::int32_t> faces;
};

// The bodies in the order first met, each with exactly one entry.
struct FacesByBody {
  std::vector<model::BodyId> ids;
  std::map<model::BodyId, BodyFaces> bodies;
};

// Called with the found sub-shape (an edge, or a face it bounds) and the edge.
using EdgeVisit = std::function<void(const model::RegenContext::FoundSubshape&, std::int32_t edge)>;

// The faces of the face input by body, then the bodies of the body input
// not met through a face (none read when `bodiesKey` is empty).
[[nodiscard]] core::Result<FacesByBody> facesByBody(model::RegenContext& context, std::string_view facesKey,
                                                    std::string_view bodiesKey);
// Each edge given, then each edge between two faces that bounds a given
// face; an edge reached twice is visited twice.
[[nodiscard]] core::Result<bool> forEachEdge(model::RegenContext& context, std::string_view edgesKey,
                                             std::string_view facesKey, const EdgeVisit& visit);
// A geometry operation's own refusal in its words, any other failure as the
// feature's `text`.
[[nodiscard]] core::Error editRefusal(const model::RegenContext& context, const core::Error& error,
                                      const std::string& text);
// Checks the result, carries the body's names through its history with
// `word` and makes it the body's new shape.
[[nodiscard]] core::Result<bool> applyResult(model::RegenContext& context, model::BodyId id, const geom::Body& before,
                                             const model::Naming& beforeNaming, geom::TracedBody result,
                                             std::string_view word);

}  // namespace torv::kest::features::detail
