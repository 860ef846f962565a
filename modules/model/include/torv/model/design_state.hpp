#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "torv/model/assembly_records.hpp"
#include "torv/model/design_records.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_result.hpp"
#include "torv/model/id.hpp"
#include "torv/model/material.hpp"
#include "torv/params/parameter_table.hpp"

namespace torv::kest::model {

using KindMap = std::unordered_map<std::uint64_t, ObjectKind>;
using ResultMap = std::unordered_map<FeatureId, FeatureResult>;

// The content of a design: what one undo step takes back. Copying one copies
// every record but shares the geometry and the sketches, which never change
// in place.
struct DesignState {
  KindMap kinds;
  DesignSettings settings;
  Properties properties;
  std::string author;
  params::ParameterTable parameters{params::DesignUnits{}};
  ComponentId root;
  std::vector<Component> components;
  std::vector<Occurrence> occurrences;
  std::vector<DesignBody> bodies;
  std::vector<Material> materials;
  std::vector<Feature> features;
  ResultMap cache;
  FeatureId marker;
  std::vector<FeatureGroup> groups;
  std::vector<NamedView> views;
  std::vector<Joint> joints;
  std::vector<RigidGroup> rigidGroups;
  std::vector<MotionLink> motionLinks;
  std::vector<OccurrenceId> contactSet;
  std::vector<ComponentPattern> componentPatterns;
  std::vector<ExplodedView> explodedViews;
  std::vector<Position> positions;
  // Set once the history has dropped the shapes that regeneration makes.
  bool stripped = false;
};

}  // namespace torv::kest::model
