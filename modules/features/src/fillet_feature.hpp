#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "torv/geom/blend.hpp"
#include "torv/geom/body.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"

// What a fillet gathers before it rounds anything: its edges grouped first
// by body, then by the set that named them.
namespace torv::kest::features {

struct FilletBody {
  model::BodyId id;
  geom::Body body;  // as the sub-shape that named it found it
  model::Naming naming;
  std::vector<geom::FilletSet> sets;  // in the order the sets made them
};

// Lives for one computation.
struct FilletBodies {
  std::vector<model::BodyId> ids;  // in the order their first edge came
  std::map<model::BodyId, FilletBody> bodies;

  // The found sub-shape's body, added at the end when new.
  FilletBody& bodyFor(const model::RegenContext::FoundSubshape& found);
};

// Body id to the position of that body's record for the set being gathered;
// fresh for each set.
using FilletSetIndex = std::map<model::BodyId, std::size_t>;

// Adds the edge to its body's record for this set (a copy of `set` with no
// edges, made on the body's first edge of the set); an edge already there
// is not added again.
void collectFilletEdge(FilletBodies& bodies, FilletSetIndex& index, const geom::FilletSet& set,
                       const model::RegenContext::FoundSubshape& found, std::int32_t edge);

}  // namespace torv::kest::features
