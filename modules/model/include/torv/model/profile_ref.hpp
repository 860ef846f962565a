#pragma once

#include "torv/model/id.hpp"
#include "torv/sketch/profile.hpp"

namespace torv::kest::model {

// A closed region of a sketch feature, named by the sides that bound it and
// a point inside it, so that it is found again after the sketch changes.
struct ProfileRef {
  FeatureId sketch;
  sketch::ProfileKey key;
};

}  // namespace torv::kest::model
