#include <unordered_map>

#include "derived_json.hpp"
#include "frozen_json.hpp"
#include "recipe_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"

// The shapes a design file carries because its recipe cannot make them.
namespace torv::kest::model {

// Base bodies, component by component in each one's body order, then the
// bodies Derive features took, every one even when empty, then the shapes of
// frozen features, each in timeline order.
std::vector<std::pair<std::string, geom::Body>> givenShapeList(const Design& design) {
  std::unordered_map<std::uint64_t, const DesignBody*> bodies;
  for (const DesignBody& b : design.bodies) bodies.emplace(b.id.value, &b);
  std::vector<std::pair<std::string, geom::Body>> list;
  for (const Component& c : design.components)
    for (BodyId id : c.bodies) {
      auto it = bodies.find(id.value);
      if (it == bodies.end()) continue;
      const DesignBody& b = *it->second;
      if (b.createdBy || b.givenShape.isEmpty()) continue;
      list.emplace_back("base/" + core::integerText(static_cast<std::int64_t>(id.value)) + ".brep", b.givenShape);
    }
  for (const Feature& f : design.features) {
    if (!f.derived) continue;
    for (std::size_t i = 0; i < f.derived->bodies.size(); ++i)
      list.emplace_back(derivedEntryName(f.id, i), f.derived->bodies[i].body);
  }
  for (const Feature& f : design.features) {
    if (!f.frozen) continue;
    std::size_t k = 0;
    for (const MadeBody& made : f.frozen->writes)
      if (!made.shape.isEmpty()) list.emplace_back(frozenEntryName(f.id, k++), made.shape);
  }
  return list;
}

core::Result<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>> givenShapes(const Design& design) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> saved;
  for (auto& [name, body] : givenShapeList(design)) {
    auto bytes = geom::saveBody(body);
    if (core::isError(bytes))
      return core::Error(core::code::writeFailed,
                         "a given shape (" + name + ") could not be written: " + core::errorOf(bytes).message);
    saved.emplace_back(name, std::move(core::valueOf(bytes)));
  }
  return saved;
}

}  // namespace torv::kest::model
