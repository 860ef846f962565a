/*
 * Translates between a body's face, edge and vertex indices and SubshapeName values. nameSubshape
 * names one index; findSubshapes resolves a name back to body and index pairs, searching the
 * name's own body first and every other body with a shape only when that finds nothing. The query
 * methods and the loop and chain walks get indices from the geometry matchers and walkers and turn
 * them into names through namesOf, which drops indices that cannot be named.
 */
#include <algorithm>

#include "torv/model/design.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using geom::SubshapeRef;
using Found = std::vector<std::pair<BodyId, std::int32_t>>;

void addMatchesIn(Found& found, const DesignBody& body, const SubshapeName& name) {
  for (std::int32_t i : matchSubshapes(body.shape, body.naming, name)) found.emplace_back(body.id, i);
}

// Names of the indices; those that cannot be named, and repeats, left out.
std::vector<SubshapeName> namesOf(const Design& design, BodyId body, std::int32_t kind,
                                  const std::vector<std::int32_t>& indices, bool skipRepeats) {
  // The result can be shorter than the indices: unnameable ones are skipped and, with skipRepeats,
  // so are names already collected.
  std::vector<SubshapeName> names;
  for (std::int32_t i : indices) {
    auto name = design.nameSubshape(body, kind, i);
    if (core::isError(name)) continue;
    if (skipRepeats && std::find(names.begin(), names.end(), core::valueOf(name)) != names.end()) continue;
    names.push_back(std::move(core::valueOf(name)));
  }
  return names;
}

// A body whose shape is empty is treated the same as a missing one.
const DesignBody* bodyWithShape(const Design& design, BodyId id) {
  const DesignBody* b = design.findBody(id);
  return b && !b->shape.isEmpty() ? b : nullptr;
}

}  // namespace

core::Result<SubshapeName> Design::nameSubshape(BodyId id, std::int32_t kind, std::int32_t index) const {
  const DesignBody* b = findBody(id);
  if (!b) return refused("no such body");
  if (b->shape.isEmpty()) return refused(core::quoted(b->name) + " is not there at the end of the timeline");
  std::optional<SubshapeName> name = subshapeNameOf(b->shape, b->naming, kind, index, id);
  if (!name) return refused(core::quoted(b->name) + " has no such face, edge or vertex");
  return std::move(*name);
}

Found Design::findSubshapes(const SubshapeName& name) const {
  Found found;
  // A name with body 0 skips the own-body search; any match there returns at once, without looking
  // at other bodies.
  if (const DesignBody* own = name.body ? bodyWithShape(*this, name.body) : nullptr) addMatchesIn(found, *own, name);
  if (!found.empty()) return found;
  for (const DesignBody& b : bodies)
    if (b.id != name.body && !b.shape.isEmpty()) addMatchesIn(found, b, name);
  return found;
}

std::string Design::describeSubshape(const SubshapeName& name) const {
  // A feature id with no feature is described by an empty name.
  return describeSubshapeName(name, [this](FeatureId id) {
    const Feature* f = feature(id);
    return f ? f->name : std::string();
  });
}

std::vector<SubshapeName> Design::findEdges(BodyId id, const EdgeQuery& query) const {
  const DesignBody* b = bodyWithShape(*this, id);
  if (!b) return {};
  return namesOf(*this, id, SubshapeRef::edge, matchEdges(b->shape, b->naming, query), false);
}

std::vector<SubshapeName> Design::findFaces(BodyId id, const FaceQuery& query) const {
  const DesignBody* b = bodyWithShape(*this, id);
  if (!b) return {};
  return namesOf(*this, id, SubshapeRef::face, matchFaces(b->shape, b->naming, query), false);
}

std::vector<SubshapeName> Design::findVertices(BodyId id, const VertexQuery& query) const {
  const DesignBody* b = bodyWithShape(*this, id);
  if (!b) return {};
  return namesOf(*this, id, SubshapeRef::vertex, matchVertices(b->shape, query), false);
}

std::vector<SubshapeName> Design::edgeLoop(const SubshapeName& face, const SubshapeName& edge) const {
  if (face.kind != SubshapeRef::face || edge.kind != SubshapeRef::edge) return {};
  const Found edges = findSubshapes(edge);
  for (const auto& [faceBody, f] : findSubshapes(face))
    for (const auto& [edgeBody, e] : edges) {
      // Only face and edge hits on the same body are walked; the first pair that gives a non-empty
      // loop is returned.
      if (edgeBody != faceBody) continue;
      std::vector<SubshapeName> loop =
          namesOf(*this, faceBody, SubshapeRef::edge, edgeLoopOf(findBody(faceBody)->shape, f, e), true);
      if (!loop.empty()) return loop;
    }
  return {};
}

std::vector<SubshapeName> Design::edgeChain(const SubshapeName& edge) const {
  if (edge.kind != SubshapeRef::edge) return {};
  const Found hits = findSubshapes(edge);
  if (hits.empty()) return {};
  // Only the first hit is walked, even when the name matches on several bodies.
  const auto& [body, e] = hits.front();
  return namesOf(*this, body, SubshapeRef::edge, tangentChainOf(findBody(body)->shape, e), true);
}

}  // namespace torv::kest::model
