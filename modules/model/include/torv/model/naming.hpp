#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"

namespace torv::geom {
class Body;
}

namespace torv::kest::model {

// The persistent names of a body's faces and edges: one list of tag texts per
// face in the body's face order, and either no rims or one list per edge
// (filled only for edges that bound exactly one face).
struct Naming {
  std::vector<std::vector<std::string>> faces;
  std::vector<std::vector<std::string>> rims;

  [[nodiscard]] bool operator==(const Naming&) const = default;
};

// A face (0), edge (1) or vertex (2) named so that it is found again after the
// body is built anew. `tags` holds sorted lists of tag texts, sorted as lists.
struct SubshapeName {
  std::int32_t kind = 0;
  BodyId body;  // 0 for none
  std::vector<std::vector<std::string>> tags;
  std::optional<math::Vector3> near;

  // The point it was picked near does not take part.
  [[nodiscard]] bool operator==(const SubshapeName& o) const {
    return kind == o.kind && body == o.body && tags == o.tags;
  }
};

// Face i of the body gets the one tag prefix + "#" + i; no rims. An empty body
// gets no lists.
[[nodiscard]] Naming namingByIndex(std::string_view prefix, const geom::Body& body);

}  // namespace torv::kest::model
