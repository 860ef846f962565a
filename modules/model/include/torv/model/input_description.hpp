#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "torv/model/naming.hpp"

namespace torv::kest::model {

enum class ReferenceKind : std::int32_t { subshape = 0, object = 1, profile = 2 };

// One reference of one feature input, as it stands at the feature's place in
// the timeline. A value of its own: it holds nothing of the design.
struct InputDescription {
  std::string key;
  std::string label;
  std::uint64_t index = 0;  // in the input's list, from 0
  ReferenceKind kind = ReferenceKind::subshape;
  std::string text;  // what it refers to, in words
  std::optional<SubshapeName> name;  // the reference itself for a subshape
  // The object for an object reference, the sketch feature for a profile;
  // 0 for a subshape.
  std::uint64_t id = 0;
  // Faces, edges or corners found; 1 or 0 for an object or a profile. 0: lost.
  std::int32_t matches = 0;
};

}  // namespace torv::kest::model
