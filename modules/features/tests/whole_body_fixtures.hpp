#pragma once

#include <string>
#include <utility>

#include "finishing_fixtures.hpp"
#include "torv/features/body_operations.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/model/naming.hpp"

namespace torv::kest::features::testing {

// A finishing bench that also knows the hole and the whole-body features,
// each keeping what its compute returned last.
struct WholeBodyBench : FinishBench {
  WholeBodyBench() {
    for (model::FeatureType (*type)() : {holeType, combineType, moveType, splitType}) {
      model::FeatureType t = type();
      t.compute = [this, inner = std::move(t.compute)](RegenContext& c) {
        last = inner(c);
        return last;
      };
      auto added = registry.add(std::move(t));
      EXPECT_FALSE(core::isError(added)) << core::errorOf(added).message;
    }
  }

  // Whether some face of the body carries the tag.
  bool hasFaceTag(BodyId body, const std::string& tag) {
    for (const model::TagList& tags : design->findBody(body)->naming.faces)
      for (const std::string& t : tags)
        if (t == tag) return true;
    return false;
  }
  // The first face carrying the tag; -1 when none.
  int faceTagged(BodyId body, const std::string& tag) {
    const auto& faces = design->findBody(body)->naming.faces;
    for (std::size_t i = 0; i < faces.size(); ++i)
      for (const std::string& t : faces[i])
        if (t == tag) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace torv::kest::features::testing
