#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "torv/geom/body.hpp"

namespace torv::geom {

// Progress of a long kernel run: `report` is told the fraction done (0 to 1),
// `cancel` is asked whether to stop (true stops). Either may be empty. The
// caller owns it; operations take a pointer, null for none, and call it on
// their own thread.
struct Progress {
  std::function<void(double)> report;
  std::function<bool()> cancel;
};

// What became of the inputs of an edit. Indices count from 0 in each shape's
// map of that kind; `input` is the position in the edit's input list.
struct History {
  enum class Relation : std::int32_t { Same = 0, Modified = 1, Generated = 2 };
  struct Origin {
    std::int32_t input = 0;
    std::int32_t index = 0;
    Relation relation = Relation::Same;
    // SubshapeRef::Kind of the input sub-shape: 0 face, 1 edge, 2 vertex.
    std::int32_t kind = 0;
    [[nodiscard]] bool operator==(const Origin&) const = default;
  };

  // One entry per result face, edge and vertex: where it came from (ordered
  // by input, kind, index, relation). An empty entry is new geometry.
  std::vector<std::vector<Origin>> faces;
  std::vector<std::vector<Origin>> edges;
  std::vector<std::vector<Origin>> vertices;
  // One entry per input: its faces and edges that left nothing of their kind.
  std::vector<std::vector<std::int32_t>> deletedFaces;
  std::vector<std::vector<std::int32_t>> deletedEdges;

  // All five lists empty: the edit did not trace its result.
  [[nodiscard]] bool isEmpty() const noexcept {
    return faces.empty() && edges.empty() && vertices.empty() && deletedFaces.empty() && deletedEdges.empty();
  }
  [[nodiscard]] bool operator==(const History&) const = default;
};

// Every sub-shape of `body` is itself from input 0; nothing is deleted.
[[nodiscard]] History identityHistory(const Body& body);

// A body with the history of the edit that made it.
struct TracedBody {
  Body body;
  History history;
};

}  // namespace torv::geom
