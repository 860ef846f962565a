#pragma once

// The invariants every traced history must keep, checked against the result
// body and the bodies it was traced from.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"

namespace torv::geom::testing {

inline int countOfKind(const Body& b, std::int32_t kind) {
  return kind == 0 ? b.faceCount() : kind == 1 ? b.edgeCount() : b.vertexCount();
}

// One entry per result face, edge and vertex and one deleted list per input;
// every origin names a sub-shape that its input has; no entry repeats a
// record; deleted indices are ascending and in range.
inline void expectSoundHistory(const Body& result, const History& h, const std::vector<Body>& inputs) {
  ASSERT_EQ(h.faces.size(), static_cast<size_t>(result.faceCount()));
  ASSERT_EQ(h.edges.size(), static_cast<size_t>(result.edgeCount()));
  ASSERT_EQ(h.vertices.size(), static_cast<size_t>(result.vertexCount()));
  ASSERT_EQ(h.deletedFaces.size(), inputs.size());
  ASSERT_EQ(h.deletedEdges.size(), inputs.size());
  for (const auto* list : {&h.faces, &h.edges, &h.vertices}) {
    for (const auto& entry : *list) {
      for (size_t i = 0; i < entry.size(); ++i) {
        const History::Origin& o = entry[i];
        ASSERT_GE(o.input, 0);
        ASSERT_LT(o.input, static_cast<int>(inputs.size()));
        ASSERT_GE(o.kind, 0);
        ASSERT_LE(o.kind, 2);
        EXPECT_GE(o.index, 0);
        EXPECT_LT(o.index, countOfKind(inputs[o.input], o.kind));
        for (size_t j = i + 1; j < entry.size(); ++j) EXPECT_FALSE(entry[i] == entry[j]);
      }
    }
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (const auto* deleted : {&h.deletedFaces[i], &h.deletedEdges[i]}) {
      EXPECT_TRUE(std::is_sorted(deleted->begin(), deleted->end()));
      const int count = deleted == &h.deletedFaces[i] ? inputs[i].faceCount() : inputs[i].edgeCount();
      for (const std::int32_t j : *deleted) {
        EXPECT_GE(j, 0);
        EXPECT_LT(j, count);
      }
    }
  }
}

}  // namespace torv::geom::testing
