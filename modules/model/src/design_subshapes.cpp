#include "torv/model/design.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

void addMatches(std::vector<std::pair<BodyId, std::int32_t>>& found, const DesignBody& body, const SubshapeName& name) {
  for (std::int32_t i : matchSubshapes(body.shape, body.naming, name)) found.emplace_back(body.id, i);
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

std::vector<std::pair<BodyId, std::int32_t>> Design::findSubshapes(const SubshapeName& name) const {
  std::vector<std::pair<BodyId, std::int32_t>> found;
  if (const DesignBody* own = name.body ? findBody(name.body) : nullptr; own && !own->shape.isEmpty())
    addMatches(found, *own, name);
  if (!found.empty()) return found;
  for (const DesignBody& b : bodies)
    if (b.id != name.body && !b.shape.isEmpty()) addMatches(found, b, name);
  return found;
}

std::string Design::describeSubshape(const SubshapeName& name) const {
  return describeSubshapeName(name, [this](FeatureId id) {
    const Feature* f = feature(id);
    return f ? f->name : std::string();
  });
}

}  // namespace torv::kest::model
