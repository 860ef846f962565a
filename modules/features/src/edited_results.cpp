/*
 * Shared steps of the features that edit bodies in place: picked faces gathered by body, edges
 * visited from an edge input and a face input, kernel failures turned into refusals, and a result
 * written back with its naming carried over. A feature calls facesByBody once, then runs its edit
 * on each body, passing a failure to editRefusal and a success to applyResult.
 */
#include "edited_results.hpp"

#include <algorithm>
#include <utility>

#include "sweep_common.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features::detail {

core::Result<FacesByBody> facesByBody(model::RegenContext& context, std::string_view facesKey,
                                      std::string_view bodiesKey) {
  auto faces = context.inputSubshapes(facesKey);
  if (core::isError(faces)) return core::errorOf(faces);
  FacesByBody out;
  for (const model::RegenContext::FoundSubshape& face : core::valueOf(faces)) {
    // The first face met on a body fixes that body's shape and naming. Later faces only add their
    // index, and the linear find skips an index already present. Faces (A,3), (B,1), (A,3), (A,5)
    // give ids A, B, with A holding 3 and 5 and B holding 1.
    auto [entry, added] = out.bodies.try_emplace(face.body, BodyFaces{face.shape, face.naming, {}});
    if (added) out.ids.push_back(face.body);
    std::vector<std::int32_t>& picked = entry->second.faces;
    if (std::find(picked.begin(), picked.end(), face.index) == picked.end()) picked.push_back(face.index);
  }
  if (bodiesKey.empty()) return out;
  auto bodies = context.inputBodies(bodiesKey);
  if (core::isError(bodies)) return core::errorOf(bodies);
  // try_emplace leaves a body already met through a face as it was, so its picked faces are kept;
  // only new bodies join the end of ids, with no faces.
  for (model::RegenContext::InputBody& body : core::valueOf(bodies)) {
    auto [entry, added] = out.bodies.try_emplace(body.id, BodyFaces{std::move(body.shape), std::move(body.naming), {}});
    if (added) out.ids.push_back(body.id);
  }
  return out;
}

core::Result<bool> forEachEdge(model::RegenContext& context, std::string_view edgesKey, std::string_view facesKey,
                               const EdgeVisit& visit) {
  auto edges = context.inputSubshapes(edgesKey);
  if (core::isError(edges)) return core::errorOf(edges);
  // The given edges are visited first, each with its own index.
  for (const model::RegenContext::FoundSubshape& edge : core::valueOf(edges)) visit(edge, edge.index);
  auto faces = context.inputSubshapes(facesKey);
  if (core::isError(faces)) return core::errorOf(faces);
  for (const model::RegenContext::FoundSubshape& face : core::valueOf(faces)) {
    // An edge on one face only is a free edge of a sheet: nothing to round.
    for (int edge : geom::faceEdges(face.shape, face.index)) {
      if (geom::edgeFaces(face.shape, edge).size() >= 2) visit(face, edge);
    }
  }
  return true;
}

core::Error editRefusal(const model::RegenContext& context, const core::Error& error, const std::string& text) {
  // Only the refused code keeps the kernel's wording; any other code is replaced by the feature's
  // sentence.
  if (error.code == core::code::refused) return fromKernel(context, error);
  return refused(context, text);
}

core::Result<bool> applyResult(model::RegenContext& context, model::BodyId id, const geom::Body& before,
                               const model::Naming& beforeNaming, geom::TracedBody result, std::string_view word) {
  // An empty or invalid body is refused before any naming is built or the body is written.
  if (result.body.isEmpty() || !result.body.isValid()) return refused(context, "the result is not a valid body");
  // Naming is rebuilt from the result's history against the single body before, under this
  // feature's id and the given word.
  model::Naming naming =
      model::carryNaming(context.feature().id, word, result.history, {{&before, &beforeNaming}}, result.body);
  // A failed write is returned as it came.
  auto written = context.modifyBody(id, std::move(result.body), std::move(naming));
  if (core::isError(written)) return written;
  return true;
}

}  // namespace torv::kest::features::detail
