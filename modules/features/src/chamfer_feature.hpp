#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/geom/blend.hpp"
#include "torv/geom/body.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"

// What a chamfer gathers before it bevels anything: one record per edge,
// grouped by body.
namespace torv::kest::features {

struct ChamferBody {
  model::BodyId id;
  geom::Body body;  // as the sub-shape that named it found it
  model::Naming naming;
  std::vector<geom::ChamferEdge> edges;  // each edge once, in the order gathered
};

// Lives for one computation.
struct ChamferBodies {
  std::vector<model::BodyId> ids;  // in the order their first edge came
  std::map<model::BodyId, ChamferBody> bodies;

  // The found sub-shape's body, added at the end when new.
  ChamferBody& bodyFor(const model::RegenContext::FoundSubshape& found);
};

// What every edge of one chamfer shares.
struct ChamferPlan {
  geom::ChamferEdge record;  // sizes; its edge and face are set per edge
  bool twoWay = false;       // sizes differ by side: each edge needs a base face
  bool flipped = false;      // measure on the other face
  std::vector<model::RegenContext::FoundSubshape> baseFaces;
};

// Adds the edge's record to its body unless the body has one for that edge.
// A two-way bevel of an edge without exactly two faces is left out, and
// `message` says why.
void collectChamferEdge(ChamferBodies& bodies, const ChamferPlan& plan, std::string& message,
                        const model::RegenContext::FoundSubshape& found, std::int32_t edge);

}  // namespace torv::kest::features
