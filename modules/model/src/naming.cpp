#include "torv/geom/body.hpp"
#include "torv/model/design.hpp"
#include "torv/model/naming.hpp"

namespace torv::kest::model {

Naming namingByIndex(std::string_view prefix, const geom::Body& body) {
  Naming naming;
  int faces = body.isEmpty() ? 0 : body.faceCount();
  naming.faces.reserve(static_cast<std::size_t>(faces));
  for (int i = 0; i < faces; ++i) naming.faces.push_back({std::string(prefix) + "#" + std::to_string(i)});
  return naming;
}

Naming namingOf(const DesignBody& body) {
  const Naming& stored = body.givenNaming;
  int faces = body.givenShape.isEmpty() ? 0 : body.givenShape.faceCount();
  if (!stored.faces.empty() && stored.faces.size() == static_cast<std::size_t>(faces)) return stored;
  return namingByIndex(std::string("b").append(std::to_string(body.id.value)), body.givenShape);
}

}  // namespace torv::kest::model
