/*
 * Checks that registerFeatures succeeds on an empty registry and keeps the finishing types in the
 * listed order. It finds each key's first position and requires it to be at or after the previous
 * key's, so other types may sit between them. It also checks that offset_faces is labelled Press
 * Pull.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "torv/features/finishing.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {
namespace {

// Other types may come between them; these keep their places.
TEST(FinishingCatalogue, RegistersTheFinishingTypesInCatalogueOrder) {
  model::FeatureRegistry registry;
  ASSERT_FALSE(core::isError(registerFeatures(registry)));
  std::vector<std::string> keys;
  for (const model::FeatureType& t : registry.types()) keys.push_back(t.key);
  const std::vector<std::string> order{"offset_faces", "move_faces", "delete_faces", "replace_face", "work_plane",
                                       "work_point",   "fillet",     "chamfer",      "shell",        "draft"};
  std::size_t last = 0;
  for (const std::string& key : order) {
    SCOPED_TRACE(key);
    const auto at = std::find(keys.begin(), keys.end(), key);
    ASSERT_NE(at, keys.end());
    // The index of the key, compared with the last key's so the order may have gaps but never go
    // back.
    const auto position = static_cast<std::size_t>(at - keys.begin());
    EXPECT_GE(position, last);
    last = position;
  }
  EXPECT_EQ(registry.find("offset_faces")->label, "Press Pull");
}

}  // namespace
}  // namespace torv::kest::features
