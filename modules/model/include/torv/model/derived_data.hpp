#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/model/external_link.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/params/quantity.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::model {

// What a Derive feature took from another design file. A feature holds it
// through a shared pointer to const; it is never changed once shared, an
// update builds a new record. The link's path, identifier and stamp are
// saved in refs.json, the rest in the feature's "derived" member and the
// shapes in "derived/" entries.
struct DerivedData {
  // What the user chose to take; the names are matched against what the
  // other design offers.
  struct Choice {
    bool allBodies = true;
    std::vector<std::string> bodies;  // when not allBodies
    bool allSketches = false;         // every sketch on an origin plane
    std::vector<std::string> sketches;
    bool allParameters = false;  // every user parameter
    std::vector<std::string> parameters;
  };

  struct TakenBody {
    std::string source;  // the body's key in the other design
    std::string name;    // as offered and chosen
    geom::Body body;     // where it stands in the other design
    std::vector<TagList> naming;  // one list per face of `body`
    std::vector<TagList> rims;    // one list per edge, or none
  };

  struct TakenSketch {
    std::string name;  // of the sketch feature in the other design
    int plane = 0;     // the origin plane it lies on: 0 XY, 1 XZ, 2 YZ
    SketchPlacement placement;
    std::shared_ptr<const sketch::Sketch> geometry;
    FeatureId made;  // the sketch feature made here for it
    // Each entity copied: its id in the taken sketch, then the one made for it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entities;
  };

  struct TakenParameter {
    std::string name;
    params::Dimension dimension;
    std::string value;       // a number with units, as text
    std::uint64_t made = 0;  // the parameter made here for it; 0 for none
  };

  ExternalLink link;
  Choice chosen;
  std::vector<TakenBody> bodies;  // in the order they were found
  std::vector<TakenSketch> sketches;
  std::vector<TakenParameter> parameters;
};

}  // namespace torv::kest::model
