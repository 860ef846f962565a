/*
 * Takes a full snapshot of a Design's members as a DesignState and puts one back, copying on the
 * way out and moving on the way in; a Design member left out of either function is neither saved
 * nor restored.
 */
#include "torv/model/design.hpp"

namespace torv::kest::model {

DesignState Design::state() const {
  // Positional aggregate initialisation, so this order must match the declaration of DesignState;
  // the last field is always false here.
  return DesignState{kinds,  settings, properties, author,  parameters, root,   components, occurrences,
                     bodies, materials, features, cache,   marker,     groups, views,      joints,
                     rigidGroups, motionLinks, contactSet, componentPatterns, explodedViews, positions, false};
}

void Design::restoreState(DesignState&& s) {
  kinds = std::move(s.kinds);
  settings = std::move(s.settings);
  properties = std::move(s.properties);
  author = std::move(s.author);
  parameters = std::move(s.parameters);
  // root and marker are assigned directly; every other member is moved out of the snapshot.
  root = s.root;
  components = std::move(s.components);
  occurrences = std::move(s.occurrences);
  bodies = std::move(s.bodies);
  materials = std::move(s.materials);
  features = std::move(s.features);
  cache = std::move(s.cache);
  marker = s.marker;
  groups = std::move(s.groups);
  views = std::move(s.views);
  joints = std::move(s.joints);
  rigidGroups = std::move(s.rigidGroups);
  motionLinks = std::move(s.motionLinks);
  contactSet = std::move(s.contactSet);
  componentPatterns = std::move(s.componentPatterns);
  explodedViews = std::move(s.explodedViews);
  positions = std::move(s.positions);
  // The snapshot may come from another design (copy assignment) or from a
  // file reader's table: this design's parameters draw from its own counter.
  parameters.rebindIdSource(&ids);
}

}  // namespace torv::kest::model
